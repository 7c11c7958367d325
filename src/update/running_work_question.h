#pragma once

#include "snapshot/busy_state.h"

#include <QString>

#include <functional>
#include <optional>

namespace vorlane {

// The question asked before running work is abandoned (an update install, quitting,
// closing the window): while subtitles are made, "字幕还在生成中" / "现在关闭会丢掉当前
// 进度，确定要关闭吗？" with "继续生成" (the default) and "放弃并关闭"; other work is
// named as what it is. The application shell installs the dialog that asks it while
// it runs; without a shell nothing asks.
class RunningWorkQuestion {
 public:
  // What the question says.
  struct Wording {
    QString title;
    QString informativeText;
    QString keepButton;     // the default: the work goes on
    QString abandonButton;  // the work is given up and the program closes
    bool operator==(const Wording&) const = default;
  };
  // The wording for the work that runs (none: as for making subtitles).
  static Wording wording(std::optional<BusyState::Work> work);
  // The wording for what BusyState::shared() says runs now.
  static Wording wordingNow();

  // The shell's modal dialog: true only for the abandon button. Empty: no shell.
  static void install(std::function<bool()> ask);
  static bool isInstalled();
};

// Asks the installed question; true (abandon) only when the user chose "放弃并关闭".
// Without an installed question it asks nobody and keeps the work (false). Main thread.
bool confirmAbandonRunningWork();

}  // namespace vorlane
