/*
 * Runs the workspace window's content: it creates the task workspace, keeps a top bar and a stage
 * host for QML, answers posted requests and switches between the window and a floating ball.
 * start() does the setup once, either from the constructor that takes services or from
 * componentComplete() after QML has set the properties. From then on workspace signals lead to
 * followCurrentSession(), which swaps the stage host when the current session changes. Objects
 * that QML may still be using are released to deleteLater() instead of being destroyed on the
 * spot. In floating mode, floatingHideGeneration_ ties together dragging, hovering and the delayed
 * hiding of a docked ball.
 */
#include "ui/main_window/content_view.h"

#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "core/e2e_environment.h"
#include "core/notification_center.h"
#include "platform/files/file_revealer.h"
#include "scenario/e2e_scenario_driver.h"
#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "session/session_prompter.h"
#include "snapshot/project_snapshot_store.h"
#include "snapshot/workspace_notifications.h"
#include "stores/remote/model_controller.h"
#include "ui/main_window/file_chooser.h"
#include "ui/main_window/workspace_window_host.h"
#include "ui/workbench/workbench_services.h"
#include "update/update_controller.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QVariantAnimation>

namespace vorlane {

namespace {

// The ball's frameless, always-on-top window from FloatingWorkspaceWindow.qml.
class QuickFloatingPanel final : public FloatingPanel {
 public:
  // Uses the given engine or, if there is none, one of its own. On failure window_ stays null, and
  // the other methods check for that.
  QuickFloatingPanel(QQmlEngine* engine, const QRectF& frame, FloatingWorkspaceView& ball) {
    if (engine == nullptr) {
      ownEngine_ = std::make_unique<QQmlEngine>();
      engine = ownEngine_.get();
    }
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Vorlane/MainWindow/FloatingWorkspaceWindow.qml")));
    // The ball is passed as an initial property, so the window's bindings find it when they are
    // first evaluated.
    QObject* made = component.createWithInitialProperties({{QStringLiteral("ball"), QVariant::fromValue(&ball)}});
    window_.reset(qobject_cast<QQuickWindow*>(made));
    if (window_ == nullptr) {
      // The component may have made an object that is not a window; nothing else owns it, so it is
      // deleted here.
      delete made;
      qWarning("vorlane: the floating ball could not be built: %s", qPrintable(component.errorString()));
      return;
    }
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    window_->setGeometry(frame.toRect());
  }
  ~QuickFloatingPanel() override { close(); }

  QRectF frame() const override { return window_ ? QRectF(window_->geometry()) : QRectF(); }

  // Any running animation is stopped first, since its next step would overwrite the new frame.
  void setFrame(const QRectF& frame, bool animated) override {
    if (!window_) return;
    if (!animated) {
      animation_.stop();
      window_->setGeometry(frame.toRect());
      return;
    }
    animation_.stop();
    animation_.setDuration(200);
    // Starting from the present geometry lets a new target take over in mid-slide without a jump.
    animation_.setStartValue(QRectF(window_->geometry()));
    animation_.setEndValue(frame);
    // Drops the handler of the previous slide; otherwise each animated move would add another one.
    QObject::disconnect(step_);
    step_ = QObject::connect(&animation_, &QVariantAnimation::valueChanged, window_.get(), [this](const QVariant& v) {
      if (window_) window_->setGeometry(v.toRectF().toRect());
    });
    animation_.start();
  }

  // Prefers the screen the ball is on to the primary one, so docking works against the right
  // edges. There is no value when no screen exists.
  std::optional<QRectF> visibleFrame() const override {
    QScreen* screen = window_ && window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    return QRectF(screen->availableGeometry());
  }

  void show() override {
    if (!window_) return;
    window_->show();
    window_->raise();
  }

  void close() override {
    animation_.stop();
    if (window_) window_->close();
  }

 private:
  // Declared before the window and therefore destroyed after it: a QML window must not outlive its
  // engine.
  std::unique_ptr<QQmlEngine> ownEngine_;
  std::unique_ptr<QQuickWindow> window_;
  QVariantAnimation animation_;
  QMetaObject::Connection step_;
};

// Holds a closed ball window until a deferred deletion takes it.
class RetiredFloatingPanel final : public QObject {
 public:
  // Gives the panel a QObject owner, so that deleteLater() can decide when it is destroyed. If the
  // parent goes first, it takes the panel with it.
  RetiredFloatingPanel(std::unique_ptr<FloatingPanel> panel, QObject* parent)
      : QObject(parent), panel_(std::move(panel)) {}

 private:
  std::unique_ptr<FloatingPanel> panel_;
};

}  // namespace

// Does not start yet: QML still has to set the service properties, and componentComplete() follows
// once they are in place.
ContentView::ContentView(QObject* parent) : ContentView(Services(), parent, false) {}

ContentView::ContentView(Services services, QObject* parent) : ContentView(std::move(services), parent, true) {}

// The layout is given the title bar chrome's pointer, so the chrome has to be initialised first;
// the order of the member declarations decides that, not the order of this list.
ContentView::ContentView(Services services, QObject* parent, bool startNow)
    : QObject(parent),
      services_(std::move(services)),
      titlebarChrome_(std::make_unique<WorkspaceTitlebarChrome>(services_.measureBand, services_.scheduler)),
      layout_(std::make_unique<WorkspaceLayout>(designSize, topbarHeight, titlebarChrome_.get())) {
  if (startNow) start();
}

// The request connection is cut first, so no posted notification reaches a half-destroyed view.
// Stage host and top bar were built on the session and the workspace, so they go before the
// workspace does.
ContentView::~ContentView() {
  disconnect(requests_);
  if (floatingPanel_) floatingPanel_->close();
  stageHost_.reset();
  topBar_.reset();
  workspace_.reset();
}

// Has no effect on a view that the services constructor has already started.
void ContentView::componentComplete() { start(); }

QObject* ContentView::updateControllerObject() const { return services_.updates; }
// An object of another type becomes null, as if the service were absent. The controllers for
// updates, announcements and notifications are read each time the top bar is built, so a later
// change shows up at the next rebuild.
void ContentView::setUpdateControllerObject(QObject* object) { services_.updates = qobject_cast<UpdateController*>(object); }
QObject* ContentView::announcementControllerObject() const { return services_.announcements; }
void ContentView::setAnnouncementControllerObject(QObject* object) {
  services_.announcements = qobject_cast<AnnouncementController*>(object);
}
QObject* ContentView::notificationControllerObject() const { return services_.notifications; }
void ContentView::setNotificationControllerObject(QObject* object) {
  services_.notifications = qobject_cast<UserNotificationController*>(object);
}
QObject* ContentView::modelControllerObject() const { return services_.models; }
// Has to be set before start(), which copies it into the stage services if they have none of their
// own.
void ContentView::setModelControllerObject(QObject* object) { services_.models = qobject_cast<ModelController*>(object); }
void ContentView::setSessionPrompterObject(QObject* object) {
  sessionPrompterObject_ = object;
  // Given before the workspace exists; every task made later asks through it.
  services_.workspace.session.prompter = dynamic_cast<SessionPrompter*>(object);
}
QObject* ContentView::scenarioDriverObject() const { return services_.scenarioDriver; }
void ContentView::setScenarioDriverObject(QObject* object) {
  services_.scenarioDriver = qobject_cast<E2EScenarioDriver*>(object);
}

// An injected scheduler takes precedence over the main one for every delayed step in this class.
Scheduler& ContentView::scheduler() const {
  return services_.scheduler != nullptr ? *services_.scheduler : Scheduler::main();
}

void ContentView::beep() {
  (services_.beeper != nullptr ? *services_.beeper : Beeper::system()).beep();
}

// Fills just the services left unset, so injected ones stay. The order matters: the workspace's
// file chooser is settled before the result stage copies it.
void ContentView::start() {
  if (started_) return;
  started_ = true;
  if (services_.workspace.scheduler == nullptr) services_.workspace.scheduler = services_.scheduler;
  if (!services_.workspace.chooseFiles) services_.workspace.chooseFiles = systemFileChooser();
  if (services_.stage.scheduler == nullptr) services_.stage.scheduler = services_.scheduler;
  if (services_.stage.models == nullptr) services_.stage.models = services_.models;
  if (!services_.stage.result.chooseFile) services_.stage.result.chooseFile = services_.workspace.chooseFiles;
  workspace_ = std::make_unique<TaskWorkspace>(
      services_.store != nullptr ? *services_.store : ProjectSnapshotStore::shared(), services_.workspace);
  // Needs the finished workspace, and has to be in place before followCurrentSession() hands the
  // stage services to the first stage host.
  services_.stage.dropZone = DropZone::workspaceServices(*workspace_);

  // One change may raise several of these signals; followCurrentSession() returns early when the
  // session is still the one shown.
  for (auto signal : {&TaskWorkspace::selectedIDChanged, &TaskWorkspace::openSessionIDsChanged,
                      &TaskWorkspace::sessionsChanged, &TaskWorkspace::changed})
    connect(workspace_.get(), signal, this, &ContentView::followCurrentSession);
  // The top bar is rebuilt rather than updated, and the window colours are set again for the new
  // skin.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] {
    buildTopBar();
    scheduleWindowBackdrops();
    Q_EMIT skinChanged();
  });
  requests_ = connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
                      [this](const QString& name, const QVariant& object) { handleRequest(name, object); });
  buildTopBar();
  followCurrentSession();
  scheduleWindowBackdrops();
  // Put off by a turn, so the scenario begins after start() has returned.
  scenario_ = scheduler().nextTurn([this] { runE2EScenarioIfNeeded(); }, this);
}

// Needs both the local test environment and a driver, so in ordinary use this does nothing.
void ContentView::runE2EScenarioIfNeeded() {
  if (!isLocalE2ETestEnvironment() || services_.scenarioDriver == nullptr || workspace_ == nullptr) return;
  services_.scenarioDriver->run(*workspace_);
}

void ContentView::buildTopBar() {
  WorkspaceTopBar::Services s;
  s.updates = services_.updates;
  s.announcements = services_.announcements;
  s.notifications = services_.notifications;
  s.scheduler = services_.scheduler;
  s.defaults = services_.defaults;
  s.revealer = services_.revealer;
  // A replaced bar lives on until its deferred deletion and may call back late; the guarded
  // pointer makes that harmless once the view is gone.
  QPointer<ContentView> self(this);
  s.enterFloatingMode = [self] {
    if (self != nullptr) self->enterFloatingMode();
  };
  // Rebuilt (a skin change): the old bar goes once QML has let go of it.
  if (topBar_) topBar_.release()->deleteLater();
  topBar_ = std::make_unique<WorkspaceTopBar>(*workspace_, s);
  Q_EMIT topBarChanged();
}

// The pointer is borrowed from the workspace, and null before start() or when no task is current.
ProjectSession* ContentView::currentSession() const {
  return workspace_ != nullptr ? workspace_->currentSession().get() : nullptr;
}

void ContentView::followCurrentSession() {
  ProjectSession* current = currentSession();
  // With no current session there is no host either, so this test does not hold and the signals
  // below are sent again.
  if (current == shownSession_ && stageHost_ != nullptr) return;
  // Cut before the switch, so stage changes of the session left behind no longer notify this view.
  disconnect(shownStage_);
  shownSession_ = current;
  // QML may still show the old host until it has handled stageHostChanged, hence the deferred
  // deletion.
  if (stageHost_) stageHost_.release()->deleteLater();
  if (current != nullptr) {
    stageHost_ = std::make_unique<SessionStageHost>(*current, services_.stage);
    shownStage_ = connect(current, &ProjectSession::stageChanged, this, &ContentView::stagePaddingChanged);
  }
  Q_EMIT stageHostChanged();
  Q_EMIT stagePaddingChanged();
}

bool ContentView::isDone() const {
  return shownSession_ != nullptr && shownSession_->stage() == ProjectSession::Stage::done;
}

bool ContentView::reduceBackdropBlur() const {
  return shownSession_ != nullptr && shownSession_->stage() == ProjectSession::Stage::processing;
}

double ContentView::glowOpacity() const { return AppSkin::current() == AppSkin::forest ? 0.62 : 0.76; }

void ContentView::setOfferedWidth(double width) {
  if (width == offeredWidth()) return;
  layout_->setOfferedWidth(width);
  Q_EMIT offeredSizeChanged();
}

void ContentView::setOfferedHeight(double height) {
  if (height == offeredHeight()) return;
  layout_->setOfferedHeight(height);
  Q_EMIT offeredSizeChanged();
}

// A null window is accepted: it clears window_ and cancels a pending adoption without scheduling
// another.
void ContentView::setWindow(QWindow* window) {
  if (window == window_) return;
  window_ = window;
  if (window != nullptr) window->setMinimumSize(workspaceMinimumContentSize(*window));
  Q_EMIT windowChanged();
  // An adoption still waiting belongs to the previous window and must not run after the change.
  adoption_.cancel();
  // A dialog's window is never the workspace window.
  if (window != nullptr && window->transientParent() == nullptr) {
    // The window can be destroyed before the next turn, so the callback checks a guarded pointer.
    QPointer<QWindow> target(window);
    adoption_ = scheduler().nextTurn([this, target] {
      if (target == nullptr) return;
      if (WorkspaceWindowHost* host = WorkspaceWindowHost::current()) host->adoptWorkspaceWindow(target);
      if (titlebarChrome_) titlebarChrome_->attach(target);
    }, this);
  }
  scheduleWindowBackdrops();
}

// Cancelling the waiting run merges several calls in one turn into a single pass over the windows.
void ContentView::scheduleWindowBackdrops() {
  backdrops_.cancel();
  backdrops_ = scheduler().nextTurn([this] { applyWindowBackdrops(); }, this);
}

// Goes through all top-level Qt Quick windows, dialogs included. The ball's window has to stay
// transparent, or its square would show around the ball.
void ContentView::applyWindowBackdrops() {
  const QColor colour = skinWorkspaceWindow();
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (quick == nullptr) continue;
    quick->setColor(isFloatingPanelWindow(*window) ? QColor(Qt::transparent) : colour);
  }
}

// Requests arrive by name from anywhere in the application, so each branch checks the current task
// again. One that does not fit its stage beeps: browsing needs an idle task, exporting a finished
// one, revealing at least one exported file. Unknown names are ignored.
void ContentView::handleRequest(const QString& name, const QVariant& object) {
  Q_UNUSED(object);  // the account centre reads the page of its own request
  ProjectSession* current = currentSession();
  using Stage = ProjectSession::Stage;
  if (name == WorkspaceNotifications::newParallelTaskRequested) {
    workspace_->newTask();
  } else if (name == WorkspaceNotifications::workspaceBrowseRequested) {
    if (current == nullptr || current->stage() != Stage::idle) return beep();
    // The task or the workspace may be gone by the time files are chosen; the choice is then
    // dropped.
    QPointer<TaskWorkspace> workspace(workspace_.get());
    QPointer<ProjectSession> task(current);
    workspace_->presentOpenPanel(std::nullopt, current, [workspace, task](const QStringList& files) {
      if (workspace != nullptr && task != nullptr) workspace->importFiles(files, task);
    });
  } else if (name == WorkspaceNotifications::workspaceExportRequested) {
    if (current == nullptr || current->stage() != Stage::done) return beep();
    current->requestExport();
  } else if (name == WorkspaceNotifications::workspaceRevealExportsRequested) {
    if (current == nullptr || current->exportedURLs().isEmpty()) return beep();
    (services_.revealer != nullptr ? *services_.revealer : FileRevealer::system()).reveal(current->exportedURLs());
  } else if (name == WorkspaceNotifications::workspaceEnterFloatingRequested) {
    enterFloatingMode();
  } else if (name == WorkspaceNotifications::workspaceRestoreRequested) {
    restoreFromFloatingMode();
  }
}

// Floating mode.

std::unique_ptr<FloatingPanel> ContentView::makeQuickPanel(const QRectF& frame, FloatingWorkspaceView& ball) {
  // qmlEngine() gives null for a view that was not created by QML, and the panel then makes its
  // own engine.
  return std::make_unique<QuickFloatingPanel>(qmlEngine(this), frame, ball);
}

void ContentView::enterFloatingMode() {
  if (floatingMode_) return;
  // Prefers the window remembered for restoring, then the adopted one, then whichever has the
  // focus. With none of them floating mode is not entered, as there would be nothing to come back
  // to.
  QWindow* window = normalWindow_ != nullptr ? normalWindow_.data() : window_.data();
  if (window == nullptr) window = QGuiApplication::focusWindow();
  if (window == nullptr) return;
  const QRectF windowFrame(window->geometry());
  // A square in the window's top right corner: for a window at x 100 and 1000 wide, its left edge
  // is 1100 minus panelSize.
  const QRectF frame(windowFrame.right() - FloatingDock::panelSize, windowFrame.top(), FloatingDock::panelSize,
                     FloatingDock::panelSize);
  // The ball is deleted later than floating mode ends, so each action checks that the view, and
  // where needed the panel, still exists.
  QPointer<ContentView> self(this);
  FloatingWorkspaceView::Actions actions;
  actions.restore = [self] {
    if (self) self->restoreFromFloatingMode();
  };
  actions.dragStarted = [self] {
    if (self) self->floatingDragStarted();
  };
  actions.dragEnded = [self] {
    if (self) self->floatingDragEnded();
  };
  actions.hoverChanged = [self](bool inside) {
    if (self) self->floatingHoverChanged(inside);
  };
  actions.origin = [self] {
    return self && self->floatingPanel_ ? self->floatingPanel_->frame().topLeft() : QPointF();
  };
  // Not animated, so the ball keeps up with the pointer during a drag.
  actions.moveTo = [self](QPointF origin) {
    if (!self || !self->floatingPanel_) return;
    QRectF f = self->floatingPanel_->frame();
    f.moveTopLeft(origin);
    self->floatingPanel_->setFrame(f, false);
  };
  // Made before the panel, which takes a reference to it.
  floatingBall_ = std::make_unique<FloatingWorkspaceView>(currentSession(), std::move(actions));
  floatingPanel_ = services_.makeFloatingPanel ? services_.makeFloatingPanel(frame, *floatingBall_)
                                               : makeQuickPanel(frame, *floatingBall_);
  normalWindow_ = window;
  floatingMode_ = true;
  // Hiding the last visible window must not end the application.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  window->hide();
  if (floatingPanel_) floatingPanel_->show();
  // Gives the new ball window its transparent background.
  scheduleWindowBackdrops();
  Q_EMIT floatingModeChanged();
}

void ContentView::restoreFromFloatingMode() {
  if (!floatingMode_) return;
  // Makes a hide that is still waiting out of date, so it cannot act on a ball shown later.
  ++floatingHideGeneration_;
  floatingDockEdge_.reset();
  floatingPointerInside_ = false;
  floatingMode_ = false;
  // Moved out first, so actions that arrive while the window is being restored find no panel and
  // do nothing.
  std::unique_ptr<FloatingPanel> panel = std::move(floatingPanel_);
  // Guarded, because the hidden window may have been destroyed in the meantime; floating mode
  // still ends.
  QPointer<QWindow> window = normalWindow_;
  normalWindow_ = nullptr;
  if (window != nullptr) {
    window->show();
    window->raise();
    window->requestActivate();
  }
  // A click on the ball restores from inside the ball window's own pointer
  // handler: QML aborts when an object goes while its handler runs, so the
  // window and the ball go once control is back in the event loop.
  if (panel) {
    panel->close();
    auto* retired = new RetiredFloatingPanel(std::move(panel), this);
    retired->deleteLater();
  }
  // Queued after the panel's deletion, so the window that refers to the ball is destroyed before
  // the ball.
  if (floatingBall_) floatingBall_.release()->deleteLater();
  Q_EMIT floatingModeChanged();
}

// A dragged ball is no longer docked, and the new number stops a waiting hide from pulling it away
// from the pointer.
void ContentView::floatingDragStarted() {
  ++floatingHideGeneration_;
  floatingDockEdge_.reset();
}

// Docks the ball again by where it was dropped. Without a visible frame it stays where it is,
// undocked.
void ContentView::floatingDragEnded() {
  if (!floatingMode_ || !floatingPanel_) return;
  ++floatingHideGeneration_;
  floatingDockEdge_.reset();
  if (const std::optional<QRectF> visible = floatingPanel_->visibleFrame()) {
    const FloatingDock::Placement placement = FloatingDock::afterDrag(floatingPanel_->frame(), *visible);
    floatingDockEdge_ = placement.edge;
    floatingPanel_->setFrame(placement.frame, placement.animated);
  }
  // With the pointer still on the ball the hide waits; floatingHoverChanged() schedules it when
  // the pointer leaves.
  if (floatingDockEdge_ && !floatingPointerInside_) scheduleFloatingPanelHide();
}

// Entering slides a docked ball back into view and leaving starts the hide delay. Either one
// outdates a waiting hide; an undocked ball does not move.
void ContentView::floatingHoverChanged(bool inside) {
  if (!floatingMode_) return;
  floatingPointerInside_ = inside;
  ++floatingHideGeneration_;
  if (!floatingDockEdge_ || !floatingPanel_) return;
  if (!inside) return scheduleFloatingPanelHide();
  if (const std::optional<QRectF> visible = floatingPanel_->visibleFrame())
    floatingPanel_->setFrame(FloatingDock::shown(*floatingDockEdge_, floatingPanel_->frame(), *visible), true);
}

void ContentView::scheduleFloatingPanelHide() {
  if (!floatingDockEdge_) return;
  // Timers are not cancelled but outdated by number. A hide scheduled as 6 finds 7 after the
  // pointer has come back, and does nothing.
  const int generation = ++floatingHideGeneration_;
  scheduler().after(floatingHideDelay, [this, generation] { hideDockedFloatingPanel(generation); }, this);
}

// Checks everything again, since the mode, the edge, the pointer or the panel may have changed
// during the delay.
void ContentView::hideDockedFloatingPanel(int generation) {
  if (generation != floatingHideGeneration_ || !floatingMode_ || floatingPointerInside_ || !floatingDockEdge_ ||
      !floatingPanel_)
    return;
  const std::optional<QRectF> visible = floatingPanel_->visibleFrame();
  if (!visible) return;
  floatingPanel_->setFrame(FloatingDock::hidden(*floatingDockEdge_, floatingPanel_->frame(), *visible), true);
}

}  // namespace vorlane
