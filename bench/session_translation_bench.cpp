// Translation of a finished task: the checks of a 2,000-line reply and its
// application to the session, on the main thread (aim < 5 ms).

#include "interview_subtitles.h"
#include "session_bench_environment.h"
#include "session/project_session.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

void BM_ApplyTranslationReply2000Lines(benchmark::State& state) {
  ProjectSession session(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), &ProjectSession::makeDefaultTranslator,
                         bench::sessionServices());
  const std::vector<SubtitleItem> items = bench::interviewItems(2'000);
  session.setItems(items);
  session.setReviewDraftItems(items);
  session.setStage(ProjectSession::Stage::done);
  FCPXMLGenerator::Style style = session.style();
  style.posY = -520;
  QStringList translations;
  for (const SubtitleItem& item : items) translations.push_back(QStringLiteral("Translated: ") + item.text);
  const auto task = CancellationToken::create();
  for (auto _ : state) {
    state.PauseTiming();
    session.setEnglish(std::nullopt);
    session.setStyle(style);
    ProjectSession::TranslationRequest request;
    for (const SubtitleItem& item : items) request.sentences.push_back(item.text);
    request.language = session.targetLanguage();
    request.generation = session.runGeneration;
    session.setTranslating(true);
    state.ResumeTiming();
    session.applyTranslationReply(request, translations, *task);
    benchmark::DoNotOptimize(session.english());
  }
}
BENCHMARK(BM_ApplyTranslationReply2000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
