#include "update_archive_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <archive.h>

#include <unistd.h>

namespace vorlane::test {

void writeZip(const QString& at, const std::vector<ArchiveEntry>& entries) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(at).constData()), ARCHIVE_OK);
  for (const ArchiveEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.constData());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, e.mode);
    // Owned by whoever unpacks it, as an archive aimed at that user would be:
    // nothing but the unpacker then stands between a set-uid bit and the disk.
    archive_entry_set_uid(entry, ::getuid());
    archive_entry_set_gid(entry, ::getgid());
    if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.content.constData());
    if (e.type == AE_IFREG) archive_entry_set_size(entry, e.content.size());
    ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK);
    if (e.type == AE_IFREG) archive_write_data(a, e.content.constData(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

}  // namespace vorlane::test
