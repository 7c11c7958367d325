#pragma once

// The signed-in account's workspace window: it owns the account's
// TaskWorkspace, builds the top bar and the current task's stage host, knows
// the stage's padding and the backdrop, carries out the menu's requests
// (each that does not fit the current task's stage beeps), and shrinks the
// window to the floating ball and back. Main thread only.
//
// In QML it is created by ContentViewLayout with the application's
// controllers; it makes its workspace when the component is complete.

#include "core/scheduler.h"
#include "ui/main_window/floating_dock.h"
#include "ui/main_window/floating_workspace_view.h"
#include "ui/main_window/session_stage_host.h"
#include "ui/main_window/workspace_layout.h"
#include "ui/main_window/workspace_titlebar_chrome.h"
#include "ui/main_window/workspace_top_bar.h"
#include "ui/main_window/workspace_window_host.h"
#include "workspace/task_workspace.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRectF>
#include <QWindow>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace vorlane {

class AnnouncementController;
class Beeper;
class E2EScenarioDriver;
class FileRevealer;
class ProjectSnapshotStore;
class UpdateController;
class UserNotificationController;

// The floating ball's window, as the main window moves it.
class FloatingPanel {
 public:
  virtual ~FloatingPanel() = default;
  virtual QRectF frame() const = 0;
  virtual void setFrame(const QRectF& frame, bool animated) = 0;
  // The visible frame of the panel's screen, else of the primary screen.
  virtual std::optional<QRectF> visibleFrame() const = 0;
  // In front of every window, the application active or not.
  virtual void show() = 0;
  virtual void close() = 0;
};

// The scaled design as QML reads it; the content view owns it.
struct WorkspaceLayoutForeign {
  Q_GADGET
  QML_FOREIGN(vorlane::WorkspaceLayout)
  QML_NAMED_ELEMENT(WorkspaceLayout)
  QML_UNCREATABLE("made by the content view")
};

class ContentView : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QObject* updateController READ updateControllerObject WRITE setUpdateControllerObject)
  Q_PROPERTY(QObject* announcementController READ announcementControllerObject WRITE setAnnouncementControllerObject)
  Q_PROPERTY(QObject* notificationController READ notificationControllerObject WRITE setNotificationControllerObject)
  Q_PROPERTY(QObject* modelController READ modelControllerObject WRITE setModelControllerObject)
  Q_PROPERTY(QObject* scenarioDriver READ scenarioDriverObject WRITE setScenarioDriverObject)
  // Answers every task's questions (a SessionPrompter QObject); none: they count as cancelled.
  Q_PROPERTY(QObject* sessionPrompter READ sessionPrompterObject WRITE setSessionPrompterObject)
  // The workspace window (set by the layout).
  Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
  // The 1400 × 868 design under a 44-point top bar, scaled to the window.
  Q_PROPERTY(vorlane::WorkspaceLayout* layout READ layout CONSTANT)
  // The size the layout fills (the window's content).
  Q_PROPERTY(double offeredWidth READ offeredWidth WRITE setOfferedWidth NOTIFY offeredSizeChanged)
  Q_PROPERTY(double offeredHeight READ offeredHeight WRITE setOfferedHeight NOTIFY offeredSizeChanged)
  Q_PROPERTY(vorlane::WorkspaceTopBar* topBar READ topBar NOTIFY topBarChanged)
  Q_PROPERTY(vorlane::SessionStageHost* stageHost READ stageHost NOTIFY stageHostChanged)
  Q_PROPERTY(double stagePaddingLeft READ stagePaddingHorizontal NOTIFY stagePaddingChanged)
  Q_PROPERTY(double stagePaddingTop READ stagePaddingTop NOTIFY stagePaddingChanged)
  Q_PROPERTY(double stagePaddingBottom READ stagePaddingBottom NOTIFY stagePaddingChanged)
  Q_PROPERTY(bool reduceBackdropBlur READ reduceBackdropBlur NOTIFY stagePaddingChanged)
  Q_PROPERTY(double glowOpacity READ glowOpacity NOTIFY skinChanged)
  Q_PROPERTY(bool floatingMode READ floatingMode NOTIFY floatingModeChanged)

 public:
  // Where the screen has room (workspaceMinimumContentSize).
  static constexpr double minimumWidth = kWorkspaceMinimumContentSize.width();
  static constexpr double minimumHeight = kWorkspaceMinimumContentSize.height();
  static constexpr QSizeF designSize{1400, 868};
  static constexpr double topbarHeight = 44;
  static constexpr std::chrono::milliseconds floatingHideDelay{450};

  struct Services {
    ProjectSnapshotStore* store = nullptr;  // ProjectSnapshotStore::shared()
    TaskWorkspace::Services workspace;      // the application's own
    Scheduler* scheduler = nullptr;         // the main loop
    Beeper* beeper = nullptr;               // the interface's beep
    FileRevealer* revealer = nullptr;       // the desktop's file manager
    UpdateController* updates = nullptr;
    AnnouncementController* announcements = nullptr;
    UserNotificationController* notifications = nullptr;
    ModelController* models = nullptr;
    UserDefaults* defaults = nullptr;
    // The application's end-to-end scenario driver; none: no scenario runs.
    E2EScenarioDriver* scenarioDriver = nullptr;
    // The stage host's services for each task (the workspace's importer and
    // chooser are filled in).
    SessionStageHost::Services stage;
    // Measures the window's titlebar band; none: WorkspaceTitlebarChrome::measureBand.
    WorkspaceTitlebarChrome::Measure measureBand;
    // Makes the ball's window at a frame; none: the QML ball window.
    std::function<std::unique_ptr<FloatingPanel>(const QRectF& frame, FloatingWorkspaceView& ball)> makeFloatingPanel;
  };

  // For QML: the application's services, made complete by the component.
  explicit ContentView(QObject* parent = nullptr);
  // For tests and C++ owners: ready at once.
  ContentView(Services services, QObject* parent);
  ~ContentView() override;

  void classBegin() override {}
  void componentComplete() override;

  TaskWorkspace* workspace() const { return workspace_.get(); }
  WorkspaceTopBar* topBar() const { return topBar_.get(); }
  WorkspaceTitlebarChrome* titlebarChrome() const { return titlebarChrome_.get(); }
  WorkspaceLayout* layout() const { return layout_.get(); }
  double offeredWidth() const { return layout_->offeredWidth(); }
  double offeredHeight() const { return layout_->offeredHeight(); }
  void setOfferedWidth(double width);
  void setOfferedHeight(double height);
  SessionStageHost* stageHost() const { return stageHost_.get(); }
  ProjectSession* currentSession() const;

  double stagePaddingHorizontal() const { return isDone() ? 0 : 48; }
  double stagePaddingTop() const { return isDone() ? 26 : 0; }
  double stagePaddingBottom() const { return isDone() ? 0 : 32; }
  bool reduceBackdropBlur() const;
  double glowOpacity() const;

  QWindow* window() const { return window_; }
  // On the next turn the window goes to the application's delegate as the
  // workspace window (unless it is a dialog's) and to the titlebar chrome.
  void setWindow(QWindow* window);

  // Every window's background by the skin; the ball's stays clear.
  void scheduleWindowBackdrops();
  void applyWindowBackdrops();
  // A window this narrow is the floating ball's.
  static bool isFloatingPanelWindow(const QWindow& window) { return window.maximumWidth() <= 120; }

  // In the local test environment, hands this window's workspace to the
  // application's scenario driver (once the content is shown); otherwise
  // nothing.
  void runE2EScenarioIfNeeded();

  // The six menu requests.
  void handleRequest(const QString& name, const QVariant& object);

  // Floating mode.
  bool floatingMode() const { return floatingMode_; }
  Q_INVOKABLE void enterFloatingMode();
  Q_INVOKABLE void restoreFromFloatingMode();
  void floatingDragStarted();
  void floatingDragEnded();
  void floatingHoverChanged(bool inside);
  void scheduleFloatingPanelHide();
  void hideDockedFloatingPanel(int generation);
  std::optional<FloatingDockEdge> floatingDockEdge() const { return floatingDockEdge_; }
  FloatingPanel* floatingPanel() const { return floatingPanel_.get(); }
  FloatingWorkspaceView* floatingBall() const { return floatingBall_.get(); }
  int floatingHideGeneration() const { return floatingHideGeneration_; }

 Q_SIGNALS:
  void windowChanged();
  void offeredSizeChanged();
  void topBarChanged();
  void stageHostChanged();
  void stagePaddingChanged();
  void skinChanged();
  void floatingModeChanged();

 private:
  ContentView(Services services, QObject* parent, bool startNow);
  QObject* updateControllerObject() const;
  void setUpdateControllerObject(QObject* object);
  QObject* announcementControllerObject() const;
  void setAnnouncementControllerObject(QObject* object);
  QObject* notificationControllerObject() const;
  void setNotificationControllerObject(QObject* object);
  QObject* modelControllerObject() const;
  void setModelControllerObject(QObject* object);
  QObject* sessionPrompterObject() const { return sessionPrompterObject_; }
  void setSessionPrompterObject(QObject* object);
  QObject* scenarioDriverObject() const;
  void setScenarioDriverObject(QObject* object);

  void start();
  void buildTopBar();
  void followCurrentSession();
  bool isDone() const;
  Scheduler& scheduler() const;
  void beep();
  std::unique_ptr<FloatingPanel> makeQuickPanel(const QRectF& frame, FloatingWorkspaceView& ball);

  Services services_;
  QPointer<QObject> sessionPrompterObject_;
  bool started_ = false;
  std::unique_ptr<TaskWorkspace> workspace_;
  std::unique_ptr<WorkspaceTitlebarChrome> titlebarChrome_;
  std::unique_ptr<WorkspaceLayout> layout_;
  std::unique_ptr<WorkspaceTopBar> topBar_;
  std::unique_ptr<SessionStageHost> stageHost_;
  QPointer<ProjectSession> shownSession_;
  QMetaObject::Connection shownStage_;
  QMetaObject::Connection requests_;
  QPointer<QWindow> window_;
  ScheduledTask backdrops_;
  ScheduledTask adoption_;
  ScheduledTask scenario_;

  bool floatingMode_ = false;
  QPointer<QWindow> normalWindow_;
  std::unique_ptr<FloatingWorkspaceView> floatingBall_;
  std::unique_ptr<FloatingPanel> floatingPanel_;
  std::optional<FloatingDockEdge> floatingDockEdge_;
  bool floatingPointerInside_ = false;
  int floatingHideGeneration_ = 0;
};

}  // namespace vorlane
