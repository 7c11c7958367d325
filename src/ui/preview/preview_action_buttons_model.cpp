/*
 * Presents the current session's translation state and a few view flags to QML. The session is
 * held by a guarded pointer, and its relevant signals are merged into translationChanged, on which
 * the progress getters are read afresh.
 */
#include "ui/preview/preview_action_buttons_model.h"

namespace vorlane {

PreviewActionButtonsModel::PreviewActionButtonsModel(QObject* parent) : QObject(parent) {}

QObject* PreviewActionButtonsModel::sessionObject() const { return session_.data(); }

void PreviewActionButtonsModel::setSessionObject(QObject* session) {
  // An object of another type casts to null and so detaches the current session.
  setSession(qobject_cast<ProjectSession*>(session));
}

void PreviewActionButtonsModel::setSession(ProjectSession* session) {
  if (session_ == session) return;
  // Without this the previous session would go on triggering updates.
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  session_ = session;
  if (session_) {
    // `destroyed` is included because the guarded pointer is already null by then, so the getters
    // report no progress.
    const auto notify = [this] { Q_EMIT translationChanged(); };
    connections_ = {connect(session_, &ProjectSession::translatingChanged, this, notify),
                    connect(session_, &ProjectSession::translateProgressChanged, this, notify),
                    connect(session_, &ProjectSession::targetLanguageChanged, this, notify),
                    connect(session_, &QObject::destroyed, this, notify)};
  }
  Q_EMIT sessionChanged();
  Q_EMIT translationChanged();
}

void PreviewActionButtonsModel::setShowsControl(bool shows) {
  if (showsControl_ == shows) return;
  showsControl_ = shows;
  Q_EMIT showsControlChanged();
  // The progress display also depends on this flag, so its readers are told too.
  Q_EMIT translationChanged();
}

void PreviewActionButtonsModel::setShowingChineseReview(bool showing) {
  if (showingChineseReview_ == showing) return;
  showingChineseReview_ = showing;
  Q_EMIT showingChineseReviewChanged();
}

void PreviewActionButtonsModel::attachSheet(QObject* sheet) {
  if (!sheet) return;
  const QMetaObject* type = sheet->metaObject();
  // The sheet's type is known only at run time, so its property and signal are looked up by name
  // first. The session is handed over once, as it is at this moment.
  if (type->indexOfProperty("session") >= 0) sheet->setProperty("session", QVariant::fromValue<QObject*>(session_));
  if (type->indexOfSignal("closed()") >= 0) connect(sheet, SIGNAL(closed()), this, SLOT(sheetClosed()));
}

bool PreviewActionButtonsModel::showsTranslationProgress() const {
  return showsControl_ && session_ && session_->translating();
}

QString PreviewActionButtonsModel::translationProgressText() const {
  if (!session_) return {};
  // The parts join as "正在生成", the language name, a space and the session's progress text.
  return QStringLiteral("正在生成") + Translator::displayName(session_->targetLanguage()) + u' ' +
         session_->translateProgress();
}

}  // namespace vorlane
