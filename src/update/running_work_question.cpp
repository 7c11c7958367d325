/*
 * Keeps one process-wide function that puts the question to the user, and picks the texts for it
 * from the kind of work that runs. The shell installs the function first;
 * confirmAbandonRunningWork then calls it and hands back its answer.
 */
#include "update/running_work_question.h"

namespace vorlane {

namespace {

// A static inside the function is built on first use, so install works even during the start-up of
// other static objects.
std::function<bool()>& installedQuestion() {
  static std::function<bool()> ask;
  return ask;
}

}  // namespace

RunningWorkQuestion::Wording RunningWorkQuestion::wording(std::optional<BusyState::Work> work) {
  const QString abandon = QStringLiteral("放弃并关闭");
  // No work counts as subtitles, whose case leaves the switch for the shared return at the end.
  switch (work.value_or(BusyState::Work::subtitles)) {
    case BusyState::Work::subtitles:
      break;
    case BusyState::Work::translation:
      return {QStringLiteral("译文还在生成中"), QStringLiteral("现在关闭会丢掉当前进度，确定要关闭吗？"),
              QStringLiteral("继续生成"), abandon};
    case BusyState::Work::videoExport:
      return {QStringLiteral("视频还在导出中"),
              QStringLiteral("现在关闭会中止视频导出，已导出的部分不会保留，确定要关闭吗？"),
              QStringLiteral("继续导出"), abandon};
    case BusyState::Work::subtitleExport:
      return {QStringLiteral("字幕还在导出中"), QStringLiteral("现在关闭会中止字幕导出，确定要关闭吗？"),
              QStringLiteral("继续导出"), abandon};
  }
  return {QStringLiteral("字幕还在生成中"), QStringLiteral("现在关闭会丢掉当前进度，确定要关闭吗？"),
          QStringLiteral("继续生成"), abandon};
}

RunningWorkQuestion::Wording RunningWorkQuestion::wordingNow() {
  return wording(BusyState::shared().leadingWork());
}

// Replaces the function installed before; an empty one uninstalls it, and isInstalled then gives
// false.
void RunningWorkQuestion::install(std::function<bool()> ask) { installedQuestion() = std::move(ask); }

bool RunningWorkQuestion::isInstalled() { return bool(installedQuestion()); }

bool confirmAbandonRunningWork() {
  const std::function<bool()>& ask = installedQuestion();
  return ask ? ask() : false;
}

}  // namespace vorlane
