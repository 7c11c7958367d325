#include "update/updater.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

namespace vorlane {
namespace {

struct Entry {
  QByteArray path;
  mode_t type = AE_IFREG;
  int mode = 0644;
  QByteArray content;  // the target for a symlink
};

// A zip written by libarchive, so hostile names and links can be made.
void writeZip(const QString& at, const std::vector<Entry>& entries) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(at).constData()), ARCHIVE_OK);
  for (const Entry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.constData());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, e.mode);
    if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.content.constData());
    if (e.type == AE_IFREG) archive_entry_set_size(entry, e.content.size());
    ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK);
    if (e.type == AE_IFREG) archive_write_data(a, e.content.constData(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

std::string unpackFailure(const QString& zip, const QString& into) {
  try {
    Updater::unpackArchive(zip, into);
  } catch (const Updater::UpdaterError& e) {
    return e.message().toStdString();
  }
  return "none";
}

TEST(UpdateUnpack, KeepsModeBitsAndSymlinks) {
  QTemporaryDir root;
  const QString zip = root.filePath("update.zip");
  writeZip(zip, {{"Vorlane.app/", AE_IFDIR, 0755},
                 {"Vorlane.app/bin/", AE_IFDIR, 0755},
                 {"Vorlane.app/bin/vorlane", AE_IFREG, 0755, "#!/bin/sh\n"},
                 {"Vorlane.app/lib/", AE_IFDIR, 0755},
                 {"Vorlane.app/lib/libx.so.1", AE_IFREG, 0644, "lib"},
                 {"Vorlane.app/lib/libx.so", AE_IFLNK, 0777, "libx.so.1"}});
  ASSERT_TRUE(QDir().mkpath(root.filePath("staging")));
  Updater::unpackArchive(zip, root.filePath("staging"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(root.filePath("staging/Vorlane.app/bin/vorlane")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  const QFileInfo link(root.filePath("staging/Vorlane.app/lib/libx.so"));
  EXPECT_TRUE(link.isSymLink());
  EXPECT_EQ(link.symLinkTarget(), QFileInfo(root.filePath("staging/Vorlane.app/lib/libx.so.1")).absoluteFilePath());
}

TEST(UpdateUnpack, RefusesEverythingThatWouldWriteOutsideTheFolder) {
  QTemporaryDir root;
  const QString outside = root.filePath("outside");
  ASSERT_TRUE(QDir().mkpath(outside));
  const std::vector<std::pair<const char*, std::vector<Entry>>> cases = {
      {"parent step", {{"../escaped", AE_IFREG, 0644, "x"}}},
      {"inner parent step", {{"Vorlane.app/../../escaped", AE_IFREG, 0644, "x"}}},
      {"absolute", {{(outside + "/escaped").toUtf8(), AE_IFREG, 0644, "x"}}},
      {"behind a symlink",
       {{"Vorlane.app/", AE_IFDIR, 0755},
        {"Vorlane.app/out", AE_IFLNK, 0777, outside.toUtf8()},
        {"Vorlane.app/out/escaped", AE_IFREG, 0644, "x"}}},
  };
  for (const auto& [name, entries] : cases) {
    SCOPED_TRACE(name);
    QTemporaryDir staging(root.filePath("staging-XXXXXX"));
    const QString zip = root.filePath("update.zip");
    QFile::remove(zip);
    writeZip(zip, entries);
    EXPECT_EQ(unpackFailure(zip, staging.path()).rfind("安装更新失败：解压失败(", 0), 0u) << unpackFailure(zip, staging.path());
    EXPECT_FALSE(QFileInfo::exists(root.filePath("escaped")));
    EXPECT_FALSE(QFileInfo::exists(outside + "/escaped"));
  }
  EXPECT_EQ(unpackFailure(root.filePath("missing.zip"), root.path()).rfind("安装更新失败：解压失败(", 0), 0u);
}

}  // namespace
}  // namespace vorlane
