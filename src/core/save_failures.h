#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <mutex>

namespace vorlane {

// The files of the user's work that could not be saved, and why, for the
// window's notice: each kind keeps its latest failure until a save of that
// kind succeeds. Safe from any thread (stores save on their own threads);
// changed() comes only when what the notice says changes.
class SaveFailures : public QObject {
  Q_OBJECT

 public:
  enum class Kind { workspace, settings, glossary };

  static SaveFailures& shared();

  // reason: the system's reason in the user's words (fileErrorReason).
  void failed(Kind kind, const QString& path, const QString& reason);
  void succeeded(Kind kind);

  bool hasFailure(Kind kind) const;
  // One line per kind that failed, for example
  // "磁盘已满，项目未能保存（/…/workspace.json）"; empty when everything saved.
  QString notice() const;

 Q_SIGNALS:
  void changed();

 private:
  struct Failure {
    QString path;
    QString reason;
    bool operator==(const Failure&) const = default;
  };
  mutable std::mutex lock_;
  std::map<Kind, Failure> failures_;
};

}  // namespace vorlane
