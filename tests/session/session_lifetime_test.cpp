#include "session_test_support.h"

#include "session/session_async.h"
#include "snapshot/busy_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace vorlane::test {
namespace {

using Stage = ProjectSession::Stage;

// A stand-in translation call that answers at most a few microseconds after
// its task is cancelled: the reply then lands while the session that asked
// is being destroyed.
struct LateReply {
  std::atomic<bool> started{false};
  std::atomic<int> delayNanoseconds{0};
  std::atomic<int> answered{0};
  std::atomic<bool> holdUntilCancelled{true};

  SessionServices services(SessionServices given) {
    given.translate = [this](const Translator&, const QStringList& sentences, Translator::TargetLanguage,
                             const Translator::Progress&, const std::shared_ptr<CancellationToken>& task) {
      started = true;
      while (holdUntilCancelled && !task->isCancelled()) std::this_thread::yield();
      const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(delayNanoseconds.load());
      while (std::chrono::steady_clock::now() < until) {
      }
      ++answered;
      return sentences;
    };
    return given;
  }
};

class SessionLifetimeTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    signIn(QStringLiteral("user@example.com"), QStringLiteral("token-1"));
  }

  static void confirm(ProjectSession& session) {
    session.setItems({line(QStringLiteral("大家好"), 0, 1.5), line(QStringLiteral("谢谢"), 2, 3.5)});
    session.setStage(Stage::done);
    session.setChineseConfirmed(true);
  }
};

// Translate, cancel, destroy the session, let events run: over and over,
// with the reply coming a few microseconds after the cancel. Every reply is
// dropped with its session, and a session made afterwards still translates.
TEST_F(SessionLifetimeTest, AReplyLandingWhileItsSessionIsDestroyedIsDropped) {
  LateReply reply;
  const SessionServices services = reply.services({});
  constexpr int rounds = 10000;
  for (int round = 0; round < rounds; ++round) {
    std::unique_ptr<ProjectSession> session = makeSession(services);
    confirm(*session);
    reply.started = false;
    reply.delayNanoseconds = round % 40 * 250;
    session->translateIfChineseConfirmed();
    ASSERT_TRUE(waitUntil([&] { return reply.started.load(); })) << "round " << round;
    session->cancel(false);
    session.reset();
    settle();
  }
  ASSERT_TRUE(waitUntil([&] { return reply.answered.load() == rounds; }));
  sessionWorkers().waitForDone();
  settle();
  EXPECT_TRUE(BusyState::shared().activeTasks.isEmpty()) << "no reply reached a destroyed session";

  // The late replies left nothing behind: the next task's reply is applied.
  reply.holdUntilCancelled = false;
  std::unique_ptr<ProjectSession> session = makeSession(services);
  confirm(*session);
  session->translateIfChineseConfirmed();
  ASSERT_TRUE(waitUntil([&] { return !session->translationTask && !session->translating(); }));
  EXPECT_EQ(session->english(), (QStringList{QStringLiteral("大家好"), QStringLiteral("谢谢")}));
  EXPECT_EQ(session->errorMessage(), std::nullopt);
}

}  // namespace
}  // namespace vorlane::test
