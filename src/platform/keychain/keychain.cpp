/*
 * Gives blocking read, write and remove calls over QtKeychain's asynchronous jobs. Each call posts
 * a job to a worker thread with its own event loop and waits, up to a timeout, on a Pending that
 * the job's finished handler fills in.
 */
#include "platform/keychain/keychain.h"

#include "platform/threads/thread_hand_off.h"

#include <QObject>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace vorlane {
namespace {

enum class Kind { read, write, remove };

// Shared by the waiting caller and the job's handler. A caller that times out drops its reference,
// and a late answer still writes into a live object.
struct Pending {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  Keychain::Result result;
};

}  // namespace

class Keychain::Worker {
 public:
  explicit Worker(std::chrono::milliseconds timeout) : timeout_(timeout) {
    thread_.setObjectName(QStringLiteral("vorlane-keychain"));
    // The queued call and the finished handler run in the thread context_ belongs to, so the jobs
    // live on the worker thread.
    context_.moveToThread(&thread_);
    thread_.start();
  }

  ~Worker() {
    thread_.quit();
    // The thread must have ended before the members go, since destroying a running QThread is
    // fatal.
    thread_.wait();
  }

  // Must not be called from the worker thread itself: it would block the event loop that has to
  // deliver the answer. The arguments are captured by value because the queued call can outlive
  // this one.
  Result perform(Kind kind, const QString& service, const QString& account, const QByteArray& secret) {
    auto pending = std::make_shared<Pending>();
    const bool queued = QMetaObject::invokeMethod(
        &context_,
        handOff::marked(
            [this, kind, service, account, secret, pending] { start(kind, service, account, secret, pending); }),
        Qt::QueuedConnection);
    if (!queued) return {Status::failed, {}, QStringLiteral("keyring thread unavailable")};
    std::unique_lock lock(pending->lock);
    // The predicate covers an answer that arrives before the wait begins as well as spurious
    // wake-ups. A timeout does not cancel the job, so a write reported as failed may still be
    // stored.
    if (!pending->done.wait_for(lock, timeout_, [&] { return pending->finished; })) {
      return {Status::failed, {}, QStringLiteral("keyring did not answer in time")};
    }
    return pending->result;
  }

 private:
  void start(Kind kind, const QString& service, const QString& account, const QByteArray& secret,
             const std::shared_ptr<Pending>& pending) {
    QKeychain::Job* job = nullptr;
    switch (kind) {
      case Kind::read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
      case Kind::write: {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setBinaryData(secret);
        job = write;
        break;
      }
      case Kind::remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    job->setAutoDelete(true);
    // Without a usable keyring the job fails rather than storing the secret unencrypted.
    job->setInsecureFallback(false);
    job->setKey(account);
    QObject::connect(job, &QKeychain::Job::finished, &context_, [kind, pending](QKeychain::Job* finished) {
      Result result;
      switch (finished->error()) {
        case QKeychain::NoError:
          result.status = Status::ok;
          // The cast holds because start creates a ReadPasswordJob for this kind. The data is
          // copied out here, as the job deletes itself after finishing.
          if (kind == Kind::read) result.data = static_cast<QKeychain::ReadPasswordJob*>(finished)->binaryData();
          break;
        case QKeychain::EntryNotFound:
          result.status = Status::notFound;
          // A missing entry has its own status and no error text, so callers can tell it from a
          // keyring failure.
          break;
        default:
          result.status = Status::failed;
          result.errorText = finished->errorString();
          break;
      }
      // The result and the flag change under one lock, so the waiting caller never sees finished
      // without its result.
      std::lock_guard lock(pending->lock);
      pending->result = std::move(result);
      pending->finished = true;
      pending->done.notify_all();
    });
    job->start();
  }

  std::chrono::milliseconds timeout_;
  QThread thread_;
  QObject context_;
};

Keychain& Keychain::shared() {
  // Never destroyed: its thread must outlive every static that might still use it.
  static Keychain* keychain = new Keychain();
  return *keychain;
}

Keychain::Keychain(std::chrono::milliseconds timeout) : worker_(std::make_unique<Worker>(timeout)) {}

// Defined here because the unique_ptr needs the complete Worker type to destroy it.
Keychain::~Keychain() = default;

Keychain::Result Keychain::read(const QString& service, const QString& account) {
  return worker_->perform(Kind::read, service, account, {});
}

Keychain::Result Keychain::write(const QString& service, const QString& account, const QByteArray& secret) {
  return worker_->perform(Kind::write, service, account, secret);
}

Keychain::Result Keychain::remove(const QString& service, const QString& account) {
  return worker_->perform(Kind::remove, service, account, {});
}

}  // namespace vorlane
