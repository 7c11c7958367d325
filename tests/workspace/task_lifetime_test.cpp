#include "task_workspace_support.h"

#include "core/processing_pause_gate.h"
#include "session/session_async.h"
#include "snapshot/busy_state.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace vorlane::test {
namespace {

using Stage = ProjectSession::Stage;

// The translation call of every task. It holds its reply until the task's
// destructor has begun (it opens the task's pause gate, which the deletion
// closed just before), then answers a few microseconds later: the reply
// lands while the workspace's deleter destroys the task. Each round has its
// own state, which its reply keeps: a reply still finishing when the next
// round begins never reads the next task's gate, nor a freed one.
class HeldReply {
 public:
  struct Round {
    std::atomic<bool> started{false};
    std::atomic<bool> deleting{false};
    std::shared_ptr<ProcessingPauseGate> gate;
    int delayNanoseconds = 0;
  };

  HeldReply() = default;
  HeldReply(const HeldReply&) = delete;
  HeldReply& operator=(const HeldReply&) = delete;
  ~HeldReply() { abandon(); }
  // A reply still held (a round that failed) lets go, so the pool can end.
  void abandon() { shared_->abandoned = true; }

  void install(SessionServices& services) {
    services.translate = [shared = shared_](const Translator&, const QStringList& sentences,
                                            Translator::TargetLanguage, const Translator::Progress&,
                                            const std::shared_ptr<CancellationToken>&) {
      const std::shared_ptr<Round> round = shared->current();
      round->started = true;
      while (!shared->abandoned && (!round->deleting || round->gate->isPaused())) std::this_thread::yield();
      const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(round->delayNanoseconds);
      while (std::chrono::steady_clock::now() < until) {
      }
      ++shared->answered;
      return sentences;
    };
  }

  // The state of the next reply, which is asked for after this.
  std::shared_ptr<Round> begin(std::shared_ptr<ProcessingPauseGate> gate, int delayNanoseconds) {
    auto round = std::make_shared<Round>();
    round->gate = std::move(gate);
    round->delayNanoseconds = delayNanoseconds;
    std::lock_guard lock(shared_->mutex);
    shared_->round = round;
    return round;
  }
  std::shared_ptr<Round> current() const { return shared_->current(); }
  int answered() const { return shared_->answered; }

 private:
  struct Shared {
    std::mutex mutex;
    std::shared_ptr<Round> round;
    std::atomic<bool> abandoned{false};
    std::atomic<int> answered{0};
    std::shared_ptr<Round> current() {
      std::lock_guard lock(mutex);
      return round;
    }
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// Closes the task's pause gate as its deferred deletion is delivered: the
// task is deleted next.
class DeletionStart : public QObject {
 public:
  explicit DeletionStart(HeldReply& reply) : reply_(reply) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::DeferredDelete) {
      const std::shared_ptr<HeldReply::Round> round = reply_.current();
      round->gate->pause();
      round->deleting = true;
    }
    return false;
  }

 private:
  HeldReply& reply_;
};

class TaskLifetimeTest : public WorkspaceTest {
 protected:
  // Runs the main loop until `done` holds, for at most a minute of a loaded machine.
  template <class Condition>
  static bool waitUntil(Condition done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < until) pause(0);
    return done();
  }
};

// Switching accounts while a task translates: the tasks are cancelled and
// deleted, and their replies, landing during the deletion, are dropped.
TEST_F(TaskLifetimeTest, AReplyLandingWhileTheAccountSwitchDeletesItsTaskIsDropped) {
  HeldReply reply;
  TaskWorkspace::Services given = services();
  reply.install(given.session);
  DeletionStart deletion(reply);
  signIn(QStringLiteral("a@example.com"));
  auto workspace = makeWorkspace(given);
  const auto letGo = qScopeGuard([&] { reply.abandon(); });  // before the workspace goes
  constexpr int rounds = 1000;
  for (int round = 0; round < rounds; ++round) {
    QPointer<ProjectSession> task = workspace->currentSession().get();
    task->setItems({SubtitleItem(QStringLiteral("大家好"), 0, 1.5)});
    task->setStage(Stage::done);
    task->setChineseConfirmed(true);
    task->installEventFilter(&deletion);
    const std::shared_ptr<HeldReply::Round> held = reply.begin(task->pauseGate, round % 16 * 100);
    task->translateIfChineseConfirmed();
    ASSERT_TRUE(waitUntil([&] { return held->started.load(); })) << "round " << round;

    signIn(round % 2 == 0 ? QStringLiteral("b@example.com") : QStringLiteral("a@example.com"));
    announceAccountChange();
    ASSERT_NE(workspace->currentSession().get(), task.data()) << "the task was replaced";
    for (int i = 0; i < 100'000 && task; ++i) settle();
    ASSERT_FALSE(task) << "the task was deleted, round " << round;
  }
  waitUntil([&] { return reply.answered() == rounds; });
  EXPECT_EQ(reply.answered(), rounds);
  sessionWorkers().waitForDone();
  settle();
  EXPECT_TRUE(BusyState::shared().activeTasks.isEmpty()) << "no reply reached a deleted task";
  EXPECT_FALSE(workspace->currentSession()->translating());
}

}  // namespace
}  // namespace vorlane::test
