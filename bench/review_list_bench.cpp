// The review list's rows after a one-line edit of a 5,000-line task: the
// drafts list model works out the changed row by id (aim < 0.5 ms).

#include "interview_subtitles.h"
#include "ui/workbench/subtitle_review_draft_list_model.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorlane;

void BM_RowDiffAfterAnEdit(benchmark::State& state) {
  SubtitleReviewDrafts drafts;
  for (const SubtitleItem& item : bench::interviewItems(5'000))
    drafts.append(SubtitleReviewDraft(item.text, item.start, item.end));
  SubtitleReviewDraftListModel model;
  model.setDrafts(drafts);
  int edit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SubtitleReviewDrafts next = model.drafts();
    next[(edit * 97) % 5'000].setText(QString::number(edit));
    ++edit;
    state.ResumeTiming();
    model.setDrafts(next);
  }
}
BENCHMARK(BM_RowDiffAfterAnEdit)->Unit(benchmark::kMicrosecond);

}  // namespace
