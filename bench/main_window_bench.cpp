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
#include "snapshot/project_snapshot_store.h"
#include "support/gui_application.h"
#include "ui/main_window/task_workspace_bar.h"
#include "workspace/task_workspace.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

void BM_TabStripRefreshTenTabs(benchmark::State& state) {
  // The task switch below needs a GUI application: every case makes the same one.
  test::ensureGuiApplication();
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

// The task centre's search over 1,000 saved tasks (aim < 5 ms).
#include "ui/main_window/task_center_view.h"

namespace {

void BM_TaskCentreFilter1000(benchmark::State& state) {
  // The task switch below needs a GUI application: every case makes the same one.
  test::ensureGuiApplication();
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
  std::vector<TaskWorkspace::Session> sessions;
  for (int i = 0; i < 1000; ++i) {
    SessionServices services;
    services.defaults = &defaults;
    auto session = std::make_shared<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                    [] { return std::optional<Translator>(); }, services);
    session->setMediaURL(folder.filePath(QStringLiteral("素材/第 %1 期 采访 Interview.mp4").arg(i)));
    if (i % 3 == 0) session->setProjectName(QStringLiteral("发布会 %1").arg(i));
    sessions.push_back(std::move(session));
  }
  for (auto _ : state) benchmark::DoNotOptimize(TaskCenterView::filteredSessions(sessions, QStringLiteral("interview 5")));
}
BENCHMARK(BM_TaskCentreFilter1000)->Unit(benchmark::kMicrosecond);

}  // namespace

// Switching between ten open tasks, each a finished two-hour interview
// (3,000 lines), to the first frame of the new task's stage (aim < 50 ms per
// switch): the stage host rebuilt, its QML made and one frame rendered (Qt
// Quick's software renderer on the offscreen platform).
#include "interview_subtitles.h"
#include "service/account_session.h"
#include "stores/remote/app_glossary.h"
#include "support/idle_glossary_sync.h"
#include "ui/main_window/content_view.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

void BM_SwitchBetweenTenTwoHourTasks(benchmark::State& state) {
  qputenv("VORL_ACCOUNT_STORAGE", "volatile");
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  test::ensureGuiApplication();
  QTemporaryDir folder;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))));
  qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
  AppGlossary glossary(folder.filePath(QStringLiteral("glossary")), std::make_unique<test::IdleGlossarySync>());
  UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
  defaults.set(QStringLiteral("didShowParallelTaskCoachmarkV2"), true);
  ProjectSnapshotStore store(folder.filePath(QStringLiteral("projects")));

  ContentView::Services services;
  services.store = &store;
  services.workspace.session.glossary = &glossary;
  services.workspace.session.defaults = &defaults;
  services.workspace.session.fontLoadable = [](const QString&) { return true; };
  services.workspace.localE2ETest = true;
  services.defaults = &defaults;
  services.stage.glossary = &glossary;
  ContentView view(services, nullptr);
  TaskWorkspace& workspace = *view.workspace();
  const std::vector<SubtitleItem> lines = bench::interviewItems(3000);
  for (int i = 0; i < 10; ++i) {
    if (i > 0) workspace.newTask();
    ProjectSession& task = *workspace.currentSession();
    task.setMediaURL(folder.filePath(QStringLiteral("采访 %1.mp4").arg(i)));
    task.setItems(lines);
    task.setStage(ProjectSession::Stage::done);
  }

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Vorlane.MainWindow\n"
                    "SessionStageHostView { width: 1304; height: 842 }",
                    QUrl(QStringLiteral("qrc:/bench/Stage.qml")));
  std::unique_ptr<QQuickItem> stage(qobject_cast<QQuickItem*>(component.create()));
  if (!stage) {
    state.SkipWithError(component.errorString().toUtf8().constData());
    return;
  }
  QQuickWindow window;
  window.resize(1304, 842);
  stage->setParentItem(window.contentItem());
  QObject::connect(&view, &ContentView::stageHostChanged, stage.get(),
                   [&] { stage->setProperty("model", QVariant::fromValue(view.stageHost())); });
  stage->setProperty("model", QVariant::fromValue(view.stageHost()));
  window.show();

  const std::vector<QUuid> tabs = workspace.openSessionIDs();
  std::size_t next = 0;
  const auto switchOnce = [&] {
    workspace.setSelectedID(tabs[next++ % tabs.size()]);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    benchmark::DoNotOptimize(window.grabWindow());
  };
  for (int i = 0; i < 10; ++i) switchOnce();  // every task's stage built once
  for (auto _ : state) switchOnce();
  state.counters["lines per task"] = 3000;
}
BENCHMARK(BM_SwitchBetweenTenTwoHourTasks)->Unit(benchmark::kMillisecond);

}  // namespace
