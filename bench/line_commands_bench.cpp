// The line commands on a 5,000-line task with 25,000 recognised words (five
// per line): a split at the caret with the word boundary search and staging
// (aim < 2 ms), a merge with the previous line (aim < 2 ms), and moving
// 1,000 selected lines to an overlay track (aim < 10 ms). Each step is
// undone outside the timing.

#include "core/manual_scheduler.h"
#include "interview_subtitles.h"
#include "session_bench_environment.h"
#include "ui/editor/subtitle_line_commands.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

constexpr int kLines = 5'000;

class NoMedia final : public MediaBackend {
 public:
  std::unique_ptr<MediaPlayback> makePlayback(const QUrl&) override { return nullptr; }
};

class Silent final : public Beeper {
 public:
  void beep() override {}
};

struct Task {
  Task() {
    session = bench::makeBenchSession();
    std::vector<SubtitleItem> items = bench::interviewItems(kLines);
    for (const SubtitleItem& item : items) {
      // Five words spread over the line, in the line's own characters.
      const QString& text = item.text;
      const int step = std::max<int>(1, static_cast<int>(text.size()) / 5);
      for (int w = 0; w < 5; ++w) {
        const double from = item.start + (item.end - item.start) * w / 5.0;
        session->cachedWords.emplace_back(text.mid(w * step, step), from, from + (item.end - item.start) / 5.0);
      }
    }
    session->setItems(std::move(items));
    session->setEnglish(bench::interviewTranslations(kLines));
    view = std::make_unique<ChineseSubtitleReviewView>(
        *session, ChineseSubtitleReviewView::Presentation::embeddedWorkbench,
        WorkbenchServices{&scheduler, &beeper, &media});
    commands = &SubtitleLineCommands::of(*view);
  }
  ManualScheduler scheduler;
  NoMedia media;
  Silent beeper;
  std::unique_ptr<ProjectSession> session;
  std::unique_ptr<ChineseSubtitleReviewView> view;
  SubtitleLineCommands* commands = nullptr;
};

void BM_SplitAtCaret(benchmark::State& state) {
  Task task;
  for (auto _ : state) {
    const QUuid id = task.view->drafts()[2'500].id();
    task.commands->splitDraft(id, 6);
    state.PauseTiming();
    if (task.view->drafts().size() != kLines + 1) state.SkipWithError("the split was refused");
    task.view->undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SplitAtCaret)->Unit(benchmark::kMicrosecond);

void BM_MergeWithPrevious(benchmark::State& state) {
  Task task;
  for (auto _ : state) {
    const QUuid id = task.view->drafts()[2'500].id();
    task.commands->mergeWithPrevious(id);
    state.PauseTiming();
    task.view->undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MergeWithPrevious)->Unit(benchmark::kMicrosecond);

void BM_MoveThousandLinesToATrack(benchmark::State& state) {
  Task task;
  for (auto _ : state) {
    state.PauseTiming();
    QSet<QUuid> ids;
    for (int i = 0; i < kLines; i += 5) ids.insert(task.view->drafts()[i].id());
    task.view->setSelection(ids, *ids.cbegin());
    state.ResumeTiming();
    task.commands->moveDrafts(ids, 3);
    state.PauseTiming();
    if (task.view->overlayDrafts().size() != 1'000) state.SkipWithError("the move was refused");
    task.view->undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MoveThousandLinesToATrack)->Unit(benchmark::kMillisecond);

}  // namespace
