// The Full review against the fake whisper tools: windows cut from a real WAV file,
// decoded by child processes that can be slow, fail, hang, pause and be cancelled.

#include "core/audio_extractor.h"
#include "core/subtitle_item.h"
#include "engines/whisper_runner.h"
#include "platform/language/word_dictionary.h"
#include "semantic_review/review_records_support.h"
#include "semantic_review/window_item_evaluation.h"
#include "support/test_paths.h"
#include "support/engines/whisper_tools_fixture.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace vorlane {
namespace {

using Revision = WhisperRunner::SemanticAudioRevision;
using Range = WhisperRunner::ReviewRange;
using namespace std::chrono_literals;

QString u(const char* text) { return QString::fromUtf8(text); }

// The two words join to 我们去公园玩, the same text as the drafts from makeLines, so a decode that hears
// this supports changing 圆 to 园.
QJsonObject heardLine() {
  // Clip time: the window's range starts 1 s before the line, so 1...3 s is the line.
  return QJsonObject{{"words", QJsonArray{QJsonObject{{"text", u("我们去")}, {"start", 1.0}, {"end", 2.0}, {"p", 0.95}},
                                          QJsonObject{{"text", u("公园玩")}, {"start", 2.0}, {"end", 3.0}, {"p", 0.85}}}}};
}

// Holds the evidence of one review, with the lines, drafts, raw texts and candidates indexed
// alike, and records what the review reports. Progress and waits are each kept behind a mutex
// because the callbacks may run on another thread than the test.
class FullReviewTest : public test::WhisperToolsTest {
 protected:
  void SetUp() override {
    test::WhisperToolsTest::SetUp();
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/semantic_review/review_words.txt"));
    reviewModel_ = path(QStringLiteral("models/ggml-large-v3-q5_0.bin"));
    ASSERT_TRUE(test::createModelFile(reviewModel_));
    media_ = path(QStringLiteral("source.wav"));
    ASSERT_TRUE(test::writeCodedWav(media_, {}, 240.0));
    // Reports speech over 0 to 4 s, the full clip of a 2 s line with 1 s added on either side.
    vadScenario(QJsonObject{{"segments", QJsonArray{QJsonArray{0.0, 4.0}}}});
  }

  // Builds a runner whose review model is given explicitly and whose accurate model is left out.
  // An empty clock keeps the runner's own; tests of the time budget pass one they can move.
  std::shared_ptr<WhisperRunner> reviewRunner(ProcessingTimeClock::Now clock = {}) const {
    WhisperRunner::Config config(cli_, vad_, model_, vadModel_, std::nullopt, reviewModel_);
    config.threads = 2;
    auto runner = clock ? std::make_shared<WhisperRunner>(config, std::move(clock)) : std::make_shared<WhisperRunner>(config);
    // No back-off waits unless a test wants them.
    runner->setReviewSleepForTesting([this](double seconds, const std::shared_ptr<CancellationToken>&) {
      // Records the requested seconds instead of waiting, so the back-off can be checked without
      // slowing the test. The hook captures the fixture, so a runner must not be used after it is
      // gone.
      std::lock_guard lock(sleepMutex_);
      sleeps_.push_back(seconds);
    });
    return runner;
  }

  // `count` lines of six characters, 2 s each, 10 s apart (line i at 10i + 2 s).
  void makeLines(int count) {
    // Refills all the lists to the same count, as they are read by line index. With 10 s between
    // line starts the padded windows, 1 to 5 s and 11 to 15 s for the first two, lie far enough
    // apart to stay separate.
    items_.clear();
    for (int i = 0; i < count; ++i) items_.emplace_back(u("我们去公圆玩"), 10.0 * i + 2, 10.0 * i + 4);
    drafts_ = QStringList(count, u("我们去公园玩"));
    raws_ = QStringList(count, u("我们去公圆玩"));
    candidates_.assign(static_cast<std::size_t>(count), {});
  }

  // Runs the whole review over the fixture's lines. Progress is appended and never cleared here,
  // so a test that calls this more than once and looks at the first entry has to clear it in
  // between.
  std::vector<Revision> review(WhisperRunner& runner, const std::vector<int>& suspects,
                               std::optional<double> maxAudio = std::nullopt) {
    return runner.rescueSemanticSuspects(media_, items_, {}, suspects, drafts_, raws_, candidates_, false, maxAudio,
                                         [this](int done, int total) {
                                           std::lock_guard lock(progressMutex_);
                                           progress_.emplace_back(done, total);
                                         });
  }

  std::vector<std::pair<int, int>> progress() const {
    std::lock_guard lock(progressMutex_);
    return progress_;
  }

  QString reviewModel_, media_;
  std::vector<SubtitleItem> items_;
  QStringList drafts_, raws_;
  std::vector<QStringList> candidates_;
  mutable std::mutex progressMutex_, sleepMutex_;
  std::vector<std::pair<int, int>> progress_;
  mutable std::vector<double> sleeps_;
};

// ---- Driver ----

TEST_F(FullReviewTest, NoRiskyLineReturnsAtOnce) {
  makeLines(3);
  ASSERT_TRUE(QFile::remove(reviewModel_));  // not even looked for
  const auto runner = reviewRunner();
  EXPECT_TRUE(review(*runner, {}).empty());
  // Not even an opening report of 0 of 0 is sent when there is nothing to review.
  EXPECT_TRUE(progress().empty());
  EXPECT_TRUE(whisperRuns(reviewModel_).isEmpty());
  EXPECT_TRUE(vadRuns().isEmpty());
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(FullReviewTest, MissingModelFailsBeforeBudgetOrAudio) {
  makeLines(3);
  // Without a rescue model the sibling of the accurate model is used, only when it exists.
  WhisperRunner::Config config(cli_, vad_, model_, vadModel_, path(QStringLiteral("other/ggml-large-v3-turbo.bin")));
  WhisperRunner runner(config);
  // The absence of progress, voice-activity runs and leftover folders below shows that the model
  // is checked before work on the windows begins.
  const test::RunOutcome outcome = capture([&] { review(runner, {1}); });
  EXPECT_EQ(outcome.error, "badOutput");
  EXPECT_EQ(outcome.text, "Full review model is missing or unreadable");
  EXPECT_EQ(outcome.message, u("语音识别结果异常：Full review model is missing or unreadable"));
  EXPECT_TRUE(progress().empty());
  EXPECT_TRUE(vadRuns().isEmpty());
  EXPECT_TRUE(leftovers().isEmpty());

  // The sibling found beside the accurate model serves.
  WhisperRunner::Config sibling(cli_, vad_, model_, vadModel_, path(QStringLiteral("models/ggml-large-v3-turbo.bin")));
  WhisperRunner withSibling(sibling);
  whisperScenario(heardLine(), reviewModel_);
  EXPECT_EQ(capture([&] { review(withSibling, {1}); }).error, "");
  EXPECT_EQ(whisperRuns(reviewModel_).size(), 1);
}

TEST_F(FullReviewTest, TimeLimitsAndRanges) {
  // Three windows of 40 s padded audio in all (lines 1-14, 21-34, 41-49 s).
  const std::vector<SubtitleItem> items{SubtitleItem(u("甲"), 1, 14), SubtitleItem(u("乙"), 21, 34),
                                        SubtitleItem(u("丙"), 41, 49), SubtitleItem(u("丁"), 0.4, 1.4)};
  const std::vector<std::vector<int>> three{{0}, {1}, {2}};
  // The padded lengths are 0 to 15, 20 to 35 and 40 to 50 s, which is 15 + 15 + 10 = 40 s.
  EXPECT_DOUBLE_EQ(WhisperRunner::reviewTimeLimit(three, items, false), 570.0);
  // This figure and the 36 s noted for the next one both fit 30 s for each window plus 3 s for
  // each padded second: 90 + 120 = 210 and 30 + 6 = 36. The latter is then raised to the lower
  // bound of 90.
  EXPECT_DOUBLE_EQ(WhisperRunner::reviewTimeLimit(three, items, true), 210.0);
  EXPECT_DOUBLE_EQ(WhisperRunner::reviewTimeLimit({{0}}, {SubtitleItem(u("丁"), 1, 1)}, true), 90.0);  // 36 s
  // Eighty windows meet the upper bound, so the limit stops growing at 1800 s.
  EXPECT_DOUBLE_EQ(WhisperRunner::reviewTimeLimit(std::vector<std::vector<int>>(80, {0}), items, false), 1800.0);

  const auto ranges = WhisperRunner::reviewRanges({{3}, {}, {0, 1}}, items);
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[0], (Range{0.0, 2.4}));  // a first line at 0.4 s starts the range at 0
  // An empty window keeps its place with an absent range, so that ranges and windows can be read
  // by the same index.
  EXPECT_FALSE(ranges[1].has_value());
  // Runs from 1 s before the first line to 1 s after the last: 1 - 1 = 0 and 34 + 1 = 35.
  EXPECT_EQ(ranges[2], (Range{0.0, 35.0}));

  // A window naming a line the list does not have is refused, never read past the list.
  const std::vector<SubtitleItem> one{SubtitleItem(u("丁"), 1, 2)};
  // The bad index stands alone, last and first in turn, so checking just one end of a window would
  // not be enough.
  for (const std::vector<int>& bad : {std::vector<int>{1}, std::vector<int>{0, 1}, std::vector<int>{-1, 0}}) {
    EXPECT_THROW(WhisperRunner::reviewTimeLimit({bad}, one, true), std::out_of_range) << bad.size();
    EXPECT_THROW(WhisperRunner::reviewRanges({{0}, bad}, one), std::out_of_range) << bad.size();
  }
  EXPECT_THROW(WhisperRunner::reviewTimeLimit({{0}}, {}, true), std::out_of_range);
}

TEST_F(FullReviewTest, GroupCap) {
  makeLines(3);
  whisperScenario(heardLine(), reviewModel_);
  const test::ScopedVariable hybrid("VORL_HYBRID_LOCAL_ASR", "1");
  struct Case {
    const char* value;
    int windows;
  };
  // Only a whole number above zero caps the windows, with or without a plus sign. Zero, negatives,
  // words, a decimal point and a number too large for the type all leave the three windows as they
  // are.
  for (const Case& c : {Case{"2", 2}, Case{"+2", 2}, Case{"0", 3}, Case{"-3", 3}, Case{"two", 3}, Case{"2.0", 3},
                        Case{"99999999999999999999", 3}}) {
    const test::ScopedVariable groups("VORL_HYBRID_MAX_GROUPS", c.value);
    progress_.clear();
    const auto runner = reviewRunner();
    const std::vector<Revision> revisions = review(*runner, {0, 1, 2});
    EXPECT_EQ(static_cast<int>(revisions.size()), c.windows) << c.value;
    ASSERT_FALSE(progress().empty());
    // The first report comes before any decode and carries the total after the cap, so it tells
    // how many windows were kept.
    EXPECT_EQ(progress().front(), std::make_pair(0, c.windows)) << c.value;
  }
  // Without the hybrid switch the number is ignored.
  const test::ScopedVariable off("VORL_HYBRID_LOCAL_ASR", "0");
  const test::ScopedVariable groups("VORL_HYBRID_MAX_GROUPS", "1");
  const auto runner = reviewRunner();
  EXPECT_EQ(review(*runner, {0, 1, 2}).size(), 3u);
}

// Padded by 1 s the lines give 1 to 5 s and 6 to 10 s, a gap of only 1 s. The total in the first
// progress report shows whether they became one window or stayed two.
TEST_F(FullReviewTest, MergingAndItsSwitches) {
  // Lines at 2-4 s and 7-9 s form two windows that lie close enough to merge.
  items_ = {SubtitleItem(u("我们去公圆玩"), 2, 4), SubtitleItem(u("我们去公圆玩"), 7, 9)};
  drafts_ = QStringList(2, u("我们去公园玩"));
  raws_ = QStringList(2, u("我们去公圆玩"));
  candidates_.assign(2, {});
  whisperScenario(heardLine(), reviewModel_);
  {
    const auto runner = reviewRunner();
    review(*runner, {0, 1});
    EXPECT_EQ(progress().front(), std::make_pair(0, 1));
  }
  {
    const test::ScopedVariable noMerge("VORL_MERGE_REVIEW_WINDOWS", "0");
    progress_.clear();
    const auto runner = reviewRunner();
    review(*runner, {0, 1});
    EXPECT_EQ(progress().front(), std::make_pair(0, 2));
  }
  {
    progress_.clear();
    const auto runner = reviewRunner();
    // Passing an audio limit also keeps the windows apart, even though 100 s is far more than the
    // two need together.
    review(*runner, {0, 1}, 100.0);
    EXPECT_EQ(progress().front(), std::make_pair(0, 2));
  }
}

TEST_F(FullReviewTest, RevisionsInWindowOrderAndFieldsGiveBack) {
  makeLines(3);
  whisperScenario(heardLine(), reviewModel_);
  // Atomic because the runner may read the clock from other threads. It is declared before the
  // runner, whose clock refers to it, and so outlives it.
  std::atomic<double> now{1000.0};
  const auto runner = reviewRunner([&] { return now.load(); });
  // Line 2 is doubted twice, so its window comes first.
  const std::vector<Revision> revisions = review(*runner, {0, 1, 2, 2});
  ASSERT_EQ(revisions.size(), 3u);
  EXPECT_EQ(revisions[0].itemIndex, 2);
  EXPECT_EQ(revisions[1].itemIndex, 0);
  EXPECT_EQ(revisions[2].itemIndex, 1);
  for (const Revision& r : revisions) {
    EXPECT_EQ(r.original, u("我们去公圆玩"));
    EXPECT_EQ(r.replacement, u("我们去公园玩"));
  }
  // One report ahead of the work and then one for each finished window, so the count ends at the
  // total.
  EXPECT_EQ(progress(), (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  // The budget went with the review: far past its limit the runner still runs.
  now = 1.0e6;
  EXPECT_NO_THROW(runner->throwIfStopped());
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();

  // The child's arguments: review model, beam 2, no DTW, the preceding lines as prompt.
  const QList<test::FakeRun> runs = whisperRuns(reviewModel_);
  ASSERT_EQ(runs.size(), 3);
  const QStringList& args = runs[0].args;
  EXPECT_EQ(args[args.indexOf(QStringLiteral("-m")) + 1], reviewModel_);
  EXPECT_EQ(args[args.indexOf(QStringLiteral("-bs")) + 1], QStringLiteral("2"));
  EXPECT_FALSE(args.contains(QStringLiteral("--dtw")));
  EXPECT_TRUE(args[args.indexOf(QStringLiteral("--prompt")) + 1].endsWith(u("前文：我们去公圆玩我们去公圆玩")));
}

TEST_F(FullReviewTest, WindowPromptTakesAtMostEightPrecedingLines) {
  makeLines(21);
  // Gives each line its own text, so the prompt shows exactly which lines were taken.
  for (int i = 0; i < 21; ++i) items_[static_cast<std::size_t>(i)].text = QStringLiteral("第%1句").arg(i);
  whisperScenario(QJsonObject{}, reviewModel_);  // hears nothing: three attempts, no revision
  for (int first : {3, 20}) {
    // The log of the first round has to go, or runs[0] would still be that round's prompt. Before
    // the first round there is no log to remove, and that failure is let through.
    ASSERT_TRUE(QFile::remove(reviewModel_ + QStringLiteral(".log")) || first == 3);
    const auto runner = reviewRunner();
    EXPECT_TRUE(review(*runner, {first}).empty());
    const QList<test::FakeRun> runs = whisperRuns(reviewModel_);
    ASSERT_FALSE(runs.isEmpty());
    const QString prompt = runs[0].args[runs[0].args.indexOf(QStringLiteral("--prompt")) + 1];
    QString expected;
    for (int i = std::max(0, first - 8); i < first; ++i) expected += QStringLiteral("第%1句").arg(i);
    EXPECT_TRUE(prompt.endsWith(u("前文：") + expected)) << prompt.toStdString();
    EXPECT_LE(prompt.size(), 180);
  }
}

TEST_F(FullReviewTest, AWindowWithoutRegionsDetectsSpeechInItsFirstAttempt) {
  makeLines(1);
  whisperScenario(heardLine(), reviewModel_);
  // The first voice-activity run exits with 2, and later runs fall back to the listed segments.
  // The preparation therefore fails to find regions, but the decode's own run succeeds.
  vadScenario(QJsonObject{{"segments", QJsonArray{QJsonArray{0.0, 4.0}}}, {"runs", QJsonArray{QJsonObject{{"exit", 2}}}}});
  const auto runner = reviewRunner();
  EXPECT_EQ(review(*runner, {0}).size(), 1u);
  const QList<test::FakeRun> vad = vadRuns();
  ASSERT_EQ(vad.size(), 2);  // the failed preparation's, then the decode's own
  EXPECT_TRUE(vad[1].args.contains(QStringLiteral("-f")));
  // One decode and no wait: missing regions do not use up an attempt.
  EXPECT_EQ(whisperRuns(reviewModel_).size(), 1);
  EXPECT_TRUE(sleeps_.empty());
}

// ---- Attempts ----

TEST_F(FullReviewTest, ThreeEmptyAttemptsAreSkippedWithRecordsAndWaits) {
  makeLines(2);
  // Runs are used up in order: three that hear nothing for the first window, then one with words
  // for the second.
  whisperScenario(QJsonObject{{"runs", QJsonArray{QJsonObject{}, QJsonObject{}, QJsonObject{}, heardLine()}}},
                  reviewModel_);
  const auto runner = reviewRunner();
  // An empty hook brings back real waiting, which the lower bounds on the recorded seconds below
  // depend on.
  runner->setReviewSleepForTesting({});  // the real back-off waits
  const test::ReviewRecordMode mode("1");
  test::startCapturingReviewRecords();
  const std::vector<Revision> revisions = review(*runner, {0, 1});
  const test::CapturedReviewRecords captured = test::stopCapturingReviewRecords();

  ASSERT_EQ(revisions.size(), 1u);  // the second window still runs
  EXPECT_EQ(revisions[0].itemIndex, 1);
  std::vector<nlohmann::json> timing;
  for (const auto& r : captured.records) {
    if (r["event"] == "windowTiming" || r["event"] == "emptyEvidenceSkipped") timing.push_back(r);
  }
  // The expected order is attempts 1 and 2, the skip record, attempt 3 of the first window and
  // then the second window. The skip is written before the timing of the attempt that caused it,
  // which is why the loop further down reads indexes 0, 1 and 3.
  ASSERT_EQ(timing.size(), 5u) << captured.text;
  EXPECT_EQ(timing[0]["attempt"], 1);
  // The time of an attempt includes the wait that follows it: at least 0.5 s after the first and 1
  // s after the second.
  EXPECT_GE(timing[0]["seconds"].get<double>(), 0.5);
  EXPECT_EQ(timing[1]["attempt"], 2);
  EXPECT_GE(timing[1]["seconds"].get<double>(), 1.0);
  EXPECT_EQ(timing[2], (nlohmann::json{{"event", "emptyEvidenceSkipped"}, {"window", 0}, {"attempts", 3},
                                       {"start", 1.0}, {"end", 5.0}}));
  EXPECT_EQ(timing[3]["attempt"], 3);
  for (int k : {0, 1, 3}) {
    EXPECT_EQ(timing[k].size(), 13u);
    EXPECT_EQ(timing[k]["window"], 0);
    // A decode that ran and heard nothing still counts as successful; only the word count of 0
    // tells it from one with evidence.
    EXPECT_EQ(timing[k]["decodedSuccessfully"], true);
    EXPECT_EQ(timing[k]["wordCount"], 0);
    EXPECT_EQ(timing[k]["beam"], 2);
    EXPECT_EQ(timing[k]["threads"], 2);
  }
  EXPECT_EQ(timing[4]["window"], 1);
  EXPECT_EQ(timing[4]["wordCount"], 2);
  // The log line counts windows from 1, so this is window 0 of the records.
  const std::string retry = "VORL Full window retry 1/2 attempt 2: 语音识别结果异常：Full review returned empty audio evidence";
  ASSERT_GE(captured.otherLines.size(), 2u) << captured.text;
  EXPECT_EQ(captured.otherLines[0], retry);
  EXPECT_EQ(captured.otherLines[1], "VORL Full window retry 1/2 attempt 3: 语音识别结果异常：Full review returned empty audio evidence");

  // Prepared regions serve attempt 1 only: the others detect speech themselves.
  // Two preparations plus attempts 2 and 3 of the first window.
  EXPECT_EQ(vadRuns().size(), 4);
  EXPECT_TRUE(leftovers().isEmpty());
}

// Unlike a window that stays silent, a child that keeps failing is not skipped: its error leaves
// the review after the third attempt, and the second window is never decoded.
TEST_F(FullReviewTest, ProcessFailuresEndTheReviewAfterThreeAttempts) {
  makeLines(2);
  whisperScenario(QJsonObject{{"exit", 3}}, reviewModel_);
  const auto runner = reviewRunner();
  test::startCapturingReviewRecords();  // VORL_E2E unset: nothing is written
  const test::RunOutcome outcome = capture([&] { review(*runner, {0, 1}); });
  const test::CapturedReviewRecords captured = test::stopCapturingReviewRecords();
  EXPECT_EQ(outcome.error, "processFailed");
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(whisperRuns(reviewModel_).size(), 3);
  // Waits stand between attempts only, so three attempts make two waits and none follows the last.
  EXPECT_EQ(sleeps_, (std::vector<double>{0.5, 1.0}));
  // The window that failed is still reported as done before the error leaves the review.
  EXPECT_EQ(progress(), (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
  EXPECT_EQ(captured.text.find("VORL"), std::string::npos) << captured.text;
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
  EXPECT_NO_THROW(runner->throwIfStopped());
}

TEST_F(FullReviewTest, BudgetSpentInTheFirstAttemptIsNotRetried) {
  makeLines(1);
  whisperScenario(QJsonObject{{"hang", true}}, reviewModel_);
  std::atomic<double> now{1000.0};
  const auto runner = reviewRunner([&] { return now.load(); });
  auto run = std::async(std::launch::async, [&] { return capture([&] { review(*runner, {0}); }); });
  // The clock may move only once the child is running. Moved earlier, it could be read as the
  // start of the budget, which would then not run out, and the hanging child would never be
  // stopped.
  ASSERT_FALSE(test::waitForFakeRuns(reviewModel_, 1).isEmpty());
  // A jump of 5000 s is beyond even the largest limit of 1800 s.
  now = 1000.0 + 5000.0;
  const test::RunOutcome outcome = run.get();
  EXPECT_EQ(outcome.error, "badOutput");
  EXPECT_EQ(outcome.text, "Full review deadline exceeded");
  EXPECT_EQ(whisperRuns(reviewModel_).size(), 1);
  EXPECT_TRUE(sleeps_.empty());
  EXPECT_TRUE(leftovers().isEmpty());
  now = 1.0e7;
  // The budget is cleared on the failing path too; if it stayed, the runner would report a passed
  // deadline here.
  EXPECT_NO_THROW(runner->throwIfStopped());
}

TEST_F(FullReviewTest, CancelDuringADecodeIsNotRetriedAndRemovesPreparedWindows) {
  makeLines(3);
  whisperScenario(QJsonObject{{"hang", true}}, reviewModel_);
  const auto runner = reviewRunner();
  auto run = std::async(std::launch::async, [&] { return capture([&] { review(*runner, {0, 1, 2}); }); });
  const QList<test::FakeRun> runs = test::waitForFakeRuns(reviewModel_, 1);
  ASSERT_EQ(runs.size(), 1);
  // The next window is prepared meanwhile.
  ASSERT_TRUE(test::waitUntil([&] { return vadRuns().size() >= 2; }));
  // Comes after the second voice-activity run has started, so the cancel finds one window in
  // decoding and another in preparation, and both folders have to go.
  runner->cancel();
  const test::RunOutcome outcome = run.get();
  EXPECT_EQ(outcome.error, "cancelled");
  EXPECT_EQ(outcome.message, u("语音识别已取消"));
  EXPECT_EQ(whisperRuns(reviewModel_).size(), 1);
  EXPECT_TRUE(sleeps_.empty());
  // Waits for the child to disappear from the process table, since a cancelled review must not
  // leave a hanging decoder behind.
  EXPECT_TRUE(test::waitUntil([&] { return test::processState(runs[0].pid) == 0; }));
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(FullReviewTest, PauseStopsDecodeAndPreparationAndResumeFinishes) {
  makeLines(2);
  QJsonObject slow = heardLine();
  slow["sleep"] = 1.5;
  whisperScenario(slow, reviewModel_);
  // The first preparation is quick; the second one's voice-activity run is slow.
  vadScenario(QJsonObject{{"segments", QJsonArray{QJsonArray{0.0, 4.0}}},
                          {"runs", QJsonArray{QJsonObject{}, QJsonObject{{"sleep", 1.5}}}}});
  const auto runner = reviewRunner();
  auto run = std::async(std::launch::async, [&] { return capture([&] { review(*runner, {0, 1}); }); });
  // Both children must be running before the pause; otherwise only one of the two paths would be
  // tried.
  const QList<test::FakeRun> decode = test::waitForFakeRuns(reviewModel_, 1);
  const QList<test::FakeRun> vad = test::waitForFakeRuns(vadModel_, 2);
  ASSERT_EQ(decode.size(), 1);
  ASSERT_EQ(vad.size(), 2);
  runner->pause();
  // 'T' is the state of a process stopped by a signal: the child keeps its work and goes on from
  // there after the resume.
  EXPECT_TRUE(test::waitUntil([&] { return test::processState(decode[0].pid) == 'T'; }));
  EXPECT_TRUE(test::waitUntil([&] { return test::processState(vad[1].pid) == 'T'; }));
  // Looks again after a while, to tell a lasting pause from a child that was stopped and soon
  // continued.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(test::processState(decode[0].pid), 'T');
  EXPECT_EQ(run.wait_for(0s), std::future_status::timeout);
  runner->resume();
  const test::RunOutcome outcome = run.get();
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(progress().back(), std::make_pair(2, 2));
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(FullReviewTest, OnePreparationInFlightAndSkippedWindowsReportProgress) {
  makeLines(4);
  whisperScenario(heardLine(), reviewModel_);
  const auto runner = reviewRunner();
  const auto ranges = WhisperRunner::reviewRanges({{0}, {1}, {2}, {3}}, items_);
  // Preparation gets a runner of its own with the same configuration, apart from the one that
  // decodes.
  auto preparation = std::make_shared<WhisperRunner>(runner->config());
  std::atomic<int> inFlight{0}, most{0};
  std::vector<int> order;
  std::mutex orderMutex;
  const WhisperRunner::PrepareReviewWindow prepare = [&](int index, const std::shared_ptr<CancellationToken>& task) {
    // Counts the preparations under way and keeps the highest number seen; the expected 1 means
    // the next starts only after the previous one has returned.
    most = std::max(most.load(), ++inFlight);
    {
      std::lock_guard lock(orderMutex);
      order.push_back(index);
    }
    // Stretches each preparation, so that two running at once would very likely overlap and be
    // noticed.
    std::this_thread::sleep_for(30ms);
    auto prepared = index == 1 ? std::nullopt : runner->prepareReviewWindow(index, ranges, media_, *preparation, task);
    --inFlight;
    return prepared;
  };
  ReviewItemSources sources;
  sources.items = items_;
  sources.deepSeekDraft = drafts_;
  sources.rawSentences = raws_;
  sources.semanticCandidateSentences = candidates_;
  const auto budget = std::make_shared<ProcessingTimeBudget>(runner->processingClock(), 600);
  // The loop is called directly, without the driver around it, so the list of progress reports
  // starts at 1 of 4 and has no opening 0. Window 1 is counted although it was not decoded.
  const std::vector<Revision> revisions =
      runner->decodeReviewWindows({{0}, {1}, {2}, {3}}, ranges, sources, reviewModel_, budget, prepare,
                                  [this](int done, int total) { progress_.emplace_back(done, total); });
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  ASSERT_EQ(revisions.size(), 3u);
  EXPECT_EQ(revisions[1].itemIndex, 2);  // window 1 had no prepared audio
  EXPECT_EQ(whisperRuns(reviewModel_).size(), 3);
  EXPECT_EQ(progress_, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
  EXPECT_TRUE(leftovers().isEmpty());

  // A failing preparation ends the loop; the window prepared before it is removed.
  progress_.clear();
  const WhisperRunner::PrepareReviewWindow failing = [&](int index, const std::shared_ptr<CancellationToken>& task) {
    // Thrown for window 1 after window 0 has been prepared, so the error must pass through the
    // loop without leaving that folder behind.
    if (index == 1) throw AudioExtractor::ExtractError::noAudioTrack();
    return runner->prepareReviewWindow(index, ranges, media_, *preparation, task);
  };
  EXPECT_EQ(capture([&] {
              runner->decodeReviewWindows({{0}, {1}, {2}}, ranges, sources, reviewModel_, budget, failing, {});
            }).error,
            "noAudioTrack");
  EXPECT_TRUE(leftovers().isEmpty());
}

// ---- Preparation ----

TEST_F(FullReviewTest, PreparationFoldersRegionsAndMissingRange) {
  const auto runner = reviewRunner();
  WhisperRunner preparation(runner->config());
  const std::vector<std::optional<Range>> ranges{std::nullopt, Range{1.0, 5.0}};
  // An absent range gives no window, and no folder is made for it.
  EXPECT_FALSE(runner->prepareReviewWindow(0, ranges, media_, preparation).has_value());
  EXPECT_TRUE(leftovers().isEmpty());

  auto first = runner->prepareReviewWindow(1, ranges, media_, preparation);
  auto second = runner->prepareReviewWindow(1, ranges, media_, preparation);
  ASSERT_TRUE(first && second);
  const QString a = first->directory->path(), b = second->directory->path();
  // The same window prepared twice gets two folders, so the clips cannot overwrite each other; the
  // name ends in the window's index.
  EXPECT_NE(a, b);
  EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("pcr-semantic-full-")));
  EXPECT_TRUE(a.endsWith(QStringLiteral("-1")));
  EXPECT_EQ(QFileInfo(a).absolutePath(), QDir(tmp_).absolutePath());
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &info), 0);
  // Only the owner may enter the folder that holds the cut audio.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(first->clip, a + QStringLiteral("/window.wav"));
  // A 44-byte header and 4 s of 16,000 samples with 2 bytes each: 44 + 128,000 = 128,044 bytes.
  EXPECT_EQ(QFileInfo(first->clip).size(), 44 + 4 * 32000);  // 4 s of 16 kHz 16-bit
  ASSERT_TRUE(first->regions.has_value());
  EXPECT_EQ(*first->regions, (std::vector<WhisperRunner::SpeechRegion>{{0.0, 4.0}}));
  // The prepared window owns its folder, so letting go of the object is what deletes the clip.
  first.reset();
  second.reset();
  EXPECT_TRUE(leftovers().isEmpty());

  // A failing voice-activity run leaves the regions absent; it is no error.
  vadScenario(QJsonObject{{"exit", 2}});
  auto without = runner->prepareReviewWindow(1, ranges, media_, preparation);
  ASSERT_TRUE(without.has_value());
  EXPECT_FALSE(without->regions.has_value());
}

TEST_F(FullReviewTest, PreparationWaitsWhilePausedAndStopsOnCancel) {
  const auto runner = reviewRunner();
  WhisperRunner preparation(runner->config());
  const std::vector<std::optional<Range>> ranges{Range{1.0, 5.0}};
  runner->pause();
  auto waiting = std::async(std::launch::async, [&] { return runner->prepareReviewWindow(0, ranges, media_, preparation); });
  // Gives a preparation that ignored the pause time to create its folder; none may appear before
  // the resume.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(leftovers().isEmpty());
  EXPECT_EQ(waiting.wait_for(0s), std::future_status::timeout);
  runner->resume();
  // The window returned here is a temporary and is destroyed at the end of this statement, which
  // is why the folder is already gone in the next check.
  EXPECT_TRUE(waiting.get().has_value());
  EXPECT_TRUE(leftovers().isEmpty());

  // A cancel while the clip is cut: the next pause wait fails and the folder goes.
  const QString big = path(QStringLiteral("long.wav"));
  // Half an hour of audio makes the cut last long enough for the watcher to see the folder while
  // work is still going on.
  ASSERT_TRUE(test::writeCodedWav(big, {}, 1800.0));
  const std::vector<std::optional<Range>> whole{Range{0.0, 1800.0}};
  std::atomic<bool> stop{false};
  std::thread watcher([&] {
    while (!stop) {
      // The folder's appearance shows that the preparation is past its first pause wait, so the
      // cancel lands during the work and not before it.
      if (!leftovers().isEmpty()) {
        runner->cancel();
        return;
      }
      std::this_thread::sleep_for(1ms);
    }
  });
  const test::RunOutcome outcome = capture([&] { runner->prepareReviewWindow(0, whole, big, preparation); });
  // Ends the watcher even if it never saw a folder; without this the join would wait forever.
  stop = true;
  watcher.join();
  EXPECT_EQ(outcome.error, "cancelled");
  EXPECT_TRUE(leftovers().isEmpty());
}

}  // namespace
}  // namespace vorlane
