/*
 * Unpacks small hand-made archives with Updater::unpackArchive into temporary folders and checks
 * modes, links and refusals. Archives that should work go through unpacked(), where a thrown error
 * fails the test; those that should be refused go through unpackFailure(), which turns the error
 * into text. The refusal cases also look for files at the places that the entries aim at.
 */
#include "update/updater.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "update_archive_support.h"

#include <sys/stat.h>

namespace vorlane {
namespace {

using test::writeZip;
using Entry = test::ArchiveEntry;

std::string unpackFailure(const QString& zip, const QString& into) {
  try {
    Updater::unpackArchive(zip, into);
  } catch (const Updater::UpdaterError& e) {
    return e.message().toStdString();
  }
  return "none";
}

// The entries, unpacked into "staging" in the folder; that folder's path.
QString unpacked(const QTemporaryDir& root, const std::vector<Entry>& entries) {
  const QString zip = root.filePath("update.zip");
  writeZip(zip, entries);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has one to
  // return.
  EXPECT_TRUE(QDir().mkpath(root.filePath("staging")));
  Updater::unpackArchive(zip, root.filePath("staging"));
  return root.filePath("staging");
}

// The low twelve bits of the file's mode; all set when it cannot be read.
mode_t permissionsOf(const QString& path) {
  struct stat st {};
  // The mask drops the file type: 0100755 becomes 0755. None of the modes expected in this file is
  // 07777, so a failed stat shows up as a mismatch.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

TEST(UpdateUnpack, KeepsModeBitsAndSymlinks) {
  QTemporaryDir root;
  unpacked(root, {{"Vorlane.app/", AE_IFDIR, 0755},
                 {"Vorlane.app/bin/", AE_IFDIR, 0755},
                 {"Vorlane.app/bin/vorlane", AE_IFREG, 0755, "#!/bin/sh\n"},
                 {"Vorlane.app/lib/", AE_IFDIR, 0755},
                 {"Vorlane.app/lib/libx.so.1", AE_IFREG, 0644, "lib"},
                 {"Vorlane.app/lib/libx.so", AE_IFLNK, 0777, "libx.so.1"},
                 {"Vorlane.app/bin/lib", AE_IFLNK, 0777, "../lib"},
                 {"Vorlane.app/bin/later", AE_IFLNK, 0777, "../share/not-yet"}});
  EXPECT_EQ(permissionsOf(root.filePath("staging/Vorlane.app/bin/vorlane")), 0755u);
  const QFileInfo link(root.filePath("staging/Vorlane.app/lib/libx.so"));
  EXPECT_TRUE(link.isSymLink());
  EXPECT_EQ(link.symLinkTarget(), QFileInfo(root.filePath("staging/Vorlane.app/lib/libx.so.1")).absoluteFilePath());
  // Links that go up but stay inside the new copy are kept, dangling or not.
  EXPECT_TRUE(QFileInfo(root.filePath("staging/Vorlane.app/bin/lib/libx.so.1")).exists());
  EXPECT_TRUE(QFileInfo(root.filePath("staging/Vorlane.app/bin/later")).isSymLink());
}

TEST(UpdateUnpack, ClearsSetUidAndSetGidBits) {
  QTemporaryDir root;
  const QString staging = unpacked(root, {{"Vorlane.app/", AE_IFDIR, 0755},
                                          {"Vorlane.app/bin/", AE_IFDIR, 02775},
                                          {"Vorlane.app/bin/helper", AE_IFREG, 04755, "#!/bin/sh\n"},
                                          {"Vorlane.app/bin/grouped", AE_IFREG, 02750, "#!/bin/sh\n"},
                                          {"Vorlane.app/bin/both", AE_IFREG, 06711, "#!/bin/sh\n"}});
  // The low nine bits must arrive exactly, with the higher ones gone: 02775 becomes 0775 and 06711
  // becomes 0711. Under a umask of 022, bits set only at creation would give 0755 for the folder.
  const struct {
    const char* path;
    mode_t mode;
  } expected[] = {{"bin", 0775}, {"bin/helper", 0755}, {"bin/grouped", 0750}, {"bin/both", 0711}};
  for (const auto& [path, mode] : expected)
    EXPECT_EQ(permissionsOf(staging + QStringLiteral("/Vorlane.app/") + path), mode) << path;
}

TEST(UpdateUnpack, RefusesEverythingThatWouldWriteOutsideTheFolder) {
  QTemporaryDir root;
  const QString outside = root.filePath("outside");
  ASSERT_TRUE(QDir().mkpath(outside));
  // Links resolve from their own folder: Vorlane.app/lib/out with ../../../outside climbs past
  // lib, Vorlane.app and the staging folder into root. In here/../../outside, cancelling names as
  // text ends at outside within the staging folder; on disk here is Vorlane.app itself, so the two
  // steps up reach root. The last case lists out before here, so the link it passes through does
  // not exist yet when out is read.
  const std::vector<std::pair<const char*, std::vector<Entry>>> cases = {
      {"parent step", {{"../escaped", AE_IFREG, 0644, "x"}}},
      {"inner parent step", {{"Vorlane.app/../../escaped", AE_IFREG, 0644, "x"}}},
      {"absolute", {{(outside + "/escaped").toUtf8(), AE_IFREG, 0644, "x"}}},
      {"behind a symlink",
       {{"Vorlane.app/", AE_IFDIR, 0755},
        {"Vorlane.app/out", AE_IFLNK, 0777, outside.toUtf8()},
        {"Vorlane.app/out/escaped", AE_IFREG, 0644, "x"}}},
      // A link is refused for where it points, not only when written through.
      {"link to an absolute path", {{"Vorlane.app/", AE_IFDIR, 0755}, {"Vorlane.app/out", AE_IFLNK, 0777, outside.toUtf8()}}},
      {"link up and out",
       {{"Vorlane.app/", AE_IFDIR, 0755}, {"Vorlane.app/lib/", AE_IFDIR, 0755},
        {"Vorlane.app/lib/out", AE_IFLNK, 0777, "../../../outside"}}},
      {"link up and out to nothing yet",
       {{"Vorlane.app/", AE_IFDIR, 0755}, {"Vorlane.app/out", AE_IFLNK, 0777, "../../missing/file"}}},
      {"link out through a link to its own folder",
       {{"Vorlane.app/", AE_IFDIR, 0755},
        {"Vorlane.app/here", AE_IFLNK, 0777, "."},
        {"Vorlane.app/out", AE_IFLNK, 0777, "here/../../outside"}}},
      {"dangling link out through a link to its own folder",
       {{"Vorlane.app/", AE_IFDIR, 0755},
        {"Vorlane.app/out", AE_IFLNK, 0777, "here/../../missing/file"},
        {"Vorlane.app/here", AE_IFLNK, 0777, "."}}},
  };
  for (const auto& [name, entries] : cases) {
    SCOPED_TRACE(name);
    // A direct child of root, so the counted .. steps land where the checks look: ../escaped means
    // escaped in root. A new folder per case keeps leftovers apart.
    QTemporaryDir staging(root.filePath("staging-XXXXXX"));
    const QString zip = root.filePath("update.zip");
    QFile::remove(zip);
    writeZip(zip, entries);
    // The streamed call runs only when the check fails, and then unpacks a second time.
    EXPECT_EQ(unpackFailure(zip, staging.path()).rfind("安装更新失败：解压失败(", 0), 0u) << unpackFailure(zip, staging.path());
    EXPECT_FALSE(QFileInfo::exists(root.filePath("escaped")));
    EXPECT_FALSE(QFileInfo::exists(outside + "/escaped"));
  }
  EXPECT_EQ(unpackFailure(root.filePath("missing.zip"), root.path()).rfind("安装更新失败：解压失败(", 0), 0u);
}

}  // namespace
}  // namespace vorlane
