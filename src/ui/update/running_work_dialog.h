#pragma once

class QWidget;

namespace vorlane {

// The running-work question as a modal warning alert, worded for the work that
// runs (RunningWorkQuestion::wordingNow()): while subtitles are made "字幕还在生成中"
// with "现在关闭会丢掉当前进度，确定要关闭吗？", the buttons "继续生成" (the default,
// also Escape) and "放弃并关闭". True for the abandon button, and when the work
// ends while it is asked (it then closes by itself: nothing is left to lose);
// while other work still runs it is worded for that. Main thread of a
// QApplication.
bool askAbandonRunningWork(QWidget* parent = nullptr);

// Makes it the question that confirmAbandonRunningWork() asks, for the shell to
// call once its window runs.
void installRunningWorkDialog();

}  // namespace vorlane
