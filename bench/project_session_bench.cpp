// Project session: re-laying out a finished 2,000-line task after a change of
// resolution (the re-cut included), and creating sessions with their font
// menu over the installed fonts.

#include "interview_subtitles.h"
#include "session_bench_environment.h"
#include "session/project_session.h"
#include "stores/remote/app_glossary.h"

#include <QCoreApplication>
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

}  // namespace
