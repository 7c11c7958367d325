#pragma once

#include "session/project_session.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vorlane {

// The preview bar's left group: the review button that opens the Chinese
// review workbench as a sheet, and while a translation runs the line
// "正在生成" + the target language's Chinese name + " " + the session's
// progress text. Nothing shows while `showsControl` is false. Its one state
// is the sheet flag; the rest is read from the session.
class PreviewActionButtonsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
  Q_PROPERTY(bool showsControl READ showsControl WRITE setShowsControl NOTIFY showsControlChanged)
  Q_PROPERTY(bool showingChineseReview READ showingChineseReview WRITE setShowingChineseReview NOTIFY
                 showingChineseReviewChanged)
  Q_PROPERTY(bool showsTranslationProgress READ showsTranslationProgress NOTIFY translationChanged)
  Q_PROPERTY(QString translationProgressText READ translationProgressText NOTIFY translationChanged)

 public:
  explicit PreviewActionButtonsModel(QObject* parent = nullptr);

  ProjectSession* session() const { return session_; }
  void setSession(ProjectSession* session);
  QObject* sessionObject() const;
  void setSessionObject(QObject* session);
  bool showsControl() const { return showsControl_; }
  void setShowsControl(bool shows);
  bool showingChineseReview() const { return showingChineseReview_; }
  void setShowingChineseReview(bool showing);

  bool showsTranslationProgress() const;
  QString translationProgressText() const;

  // The review button.
  Q_INVOKABLE void openChineseReview() { setShowingChineseReview(true); }
  // The owner's sheet, made while the flag is up: it gets the session (its
  // `session` property, when it has one), and its `closed()` signal, sent
  // when the workbench is no longer presented, lowers the flag.
  Q_INVOKABLE void attachSheet(QObject* sheet);

 Q_SIGNALS:
  void sessionChanged();
  void showsControlChanged();
  void showingChineseReviewChanged();
  void translationChanged();

 private Q_SLOTS:
  void sheetClosed() { setShowingChineseReview(false); }

 private:
  QPointer<ProjectSession> session_;
  std::vector<QMetaObject::Connection> connections_;
  bool showsControl_ = false;
  bool showingChineseReview_ = false;
};

}  // namespace vorlane
