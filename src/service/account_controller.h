#pragma once

#include "core/cancellation_token.h"
#include "core/e2e_environment.h"
#include "service/account_session.h"
#include "service/worker_tasks.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {

class UserDefaults;

// What the views see of the account: whether someone is signed in, whether
// an account operation runs, and the last account message. Lives on the main
// thread; follows every accountChanged notification, and lets a logout apply
// its result only while no newer account state has begun.
class AccountController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY loggedInChanged)
  Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
  // Empty when there is none.
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
  // The signed-in account's identifier at the service, from the stored
  // session; null while signed out or before the service reported one.
  Q_PROPERTY(QString userId READ userId NOTIFY userIdChanged)

 public:
  // The logout transport; runs on a worker thread and stops sending when the
  // token is cancelled (the controller is going).
  using PerformLogout =
      std::function<void(const std::optional<AccountSession::Stored>&, const std::shared_ptr<CancellationToken>&)>;

  static constexpr const char* autoLoginKey = "vorlane.v2.auto-login";
  static constexpr const char* rememberAccountKey = "vorlane.v2.remember-account";
  static constexpr const char* rememberedEmailKey = "vorlane.v2.remembered-email";
  static constexpr int e2eAccessTokenLength = 64;
  static constexpr double e2eSessionLifetime = 86'400;

  // Decides the launch state: the end-to-end scenario's session (read from
  // environment) signs in; otherwise a stored session signs in only with
  // auto-login on.
  explicit AccountController(PerformLogout performLogout, const EnvironmentSnapshot& environment = e2eEnvironment(),
                             UserDefaults* defaults = nullptr, QObject* parent = nullptr);
  // Cancels a logout still sending and waits for it only briefly: the
  // sign-out holds on this machine, whatever the service does.
  ~AccountController() override;

  bool loggedIn() const { return loggedIn_; }
  bool busy() const { return busy_; }
  void setBusy(bool busy);
  QString message() const { return message_; }
  QString userId() const { return userId_; }
  void setMessage(const QString& message);
  // Whether the last sign-out was the session going away (it expired, or
  // the service refused it) rather than the user's own logout.
  bool sessionLost() const { return sessionLost_; }
  QUuid accountGeneration() const { return accountGeneration_; }

  // After a successful login or registration has stored the session.
  Q_INVOKABLE void applyLogin(const QString& email, bool rememberAccount, bool autoLogin);
  // Returns at once; the transport runs on a worker thread.
  Q_INVOKABLE void logout();
  void handleAccountChanged();
  void resetGeneration();

  // In the local end-to-end test environment, stores VORL_E2E_EMAIL with the
  // 64-character VORL_E2E_ACCESS_TOKEN for a day, without announcing it.
  static bool storeLocalE2ETestSession(const EnvironmentSnapshot& environment = e2eEnvironment());

 Q_SIGNALS:
  void loggedInChanged();
  void busyChanged();
  void messageChanged();
  void userIdChanged();

 private:
  // Also follows the signed-in account's identifier.
  void setLoggedIn(bool loggedIn);
  void publishUserId();
  UserDefaults& defaults() const;

  bool sessionLost_ = false;
  bool loggedIn_ = false;
  bool busy_ = false;
  QString message_;
  QString userId_;
  QMetaObject::Connection accountChangeObserver_;
  // Logouts still sending on their workers.
  WorkerTasks logouts_;
  QUuid accountGeneration_ = QUuid::createUuid();
  PerformLogout performLogout_;
  UserDefaults* defaults_;
};

}  // namespace vorlane
