#include "task_workspace_support.h"

#include "core/processing_pause_gate.h"
#include "session/session_async.h"
#include "snapshot/busy_state.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace vorlane::test {
namespace {

using Stage = ProjectSession::Stage;

// The translation call of every task. It holds its reply until the task's
// destructor has begun (it opens the task's pause gate, which the deletion
// closed just before), then answers a few microseconds later: the reply
// lands while the workspace's deleter destroys the task.
struct HeldReply {
  std::atomic<bool> started{false};
  std::atomic<bool> deleting{false};
  std::shared_ptr<ProcessingPauseGate> gate;
  std::atomic<int> delayNanoseconds{0};
  std::atomic<int> answered{0};

  void install(SessionServices& services) {
    services.translate = [this](const Translator&, const QStringList& sentences, Translator::TargetLanguage,
                                const Translator::Progress&, const std::shared_ptr<CancellationToken>&) {
      started = true;
      while (!deleting || gate->isPaused()) std::this_thread::yield();
      const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(delayNanoseconds.load());
      while (std::chrono::steady_clock::now() < until) {
      }
      ++answered;
      return sentences;
    };
  }
};

// Closes the task's pause gate as its deferred deletion is delivered: the
// task is deleted next.
class DeletionStart : public QObject {
 public:
  explicit DeletionStart(HeldReply& reply) : reply_(reply) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::DeferredDelete) {
      reply_.gate->pause();
      reply_.deleting = true;
    }
    return false;
  }

 private:
  HeldReply& reply_;
};

class TaskLifetimeTest : public WorkspaceTest {};

// Switching accounts while a task translates: the tasks are cancelled and
// deleted, and their replies, landing during the deletion, are dropped.
TEST_F(TaskLifetimeTest, AReplyLandingWhileTheAccountSwitchDeletesItsTaskIsDropped) {
  HeldReply reply;
  TaskWorkspace::Services given = services();
  reply.install(given.session);
  DeletionStart deletion(reply);
  signIn(QStringLiteral("a@example.com"));
  auto workspace = makeWorkspace(given);
  constexpr int rounds = 1000;
  for (int round = 0; round < rounds; ++round) {
    QPointer<ProjectSession> task = workspace->currentSession().get();
    task->setItems({SubtitleItem(QStringLiteral("大家好"), 0, 1.5)});
    task->setStage(Stage::done);
    task->setChineseConfirmed(true);
    task->installEventFilter(&deletion);
    reply.started = false;
    reply.deleting = false;
    reply.gate = task->pauseGate;
    reply.delayNanoseconds = round % 16 * 100;
    task->translateIfChineseConfirmed();
    for (int i = 0; i < 100'000 && !reply.started; ++i) pause(0);
    ASSERT_TRUE(reply.started) << "round " << round;

    signIn(round % 2 == 0 ? QStringLiteral("b@example.com") : QStringLiteral("a@example.com"));
    announceAccountChange();
    ASSERT_NE(workspace->currentSession().get(), task.data()) << "the task was replaced";
    for (int i = 0; i < 100'000 && task; ++i) settle();
    ASSERT_FALSE(task) << "the task was deleted, round " << round;
  }
  for (int i = 0; i < 100'000 && reply.answered < rounds; ++i) pause(0);
  EXPECT_EQ(reply.answered, rounds);
  sessionWorkers().waitForDone();
  settle();
  EXPECT_TRUE(BusyState::shared().activeTasks.isEmpty()) << "no reply reached a deleted task";
  EXPECT_FALSE(workspace->currentSession()->translating());
}

}  // namespace
}  // namespace vorlane::test
