/*
 * Lets a test act without root's privileges. Under root a forked child gives up its groups, gid
 * and uid before the test body runs, and files can be handed to that same user first; any other
 * user stays as it is. For programs that must keep root's uid, a second pair of functions removes
 * file capabilities and checks a running process for them.
 */
#include "support/ordinary_user.h"

#include "support/failing_writes.h"

#include <QDirIterator>
#include <QFile>

#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane::test {
namespace {

// The child's answer when it could not become the user or reach the folder.
constexpr int kCannotAct = 77;

}  // namespace

OrdinaryUser ordinaryUser() {
  if (::geteuid() != 0) return {::geteuid(), ::getegid(), false};
  if (const passwd* nobody = ::getpwnam("nobody")) return {nobody->pw_uid, nobody->pw_gid, true};
  return {65534, 65534, true};
}

bool giveToOrdinaryUser(const QString& folder) {
  const OrdinaryUser user = ordinaryUser();
  if (!user.fromRoot) return true;
  const auto give = [&](const QString& path) {
    // lchown changes a symbolic link itself, so a link in the folder does not give away its
    // target.
    return ::lchown(QFile::encodeName(path).constData(), user.uid, user.gid) == 0;
  };
  bool all = give(folder);
  for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    all = give(it.next()) && all;
  return all;
}

std::optional<int> runAsOrdinaryUser(const QString& folder, const std::function<int()>& body,
                                     std::chrono::seconds limit) {
  const OrdinaryUser user = ordinaryUser();
  const QByteArray place = QFile::encodeName(folder);
  const int code = runInChild(
      [&] {
        ::alarm(static_cast<unsigned>(limit.count()));
        if (user.fromRoot) {
          // The order is needed: after setuid has left uid 0, the process may no longer change its
          // groups or gid.
          if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) return kCannotAct;
          // Really dropped: root's powers cannot come back.
          if (::setuid(0) == 0) return kCannotAct;
        }
        struct stat st {};
        if (::stat(place.constData(), &st) != 0 || ::access(place.constData(), R_OK | W_OK | X_OK) != 0)
          return kCannotAct;
        return 0;
      },
      body);
  // 77 is reserved for the setup step, so a body must not use it as an answer.
  if (code == kCannotAct) return std::nullopt;
  return code;
}

namespace {

// Reading files whatever their modes, searching folders whatever their
// modes, and acting on files as their owner.
constexpr int kFilePowers[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

}  // namespace

bool dropRootsFilePowers() {
  if (::geteuid() != 0) return true;
  // The current process keeps its effective powers; the smaller bounding set takes hold at the
  // next exec.
  for (const int power : kFilePowers)
    if (::prctl(PR_CAPBSET_DROP, power, 0, 0, 0) != 0) return false;
  return true;
}

bool withoutRootsFilePowers(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("CapEff:")) continue;
    bool ok = false;
    const qulonglong effective = line.mid(7).trimmed().toULongLong(&ok, 16);
    if (!ok) return false;
    // The mask has one bit for each capability number: CAP_DAC_OVERRIDE is 1, so an effective
    // value of 2 contains it.
    for (const int power : kFilePowers)
      if (effective & (1ULL << power)) return false;
    return true;
  }
  return false;
}

}  // namespace vorlane::test
