#pragma once

#include "core/cancellation_token.h"
#include "core/when_finished.h"

#include <QFuture>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorlane {

// The requests a main-thread controller runs on worker threads. A controller
// goes at the quit, after the event loop has ended: it cancels what still
// runs and waits only briefly, so neither a stalled service nor a worker
// that is stuck elsewhere holds the quit up.
class WorkerTasks {
 public:
  // How long the owner's destruction waits for cancelled work to end.
  static constexpr std::chrono::milliseconds stopLimit{500};

  WorkerTasks() = default;
  // Cancels and waits, at most stopLimit.
  ~WorkerTasks() { cancelAll(stopLimit); }
  WorkerTasks(const WorkerTasks&) = delete;
  WorkerTasks& operator=(const WorkerTasks&) = delete;

  // Runs work(token) on the global thread pool; the token is cancelled by
  // cancelAll().
  template <class F>
  auto run(F work) -> QFuture<std::invoke_result_t<F, const std::shared_ptr<CancellationToken>&>> {
    auto token = CancellationToken::create();
    {
      std::lock_guard held(state_->lock);
      state_->running.push_back(token);
    }
    return runOnPool([state = state_, token, work = std::move(work)] {
      const Finished finished{state, token};
      return work(token);
    });
  }

  // Cancels every task still running and waits up to the limit for them to
  // end; true when none runs any more.
  bool cancelAll(std::chrono::milliseconds limit) {
    std::unique_lock held(state_->lock);
    for (const std::shared_ptr<CancellationToken>& token : state_->running) token->cancel();
    return state_->ended.wait_for(held, limit, [&] { return state_->running.empty(); });
  }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable ended;
    std::vector<std::shared_ptr<CancellationToken>> running;
  };
  // Takes the task off the list however its work ends.
  struct Finished {
    std::shared_ptr<State> state;
    std::shared_ptr<CancellationToken> token;
    ~Finished() {
      std::lock_guard held(state->lock);
      std::erase(state->running, token);
      state->ended.notify_all();
    }
  };

  // Shared with the workers, which may outlive the owner.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vorlane
