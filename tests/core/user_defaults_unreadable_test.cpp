// Settings the program cannot read (a file left root-owned or made
// unreadable): the changes of this run stay in force in memory, every save
// is refused and told, and once the file can be read again the next save
// writes its settings together with the changes, losing none of either.

#include "core/save_failures.h"
#include "core/user_defaults.h"

#include "support/failing_writes.h"
#include "support/ordinary_user.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vorlane {
namespace {

TEST(UserDefaultsUnreadable, ChangesWaitInMemoryAndJoinTheFileOnceItCanBeRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlane.json"));
  const QByteArray stored = R"({"uiSkin": "forest", "vorl.lastExportFormat": "srt"})";
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stored);
  }
  ASSERT_TRUE(test::giveToOrdinaryUser(dir.path()));
  const QByteArray name = QFile::encodeName(path);
  ASSERT_EQ(::chmod(name.constData(), 0), 0);
  const std::optional<int> code = test::runAsOrdinaryUser(dir.path(), [&] {
    UserDefaults defaults(path);
    if (defaults.string(QStringLiteral("uiSkin"))) return 1;  // nothing could be read
    defaults.set(QStringLiteral("vorl.lastSubtitleMode"), 5);
    defaults.remove(QStringLiteral("vorl.lastExportFormat"));
    if (defaults.number(QStringLiteral("vorl.lastSubtitleMode")) != 5.0) return 2;
    if (!SaveFailures::shared().hasFailure(SaveFailures::Kind::settings, path)) return 3;
    if (defaults.saveUnsaved()) return 4;
    // The user mends the mode.
    if (::chmod(name.constData(), 0600) != 0) return 5;
    if (defaults.string(QStringLiteral("uiSkin")) != QStringLiteral("forest")) return 6;
    if (!defaults.saveUnsaved()) return 7;
    return SaveFailures::shared().hasFailure(SaveFailures::Kind::settings, path) ? 8 : 0;
  });
  if (!code) GTEST_SKIP() << "cannot act as an ordinary user here";
  EXPECT_EQ(*code, 0);
  ::chmod(name.constData(), 0600);
  UserDefaults reread(path);
  EXPECT_EQ(reread.string(QStringLiteral("uiSkin")), QStringLiteral("forest"));
  EXPECT_EQ(reread.number(QStringLiteral("vorl.lastSubtitleMode")), 5.0);
  EXPECT_FALSE(reread.object(QStringLiteral("vorl.lastExportFormat")).isValid());
}

// A FIFO where the file should be is never written over: what the program
// notes by itself fails unasked about; a change of the user's is what the
// quit question names, with what to do about the file, until a save
// succeeds.
TEST(UserDefaultsUnreadable, AFailedSaveTellsWhetherItHeldTheUsersChanges) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlane.json"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  SaveFailures& failures = SaveFailures::shared();
  failures.clear(SaveFailures::Kind::settings);
  UserDefaults defaults(path);
  defaults.set(QStringLiteral("vorl.didPromoteUnifiedWorkbenchWindowV2"), true, SaveFailures::Changes::programs);
  defaults.remove(QStringLiteral("vorl.pendingUpdateBackupPath"), SaveFailures::Changes::programs);
  EXPECT_TRUE(failures.hasFailure(SaveFailures::Kind::settings, path));
  EXPECT_FALSE(failures.hasUnsavedChanges());
  EXPECT_TRUE(failures.unsavedChanges().isEmpty());

  defaults.set(QStringLiteral("uiSkin"), QStringLiteral("forest"));
  EXPECT_TRUE(failures.hasUnsavedChanges());
  EXPECT_EQ(failures.unsavedChanges(), QStringLiteral("原有设置文件无法读取，未覆盖（请移走占住这个位置的文件夹或特殊文件），设置未能保存（Vorlane.json）"));
  // A later note of the program's leaves the user's change unsaved all the same.
  defaults.set(QStringLiteral("vorl.didPromoteUnifiedWorkbenchWindowV2"), true, SaveFailures::Changes::programs);
  EXPECT_TRUE(failures.hasUnsavedChanges());

  // The FIFO taken away: the changes are written, and nothing is left unsaved.
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_TRUE(defaults.saveUnsaved());
  EXPECT_FALSE(failures.hasFailure(SaveFailures::Kind::settings));
  EXPECT_FALSE(failures.hasUnsavedChanges());
  UserDefaults reread(path);
  EXPECT_EQ(reread.string(QStringLiteral("uiSkin")), QStringLiteral("forest"));
}

}  // namespace
}  // namespace vorlane
