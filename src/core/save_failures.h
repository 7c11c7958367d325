#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {

// What the window tells about the files the user's work lives in:
// - each file that could not be saved, and why, until that file is saved
//   (a failure of one account's workspace stays while another's saves);
// - each record found damaged or unreadable when it was read, once.
// Safe from any thread (stores save on their own threads); changed() comes
// only when what the notice says changes.
class SaveFailures : public QObject {
  Q_OBJECT

 public:
  enum class Kind { workspace, settings, glossary, models };
  // Whose changes a failed save leaves unsaved: the user's, or only the
  // program's own records (what it noted by itself, made again on the next
  // launch). The window tells both; quitting asks about the user's only.
  enum class Changes { users, programs };

  static SaveFailures& shared();

  // reason: the system's reason in the user's words (fileErrorReason).
  // subject: what of the user's work the file holds (the task), if known.
  void failed(Kind kind, const QString& path, const QString& reason, const QString& subject = {},
              Changes changes = Changes::users);
  // That file was saved: its failure, if any, is over.
  void succeeded(Kind kind, const QString& path);
  // Forgets every failure of the kind (a test that starts clean).
  void clear(Kind kind);

  bool hasFailure() const;
  bool hasFailure(Kind kind) const;
  bool hasFailure(Kind kind, const QString& path) const;
  // One line per file that failed, for example
  // "磁盘已满，项目未能保存：任务“访谈”（workspace.json）"; empty when everything saved.
  QString failures() const;
  // The failures that leave changes of the user's unsaved: whether there is
  // one, and their lines as above.
  bool hasUnsavedChanges() const;
  QString unsavedChanges() const;

  // A record that exists but could not be used. aside: where its bytes were
  // moved (it did not decode); none: it was left where it was, and is never
  // written over (it could not be opened, or could not be moved); whatToDo
  // then says what the user can do about it. Told once.
  void recordNotUsed(Kind kind, const QString& path, const QString& reason, const std::optional<QString>& aside,
                     const QString& whatToDo = {});
  // A record kept unread can be read again and was taken in: what was told
  // of it is over.
  void recordReadAgain(Kind kind, const QString& path);
  // A record read again that could not be brought together with this run's
  // changes: its bytes were moved to `aside`. Told once.
  void recordNotJoined(Kind kind, const QString& path, const QString& aside);
  // The records told so far and not yet dismissed, one line each.
  QString recordsNotUsed() const;

  // What the window's notice shows: the failures, unless the user closed the
  // notice since they last changed, and the records not yet dismissed.
  QString notice() const;
  // The user closed the notice: the failures come back when they change; the
  // records are not told again.
  void dismissNotice();

 Q_SIGNALS:
  void changed();

 private:
  struct Failure {
    QString reason;
    QString subject;
    Changes changes = Changes::users;
    bool operator==(const Failure&) const = default;
  };
  using Key = std::pair<Kind, QString>;
  QString failuresLocked(bool usersOnly = false) const;
  // Adds the line about a record unless it was told already.
  void tell(Kind kind, const QString& path, const QString& line);

  mutable std::mutex lock_;
  std::map<Key, Failure> failures_;
  bool failuresDismissed_ = false;
  struct Record {
    Kind kind;
    QString path;
    QString line;
    bool showing = true;
  };
  // Every record told, in the order told.
  std::vector<Record> records_;
};

}  // namespace vorlane
