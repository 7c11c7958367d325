#include "service/account_session.h"

#include "core/info_dictionary.h"
#include "core/json_coding.h"
#include "core/user_defaults.h"
#include "platform/keychain/keychain.h"
#include "service/service_logging.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <atomic>

namespace vorlane {

Q_LOGGING_CATEGORY(lcService, "vorlane.service")

namespace {

struct State {
  std::mutex lock;
  std::optional<AccountSession::Stored> cached;
  bool loaded = false;
  std::function<double()> clock;
};

State& state() {
  static State s;
  return s;
}

const QString& keychainServiceName() {
  static const QString name = QString::fromLatin1(AccountSession::keychainService);
  return name;
}

const QString& keychainAccountName() {
  static const QString name = QString::fromLatin1(AccountSession::keychainAccount);
  return name;
}

// One warning per process: a missing keyring would otherwise log at every
// access.
void warnKeyringOnce(const Keychain::Result& result) {
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true)) {
    qCWarning(lcService) << "keyring unavailable; the login session is kept for this run only:" << result.errorText;
  }
}

std::optional<AccountSession::Stored> decode(const QByteArray& data) {
  const nlohmann::json j = nlohmann::json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  try {
    return j.get<AccountSession::Stored>();
  } catch (const JSONCodingError&) {
    return std::nullopt;
  }
}

}  // namespace

void to_json(nlohmann::json& j, const AccountSession::Stored& session) {
  j = nlohmann::json{{"email", session.email.toStdString()},
                     {"accessToken", session.accessToken.toStdString()},
                     {"expiresAt", json_coding::finite(session.expiresAt, "expiresAt")}};
  if (session.userId) j["userId"] = session.userId->toStdString();
}

void from_json(const nlohmann::json& j, AccountSession::Stored& session) {
  json_coding::requireObject(j);
  session.email = json_coding::requireString(j, "email");
  session.accessToken = json_coding::requireString(j, "accessToken");
  session.expiresAt = json_coding::requireNumber(j, "expiresAt");
  session.userId = json_coding::optionalString(j, "userId");
}

bool AccountSession::usesVolatileStorage() {
  return qEnvironmentVariable("VORL_ACCOUNT_STORAGE") == QLatin1String("volatile");
}

bool AccountSession::usesDefaultsStorage() {
  if (qEnvironmentVariableIsSet("VORL_ACCOUNT_STORAGE")) {
    return qEnvironmentVariable("VORL_ACCOUNT_STORAGE") == QLatin1String("defaults");
  }
  return InfoDictionary::value(QStringLiteral("VorlaneEnvironment")) == QStringLiteral("dev");
}

AccountSession::StoragePlace AccountSession::storagePlace() {
  if (usesVolatileStorage()) return StoragePlace::volatileMemory;
  if (usesDefaultsStorage()) return StoragePlace::defaults;
  return StoragePlace::keychain;
}

double AccountSession::now() {
  if (state().clock) return state().clock();
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

std::optional<AccountSession::Stored> AccountSession::loadStored() {
  switch (storagePlace()) {
    case StoragePlace::volatileMemory:
      return std::nullopt;
    case StoragePlace::defaults: {
      const std::optional<QByteArray> data = UserDefaults::standard().data(QString::fromLatin1(defaultsKey));
      if (!data) return std::nullopt;
      return decode(*data);
    }
    case StoragePlace::keychain: {
      const Keychain::Result result = Keychain::shared().read(keychainServiceName(), keychainAccountName());
      if (result.status == Keychain::Status::failed) warnKeyringOnce(result);
      if (result.status != Keychain::Status::ok) return std::nullopt;
      return decode(result.data);
    }
  }
  return std::nullopt;
}

void AccountSession::loadOnce() {
  State& s = state();
  if (s.loaded) return;
  s.cached = loadStored();
  s.loaded = true;
}

void AccountSession::persist(const Stored& session) {
  QByteArray data;
  try {
    data = QByteArray::fromStdString(nlohmann::json(session).dump());
  } catch (const JSONCodingError&) {
    return;
  } catch (const nlohmann::json::exception&) {
    return;
  }
  State& s = state();
  s.cached = session;
  s.loaded = true;
  switch (storagePlace()) {
    case StoragePlace::volatileMemory:
      return;
    case StoragePlace::defaults:
      // Kept to sign in by itself next time; a sign-out's removal is the user's.
      UserDefaults::standard().set(QString::fromLatin1(defaultsKey), data, SaveFailures::Changes::programs);
      return;
    case StoragePlace::keychain: {
      const Keychain::Result result = Keychain::shared().write(keychainServiceName(), keychainAccountName(), data);
      if (result.status != Keychain::Status::ok) warnKeyringOnce(result);
      return;
    }
  }
}

void AccountSession::erase() {
  State& s = state();
  s.cached.reset();
  s.loaded = true;
  switch (storagePlace()) {
    case StoragePlace::volatileMemory:
      return;
    case StoragePlace::defaults:
      UserDefaults::standard().remove(QString::fromLatin1(defaultsKey));
      return;
    case StoragePlace::keychain: {
      const Keychain::Result result = Keychain::shared().remove(keychainServiceName(), keychainAccountName());
      if (result.status == Keychain::Status::failed) warnKeyringOnce(result);
      return;
    }
  }
}

std::unique_lock<std::mutex> AccountSession::lock() { return std::unique_lock(state().lock); }

std::optional<AccountSession::Stored> AccountSession::current() {
  auto held = lock();
  loadOnce();
  State& s = state();
  if (s.cached && now() >= s.cached->expiresAt) erase();
  return s.cached;
}

bool AccountSession::isLoggedIn() { return current().has_value(); }

void AccountSession::save(const Stored& session) {
  auto held = lock();
  persist(session);
}

bool AccountSession::updateUserId(const QString& userId, const QString& ifAccessTokenMatches) {
  auto held = lock();
  loadOnce();
  State& s = state();
  if (!s.cached || s.cached->accessToken != ifAccessTokenMatches || !(s.cached->expiresAt > now())) return false;
  Stored updated = *s.cached;
  updated.userId = userId;
  persist(updated);
  return true;
}

void AccountSession::clear() {
  auto held = lock();
  erase();
}

bool AccountSession::clear(const std::optional<QString>& ifAccessTokenMatches) {
  if (!ifAccessTokenMatches) return false;
  auto held = lock();
  loadOnce();
  State& s = state();
  if (!s.cached || s.cached->accessToken != *ifAccessTokenMatches) return false;
  erase();
  return true;
}

void AccountSession::resetForTesting() {
  auto held = lock();
  State& s = state();
  s.cached.reset();
  s.loaded = false;
}

void AccountSession::setClockForTesting(std::function<double()> secondsSince1970) {
  auto held = lock();
  state().clock = std::move(secondsSince1970);
}

}  // namespace vorlane
