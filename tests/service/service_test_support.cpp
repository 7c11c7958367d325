/*
 * Prepares the process once for all service tests and then each test on its own. The global
 * environment creates the application object and points the configuration and data folders at a
 * temporary home before a test runs. The fixtures then set storage, clock and service address, and
 * undo them in reverse. The helpers at the end run events or time a call under a watchdog.
 */
#include <gtest/gtest.h>

#include "service_test_support.h"

#include "platform/process/private_temporary_folder.h"
#include "support/test_paths.h"

#include <QFile>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace vorlane::test {
namespace {

class ServiceEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QCoreApplication keeps references to argc and argv for its whole life, so these must be
    // static.
    static int argc = 1;
    static char name[] = "service_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit it would outlive the statics it needs.
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    home_ = std::make_unique<PrivateTemporaryFolder>(PrivateTemporaryFolder::create(uniqueName("vorlane-service-test")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_->filePath(QStringLiteral("data"))));
    // Settings from the caller's shell would otherwise steer the tests.
    for (const char* name : {"VORL_API", "VORL_ENV", "VORL_E2E", "VORL_LOCAL_TRANSLATION_PREVIEW"}) qunsetenv(name);
  }

  void TearDown() override { home_.reset(); }

 private:
  std::unique_ptr<PrivateTemporaryFolder> home_;
};

// Registered during static initialisation, before the tests start. GoogleTest takes ownership and
// deletes the object.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new ServiceEnvironment);

}  // namespace

void ServiceTest::SetUp() {
  setUp_ = true;
  storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting([] { return kNow; });
}

void ServiceTest::TearDown() {
  if (!setUp_) return;  // skipped before it chose a storage place
  // Erases the session while storage_ still names the place the test used; after the reset below
  // it would look elsewhere.
  AccountSession::clear();
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting(nullptr);
  storage_.reset();
}

void FakeServiceTest::SetUp() {
  ServiceTest::SetUp();
  api_.emplace("VORL_API", service_.baseURL().toUtf8());
}

void FakeServiceTest::TearDown() {
  api_.reset();
  ServiceTest::TearDown();
}

AccountSession::Stored ServiceTest::session(const char* token, double expiresAt) {
  return AccountSession::Stored{QStringLiteral("user@example.com"), QString::fromLatin1(token), expiresAt, std::nullopt};
}

std::chrono::milliseconds timed(const std::function<void()>& what, std::chrono::seconds hang) {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  std::thread watch([&] {
    std::unique_lock held(lock);
    // The predicate also covers a call that finished before this thread began to wait.
    if (!done.wait_for(held, hang, [&] { return finished; })) {
      std::fprintf(stderr, "still running after %lld s: the call is taken to hang\n",
                   static_cast<long long>(hang.count()));
      std::fflush(stderr);
      // Leaves without running destructors, which could block on the very call that hangs.
      std::_Exit(3);
    }
  });
  // Joins the watcher even when what() throws; destroying a joinable std::thread would end the
  // program.
  struct Release {
    std::mutex& lock;
    std::condition_variable& done;
    bool& finished;
    std::thread& watch;
    ~Release() {
      {
        std::lock_guard held(lock);
        finished = true;
      }
      done.notify_all();
      watch.join();
    }
  } release{lock, done, finished, watch};
  const auto start = std::chrono::steady_clock::now();
  what();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

bool waitProcessingEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is checked before the time, so one that already holds succeeds even with a limit
  // of zero.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace vorlane::test
