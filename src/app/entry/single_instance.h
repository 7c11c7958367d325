#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace vorlane {

// One running application per user: a lock file and a local socket in the
// user's runtime folder. The first start holds both and hears "raise" from
// later starts, which hand over and end. A lock left by a crashed run (its
// process gone) is taken over.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role { primary, raisedOther, failed };

  // `folder` empty: the runtime folder (XDG_RUNTIME_DIR).
  explicit SingleInstance(const QString& folder = {}, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock and listens, or asks the holder to raise its window.
  Role start();
  // Why start() failed, for the terminal.
  QString error() const { return error_; }

  QString lockPath() const;
  // In the runtime folder; where that path is too long for a local socket,
  // in a private folder of the temporary folder named after the runtime
  // folder, so that every start still finds it.
  QString socketPath() const;

 Q_SIGNALS:
  // A later start asked for the window.
  void raiseRequested();

 private:
  bool askHolderToRaise();

  QString folder_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
  QString error_;
};

}  // namespace vorlane
