/*
 * Exercises a folder object that creates its directory on construction and deletes it with its
 * content on destruction, on an explicit remove, or through the object it was moved into. Tests
 * work beneath a QTemporaryDir and look at the disk directly to see what was created or removed.
 * Two of them set TMPDIR, which is state of the whole process, and unset it before they end.
 */
#include "platform/process/private_temporary_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vorlane {
namespace {

// Gives 0 when stat fails, so a missing folder can't pass for one with mode 0700. The mask keeps
// the setuid, setgid and sticky bits, so an extra one of those fails the comparison too.
mode_t modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST(PrivateTemporaryFolderTest, CreatesAPrivateFolderAndRemovesItWithItsContent) {
  QTemporaryDir parent;
  const QString path = parent.filePath("pcr-chunk-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  {
    PrivateTemporaryFolder folder(path);
    EXPECT_EQ(folder.path(), path);
    EXPECT_EQ(modeOf(path), 0700u);
    QFile f(folder.filePath("chunk_0.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
    f.close();
    // Two levels of subfolders, so removal has to recurse.
    QDir().mkpath(folder.filePath("nested/deeper"));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(PrivateTemporaryFolderTest, NeverReusesAFolderThatExists) {
  QTemporaryDir parent;
  const QString planted = parent.filePath("planted");
  ASSERT_TRUE(QDir().mkdir(planted));
  QFile keep(planted + "/keep");
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.close();
  try {
    PrivateTemporaryFolder folder(planted);
    // Reached only if the constructor did not throw; FAIL records the failure and returns from the
    // test.
    FAIL() << "reused an existing folder";
  } catch (const TemporaryFolderError& e) {
    EXPECT_EQ(e.caseName(), "create");
    EXPECT_TRUE(e.message().contains("planted"));
  }
  EXPECT_TRUE(QFileInfo::exists(planted + "/keep")) << "a failed creation removed someone else's folder";
}

TEST(PrivateTemporaryFolderTest, CreateUsesTheSystemTemporaryFolder) {
  QTemporaryDir tmp;
  // The checks up to the unset below are EXPECTs, which don't return early and so can't skip it.
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  QString path;
  {
    auto folder = PrivateTemporaryFolder::create("vorl-sensevoice-TEST");
    path = folder.path();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(tmp.path()).absoluteFilePath());
    EXPECT_EQ(modeOf(path), 0700u);
  }
  qunsetenv("TMPDIR");
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(PrivateTemporaryFolderTest, AMissingTemporaryFolderFallsBackToTmpNotTheCurrentFolder) {
  QTemporaryDir tmp;
  qputenv("TMPDIR", QFile::encodeName(tmp.filePath("gone")));
  EXPECT_EQ(PrivateTemporaryFolder::systemTemporaryFolder(), "/tmp");
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  EXPECT_EQ(PrivateTemporaryFolder::systemTemporaryFolder(), QFileInfo(tmp.path()).canonicalFilePath());
  qunsetenv("TMPDIR");
}

TEST(PrivateTemporaryFolderTest, EarlyRemovalAndMovesRemoveOnce) {
  QTemporaryDir parent;
  const QString path = parent.filePath("moved");
  PrivateTemporaryFolder first(path);
  PrivateTemporaryFolder second(std::move(first));
  EXPECT_TRUE(first.path().isEmpty());
  EXPECT_EQ(second.path(), path);
  second.remove();
  EXPECT_FALSE(QFileInfo::exists(path));
  // At this point the object has already removed its folder, so the second remove must leave the
  // new one alone. The QTemporaryDir clears it up at the end.
  ASSERT_TRUE(QDir().mkdir(path));  // someone else's folder with the same name later
  second.remove();
  EXPECT_TRUE(QFileInfo::exists(path));
}

}  // namespace
}  // namespace vorlane
