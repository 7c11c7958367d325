// Quitting while a save of the user's work fails asks whether to try again
// or quit anyway, whichever kind failed: the workspace, the glossary or the
// settings. Trying again posts the save again; nothing failed, nothing asked.

#include "app/shell/app_delegate.h"

#include "core/save_failures.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Kind = SaveFailures::Kind;

TEST(AppDelegateUnsaved, QuittingAsksWhileAnyKindOfSaveFails) {
  const struct {
    const char* name;
    std::optional<Kind> failing;
    int asked;
  } table[] = {
      {"nothing failed", std::nullopt, 0},
      {"the workspace", Kind::workspace, 2},
      {"only the glossary", Kind::glossary, 2},
      {"only the settings", Kind::settings, 2},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const QString path = QStringLiteral("/home/u/.local/share/Vorlane/x/file.json");
    if (row.failing) SaveFailures::shared().failed(*row.failing, path, QStringLiteral("磁盘已满"));
    int asked = 0;
    int saves = 0;
    AppDelegate::Options options;
    options.hasRunningWork = [] { return false; };
    options.requestWorkspaceSave = [&] { ++saves; };
    // "再试一次" once, then "仍然退出".
    options.retryUnsavedPrompter = [&] { return ++asked == 1; };
    AppDelegate delegate(options);
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    EXPECT_EQ(asked, row.asked);
    EXPECT_EQ(saves, row.asked == 0 ? 1 : 2) << "trying again posts the save again";
    if (row.failing) SaveFailures::shared().succeeded(*row.failing, path);
  }
}

}  // namespace
}  // namespace vorlane
