// Project session: re-laying out a finished 2,000-line task after a change of
// resolution (the re-cut included), creating sessions with their font menu
// over the installed fonts, and the snapshot and restore of a finished
// two-hour task (two_hour_task.h) on the calling thread as on the main
// thread (aims: each below 50 ms for one task, ten tasks rebuilt below 200 ms),
// the workspace's snapshot of ten such tasks (aim below 50 ms) and the list
// signature of a 2,000-line task (aim below 0.1 ms).

#include "interview_subtitles.h"
#include "session/project_session.h"
#include "stores/remote/app_glossary.h"
#include "two_hour_task.h"
#include "workspace/base/project_snapshot_store.h"
#include "workspace/task_workspace.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

struct Environment {
  Environment() {
    qputenv("VORL_ACCOUNT_STORAGE", "volatile");
    static int argc = 1;
    static char name[] = "project_session_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    glossary = std::make_unique<AppGlossary>(folder.filePath(QStringLiteral("glossary")));
  }
  QTemporaryDir folder;
  std::unique_ptr<AppGlossary> glossary;
};

Environment& environment() {
  static Environment env;
  return env;
}

SessionServices services() {
  SessionServices services;
  services.glossary = environment().glossary.get();
  return services;
}

// 2,000 lines over 25,000 words; the new resolution narrows every line.
void BM_RelayoutFinishedTask(benchmark::State& state) {
  const std::vector<SubtitleItem> items = bench::interviewItems(2'000);
  std::vector<TimedWord> words;
  words.reserve(25'000);
  for (int i = 0; i < 25'000; ++i) words.emplace_back(QStringLiteral("词"), i * 0.192, i * 0.192 + 0.18);
  for (auto _ : state) {
    state.PauseTiming();
    ProjectSession session(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), &ProjectSession::makeDefaultTranslator,
                           services());
    session.setItems(items);
    session.cachedWords = words;
    session.setStage(ProjectSession::Stage::done);
    state.ResumeTiming();
    session.setResolution(ResolutionChoice::portraitHD);
    benchmark::DoNotOptimize(session.exportSuccessGeneration);
  }
}
BENCHMARK(BM_RelayoutFinishedTask)->Unit(benchmark::kMillisecond);

// Ten new sessions, each checking the 25 built-in fonts.
void BM_CreateTenSessionsWithFonts(benchmark::State& state) {
  const SessionServices given = services();
  for (auto _ : state) {
    std::vector<std::unique_ptr<ProjectSession>> sessions;
    for (int i = 0; i < 10; ++i)
      sessions.push_back(std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                          &ProjectSession::makeDefaultTranslator, given));
    benchmark::DoNotOptimize(sessions.back()->chineseFonts.size());
  }
}
BENCHMARK(BM_CreateTenSessionsWithFonts)->Unit(benchmark::kMillisecond);

std::unique_ptr<ProjectSession> newSession(const ProjectSessionSnapshot& s) {
  return std::make_unique<ProjectSession>(s.id, *s.createdAt, &ProjectSession::makeDefaultTranslator, services());
}

void BM_MakeSnapshotTwoHourTask(benchmark::State& state) {
  const ProjectSessionSnapshot record = bench::twoHourTask();
  auto session = newSession(record);
  session->restore(record);
  for (auto _ : state) {
    ProjectSessionSnapshot snapshot = session->makeSnapshot();
    benchmark::DoNotOptimize(snapshot.items.size());
  }
}
BENCHMARK(BM_MakeSnapshotTwoHourTask)->Unit(benchmark::kMillisecond);

// Rebuilding 1 and 10 two-hour tasks into new sessions.
void BM_RestoreTwoHourTasks(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const ProjectSessionSnapshot record = bench::twoHourTask();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<ProjectSession>> sessions;
    for (int i = 0; i < count; ++i) sessions.push_back(newSession(record));
    state.ResumeTiming();
    for (auto& session : sessions) session->restore(record);
    benchmark::DoNotOptimize(sessions.back()->items().size());
    state.PauseTiming();
    sessions.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RestoreTwoHourTasks)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_WorkspaceSnapshotTenTwoHourTasks(benchmark::State& state) {
  ProjectSnapshotStore store(environment().folder.filePath(QStringLiteral("projects")));
  TaskWorkspaceServices given;
  given.session = services();
  given.localE2ETest = true;  // nothing read or written
  TaskWorkspace workspace(store, given);
  ProjectWorkspaceSnapshot ten;
  for (int i = 0; i < 10; ++i) {
    ten.sessions.push_back(bench::twoHourTask());
    ten.sessions.back().id = QUuid::createUuid();
  }
  ten.selectedID = ten.sessions.front().id;
  workspace.replaceWorkspace(ten);
  for (auto _ : state) {
    ProjectWorkspaceSnapshot snapshot = workspace.makeSnapshot();
    benchmark::DoNotOptimize(snapshot.sessions.size());
  }
}
BENCHMARK(BM_WorkspaceSnapshotTenTwoHourTasks)->Unit(benchmark::kMillisecond);

void BM_SignatureOf2000LineTask(benchmark::State& state) {
  const ProjectSessionSnapshot record = bench::twoHourTask();
  auto session = newSession(record);
  session->restore(record);
  session->setDeletedAt(QDateTime::currentDateTimeUtc());
  for (auto _ : state) benchmark::DoNotOptimize(session->workspaceSignature());
}
BENCHMARK(BM_SignatureOf2000LineTask)->Unit(benchmark::kMicrosecond);

}  // namespace
