// Quitting the whole program while requests to the service are still on
// their way: a terminate signal and the window's close button end it at
// once, whether the service answers late, ends the session, or never answers.

#include "support/program/program_under_test.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::FakeService;
using test::ProgramUnderTest;
using Reply = FakeService::Reply;

// Well above what saving and closing take, far below any request time-out.
constexpr auto kQuitLimit = 10s;

class WindowQuit : public ::testing::Test {
 protected:
  // From the workspace, asks to sign out and waits until the service has the request.
  ::testing::AssertionResult signOut() {
    if (auto clicked = program_.clickButton("账号中心"); !clicked) return clicked;
    if (auto clicked = program_.clickButton("退出登录"); !clicked) return clicked;
    if (!program_.waitUntil([&] { return !program_.service().requests("/v1/auth/logout").empty(); }, 10s))
      return ::testing::AssertionFailure() << "the sign-out never reached the service";
    return ::testing::AssertionSuccess();
  }

  // How long the program took to end after `ask`, and its exit code.
  std::pair<std::chrono::milliseconds, int> timeToEnd(const std::function<int()>& ask) {
    QElapsedTimer clock;
    clock.start();
    const int code = ask();
    return {std::chrono::milliseconds(clock.elapsed()), code};
  }

  ProgramUnderTest program_;
};

TEST_F(WindowQuit, ATerminateSignalEndsItWhileTheSignOutIsUnanswered) {
  program_.service().script("/v1/auth/logout", Reply::json(200, nlohmann::json::object()).held());
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(signOut());
  const auto [took, code] = timeToEnd([&] { return program_.stop(); });
  EXPECT_EQ(code, 0) << program_.errors().toStdString();
  EXPECT_LT(took, kQuitLimit);
  program_.service().releaseHeld();
}

TEST_F(WindowQuit, ClosingTheWindowEndsItWhileTheSignOutMeetsAnEndedSession) {
  // The reply comes while the program is already going.
  program_.service().script("/v1/auth/logout", Reply::json(401, {{"error", "登录已过期"}}).delayed(1s));
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(signOut());
  const auto [took, code] = timeToEnd([&] {
    if (!program_.closeWindow()) ADD_FAILURE() << "no window to close";
    return program_.waitForEnd(kQuitLimit + 5s);
  });
  EXPECT_EQ(code, 0) << program_.errors().toStdString();
  EXPECT_LT(took, kQuitLimit);
}

TEST_F(WindowQuit, ClosingTheWindowEndsItWhileTheAnnouncementsNeverCome) {
  program_.service().script("/v1/app/announcements", Reply::json(200, {{"announcements", nlohmann::json::array()}}).held());
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.waitUntil([&] { return !program_.service().requests("/v1/app/announcements").empty(); }, 20s));
  const auto [took, code] = timeToEnd([&] {
    if (!program_.closeWindow()) ADD_FAILURE() << "no window to close";
    return program_.waitForEnd(kQuitLimit + 5s);
  });
  EXPECT_EQ(code, 0) << program_.errors().toStdString();
  EXPECT_LT(took, kQuitLimit);
  program_.service().releaseHeld();
}

TEST_F(WindowQuit, ATerminateSignalEndsItWhileNoRequestIsAnswered) {
  // A network that has stalled: every request of a signed-in start waits.
  const Reply never = Reply::json(200, nlohmann::json::object()).held();
  for (const char* path : {"/v1/app/update-check", "/v1/app/announcements", "/v1/app/models", "/v1/notifications",
                           "/v1/glossary/sync"})
    program_.service().script(path, never);
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.waitUntil([&] {
    return !program_.service().requests("/v1/app/models").empty() &&
           !program_.service().requests("/v1/notifications").empty();
  }, 20s));
  const auto [took, code] = timeToEnd([&] { return program_.stop(); });
  EXPECT_EQ(code, 0) << program_.errors().toStdString();
  EXPECT_LT(took, kQuitLimit);
  program_.service().releaseHeld();
}

}  // namespace
}  // namespace vorlane
