#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QQmlApplicationEngine;
class QQmlEngine;

namespace vorlane {

class AccountController;
class AccountGateView;
class AnnouncementBannerView;
class MessageCenterView;
class RewardNotificationToastHost;
class SessionDialogs;
class AppDelegate;
class AnnouncementController;
class E2EScenarioDriver;
class WindowHooks;
class MenuCommands;
class ModelController;
class SkinController;
class SkinSwitcher;
class UpdateController;
class UserNotificationController;

// The application: owns what lives as long as the process, the six shared
// controllers that every screen reaches, and the workspace window. Created
// once, on the main thread, after the QApplication.
class PellacorSubtitlesApp : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* skinController READ skinControllerObject CONSTANT)
  Q_PROPERTY(QObject* accountController READ accountControllerObject CONSTANT)
  Q_PROPERTY(QObject* updateController READ updateControllerObject CONSTANT)
  Q_PROPERTY(QObject* modelController READ modelControllerObject CONSTANT)
  Q_PROPERTY(QObject* announcementController READ announcementControllerObject CONSTANT)
  Q_PROPERTY(QObject* userNotifications READ userNotificationsObject CONSTANT)
  // The window's root decision (sign-in screen or workspace) and its sheets.
  Q_PROPERTY(QObject* accountGate READ accountGateObject CONSTANT)
  // Drives the end-to-end scenario in the local test environment.
  Q_PROPERTY(QObject* scenarioDriver READ scenarioDriverObject CONSTANT)
  // Every task's questions: the export dialogs and the session's alerts.
  Q_PROPERTY(QObject* sessionDialogs READ sessionDialogsObject CONSTANT)
  // What could not be saved and why, and the records that could not be read
  // (SaveFailures); empty while there is nothing to tell.
  Q_PROPERTY(QString saveFailureNotice READ saveFailureNotice NOTIFY saveFailureNoticeChanged)

 public:
  // The order in which the controllers come into being.
  static constexpr const char* controllerOrder[] = {"skin", "account", "update", "model", "announcement",
                                                    "notifications"};
  // How long going away waits for the tasks' cancelled work to wind down:
  // above a recogniser's grace between the termination request and the kill.
  static constexpr int abandonedWorkLimitMs = 5000;

  struct Options {
    // Told the name of each controller as it is created (tests).
    std::function<void(const char*)> onControllerCreated;
  };

  // Registers the default and the fonts, then creates the controllers in order.
  explicit PellacorSubtitlesApp(Options options = {}, QObject* parent = nullptr);
  ~PellacorSubtitlesApp() override;

  // Opens the workspace window (the window content); false when its QML fails.
  bool openWindow();
  QQuickWindow* window() const { return window_; }

  // Shows, raises and activates the settings window, made at the first
  // request; none when its QML fails.
  QQuickWindow* openSettings();
  QQuickWindow* settingsWindow() const { return settingsWindow_; }

  // Show, raise and activate the workspace window (a later start asked for it).
  void handleReopen();

  // The quit and close guard: while work runs, asks before abandoning it;
  // whenever it goes on, asks the workspace to save first. True: go on.
  Q_INVOKABLE bool shouldTerminate();
  // Saves and ends the application without asking (a terminate signal).
  void terminateNow();

  AppDelegate& appDelegate() const { return *appDelegate_; }
  SkinController& skinController() const { return *skinController_; }
  AccountController& accountController() const { return *accountController_; }
  UpdateController& updateController() const { return *updateController_; }
  ModelController& modelController() const { return *modelController_; }
  AnnouncementController& announcementController() const { return *announcementController_; }
  UserNotificationController& userNotifications() const { return *userNotifications_; }
  E2EScenarioDriver& scenarioDriver() const { return *scenarioDriver_; }
  WindowHooks& windowHooks() const { return *hooks_; }
  MenuCommands& menuCommands() const { return *menu_; }
  SessionDialogs& sessionDialogs() const { return *sessionDialogs_; }
  QString saveFailureNotice() const;
  // The user closed the notice: it comes back when a failure changes.
  Q_INVOKABLE void dismissSaveFailureNotice();

 Q_SIGNALS:
  // The window drew its first frame.
  void firstFrameShown();
  void saveFailureNoticeChanged();

 private:
  QObject* skinControllerObject() const;
  QObject* accountControllerObject() const;
  QObject* updateControllerObject() const;
  QObject* modelControllerObject() const;
  QObject* announcementControllerObject() const;
  QObject* userNotificationsObject() const;
  QObject* accountGateObject() const;
  QObject* scenarioDriverObject() const;
  QObject* sessionDialogsObject() const;

  std::unique_ptr<AppDelegate> appDelegate_;
  SkinController* skinController_ = nullptr;
  std::unique_ptr<AccountController> accountController_;
  std::unique_ptr<UpdateController> updateController_;
  std::unique_ptr<ModelController> modelController_;
  std::unique_ptr<AnnouncementController> announcementController_;
  UserNotificationController* userNotifications_ = nullptr;
  std::unique_ptr<AccountGateView> accountGate_;
  std::unique_ptr<AnnouncementBannerView> banner_;
  std::unique_ptr<MessageCenterView> messageCenter_;
  std::unique_ptr<RewardNotificationToastHost> toastHost_;
  std::unique_ptr<E2EScenarioDriver> scenarioDriver_;
  std::unique_ptr<SessionDialogs> sessionDialogs_;
  std::unique_ptr<WindowHooks> hooks_;
  std::unique_ptr<MenuCommands> menu_;
  std::unique_ptr<SkinSwitcher> settingsSkins_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QPointer<QQuickWindow> window_;
  // Made in the workspace window's engine, or in its own before that opens.
  std::unique_ptr<QQmlEngine> settingsEngine_;
  QPointer<QQuickWindow> settingsWindow_;
};

}  // namespace vorlane
