#include "support/ordinary_user.h"

#include "support/failing_writes.h"

#include <QFile>

#include <grp.h>
#include <unistd.h>

namespace vorlane::test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCannotDrop = 253;

}  // namespace

bool giveToOrdinaryUser(const QString& path) {
  if (::geteuid() != 0) return true;
  return ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

std::optional<int> runAsOrdinaryUser(const QString& folder, const std::function<int()>& body) {
  if (!giveToOrdinaryUser(folder)) return std::nullopt;
  const QByteArray where = QFile::encodeName(folder);
  const int code = runInChild(
      [&where] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::geteuid() == 0))
          return kCannotDrop;
        // A folder above it that this user may not enter (a private TMPDIR).
        return ::access(where.constData(), W_OK | X_OK) != 0 ? kCannotDrop : 0;
      },
      body);
  if (code == kCannotDrop) return std::nullopt;
  return code;
}

}  // namespace vorlane::test
