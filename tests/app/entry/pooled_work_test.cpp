// Quitting ends the program's pooled work before main returns: the wait
// covers the tasks' workers and the shared pool, and says when a job
// outlasts its bound, so that the program ends without its static objects
// rather than under a job still reading them.

#include "app/entry/pooled_work.h"

#include "session/session_async.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vorlane {
namespace {

TEST(PooledWork, WaitsForTheJobsOfEachPoolAndTellsOneThatOutlastsTheBound) {
  for (QThreadPool* pool : {&sessionWorkers(), QThreadPool::globalInstance()}) {
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    pool->start([&] {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ended = true;
    });
    EXPECT_FALSE(endPooledWork(50)) << "a job still runs";
    release = true;
    EXPECT_TRUE(endPooledWork(10000));
    EXPECT_TRUE(ended);
  }
  EXPECT_TRUE(endPooledWork(0)) << "no job at all";
}

}  // namespace
}  // namespace vorlane
