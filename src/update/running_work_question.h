#pragma once

#include <functional>

namespace vorlane {

// The question asked before running work is abandoned (an update install, quitting,
// closing the window): "字幕还在生成中" / "现在关闭会丢掉当前进度，确定要关闭吗？" with
// "继续生成" (the default) and "放弃并关闭". The application shell installs the dialog
// that asks it while it runs; without a shell nothing asks.
class RunningWorkQuestion {
 public:
  // The shell's modal dialog: true only for "放弃并关闭". Empty: no shell.
  static void install(std::function<bool()> ask);
  static bool isInstalled();
};

// Asks the installed question; true (abandon) only when the user chose "放弃并关闭".
// Without an installed question it asks nobody and keeps the work (false). Main thread.
bool confirmAbandonRunningWork();

}  // namespace vorlane
