// Translation of a finished task: the checks of a 2,000-line reply and its
// application to the session, on the main thread (aim < 5 ms).

#include "interview_subtitles.h"
#include "session/project_session.h"
#include "stores/remote/app_glossary.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

struct Environment {
  Environment() {
    qputenv("VORL_ACCOUNT_STORAGE", "volatile");
    // Static because QCoreApplication keeps a reference to argc and uses argv for as long as it
    // exists, which is longer than this constructor runs.
    static int argc = 1;
    static char name[] = "session_translation_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    glossary = std::make_unique<AppGlossary>(folder.filePath(QStringLiteral("glossary")));
  }
  // Declared before the glossary, so it is destroyed after it: the folder is still there while the
  // glossary closes.
  QTemporaryDir folder;
  std::unique_ptr<AppGlossary> glossary;
};

void BM_ApplyTranslationReply2000Lines(benchmark::State& state) {
  // The library may call this function several times to settle the number of iterations. A static
  // environment is set up once and shared by those calls.
  static Environment environment;
  SessionServices services;
  services.glossary = environment.glossary.get();
  services.fontLoadable = [](const QString&) { return true; };
  ProjectSession session(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), &ProjectSession::makeDefaultTranslator,
                         services);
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
    // Undoes what the last pass left, outside the measured time: the English lines are cleared and
    // the starting style is put back, so every pass applies the reply to the same state.
    state.PauseTiming();
    session.setEnglish(std::nullopt);
    session.setStyle(style);
    ProjectSession::TranslationRequest request;
    for (const SubtitleItem& item : items) request.sentences.push_back(item.text);
    request.language = session.targetLanguage();
    // Language and generation are read from the session just before the reply is applied, so the
    // request describes its current state and not an earlier run.
    request.generation = session.runGeneration;
    session.setTranslating(true);
    state.ResumeTiming();
    session.applyTranslationReply(request, translations, *task);
    benchmark::DoNotOptimize(session.english());
  }
}
BENCHMARK(BM_ApplyTranslationReply2000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
