#include "support/ordinary_user.h"

#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlane::test {

OrdinaryUser ordinaryUser() {
  if (::geteuid() != 0) return {::geteuid(), ::getegid(), false};
  if (const passwd* nobody = ::getpwnam("nobody")) return {nobody->pw_uid, nobody->pw_gid, true};
  return {65534, 65534, true};
}

bool giveToOrdinaryUser(const QString& folder) {
  const OrdinaryUser user = ordinaryUser();
  if (!user.fromRoot) return true;
  const auto give = [&](const QString& path) {
    return ::lchown(QFile::encodeName(path).constData(), user.uid, user.gid) == 0;
  };
  bool all = give(folder);
  for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    all = give(it.next()) && all;
  return all;
}

int runAsOrdinaryUser(const QString& folder, const std::function<int()>& body, std::chrono::seconds limit) {
  const OrdinaryUser user = ordinaryUser();
  const QByteArray place = QFile::encodeName(folder);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::alarm(static_cast<unsigned>(limit.count()));
    if (user.fromRoot) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(77);
      // Really dropped: root's powers cannot come back.
      if (::setuid(0) == 0) ::_exit(77);
    }
    struct stat st {};
    if (::stat(place.constData(), &st) != 0 || ::access(place.constData(), R_OK | W_OK | X_OK) != 0) ::_exit(77);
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
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vorlane::test
