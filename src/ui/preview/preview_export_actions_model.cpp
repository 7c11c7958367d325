/*
 * Forwards a session's export state to its bindings and passes the two button actions back. The
 * getters cache nothing and ask the session on each call. One changed signal, sent on a session
 * swap, on either watched export signal and on the session's destruction, makes the bindings read
 * again.
 */
#include "ui/preview/preview_export_actions_model.h"

namespace vorlane {

PreviewExportActionsModel::PreviewExportActionsModel(QObject* parent) : QObject(parent) {}

QObject* PreviewExportActionsModel::sessionObject() const { return session_.data(); }

void PreviewExportActionsModel::setSessionObject(QObject* session) {
  // An object of another type casts to null and so clears the session.
  setSession(qobject_cast<ProjectSession*>(session));
}

void PreviewExportActionsModel::setSession(ProjectSession* session) {
  if (session_ == session) return;
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  session_ = session;
  if (session_) {
    const auto notify = [this] { Q_EMIT changed(); };
    // destroyed is watched because the guarded pointer is already null by then, so the bindings
    // reread and get the no-session values.
    connections_ = {connect(session_, &ProjectSession::videoExportProgressChanged, this, notify),
                    connect(session_, &ProjectSession::exportSuccessMessageChanged, this, notify),
                    connect(session_, &QObject::destroyed, this, notify)};
  }
  Q_EMIT changed();
}

bool PreviewExportActionsModel::videoExportRunning() const {
  return session_ && session_->videoExportProgress().has_value();
}

QString PreviewExportActionsModel::exportButtonTitle() const {
  return session_ ? session_->exportButtonTitle() : QStringLiteral("导出");
}

bool PreviewExportActionsModel::showsSuccess() const {
  return session_ && session_->exportSuccessMessage().has_value();
}

QString PreviewExportActionsModel::successMessage() const {
  return session_ ? session_->exportSuccessMessage().value_or(QString()) : QString();
}

void PreviewExportActionsModel::requestExport() {
  if (session_) session_->requestExport();
}

void PreviewExportActionsModel::cancelExport() {
  // The task exists only around an export, so both pointers are tested.
  if (session_ && session_->exportTask) session_->exportTask->cancel();
}

}  // namespace vorlane
