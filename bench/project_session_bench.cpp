// Project session: re-laying out a finished 2,000-line task after a change of
// resolution (the re-cut included), creating sessions with their font menu
// over the installed fonts, and the snapshot and restore of a finished
// two-hour task (two_hour_task.h) on the calling thread as on the main
// thread (aims: each below 50 ms for one task, ten tasks rebuilt below 200 ms),
// the workspace's snapshot of ten such tasks (aim below 50 ms) and the list
// signature of a 2,000-line task (aim below 0.1 ms); replacing the script of a
// two-hour task, 25,000 words and a 40,000-character script (aim below 1 s),
// and importing a 2,000-line bilingual SRT file (aim below 50 ms).

#include "interview_subtitles.h"
#include "session_bench_environment.h"
#include "session/project_session.h"
#include "stores/remote/app_glossary.h"
#include "speech_characters.h"
#include "two_hour_task.h"
#include "workspace/base/project_snapshot_store.h"
#include "workspace/task_workspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

SessionServices services() {
  SessionServices services;
  services.glossary = bench::SessionEnvironment::shared().glossary.get();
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
  ProjectSnapshotStore store(bench::SessionEnvironment::shared().folder.filePath(QStringLiteral("projects")));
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

// 25,000 words of one or two characters, a sentence of the script every 25
// characters: about 42,000 characters of script.
void BM_ReplaceScriptTwoHourTask(benchmark::State& state) {
  const QStringList& chars = bench::speechCharacters();
  std::vector<TimedWord> words;
  QString script, sentence;
  int c = 0;
  for (int w = 0; w < 25'000; ++w) {
    QString text;
    for (int i = 0; i < (w % 3 == 0 ? 1 : 2); ++i) text += chars[(c++) % chars.size()];
    words.emplace_back(text, w * 0.288, w * 0.288 + 0.25, 0.93);
    sentence += text;
    if (sentence.size() >= 25) {
      script += sentence + QStringLiteral("。\n");
      sentence.clear();
    }
  }
  script += sentence;
  const ProjectSessionSnapshot record = bench::twoHourTask();
  auto session = newSession(record);
  session->restore(record);
  session->cachedWords = words;
  session->replaceReferenceScript(std::nullopt, script.left(200));  // the dictionary loads once
  for (auto _ : state) {
    session->replaceReferenceScript(std::nullopt, script);
    benchmark::DoNotOptimize(session->items().size());
  }
  state.counters["lines"] = static_cast<double>(session->items().size());
  state.counters["scriptCharacters"] = static_cast<double>(script.size());
}
BENCHMARK(BM_ReplaceScriptTwoHourTask)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportBilingualSrt2000(benchmark::State& state) {
  const std::vector<SubtitleItem> items = bench::interviewItems(2'000);
  const QStringList english = bench::interviewTranslations(2'000);
  auto stamp = [](double t) {
    const int ms = static_cast<int>(t * 1000 + 0.5);
    return QString::asprintf("%02d:%02d:%02d,%03d", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
  };
  QString text;
  for (size_t i = 0; i < items.size(); ++i)
    text += QString::number(i + 1) + u'\n' + stamp(items[i].start) + QStringLiteral(" --> ") + stamp(items[i].end) +
            u'\n' + items[i].text + u'\n' + english[static_cast<qsizetype>(i)] + QStringLiteral("\n\n");
  const QString path = bench::SessionEnvironment::shared().folder.filePath(QStringLiteral("interview.srt"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write the SRT file");
  file.write(text.toUtf8());
  file.close();
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                    &ProjectSession::makeDefaultTranslator, services());
    state.ResumeTiming();
    if (!session->importSubtitleFile(path)) return state.SkipWithError("import failed");
    benchmark::DoNotOptimize(session->items().size());
  }
}
BENCHMARK(BM_ImportBilingualSrt2000)->Unit(benchmark::kMillisecond);

}  // namespace
