#pragma once

#include "session/project_session.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vorlane {

// The preview bar's export group and its toast, read from the session: the
// export button while no video export runs; during one, the cancel button
// and the disabled button with the running percentage; the success notice
// while the session holds one.
class PreviewExportActionsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY changed)
  Q_PROPERTY(bool videoExportRunning READ videoExportRunning NOTIFY changed)
  Q_PROPERTY(QString exportButtonTitle READ exportButtonTitle NOTIFY changed)
  Q_PROPERTY(bool showsSuccess READ showsSuccess NOTIFY changed)
  Q_PROPERTY(QString successMessage READ successMessage NOTIFY changed)

 public:
  explicit PreviewExportActionsModel(QObject* parent = nullptr);

  ProjectSession* session() const { return session_; }
  void setSession(ProjectSession* session);
  QObject* sessionObject() const;
  void setSessionObject(QObject* session);

  bool videoExportRunning() const;
  QString exportButtonTitle() const;
  bool showsSuccess() const;
  QString successMessage() const;

  // The export button: the session checks, asks and starts (nothing while an export runs).
  Q_INVOKABLE void requestExport();
  // The cancel button: asks the running export to stop; the session
  // publishes the outcome. Nothing when the task has already ended.
  Q_INVOKABLE void cancelExport();

 Q_SIGNALS:
  void changed();

 private:
  QPointer<ProjectSession> session_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace vorlane
