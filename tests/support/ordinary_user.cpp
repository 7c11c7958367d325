#include "support/ordinary_user.h"

#include <QFile>

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlane::test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCannotDrop = 253;

}  // namespace

uid_t ordinaryUser() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }

bool giveToOrdinaryUser(const QString& path) {
  if (::geteuid() != 0) return true;
  return ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

std::optional<int> runAsOrdinaryUser(const QString& folder, const std::function<int()>& body) {
  if (!giveToOrdinaryUser(folder)) return std::nullopt;
  const QByteArray where = QFile::encodeName(folder);
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::geteuid() == 0))
      ::_exit(kCannotDrop);
    // A folder above it that this user may not enter (a private TMPDIR).
    if (::access(where.constData(), W_OK | X_OK) != 0) ::_exit(kCannotDrop);
    int code = 255;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) return -1;
  if (WEXITSTATUS(status) == kCannotDrop) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace vorlane::test
