/*
 * Checks which font files registerAppFonts takes from a folder, and which folders
 * ApplicationResources::fontFolders names. Each test builds its own temporary folder, plants
 * generated fonts in it and compares the returned paths with the planted ones. The tests that
 * plant fonts skip themselves when the font generator is not available, which plantFont reports as
 * an empty path.
 */
#include "app/entry/app_fonts.h"

#include "core/application_resources.h"
#include "platform/process/private_temporary_folder.h"
#include "support/gui_application.h"
#include "support/named_fonts.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

class AppFontsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureGuiApplication(); }

  // A real font under `name` in `folder`.
  static QString plantFont(const QString& folder, const QString& name, const QString& family) {
    const QString written = test::writeNamedFont(folder, family, QStringLiteral("Regular"), family + QStringLiteral("-Regular"),
                                                 family + QStringLiteral(" Regular"));
    if (written.isEmpty()) return {};
    const QString target = folder + QLatin1Char('/') + name;
    if (written != target) {
      // QFile::rename refuses to replace an existing file, so an earlier font under the same name
      // has to go first.
      QFile::remove(target);
      if (!QFile::rename(written, target)) return {};
    }
    return target;
  }
};

// Five files lie in the folder and two come back. A.OTF shows that the suffix is matched whatever
// its case; c.ttc and d.png are left out; e.ttf has an accepted suffix but fails on its contents.
TEST_F(AppFontsTest, RegistersOtfAndTtfOnlyAndIgnoresABrokenFont) {
  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(test::uniqueName("app-fonts"));
  const QString upper = plantFont(folder.path(), QStringLiteral("A.OTF"), QStringLiteral("VorlTestUpper"));
  const QString lower = plantFont(folder.path(), QStringLiteral("b.ttf"), QStringLiteral("VorlTestLower"));
  const QString collection = plantFont(folder.path(), QStringLiteral("c.ttc"), QStringLiteral("VorlTestCollection"));
  if (upper.isEmpty() || lower.isEmpty() || collection.isEmpty()) GTEST_SKIP() << "python3-fonttools is missing";
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("d.png"))));
  QFile broken(folder.filePath(QStringLiteral("e.ttf")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a font at all");
  broken.close();

  const QStringList registered = registerAppFonts(folder.path());

  // The list is compared in order, so the result must give A.OTF before b.ttf, as full paths.
  EXPECT_EQ(registered, (QStringList{upper, lower}));
}

TEST_F(AppFontsTest, AFolderThatCannotBeListedIsSkipped) {
  EXPECT_TRUE(registerAppFonts(QStringLiteral("/nonexistent/vorlane-fonts")).isEmpty());
}

TEST_F(AppFontsTest, TheWorkingDirectorysFontsFolderIsNeverRead) {
  PrivateTemporaryFolder cwd = PrivateTemporaryFolder::create(test::uniqueName("app-fonts-cwd"));
  ASSERT_TRUE(QDir(cwd.path()).mkpath(QStringLiteral("fonts")));
  const QString planted = plantFont(cwd.filePath(QStringLiteral("fonts")), QStringLiteral("planted.ttf"),
                                    QStringLiteral("VorlTestPlanted"));
  if (planted.isEmpty()) GTEST_SKIP() << "python3-fonttools is missing";
  // The working directory belongs to the whole process, so it is remembered here and put back
  // before the expectations run, whether they hold or not.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(cwd.path()));

  const QStringList folders = ApplicationResources::fontFolders();
  const QStringList registered = registerAppFonts();

  QDir::setCurrent(previous);
  for (const QString& folder : folders) {
    // Both sides are made canonical so that a symbolic link in the temporary path cannot hide a
    // match. A listed folder that does not exist gives an empty path, which passes.
    EXPECT_FALSE(QFileInfo(folder).canonicalFilePath().startsWith(QFileInfo(cwd.path()).canonicalFilePath())) << folder.toStdString();
  }
  EXPECT_FALSE(registered.contains(planted));
}

TEST_F(AppFontsTest, TheResourcesFontsFolderComesAfterTheResourcesFolder) {
  PrivateTemporaryFolder given = PrivateTemporaryFolder::create(test::uniqueName("app-fonts-given"));
  // Without a "fonts" folder inside, only the given folder is listed; the same call below gives
  // two entries once the subfolder has been made.
  EXPECT_EQ(ApplicationResources::fontFolders(given.path()), QStringList{given.path()});
  ASSERT_TRUE(QDir(given.path()).mkpath(QStringLiteral("fonts")));
  const QString fonts = given.filePath(QStringLiteral("fonts"));
  EXPECT_EQ(ApplicationResources::fontFolders(given.path()), (QStringList{given.path(), fonts}));
  const QString inFonts = plantFont(fonts, QStringLiteral("f.ttf"), QStringLiteral("VorlTestInFonts"));
  if (inFonts.isEmpty()) GTEST_SKIP() << "python3-fonttools is missing";
  // The given folder holds no font of its own, so the single result proves that the subfolder was
  // searched too.
  EXPECT_EQ(registerAppFonts(given.path()), QStringList{inFonts});
}

}  // namespace
}  // namespace vorlane
