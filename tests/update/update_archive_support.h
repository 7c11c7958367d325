#pragma once

// Update archives for the tests, written by libarchive so hostile names and
// links can be made.

#include <QByteArray>
#include <QString>

#include <archive_entry.h>

#include <vector>

namespace vorlane::test {

struct ArchiveEntry {
  QByteArray path;
  mode_t type = AE_IFREG;
  int mode = 0644;
  QByteArray content;  // the target for a symlink
};

void writeZip(const QString& at, const std::vector<ArchiveEntry>& entries);

}  // namespace vorlane::test
