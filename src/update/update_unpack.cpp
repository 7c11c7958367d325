#include "update/updater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <vector>

#include <sys/stat.h>

namespace vorlane::Updater {

namespace {

struct ArchiveFree {
  void operator()(archive* a) const noexcept { archive_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

[[noreturn]] void unpackFailed(const QString& reason) {
  throw UpdaterError::installFailed(QStringLiteral("解压失败(") + reason + u')');
}

QString reasonOf(archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? QString::fromLocal8Bit(text) : QStringLiteral("unknown");
}

bool isInside(const QString& path, const QString& root) {
  return path == root || path.startsWith(root + u'/');
}

// Where a path leads on disk: symbolic links on the way are followed as the
// system would; from the first part that does not exist yet, it is taken as
// written.
QString resolvedOnDisk(const QString& path) {
  QString existing = path;
  QString rest;
  while (true) {
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (!canonical.isEmpty()) return QDir::cleanPath(rest.isEmpty() ? canonical : canonical + u'/' + rest);
    const qsizetype slash = existing.lastIndexOf(u'/');
    if (slash <= 0) return QDir::cleanPath(path);
    rest = rest.isEmpty() ? existing.mid(slash + 1) : existing.mid(slash + 1) + u'/' + rest;
    existing = existing.left(slash);
  }
}

// The path a link's target names, from the folder the link is in.
QString linkTargetPath(const QString& link, const QString& target) {
  return target.startsWith(u'/') ? target : QFileInfo(link).path() + u'/' + target;
}

}  // namespace

void unpackArchive(const QString& zipPath, const QString& intoFolder) {
  // The folder's real path: libarchive refuses to write through any symlink on
  // the way, the folder's own parents included.
  const QString root = QFileInfo(intoFolder).canonicalFilePath();
  if (root.isEmpty()) unpackFailed(intoFolder + QStringLiteral(": no such folder"));
  ArchivePtr reader(archive_read_new());
  ArchivePtr writer(archive_write_disk_new());
  archive_read_support_format_zip(reader.get());
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME);
  if (archive_read_open_filename(reader.get(), QFile::encodeName(zipPath).constData(), 1 << 16) != ARCHIVE_OK) {
    unpackFailed(reasonOf(reader.get()));
  }
  struct Link {
    QString path;
    QString target;
  };
  std::vector<Link> links;
  archive_entry* entry = nullptr;
  while (true) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) unpackFailed(reasonOf(reader.get()));
    const char* rawName = archive_entry_pathname(entry);
    const QString name = rawName != nullptr ? QFile::decodeName(rawName) : QString();
    // Entries are placed below the folder by prefixing it, so an absolute
    // name is refused here rather than by libarchive's own test.
    if (name.isEmpty() || name.startsWith(u'/')) unpackFailed(QStringLiteral("Path is absolute: ") + name);
    const mode_t type = archive_entry_filetype(entry);
    if ((type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) || archive_entry_hardlink(entry) != nullptr) {
      unpackFailed(QStringLiteral("Unsupported entry: ") + name);
    }
    const QString placed = root + u'/' + name;
    if (type == AE_IFLNK) {
      // A link that leads out of the new copy is refused like a "../" name:
      // whatever later follows it would read or write outside.
      const char* rawTarget = archive_entry_symlink(entry);
      const QString target = rawTarget != nullptr ? QFile::decodeName(rawTarget) : QString();
      if (target.isEmpty() || !isInside(QDir::cleanPath(linkTargetPath(placed, target)), root)) {
        unpackFailed(QStringLiteral("Symlink leads outside: ") + name);
      }
      links.push_back({placed, target});
    } else {
      // Set-id bits belong to no file an update brings.
      archive_entry_set_perm(entry, archive_entry_perm(entry) & ~mode_t(S_ISUID | S_ISGID));
    }
    archive_entry_set_pathname(entry, QFile::encodeName(placed).constData());
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) unpackFailed(reasonOf(writer.get()));
    if (type == AE_IFREG) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      while (true) {
        const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
        if (read == ARCHIVE_EOF) break;
        if (read != ARCHIVE_OK) unpackFailed(reasonOf(reader.get()));
        if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
          unpackFailed(reasonOf(writer.get()));
        }
      }
    }
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) unpackFailed(reasonOf(writer.get()));
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) unpackFailed(reasonOf(writer.get()));
  // Each link stayed inside as written; through another link ("here" -> ".",
  // then "here/../..") it may still lead out once all are in place.
  for (const Link& link : links) {
    if (!isInside(resolvedOnDisk(linkTargetPath(link.path, link.target)), root)) {
      unpackFailed(QStringLiteral("Symlink leads outside: ") + link.path.mid(root.size() + 1));
    }
  }
}

}  // namespace vorlane::Updater
