#include "core/save_failures.h"

#include <QDir>
#include <QStringList>

namespace vorlane {
namespace {

QString whatOf(SaveFailures::Kind kind) {
  switch (kind) {
    case SaveFailures::Kind::workspace:
      return QStringLiteral("项目");
    case SaveFailures::Kind::settings:
      return QStringLiteral("设置");
    case SaveFailures::Kind::glossary:
      return QStringLiteral("词库");
  }
  return {};
}

}  // namespace

SaveFailures& SaveFailures::shared() {
  static SaveFailures* failures = new SaveFailures;  // used by stores until the process ends
  return *failures;
}

void SaveFailures::failed(Kind kind, const QString& path, const QString& reason) {
  {
    std::lock_guard held(lock_);
    const Failure failure{path, reason};
    auto it = failures_.find(kind);
    if (it != failures_.end() && it->second == failure) return;
    failures_[kind] = failure;
  }
  Q_EMIT changed();
}

void SaveFailures::succeeded(Kind kind) {
  {
    std::lock_guard held(lock_);
    if (failures_.erase(kind) == 0) return;
  }
  Q_EMIT changed();
}

bool SaveFailures::hasFailure(Kind kind) const {
  std::lock_guard held(lock_);
  return failures_.count(kind) > 0;
}

QString SaveFailures::notice() const {
  std::lock_guard held(lock_);
  QStringList lines;
  for (const auto& [kind, failure] : failures_)
    lines << QStringLiteral("%1，%2未能保存（%3）").arg(failure.reason, whatOf(kind), QDir::toNativeSeparators(failure.path));
  return lines.join(u'\n');
}

}  // namespace vorlane
