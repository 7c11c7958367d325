#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <mutex>
#include <optional>

namespace vorlane {

// The one login session of the application, process-wide, persisted so the
// user stays signed in across launches: in the desktop keyring normally, in
// the user defaults for development builds, in memory only for automated test
// runs. All members may be called from any thread; one lock serialises them,
// storage access included. It never announces a change itself.
class AccountSession {
 public:
  struct Stored {
    QString email;
    QString accessToken;
    double expiresAt = 0;  // seconds since 1970-01-01 UTC
    std::optional<QString> userId;

    bool operator==(const Stored&) const = default;
  };

  enum class StoragePlace { volatileMemory, defaults, keychain };

  static constexpr const char* keychainService = "com.vorlane.v2.account";
  static constexpr const char* keychainAccount = "primary-session";
  static constexpr const char* defaultsKey = "vorlane.v2.development-session";

  // VORL_ACCOUNT_STORAGE = "volatile".
  static bool usesVolatileStorage();
  // VORL_ACCOUNT_STORAGE = "defaults" when the variable is present, else
  // VorlaneEnvironment = "dev".
  static bool usesDefaultsStorage();
  // Chosen afresh at every storage access.
  static StoragePlace storagePlace();

  // The session, loaded from storage on the first access of the process; a
  // session whose expiresAt has been reached is erased and reads as none.
  static std::optional<Stored> current();
  static bool isLoggedIn();
  static void save(const Stored& session);
  // Records userId when the session carries accessToken and has not expired.
  static bool updateUserId(const QString& userId, const QString& ifAccessTokenMatches);
  static void clear();
  // Erases the session only when its token equals the given one (expiry not
  // consulted); no token returns false without loading.
  static bool clear(const std::optional<QString>& ifAccessTokenMatches);

  // The session lock, for callers that store a session as part of a longer
  // step; they call persist() while holding it.
  static std::unique_lock<std::mutex> lock();
  // With the lock held: the cached session becomes the given one and is
  // written to the chosen storage place.
  static void persist(const Stored& session);

  // Tests: forget what this process has loaded (as at a relaunch), and read
  // the time from a clock of their own (nullptr restores the system clock).
  static void resetForTesting();
  static void setClockForTesting(std::function<double()> secondsSince1970);
  // Seconds since 1970 by the clock expiry is judged by.
  static double now();

 private:
  static std::optional<Stored> loadStored();
  static void erase();
  static void loadOnce();
};

void to_json(nlohmann::json& j, const AccountSession::Stored& session);
void from_json(const nlohmann::json& j, AccountSession::Stored& session);

}  // namespace vorlane
