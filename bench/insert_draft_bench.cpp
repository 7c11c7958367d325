// Inserting one line (with its translation slot) into a workbench of 5,000
// lines that carry translations. Aim: under 1 ms.

#include "ui/workbench/subtitle_review_draft.h"

#include <benchmark/benchmark.h>

using namespace vorlane;

static void BM_InsertDraftWithTranslations(benchmark::State& state) {
  SubtitleReviewDrafts drafts;
  QStringList translations;
  for (int i = 0; i < 5000; ++i) {
    drafts.emplace_back(QStringLiteral("第%1行字幕，用来测量插入的速度").arg(i), i * 2.0, i * 2.0 + 1.5);
    translations.append(QStringLiteral("Line %1 of the subtitles").arg(i));
  }
  for (auto _ : state) {
    SubtitleReviewDraft added(QStringLiteral("新的一行"), 5000.2, 5000.8);
    RemovedDrafts result = insertDraft(std::move(added), 2500, drafts, translations);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_InsertDraftWithTranslations)->Unit(benchmark::kMicrosecond);
