// The workbench's edit model on a 5,000-line task (every line with its own
// style and a character span, the heaviest lines there are): one undo push
// (aim < 2 ms), staging every line into the session (aim < 3 ms), one undo
// (aim < 3 ms), and the memory that 50 snapshots after 50 one-line edits
// add (aim < 100 MB, reported as "added_MB").

#include "core/manual_scheduler.h"
#include "distinct_subtitles.h"
#include "interview_subtitles.h"
#include "no_media_backend.h"
#include "session/project_session.h"
#include "stores/remote/app_glossary.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace vorlane;

constexpr int kLines = 5'000;

struct Environment {
  Environment() {
    qputenv("VORL_ACCOUNT_STORAGE", "volatile");
    static int argc = 1;
    static char name[] = "workbench_edit_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    glossary = std::make_unique<AppGlossary>(folder.filePath(QStringLiteral("glossary")));
  }
  QTemporaryDir folder;
  std::unique_ptr<AppGlossary> glossary;
  ManualScheduler scheduler;
  bench::NoMediaBackend media;
};

Environment& environment() {
  static Environment env;
  return env;
}

std::unique_ptr<ProjectSession> makeSession() {
  SessionServices services;
  services.glossary = environment().glossary.get();
  auto session = std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                  &ProjectSession::makeDefaultTranslator, services);
  std::vector<SubtitleItem> items = bench::interviewItems(kLines);
  CharStyleSpan span;
  span.offset = 1;
  span.length = 3;
  span.sizeScale = 1.3;
  for (SubtitleItem& item : items) {
    item.styleOverride = FCPXMLGenerator::Style();
    item.charStyles = {span};
  }
  session->setItems(std::move(items));
  session->setEnglish(bench::interviewTranslations(kLines));
  return session;
}

std::unique_ptr<ChineseSubtitleReviewView> open(ProjectSession& session) {
  WorkbenchServices services{&environment().scheduler, nullptr, &environment().media};
  return std::make_unique<ChineseSubtitleReviewView>(session, ChineseSubtitleReviewView::Presentation::embeddedWorkbench,
                                                     services);
}

// One one-line edit as the line commands make it.
void editLine(ChineseSubtitleReviewView& view, int position, const QString& text) {
  view.pushUndoSnapshot(true, false);
  SubtitleReviewDrafts drafts = view.drafts();
  drafts[position].setText(text);
  view.setDrafts(std::move(drafts));
}

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void BM_PushUndoSnapshot(benchmark::State& state) {
  auto session = makeSession();
  auto view = open(*session);
  int edit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each push sees a list that differs from the last snapshot by one line.
    SubtitleReviewDrafts drafts = view->drafts();
    drafts[edit % kLines].setText(QString::number(edit));
    view->setDrafts(std::move(drafts));
    ++edit;
    state.ResumeTiming();
    view->pushUndoSnapshot(true, false);
  }
}
BENCHMARK(BM_PushUndoSnapshot)->Unit(benchmark::kMicrosecond);

void BM_StageDraftsToSession(benchmark::State& state) {
  auto session = makeSession();
  auto view = open(*session);
  for (auto _ : state) view->stageDraftsToSession();
}
BENCHMARK(BM_StageDraftsToSession)->Unit(benchmark::kMicrosecond);

void BM_Undo(benchmark::State& state) {
  auto session = makeSession();
  auto view = open(*session);
  for (auto _ : state) {
    state.PauseTiming();
    editLine(*view, 2'500, QStringLiteral("改"));
    state.ResumeTiming();
    view->undo();
  }
}
BENCHMARK(BM_Undo)->Unit(benchmark::kMicrosecond);

void BM_FiftySnapshotsMemory(benchmark::State& state) {
  for (auto _ : state) {
    auto session = makeSession();
    auto view = open(*session);
    const long before = residentKilobytes();
    for (int i = 0; i < 50; ++i) editLine(*view, (i * 97) % kLines, QStringLiteral("第%1次").arg(i));
    const long after = residentKilobytes();
    state.counters["added_MB"] = (after - before) / 1024.0;
    state.counters["steps"] = static_cast<double>(view->editHistory().undoStack.size());
  }
}
BENCHMARK(BM_FiftySnapshotsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

namespace {

// Deleting one line of 5,000 and committing, with a 500-entry report to
// re-map (aim < 10 ms): /1 confirms, so the prompt builder also looks for
// glossary terms in all the text (lines read by an earlier commit are not
// read again); /2 confirms lines none of which was read before, as a first
// commit does; /0 only saves.
void BM_ApplyReviewedItems(benchmark::State& state) {
  auto session = makeSession();
  std::vector<SubtitleItem> lines = session->items();
  PipelineQualityReport report;
  for (int i = 0; i < 200; ++i) report.suspects.push_back(i * 25 + 1);
  for (int i = 0; i < 200; ++i) report.semanticSuspects.push_back(i * 25 + 3);
  for (int i = 0; i < 100; ++i)
    report.semanticCorrections.emplace_back(i * 50 + 7, QStringLiteral("公圆"), QStringLiteral("公园"));
  lines.erase(lines.begin() + 10);
  std::vector<int> sources;
  for (int i = 0; i < kLines; ++i)
    if (i != 10) sources.push_back(i);
  const std::vector<SubtitleItem> original = session->items();
  // Confirmed lines of real speech, every one different; without titles or
  // quotations, whose terms alone would fill the prompt and spare the names.
  std::vector<SubtitleItem> distinct = bench::distinctLines(kLines);
  for (SubtitleItem& line : distinct) line.text.remove(QRegularExpression(QStringLiteral("[《》「」“”【】]")));
  if (state.range(0) != 0)
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].text = distinct[i].text;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    session->setItems(original);
    session->setReport(report);
    if (state.range(0) == 2) {
      ++round;
      for (std::size_t i = 0; i < lines.size(); ++i) lines[i].text = QStringLiteral("第%1遍").arg(round) + distinct[i].text;
    }
    state.ResumeTiming();
    session->applyReviewedItems(lines, sources, state.range(0) != 0, std::nullopt);
  }
  if (session->errorMessage()) state.SkipWithError("the commit was refused");
}
BENCHMARK(BM_ApplyReviewedItems)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The workbench's commit on 5,000 lines with one edited: clean, stage,
// commit and rebase (aim < 20 ms); /1 confirms (glossary terms looked up).
void BM_CommitDrafts(benchmark::State& state) {
  auto session = makeSession();
  const std::vector<SubtitleItem> original = session->items();
  for (auto _ : state) {
    state.PauseTiming();
    session->setItems(original);
    session->setReviewDraftItems(std::nullopt);
    auto view = open(*session);
    editLine(*view, 2'500, QStringLiteral("改过的一行"));
    state.ResumeTiming();
    view->commitDrafts(state.range(0) != 0);
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
  if (session->errorMessage()) state.SkipWithError("the commit was refused");
}
BENCHMARK(BM_CommitDrafts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A wording replaced in every line of 5,000 (aim < 20 ms).
void BM_BatchReplace(benchmark::State& state) {
  auto session = makeSession();
  for (auto _ : state) {
    state.PauseTiming();
    session->setReviewDraftItems(std::nullopt);
    auto view = open(*session);
    state.ResumeTiming();
    view->applyBatchReplace(QStringLiteral("我们"), QStringLiteral("咱们"), false);
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BatchReplace)->Unit(benchmark::kMillisecond);

// Deleting 1,000 selected lines of 5,000 with their translations (aim < 5 ms).
void BM_DeleteThousandLines(benchmark::State& state) {
  auto session = makeSession();
  for (auto _ : state) {
    state.PauseTiming();
    session->setReviewDraftItems(std::nullopt);
    session->setEnglish(bench::interviewTranslations(kLines));
    auto view = open(*session);
    QSet<QUuid> ids;
    for (int i = 0; i < kLines; i += 5) ids.insert(view->drafts()[i].id());
    state.ResumeTiming();
    view->deleteDrafts(ids);
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteThousandLines)->Unit(benchmark::kMillisecond);

// The risk test for every line against a report of 1,500 entries (aim < 5 ms).
void BM_RiskForEveryLine(benchmark::State& state) {
  auto session = makeSession();
  PipelineQualityReport report;
  for (int i = 0; i < 500; ++i) {
    report.suspects.push_back(i * 9 + 1);
    report.insertions.push_back(i * 9 + 4);
    report.semanticSuspects.push_back(i * 9 + 7);
  }
  session->setReport(report);
  auto view = open(*session);
  for (auto _ : state) {
    // A new report each time, so the test is computed afresh.
    state.PauseTiming();
    session->setReport(report);
    state.ResumeTiming();
    int risky = 0;
    for (const SubtitleReviewDraft& draft : view->drafts()) risky += view->isRiskDraft(draft) ? 1 : 0;
    benchmark::DoNotOptimize(risky);
  }
}
BENCHMARK(BM_RiskForEveryLine)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Observation on 5,000 lines: overlaps (aim < 5 ms), the timing signature
// (aim < 0.5 ms), the live caches (aim < 3 ms) and the playhead cue per
// tick, on the same line (aim < 20 µs) and onto the next (aim < 100 µs).
void BM_OverlappingSubtitleIDs(benchmark::State& state) {
  auto session = makeSession();
  auto view = open(*session);
  for (auto _ : state) benchmark::DoNotOptimize(view->overlappingSubtitleIDs());
}
BENCHMARK(BM_OverlappingSubtitleIDs)->Unit(benchmark::kMicrosecond);

void BM_TimingSignature(benchmark::State& state) {
  auto session = makeSession();
  auto view = open(*session);
  for (auto _ : state) benchmark::DoNotOptimize(ChineseSubtitleReviewView::timingSignature(view->drafts()));
}
BENCHMARK(BM_TimingSignature)->Unit(benchmark::kMicrosecond);

void BM_RefreshLiveCaches(benchmark::State& state) {
  auto session = makeSession();
  auto view = open(*session);
  for (auto _ : state) view->refreshLiveCaches();
}
BENCHMARK(BM_RefreshLiveCaches)->Unit(benchmark::kMicrosecond);

void BM_PlayheadCueSameLine(benchmark::State& state) {
  auto session = makeSession();
  auto view = open(*session);
  const double middle = view->drafts()[2'500].start() + 0.5;
  view->updatePlayheadCue(middle);
  for (auto _ : state) view->updatePlayheadCue(middle + 0.01);
}
BENCHMARK(BM_PlayheadCueSameLine)->Unit(benchmark::kMicrosecond);

void BM_PlayheadCueNextLine(benchmark::State& state) {
  auto session = makeSession();
  auto view = open(*session);
  int line = 2'500;
  for (auto _ : state) {
    view->updatePlayheadCue(view->drafts()[line].start() + 0.1);
    line = line == 2'500 ? 2'501 : 2'500;
  }
}
BENCHMARK(BM_PlayheadCueNextLine)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The toolbar on 5,000 lines: filling every gap (each line 0.3 s short of
// the next), with its undo step and staging (aim < 3 ms).
void BM_FillAllGaps(benchmark::State& state) {
  auto session = makeSession();
  auto view = open(*session);
  const SubtitleReviewDrafts gapped = view->drafts();
  for (auto _ : state) {
    state.PauseTiming();
    view->setDrafts(gapped);
    state.ResumeTiming();
    view->fillAllGaps();
  }
  if (view->drafts().front().end() == gapped.front().end()) state.SkipWithError("nothing was filled");
}
BENCHMARK(BM_FillAllGaps)->Unit(benchmark::kMillisecond);

// The summary line of 5,000 lines just after the report changed, against
// 1,500 named lines (aim < 1 ms).
void BM_ReviewSummary(benchmark::State& state) {
  auto session = makeSession();
  auto view = open(*session);
  PipelineQualityReport report;
  for (int i = 0; i < 500; ++i) report.suspects.push_back(i * 10 + 1);
  for (int i = 0; i < 500; ++i) report.insertions.push_back(i * 10 + 4);
  for (int i = 0; i < 500; ++i) report.semanticSuspects.push_back(i * 10 + 7);
  for (auto _ : state) {
    state.PauseTiming();
    session->setReport(report);
    state.ResumeTiming();
    benchmark::DoNotOptimize(view->reviewSummary());
  }
}
BENCHMARK(BM_ReviewSummary)->Unit(benchmark::kMicrosecond);
// One per-character colour change (as a colour-wheel drag sends them) on a
// 40-character line carrying 20 spans, in a 200-line task (aim < 50 µs):
// spans rebuilt, a merged undo push, the write and the delayed staging.
void BM_CharStyleChange(benchmark::State& state) {
  SessionServices services;
  services.glossary = environment().glossary.get();
  ProjectSession session(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), &ProjectSession::makeDefaultTranslator,
                         services);
  std::vector<SubtitleItem> items = bench::interviewItems(200);
  SubtitleItem& line = items[100];
  line.text = QString(40, QChar(0x5B57));
  line.charStyles.clear();
  for (int i = 0; i < 20; ++i)
    line.charStyles.emplace_back(2 * i, 1, i % 2 ? std::optional(1.2) : std::nullopt,
                                 FCPXMLGenerator::FontColor(0.05 * i, 0.5, 0.5, 1));
  session.setItems(std::move(items));
  auto view = open(session);
  const QUuid id = view->drafts()[100].id();
  const QColor colours[] = {QColor(255, 0, 0), QColor(0, 0, 255)};
  int turn = 0;
  for (auto _ : state) view->applyCharColor(colours[turn++ % 2], id, 5, 20);
  if (view->drafts()[100].charStyles().empty()) state.SkipWithError("nothing was stored");
}
BENCHMARK(BM_CharStyleChange)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The script menu on 5,000 lines: the session's committed and staged lines,
// then the workbench's with its undo step (aim < 50 ms together).
void BM_ChineseVariantConversion(benchmark::State& state) {
  auto session = makeSession();
  auto view = open(*session);
  view->stageDraftsToSession();
  bool traditional = true;
  for (auto _ : state) {
    const PipelineZhVariant variant = traditional ? PipelineZhVariant::traditional : PipelineZhVariant::simplified;
    session->applyChineseVariant(variant);
    view->convertDraftsToVariant(variant);
    traditional = !traditional;
  }
}
BENCHMARK(BM_ChineseVariantConversion)->Unit(benchmark::kMillisecond);

}  // namespace
