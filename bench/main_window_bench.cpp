// The main window's hot paths: the result screen's count badge over 5,000
// lines (aim < 1 ms), and a redraw with the same lines (only a comparison).

#include "ui/main_window/subtitle_count_badge.h"

#include <benchmark/benchmark.h>

using namespace vorlane;

namespace {

SubtitleCountBadge fiveThousandLines() {
  SubtitleCountBadge badge;
  const QString texts[] = {QStringLiteral("今天我们来聊一聊，城市里的公园"), QStringLiteral("The NBA 总决赛第 7 场"),
                           QStringLiteral("“真的吗？” 他问道"), QStringLiteral("  好  ")};
  for (int i = 0; i < 5000; ++i) badge.items.emplace_back(texts[i % 4], i * 2.0, i * 2.0 + 1.8);
  return badge;
}

void BM_CountBadge5000Lines(benchmark::State& state) {
  const SubtitleCountBadge badge = fiveThousandLines();
  for (auto _ : state) benchmark::DoNotOptimize(badge.counts());
}
BENCHMARK(BM_CountBadge5000Lines)->Unit(benchmark::kMicrosecond);

void BM_UnchangedBadgeRedraw5000Lines(benchmark::State& state) {
  const SubtitleCountBadge shown = fiveThousandLines();
  const SubtitleCountBadge next = fiveThousandLines();
  for (auto _ : state) benchmark::DoNotOptimize(shown == next);
}
BENCHMARK(BM_UnchangedBadgeRedraw5000Lines)->Unit(benchmark::kMicrosecond);

}  // namespace

// A workspace change redrawing a strip of ten tabs (aim < 4 ms): the tab
// list rebuilt from the workspace.
#include "core/manual_scheduler.h"
#include "core/user_defaults.h"
#include "ui/main_window/task_workspace_bar.h"
#include "workspace/base/project_snapshot_store.h"
#include "workspace/task_workspace.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

void BM_TabStripRefreshTenTabs(benchmark::State& state) {
  int argc = 0;
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, nullptr);
  Q_UNUSED(app);
  QTemporaryDir folder;
  ProjectSnapshotStore store(folder.filePath(QStringLiteral("projects")));
  ManualScheduler scheduler;
  TaskWorkspace::Services services;
  services.scheduler = &scheduler;
  services.localE2ETest = true;
  UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
  services.session.defaults = &defaults;
  TaskWorkspace workspace(store, services);
  for (int i = 0; i < 10; ++i) {
    if (i > 0) workspace.newTask();
    workspace.currentSession()->setMediaURL(folder.filePath(QStringLiteral("任务 %1 的采访素材.mp4").arg(i)));
  }
  TaskWorkspaceBar bar(workspace, &defaults);
  bar.setMeasuredWidth(908);
  int flip = 0;
  for (auto _ : state) {
    // Selecting another tab changes one tab's look: the whole list is rebuilt.
    workspace.setSelectedID(workspace.openSessionIDs()[static_cast<std::size_t>(flip++ % 10)]);
    benchmark::DoNotOptimize(bar.tabs());
  }
}
BENCHMARK(BM_TabStripRefreshTenTabs)->Unit(benchmark::kMicrosecond);

}  // namespace
