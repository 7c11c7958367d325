#pragma once

// Fills the stage area with the screen of the task's stage: the import
// screen before a run, the processing screen while it runs, the result
// screen when it is done. Each stage change builds a fresh screen (the two
// pre-run stages share one). It also holds the task's two alerts, "出错了"
// for errorMessage ("任务已恢复" when that is the notice of a task saved
// mid-run) and "文稿更新完成" for alignmentNotice: each is shown
// while its field is set and clears only its own field; with both set, the
// error comes first. Main thread only.

#include "core/scheduler.h"
#include "ui/main_window/drop_zone.h"
#include "ui/main_window/preview_export_view.h"
#include "ui/main_window/processing_screen.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vorlane {

class AppGlossary;
class ModelController;
class ProjectSession;

class SessionStageHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the main window for the current task")
  // "import", "processing" or "result".
  Q_PROPERTY(QString screenKind READ screenKind NOTIFY screenChanged)
  Q_PROPERTY(QObject* screen READ screen NOTIFY screenChanged)
  Q_PROPERTY(bool errorPresented READ errorPresented NOTIFY alertsChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY alertsChanged)
  // "出错了"; a neutral title for the notice of a task saved mid-run.
  Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY alertsChanged)
  Q_PROPERTY(bool noticePresented READ noticePresented NOTIFY alertsChanged)
  Q_PROPERTY(QString noticeText READ noticeText NOTIFY alertsChanged)

 public:
  enum class ScreenKind { import, processing, result };

  struct Services {
    Scheduler* scheduler = nullptr;  // Scheduler::main()
    DropZone::Services dropZone;
    ModelController* models = nullptr;
    AppGlossary* glossary = nullptr;  // AppGlossary::shared()
    ProcessingScreen::RunControls runControls;
    PreviewExportView::Services result;
  };

  SessionStageHost(ProjectSession& session, Services services, QObject* parent = nullptr);
  ~SessionStageHost() override;

  ProjectSession* session() const { return session_; }
  ScreenKind kind() const { return kind_; }
  QString screenKind() const;
  QObject* screen() const { return screen_.get(); }
  DropZone* dropZone() const;
  ProcessingScreen* processingScreen() const;
  PreviewExportView* resultScreen() const;

  bool errorPresented() const;
  QString errorText() const;
  QString errorTitle() const;
  bool noticePresented() const;
  QString noticeText() const;

  // "关闭", and the error alert going away by other means.
  Q_INVOKABLE void closeError();
  // "知道了", and the notice going away by other means.
  Q_INVOKABLE void closeNotice();

  static ScreenKind kindFor(int stage);

 Q_SIGNALS:
  void screenChanged();
  void alertsChanged();

 private:
  struct LaterDeleter {
    void operator()(QObject* object) const {
      if (object != nullptr) object->deleteLater();
    }
  };

  void followStage();
  void build();

  QPointer<ProjectSession> session_;
  Services services_;
  ScreenKind kind_ = ScreenKind::import;
  std::unique_ptr<QObject, LaterDeleter> screen_;
};

}  // namespace vorlane
