#include "app/entry/pellacor_subtitles_app.h"

#include "app/entry/app_fonts.h"
#include "app/entry/control_accessibility.h"
#include "app/entry/menu_commands.h"
#include "app/entry/pooled_work.h"
#include "app/entry/window_hooks.h"
#include "app/shell/app_delegate.h"
#include "appearance/keyboard_focus_ring.h"
#include "appearance/skin_controller.h"
#include "core/notification_center.h"
#include "core/save_failures.h"
#include "core/user_defaults.h"
#include "platform/process/child_process.h"
#include "scenario/e2e_scenario_driver.h"
#include "service/account_client.h"
#include "service/account_controller.h"
#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "session/session_async.h"
#include "snapshot/workspace_notifications.h"
#include "stores/remote/app_glossary.h"
#include "stores/remote/model_controller.h"
#include "ui/account/account_gate_view.h"
#include "ui/account/announcement_banner_view.h"
#include "ui/account/message_center_view.h"
#include "ui/account/reward_notification_toast_host.h"
#include "ui/main_window/session_dialogs.h"
#include "ui/main_window/skin_switcher.h"
#include "update/update_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

namespace vorlane {

// Quiet unless asked for (QT_LOGGING_RULES="vorlane.app.info=true").
Q_LOGGING_CATEGORY(lcApp, "vorlane.app", QtWarningMsg)

namespace {

void postWorkspaceSave() { NotificationCenter::shared().post(WorkspaceNotifications::workspaceSaveRequested); }

}  // namespace

PellacorSubtitlesApp::PellacorSubtitlesApp(Options options, QObject* parent) : QObject(parent) {
  const auto created = [&](const char* name) {
    if (options.onControllerCreated) options.onControllerCreated(name);
  };
  appDelegate_ = std::make_unique<AppDelegate>();
  UserDefaults::standard().registerDefaults({{QStringLiteral("localTranslationPreviewEnabled"), false}});
  const QStringList fonts = registerAppFonts();
  qCDebug(lcApp) << "registered fonts" << fonts;

  skinController_ = &SkinController::shared();
  created("skin");
  accountController_ = std::make_unique<AccountController>(&AccountClient::logout);
  created("account");
  // Its defaults: the ignored-build key over the service address, the abandon
  // question above, the queued quit and the detached clean-up of an update's
  // leftover copy, which nothing waits for.
  UpdateController::Dependencies update;
  update.terminateApplication = [] {
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
  };
  updateController_ = std::make_unique<UpdateController>(std::move(update));
  created("update");
  modelController_ = std::make_unique<ModelController>();
  created("model");
  announcementController_ = std::make_unique<AnnouncementController>();
  created("announcement");
  userNotifications_ = &UserNotificationController::shared();
  created("notifications");
  accountGate_ = std::make_unique<AccountGateView>(accountController_.get());
  banner_ = std::make_unique<AnnouncementBannerView>(announcementController_.get());
  messageCenter_ = std::make_unique<MessageCenterView>(announcementController_.get(), userNotifications_);
  toastHost_ = std::make_unique<RewardNotificationToastHost>(userNotifications_, announcementController_.get());
  E2EScenarioDriver::Services scenario;
  scenario.terminate = [this] { terminateNow(); };
  scenarioDriver_ = std::make_unique<E2EScenarioDriver>(std::move(scenario));
  sessionDialogs_ = std::make_unique<SessionDialogs>();
  hooks_ = std::make_unique<WindowHooks>(
      WindowHooks::standardCalls(*accountController_, *modelController_, *userNotifications_,
                                 *announcementController_, *updateController_),
      accountController_.get(), NotificationCenter::shared(), Scheduler::main());
  menu_ = std::make_unique<MenuCommands>(*skinController_, updateController_.get(), announcementController_.get());
  settingsSkins_ = std::make_unique<SkinSwitcher>(skinController_);
  connect(menu_.get(), &MenuCommands::settingsRequested, this, [this] { openSettings(); });
  // Told from the stores' threads: queued to this one.
  connect(&SaveFailures::shared(), &SaveFailures::changed, this, &PellacorSubtitlesApp::saveFailureNoticeChanged,
          Qt::QueuedConnection);
  // Whoever asks the workspace to save (quitting, closing, an update) gets
  // every save that failed tried again: the glossary's and the settings' too.
  connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [](const QString& name, const QVariant&) {
    if (name != WorkspaceNotifications::workspaceSaveRequested) return;
    UserDefaults::standard().saveUnsaved();
    AppGlossary::shared().store().saveUnsaved();
  });
}

QString PellacorSubtitlesApp::saveFailureNotice() const { return SaveFailures::shared().notice(); }

void PellacorSubtitlesApp::dismissSaveFailureNotice() { SaveFailures::shared().dismissNotice(); }

PellacorSubtitlesApp::~PellacorSubtitlesApp() {
  // A question still open ends as cancelled before its window goes.
  sessionDialogs_->cancel();
  // The window's bindings read the controllers: it goes first.
  delete settingsWindow_.data();
  settingsEngine_.reset();
  engine_.reset();
  // The tasks went with the window and cancelled what they still had running
  // (a run given up by quitting): their workers end the recognisers and
  // remove the temporary files before the program does. A child that is
  // still running after that is stopped here, never left behind.
  endPooledWork(abandonedWorkLimitMs);
}

QQuickWindow* PellacorSubtitlesApp::openSettings() {
  if (settingsWindow_ == nullptr) {
    if (settingsEngine_ == nullptr) {
      settingsEngine_ = std::make_unique<QQmlEngine>();
      settingsEngine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    QQmlComponent component(settingsEngine_.get(), QUrl(QStringLiteral("qrc:/qt/qml/Vorlane/App/SettingsWindow.qml")));
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("switcher"), QVariant::fromValue(settingsSkins_.get())}});
    settingsWindow_ = qobject_cast<QQuickWindow*>(made);
    if (settingsWindow_ == nullptr) {
      qCWarning(lcApp, "settings window failed: %s", qPrintable(component.errorString()));
      delete made;
      return nullptr;
    }
  }
  // Opened over the workspace window, not wherever the window manager puts
  // a new window; left where the user moved it while it stays open.
  if (!settingsWindow_->isVisible() && window_ != nullptr) {
    const QRect main = window_->frameGeometry();
    const QSize size = settingsWindow_->size();
    QRect placed(QPoint(main.center().x() - size.width() / 2, main.center().y() - size.height() / 2), size);
    if (const QScreen* screen = window_->screen()) {
      const QRect room = screen->availableGeometry();
      placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
      placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    }
    settingsWindow_->setPosition(placed.topLeft());
  }
  settingsWindow_->show();
  settingsWindow_->raise();
  settingsWindow_->requestActivate();
  return settingsWindow_;
}

QObject* PellacorSubtitlesApp::skinControllerObject() const { return skinController_; }
QObject* PellacorSubtitlesApp::accountControllerObject() const { return accountController_.get(); }
QObject* PellacorSubtitlesApp::accountGateObject() const { return accountGate_.get(); }
QObject* PellacorSubtitlesApp::scenarioDriverObject() const { return scenarioDriver_.get(); }
QObject* PellacorSubtitlesApp::sessionDialogsObject() const { return sessionDialogs_.get(); }
QObject* PellacorSubtitlesApp::updateControllerObject() const { return updateController_.get(); }
QObject* PellacorSubtitlesApp::modelControllerObject() const { return modelController_.get(); }
QObject* PellacorSubtitlesApp::announcementControllerObject() const { return announcementController_.get(); }
QObject* PellacorSubtitlesApp::userNotificationsObject() const { return userNotifications_; }

bool PellacorSubtitlesApp::openWindow() {
  QElapsedTimer clock;
  clock.start();
  // Before the first item is made, so every button says when it cannot act.
  installControlAccessibility();
  engine_ = std::make_unique<QQmlApplicationEngine>();
  engine_->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue<QObject*>(this)},
                                 {QStringLiteral("gate"), QVariant::fromValue(accountGate_.get())},
                                 {QStringLiteral("banner"), QVariant::fromValue(banner_.get())},
                                 {QStringLiteral("messageCenter"), QVariant::fromValue(messageCenter_.get())},
                                 {QStringLiteral("updates"), QVariant::fromValue<QObject*>(updateController_.get())},
                                 {QStringLiteral("menu"), QVariant::fromValue(menu_.get())},
                                 {QStringLiteral("toasts"), QVariant::fromValue(toastHost_.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(sessionDialogs_.get())}});
  engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine_->load(QUrl(QStringLiteral("qrc:/qt/qml/Vorlane/App/WindowContent.qml")));
  if (engine_->rootObjects().isEmpty()) return false;
  window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
  if (window_ == nullptr) return false;
  sessionDialogs_->setWindow(window_);
  // The keyboard focus shows in this window and in every other one it opens.
  KeyboardFocusRing::of(*window_);
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    KeyboardFocusRing::followFocusWindows(*application);
  // The skin's window colour and a frame fitted to the screen at the workspace ratio.
  window_->setColor(AppDelegate::workspaceBackgroundColor());
  window_->setGeometry(AppDelegate::fittedFrame(QRectF(window_->geometry()), window_->screen()).toRect());
  // Adopted as the workspace window shortly after, unless the workspace view adopts it first.
  appDelegate_->applicationDidFinishLaunching();
  // Frames swap on the render thread; several may be queued before the first reaches us.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(window_, &QQuickWindow::frameSwapped, this, [this, connection, clock] {
    if (!*connection) return;
    disconnect(*connection);
    *connection = {};
    qCInfo(lcApp, "workspace window shown, first frame after %lld ms", static_cast<long long>(clock.elapsed()));
    hooks_->contentShown();
    Q_EMIT firstFrameShown();
  }, Qt::QueuedConnection);
  return true;
}

void PellacorSubtitlesApp::handleReopen() {
  if (window_ == nullptr) return;
  qCInfo(lcApp, "a later start asked for the window");
  // From the floating ball the workspace brings its own window back.
  NotificationCenter::shared().post(WorkspaceNotifications::workspaceRestoreRequested);
  if (window_->visibility() == QWindow::Minimized || !window_->isVisible()) window_->showNormal();
  window_->raise();
  window_->requestActivate();
}

bool PellacorSubtitlesApp::shouldTerminate() {
  return appDelegate_->applicationShouldTerminate();
}

void PellacorSubtitlesApp::terminateNow() {
  qCInfo(lcApp, "saving and quitting on request");
  postWorkspaceSave();
  QCoreApplication::quit();
}

}  // namespace vorlane
