#include "service/account_controller.h"

#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "service/account_client.h"

namespace vorlane {

AccountController::AccountController(PerformLogout performLogout, const EnvironmentSnapshot& environment,
                                     UserDefaults* defaults, QObject* parent)
    : QObject(parent), performLogout_(std::move(performLogout)), defaults_(defaults) {
  if (storeLocalE2ETestSession(environment)) {
    loggedIn_ = true;
  } else {
    loggedIn_ = this->defaults().boolValue(QString::fromLatin1(autoLoginKey)).value_or(false) &&
                AccountSession::current().has_value();
  }
  publishUserId();
  accountChangeObserver_ = connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
                                   [this](const QString& name, const QVariant&) {
                                     if (name != AccountClient::accountChanged) return;
                                     // A turn of its own, after the poster's.
                                     QMetaObject::invokeMethod(this, [this] { handleAccountChanged(); },
                                                               Qt::QueuedConnection);
                                   });
}

// logouts_ then cancels what still sends and waits for it only briefly.
AccountController::~AccountController() { disconnect(accountChangeObserver_); }

UserDefaults& AccountController::defaults() const { return defaults_ ? *defaults_ : UserDefaults::standard(); }

void AccountController::setLoggedIn(bool loggedIn) {
  if (loggedIn_ != loggedIn) {
    loggedIn_ = loggedIn;
    Q_EMIT loggedInChanged();
  }
  // Another account may sign in without the state changing (a new session
  // while signed in), so the identifier is read again each time.
  publishUserId();
}

void AccountController::publishUserId() {
  QString id;
  if (loggedIn_) {
    if (const std::optional<AccountSession::Stored> session = AccountSession::current(); session && session->userId) {
      id = *session->userId;
    }
  }
  if (id == userId_ && id.isNull() == userId_.isNull()) return;
  userId_ = id;
  Q_EMIT userIdChanged();
}

void AccountController::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  Q_EMIT busyChanged();
}

void AccountController::setMessage(const QString& message) {
  if (message_ == message && message_.isNull() == message.isNull()) return;
  message_ = message;
  Q_EMIT messageChanged();
}

void AccountController::resetGeneration() { accountGeneration_ = QUuid::createUuid(); }

void AccountController::handleAccountChanged() {
  resetGeneration();
  setBusy(false);
  const bool signedIn = AccountSession::current().has_value();
  // Known before the views follow loggedIn: the sign-in screen says why it is back.
  if (loggedIn_ && !signedIn) sessionLost_ = true;
  if (!signedIn) setMessage(QStringLiteral("登录已失效，请重新登录"));
  setLoggedIn(signedIn);
}

void AccountController::applyLogin(const QString& email, bool rememberAccount, bool autoLogin) {
  resetGeneration();
  setBusy(false);
  UserDefaults& store = defaults();
  // The form's choices are written at every sign-in; only one the user
  // changed is a change of the user's.
  const auto whose = [](bool changed) { return changed ? SaveFailures::Changes::users : SaveFailures::Changes::programs; };
  const QString remember = QString::fromLatin1(rememberAccountKey);
  const QString auto_ = QString::fromLatin1(autoLoginKey);
  const QString remembered = QString::fromLatin1(rememberedEmailKey);
  store.set(remember, rememberAccount, whose(store.boolValue(remember).value_or(false) != rememberAccount));
  store.set(auto_, autoLogin, whose(store.boolValue(auto_).value_or(false) != autoLogin));
  if (rememberAccount) {
    store.set(remembered, email, whose(store.string(remembered) != email));
  } else {
    store.remove(remembered, whose(store.object(remembered).isValid()));
  }
  sessionLost_ = false;
  setLoggedIn(true);
  setMessage(QString());
  NotificationCenter::shared().post(AccountClient::accountChanged);
}

void AccountController::logout() {
  resetGeneration();
  const QUuid generation = accountGeneration_;
  const std::optional<AccountSession::Stored> session = AccountSession::current();
  setBusy(true);
  PerformLogout transport = performLogout_;
  const QFuture<void> sending = logouts_.run([transport, session](const std::shared_ptr<CancellationToken>& token) {
    if (transport) transport(session, token);
  });
  whenFinished(this, sending, [this, generation](const QFuture<void>&) {
    // A newer account state (a notification, a login, another logout) wins.
    if (accountGeneration_ != generation) return;
    sessionLost_ = false;
    setLoggedIn(false);
    setBusy(false);
    NotificationCenter::shared().post(AccountClient::accountChanged);
  });
}

bool AccountController::storeLocalE2ETestSession(const EnvironmentSnapshot& environment) {
  if (!isLocalE2ETestEnvironment(environment)) return false;
  const QString email = environment.value(QStringLiteral("VORL_E2E_EMAIL"));
  const QString token = environment.value(QStringLiteral("VORL_E2E_ACCESS_TOKEN"));
  if (email.isEmpty() || token.size() != e2eAccessTokenLength) return false;
  AccountSession::save(AccountSession::Stored{email, token, AccountSession::now() + e2eSessionLifetime, std::nullopt});
  return true;
}

}  // namespace vorlane
