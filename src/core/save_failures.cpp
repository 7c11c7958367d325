/*
 * Keeps two things under one mutex: the current save failures, keyed by kind and path, and the
 * lines told about records that could not be used. Both are turned into text on request. The calls
 * that change this state do so in an inner block and emit changed() after it closes, because a
 * directly connected slot may call notice() or another getter that takes the same non-recursive
 * mutex. A failure ends when its file is saved, while a record line stays in the list after it is
 * dismissed, so that it is not told twice.
 */
#include "core/save_failures.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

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
    case SaveFailures::Kind::models:
      return QStringLiteral("模型记录");
  }
  return {};
}

// Names the file itself, for the lines about records, where whatOf names the work for the lines
// about failed saves. The two agree only for models.
QString recordOf(SaveFailures::Kind kind) {
  switch (kind) {
    case SaveFailures::Kind::workspace:
      return QStringLiteral("项目文件");
    case SaveFailures::Kind::settings:
      return QStringLiteral("设置文件");
    case SaveFailures::Kind::glossary:
      return QStringLiteral("词库文件");
    case SaveFailures::Kind::models:
      return QStringLiteral("模型记录");
  }
  return {};
}

// What the program did instead of using the record.
QString insteadOf(SaveFailures::Kind kind) {
  switch (kind) {
    case SaveFailures::Kind::workspace:
      return QStringLiteral("已从空白工作区开始");
    case SaveFailures::Kind::settings:
      return QStringLiteral("已恢复默认设置");
    case SaveFailures::Kind::glossary:
      return QStringLiteral("已从空词库开始");
    case SaveFailures::Kind::models:
      return QStringLiteral("识别模型需要重新下载");
  }
  return {};
}

// The file's own name: the folders above it (an account's hash among them)
// tell the user nothing.
QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

SaveFailures& SaveFailures::shared() {
  // The initialization runs once even if several threads make the first call. The object is never
  // deleted, so no destructor runs at exit while a store's thread still reports.
  static SaveFailures* failures = new SaveFailures;  // used by stores until the process ends
  return *failures;
}

void SaveFailures::failed(Kind kind, const QString& path, const QString& reason, const QString& subject,
                          Changes changes) {
  {
    std::lock_guard held(lock_);
    const Failure failure{reason, subject, changes};
    auto it = failures_.find({kind, path});
    // A store that retries and fails the same way stays silent, so a notice the user closed does
    // not reopen. A different reason, subject or Changes value replaces the entry and shows it
    // again.
    if (it != failures_.end() && it->second == failure) return;
    failures_[{kind, path}] = failure;
    failuresDismissed_ = false;
  }
  Q_EMIT changed();
}

void SaveFailures::succeeded(Kind kind, const QString& path) {
  {
    std::lock_guard held(lock_);
    if (failures_.erase({kind, path}) == 0) return;
    // With files A and B failed and the notice closed, saving A brings the notice back with B
    // alone. If nothing is left the flag has no effect, since notice() also checks for an empty
    // map.
    failuresDismissed_ = false;
  }
  Q_EMIT changed();
}

void SaveFailures::clear(Kind kind) {
  bool any = false;
  {
    std::lock_guard held(lock_);
    for (auto it = failures_.begin(); it != failures_.end();) {
      if (it->first.first == kind) {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
        it = failures_.erase(it);
        any = true;
      } else {
        ++it;
      }
    }
  }
  if (any) Q_EMIT changed();
}

bool SaveFailures::hasFailure() const {
  std::lock_guard held(lock_);
  return !failures_.empty();
}

bool SaveFailures::hasFailure(Kind kind) const {
  std::lock_guard held(lock_);
  return std::any_of(failures_.begin(), failures_.end(), [kind](const auto& entry) { return entry.first.first == kind; });
}

bool SaveFailures::hasFailure(Kind kind, const QString& path) const {
  std::lock_guard held(lock_);
  return failures_.count({kind, path}) > 0;
}

QString SaveFailures::failures() const {
  std::lock_guard held(lock_);
  return failuresLocked();
}

// Closing the notice does not affect this answer: the entries stay in the map until their files
// are saved or cleared.
bool SaveFailures::hasUnsavedChanges() const {
  std::lock_guard held(lock_);
  return std::any_of(failures_.begin(), failures_.end(),
                     [](const auto& entry) { return entry.second.changes == Changes::users; });
}

QString SaveFailures::unsavedChanges() const {
  std::lock_guard held(lock_);
  return failuresLocked(true);
}

// The caller must hold lock_; locking here again would deadlock. Lines follow the map's order: by
// kind as the enum lists them, then by path.
QString SaveFailures::failuresLocked(bool usersOnly) const {
  QStringList lines;
  for (const auto& [key, failure] : failures_) {
    if (usersOnly && failure.changes != Changes::users) continue;
    const QString what = failure.subject.isEmpty() ? whatOf(key.first) + QStringLiteral("未能保存")
                                                   : whatOf(key.first) + QStringLiteral("未能保存：") + failure.subject;
    // One arg() call with all three values fills the places in a single pass, so a "%1" inside a
    // reason or file name stays plain text.
    lines << QStringLiteral("%1，%2（%3）").arg(failure.reason, what, nameOf(key.second));
  }
  return lines.join(u'\n');
}

void SaveFailures::recordNotUsed(Kind kind, const QString& path, const QString& reason,
                                 const std::optional<QString>& aside, const QString& whatToDo) {
  QString line;
  // The reason and whatToDo are left out when the bytes were moved: settings moved to "a.bak" give
  // "设置文件无法读取，已另存为 a.bak；已恢复默认设置".
  if (aside) {
    line = QStringLiteral("%1无法读取，已另存为 %2；%3").arg(recordOf(kind), nameOf(*aside), insteadOf(kind));
  } else if (kind == Kind::models) {
    line = QStringLiteral("%1 %2 无法读取（%3）：%4").arg(recordOf(kind), nameOf(path), reason, insteadOf(kind));
  } else {
    line = QStringLiteral("%1 %2 无法读取（%3）：已保留原文件，不会覆盖它；%4")
               .arg(recordOf(kind), nameOf(path), reason, insteadOf(kind));
    // Once it can be read, the next save brings it and this run's changes together.
    if (!whatToDo.isEmpty()) line += QStringLiteral("。%1，改好后修改会与原文件合并保存").arg(whatToDo);
  }
  tell(kind, path, line);
}

void SaveFailures::recordNotJoined(Kind kind, const QString& path, const QString& aside) {
  tell(kind, path,
       QStringLiteral("%1 %2 中有与本次修改冲突的内容，未能合并：原文件已另存为 %3")
           .arg(recordOf(kind), nameOf(path), nameOf(aside)));
}

void SaveFailures::tell(Kind kind, const QString& path, const QString& line) {
  {
    std::lock_guard held(lock_);
    // Dismissed lines count as told too. The text is compared as well, so the same file with a new
    // reason gets a second line.
    const bool told = std::any_of(records_.begin(), records_.end(), [&](const Record& record) {
      return record.kind == kind && record.path == path && record.line == line;
    });
    if (told) return;
    records_.push_back({kind, path, line, true});
  }
  Q_EMIT changed();
}

void SaveFailures::recordReadAgain(Kind kind, const QString& path) {
  {
    std::lock_guard held(lock_);
    const auto before = records_.size();
    // Removes dismissed lines as well, so if this file becomes unreadable again later, tell()
    // accepts the same line anew.
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [&](const Record& record) { return record.kind == kind && record.path == path; }),
                   records_.end());
    if (records_.size() == before) return;
  }
  Q_EMIT changed();
}

QString SaveFailures::recordsNotUsed() const {
  std::lock_guard held(lock_);
  QStringList lines;
  for (const Record& record : records_)
    if (record.showing) lines << record.line;
  return lines.join(u'\n');
}

QString SaveFailures::notice() const {
  std::lock_guard held(lock_);
  QStringList lines;
  if (!failuresDismissed_ && !failures_.empty()) lines << failuresLocked();
  for (const Record& record : records_)
    if (record.showing) lines << record.line;
  return lines.join(u'\n');
}

void SaveFailures::dismissNotice() {
  {
    std::lock_guard held(lock_);
    const bool showing = (!failuresDismissed_ && !failures_.empty()) ||
                         std::any_of(records_.begin(), records_.end(), [](const Record& r) { return r.showing; });
    if (!showing) return;
    // Only hides: failures_ keeps its entries, and the next failed() that changes one, or a
    // succeeded() that removes one, resets the flag.
    failuresDismissed_ = true;
    for (Record& record : records_) record.showing = false;
  }
  Q_EMIT changed();
}

}  // namespace vorlane
