// The store's writer thread as a ThreadSanitizer build sees it after a child
// process ran on the thread that owns the store (the tests make media with
// one, recognition runs them): every store made, used and destroyed in turn
// is ordered by its lock and the join, and nothing is reported. In a build
// without the sanitizer the same sequence runs and only its results count.

#include "snapshot/project_snapshot_store.h"
#include "workspace_fixture.h"

#include "platform/process/child_process.h"
#include "support/sanitizer_reports.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace vorlane {
namespace {

TEST(ProjectSnapshotStoreWriter, StoresMadeInTurnAfterAChildProcessRanAreOrderedByTheirLock) {
  ChildProcess::Options options;
  options.program = QStringLiteral("true");
  ChildProcess child(options);
  child.start();
  ASSERT_TRUE(child.waitForExit(10000));
  ASSERT_EQ(child.exitStatus(), 0);

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const int before = test::threadSanitizerReports();
  // The same stack place each time: each store's writer ends before the next begins.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ProjectSnapshotStore store(folder.filePath(QStringLiteral("projects")));
    EXPECT_EQ(store.saveSynchronously(test::goldenWorkspace(), QStringLiteral("local")), std::nullopt);
    EXPECT_TRUE(store.load(QStringLiteral("local")));
    store.save(test::goldenWorkspace(), QStringLiteral("local"));
  }
  EXPECT_EQ(test::threadSanitizerReports(), before) << "the sanitizer reported the writer thread";
}

}  // namespace
}  // namespace vorlane
