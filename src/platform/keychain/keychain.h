#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

namespace vorlane {

// The desktop keyring (the Secret Service, through QtKeychain) as a small
// blocking store of secrets named by a service and an account. Every job runs
// on the store's own thread with its own event loop; the caller waits, with a
// bound and without running an event loop, so a caller holding a lock is never
// re-entered. There is no plain-text fallback: without a keyring every
// operation fails.
class Keychain {
 public:
  enum class Status { ok, notFound, failed };

  struct Result {
    Status status = Status::failed;
    QByteArray data;     // the secret, for a successful read
    QString errorText;   // the keyring's reason, for a failure (never the secret)
  };

  // The process-wide store.
  static Keychain& shared();

  explicit Keychain(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  ~Keychain();
  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;

  Result read(const QString& service, const QString& account);
  // Replaces the secret stored under the same service and account.
  Result write(const QString& service, const QString& account, const QByteArray& secret);
  // Removing a secret that is not there is notFound.
  Result remove(const QString& service, const QString& account);

 private:
  class Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace vorlane
