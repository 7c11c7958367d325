#pragma once

// File modes for tests of what a written file looks like to other users.

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace vorlane::test {

// Sets the process's umask for a scope and restores the earlier one.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

struct FileMode {
  mode_t permissions = 0;  // the low twelve bits
  gid_t group = 0;
};

inline std::optional<FileMode> fileMode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return FileMode{st.st_mode & 07777, st.st_gid};
}

// A group other than the process's own that it may give its files, if any.
inline std::optional<gid_t> otherOwnGroup() {
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? count : 0);
  if (count > 0) ::getgroups(count, groups.data());
  for (gid_t group : groups)
    if (group != ::getegid()) return group;
  // The superuser may give any group.
  if (::geteuid() == 0) return ::getegid() == 100 ? 101 : 100;
  return std::nullopt;
}

}  // namespace vorlane::test
