#pragma once

#include "service/account_session.h"
#include "service/http_client_session.h"
#include "support/fake_service.h"
#include "support/scoped_environment.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QFuture>

#include <chrono>
#include <functional>
#include <optional>

namespace vorlane::test {

// Every service test runs with an application object, private configuration
// and data folders (so UserDefaults::standard() never touches the user's),
// a fixed AccountSession clock and volatile session storage unless a test
// chooses another.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Seconds since 1970 that AccountSession sees.
  static constexpr double kNow = 1'800'000'000;
  static AccountSession::Stored session(const char* token = "token-1", double expiresAt = kNow + 3600);

  std::optional<ScopedEnvironment> storage_;
  bool setUp_ = false;
};

// A service test against the fake service: VORL_API names it, and the calls
// go through a client session of the test's own with a short time-out.
class FakeServiceTest : public ServiceTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  FakeService service_;
  mutable HTTPClientSession client_{HTTPClientSession::Options{std::chrono::seconds(5), {}}};
  std::optional<ScopedEnvironment> api_;
};

// Runs the main thread's events until the future is done (a worker may be
// waiting for the main thread to deliver a notification).
template <class T>
void waitProcessingEvents(const QFuture<T>& future, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!future.isFinished() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// Runs `what` on this thread and says how long it took. When it is still
// running after `hang`, the test program ends with a message: a deadlock
// would otherwise hold the whole run until CTest gives up on it.
std::chrono::milliseconds timed(const std::function<void()>& what, std::chrono::seconds hang = std::chrono::seconds(20));

// Runs the main thread's events until the condition holds or the limit passes.
bool waitProcessingEventsUntil(const std::function<bool()>& condition,
                               std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace vorlane::test
