/*
 * Drives whole session runs against a fake proofreading server and checks what comes out:
 * requests, retries, audio review, burned-in scan, re-cut, report, completion display and
 * notification. A test scripts the server's replies, builds a session through the fixture, starts
 * it, then polls in real time for a label, a stage or a request count. Retry waits and the
 * completion display run on scheduler_, so they end when the test advances that clock, which lets
 * a limit be tested to the millisecond. Server, notifier and label list belong to the fixture, so
 * requests and labels add up over the sessions of one test.
 */
#include "session_run_support.h"

#include "core/text_util.h"
#include "core/user_defaults.h"
#include "platform/notifications/system_notifier.h"
#include "session/session_async.h"
#include "snapshot/busy_state.h"
#include "snapshot/pipeline_error.h"
#include "support/caption_video.h"
#include "support/fake_service.h"

#include <gtest/gtest.h>

#include <mutex>

namespace vorlane::test {
namespace {

using Stage = ProjectSession::Stage;
using ReportStage = PipelineQualityReport::Stage;
using Reply = FakeService::Reply;
using nlohmann::json;
using namespace std::chrono_literals;

// Echoes the sentences; one suspect line, no candidates.
Reply echo(const FakeService::Recorded& request) {
  // Sending back the request's own sentences keeps the line count equal to what was sent, whatever
  // recognition_ holds; a reply with another count fails the run. suspectIndices goes out empty,
  // and tests that need suspects parse this body and replace the array.
  const json body = request.json();
  return Reply::json(200, {{"sentences", body["sentences"]}, {"suspectIndices", json::array()}});
}

// A run without a script against the local proofreading service.
class QualityTest : public RunTest {
 protected:
  // VORL_API has to point at the fake server before a session sends its first request. The sign-in
  // matters as well: with the account cleared, a scriptless run stops with
  // semanticReviewUnavailable and sends nothing.
  void SetUp() override {
    RunTest::SetUp();
    api_.emplace("VORL_API", service_.baseURL().toUtf8());
    signIn(QStringLiteral("user@example.com"), QStringLiteral("token-1"));
    recognition_.report.noScript = true;
  }
  // Held replies are let go before the base teardown, so it does not run with requests still held
  // open. The environment override goes last and stays in force while the base class winds down.
  void TearDown() override {
    service_.releaseHeld();
    RunTest::TearDown();
    api_.reset();
  }

  // Returned by value, so a test can swap reviewAudio or recut for one session without touching
  // the next. The notifier is passed as a pointer to the fixture's own, where the posts are read.
  SessionServices qualityServices() {
    SessionServices services = runServices();
    services.notifier = &notifier_;
    return services;
  }
  // Retires the previous session before session_ takes the new one, so treat a reference from an
  // earlier call as spent. Labels are recorded from here on, which is before the caller can start
  // the run.
  ProjectSession& qualitySession(SessionServices services) {
    retireSession();
    session_ = makeSession(std::move(services));
    session_->setMediaURL(media_);
    QObject::connect(session_.get(), &ProjectSession::progressLabelChanged,
                     [this] { labels_ << session_->progressLabel(); });
    return *session_;
  }
  ProjectSession& qualitySession() { return qualitySession(qualityServices()); }

  // Waits until the run shows its 3 s completion display (or ends). The
  // bound only ends a run that hangs: a whole run (the burned-in scan reads
  // every frame) takes a loaded or sanitized build far longer than ten seconds.
  bool waitForDisplay(ProjectSession& session) {
    // True does not mean success: a failed run leaves the processing stage and meets the condition
    // too. Callers therefore check stage() next.
    return waitUntil(
        [&] { return session.progressLabel() == QStringLiteral("处 理 完 成") || session.stage() != Stage::processing; },
        2min);
  }
  bool waitForRequests(size_t count) {
    // Counts the requests since the fixture was set up, not those of the current session. A second
    // session's first request is awaited with 2 if the first session sent one.
    return waitUntil([&] { return service_.requests(QStringLiteral("/v1/proofread")).size() >= count; });
  }

  FakeService service_;
  // Optional so that the override can begin in SetUp, once the server's URL can be asked for, and
  // end at a chosen point in TearDown.
  std::optional<ScopedEnvironment> api_;
  RecordingNotifier notifier_;
  // Appended to across the sessions of one test and not cleared in between, so a contains check
  // also sees the labels of earlier runs.
  QStringList labels_;
};

TEST_F(QualityTest, AScriptlessRunEndsDoneWithThePartsSequence) {
  // The proofreader only adds punctuation: no line changes, then the
  // punctuation is adopted before the re-cut.
  service_.script("/v1/proofread", Reply::json(200, {{"sentences", {"大家好，", "今天开会。"}}}));
  ProjectSession& session = qualitySession();
  std::vector<double> progressAtLabel;
  // Connected before start, like the recorder behind labels_, so both lists gain one entry per
  // signal and share their indices.
  QObject::connect(&session, &ProjectSession::progressLabelChanged,
                   [&] { progressAtLabel.push_back(session.progress()); });
  session.start();
  ASSERT_TRUE(waitForDisplay(session));
  ASSERT_EQ(session.stage(), Stage::processing) << session.errorMessage().value_or("").toStdString();
  EXPECT_EQ(session.progress(), 1.0);
  const int preview = int(labels_.indexOf(QStringLiteral("生 成 预 览")));
  ASSERT_GE(preview, 0);
  // Looks one entry past the preview label, so this is the progress when the following label
  // appeared. It relies on labels_ and progressAtLabel having the same indices.
  EXPECT_GE(progressAtLabel[size_t(labels_.indexOf(QStringLiteral("生 成 预 览")) + 1)], 0.985);
  EXPECT_TRUE(labels_.contains(QStringLiteral("理 解 全 文 语 境")));
  EXPECT_FALSE(labels_.contains(QStringLiteral("审 校 字 幕"))) << "audio only: no burned-in subtitle scan";
  EXPECT_EQ(session.processingPhase(), ProjectSession::ProcessingPhase::qualityReview);

  // Three seconds on the clock, then done.
  scheduler_.advance(2999ms);
  // The display still counts as processing although progress is already 1.0. At 2999 ms nothing
  // has ended; the next millisecond completes the 3 s and moves the stage to done.
  EXPECT_EQ(session.stage(), Stage::processing);
  EXPECT_TRUE(notifier_.posts().isEmpty());
  scheduler_.advance(1ms);
  EXPECT_EQ(session.stage(), Stage::done);
  EXPECT_FALSE(session.isPaused());
  EXPECT_FALSE(BusyState::shared().activeTasks.contains(session.id()));
  // The post may arrive after the stage has changed, so it is awaited. Comparing the whole list
  // afterwards also shows that there was just one.
  ASSERT_TRUE(waitUntil([&] { return !notifier_.posts().isEmpty(); }));
  EXPECT_EQ(notifier_.posts(), QStringList{"task-" + session.id().toString(QUuid::WithoutBraces).toUpper() +
                                           "|Vorlane|字幕已生成，可以开始校对或导出。"});

  const auto& report = *session.report();
  // Compared as a whole set, so an extra stage fails as surely as a lost one. fullRescue counts as
  // completed even though this reply names no suspects.
  EXPECT_EQ(report.completedStages, (std::set<ReportStage>{ReportStage::asr, ReportStage::rawTrack,
                                                            ReportStage::semanticReview, ReportStage::fullRescue,
                                                            ReportStage::segmentation, ReportStage::timeline}));
  EXPECT_FALSE(session.recognitionCheckpoint.has_value());
  ASSERT_TRUE(session.strictReviewedItems());
  EXPECT_EQ(described(*session.strictReviewedItems()), described(recognition_.items))
      << "before punctuation adoption and the re-cut";
  ASSERT_TRUE(session.semanticSegmentedItems());
  // The visible items are the segmented lines after displayTexts. The preview index and time below
  // are worked out from the segmented lines themselves.
  EXPECT_EQ(described(session.items()), described(TextUtil::displayTexts(*session.semanticSegmentedItems())));
  EXPECT_EQ(session.previewIndex(), longestItemIndex(*session.semanticSegmentedItems()));
  EXPECT_TRUE(session.previewFrame().isNull()) << "audio only";
  const auto& lines = *session.semanticSegmentedItems();
  // The preview sits at the midpoint of the longest line: one from 1.0 to 3.0 would be shown at
  // 2.0.
  EXPECT_DOUBLE_EQ(session.previewFrameTime(),
                   (lines[size_t(session.previewIndex())].start + lines[size_t(session.previewIndex())].end) / 2);

  // The proofreading request.
  const auto requests = service_.requests(QStringLiteral("/v1/proofread"));
  ASSERT_EQ(requests.size(), 1u);
  const json body = requests[0].json();
  EXPECT_EQ(body["dialectMode"], "preserve");
  EXPECT_EQ(body["sentences"], json({"大家好", "今天开会"}));
  EXPECT_EQ(QString::fromStdString(body["recognitionRequestId"].get<std::string>()).size(), 32);
}

// A reply that says inProgress is asked for again after 10 s. A 503 is retried after 500 ms and
// then 1000 ms, and the third one ends the run; a 400 ends it without a retry. A run therefore
// makes waits.size() + 1 requests.
TEST_F(QualityTest, ProofreadingRetriesOnTheClock) {
  struct Case {
    const char* why;
    // Served in order, with the last one repeated for as long as requests keep coming.
    std::vector<Reply> replies;
    std::vector<std::chrono::milliseconds> waits;  // advanced after each request but the last
    bool succeeds;
  };
  const Reply inProgress = Reply::json(409, {{"error", "处理中"}, {"inProgress", true}});
  const std::vector<Case> cases = {
      {"in progress three times, then a reply", {inProgress, inProgress, inProgress, Reply::of(Reply::Kind::respond)},
       {10s, 10s, 10s}, true},
      {"503 three times", {Reply::json(503, {{"error", "忙"}})}, {500ms, 1000ms}, false},
      {"503 twice, then a reply", {Reply::json(503, {}), Reply::json(503, {}), Reply::of(Reply::Kind::respond)},
       {500ms, 1000ms}, true},
      {"400 at once", {Reply::json(400, {{"error", "坏请求"}})}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    service_.scriptHandler("/v1/proofread", [replies = c.replies, n = std::make_shared<int>(0)](
                                                const FakeService::Recorded& r) {
      // The index is clamped to the last reply, so the single 503 of the second case answers
      // requests 0, 1 and 2. The counter sits behind a shared pointer, so copies of the handler go
      // on counting together.
      const Reply& reply = replies[size_t(std::min<int>((*n)++, int(replies.size()) - 1))];
      // A 200 in the list is a placeholder: the echo replaces it, because its sentences must match
      // the request in number.
      return reply.status == 200 ? echo(r) : reply;
    });
    // The server keeps the requests of earlier cases, so each case counts from this baseline.
    const size_t before = service_.requests(QStringLiteral("/v1/proofread")).size();
    ProjectSession& session = qualitySession();
    // Must come before start: a leftover wait would count towards the pendingCount() >= 2 check
    // below and let the clock advance before this session's own wait is scheduled.
    scheduler_.advance(std::chrono::hours(1));  // the retired sessions' waits go
    ASSERT_EQ(scheduler_.pendingCount(), 0);
    session.start();
    for (size_t i = 0; i < c.waits.size(); ++i) {
      ASSERT_TRUE(waitForRequests(before + i + 1))
          << i << " " << service_.requests(QStringLiteral("/v1/proofread")).size() << " " << int(session.stage()) << " "
          << session.errorMessage().value_or("-").toStdString() << " " << scheduler_.pendingCount();
      // The wait is scheduled beside the ticker's next tick.
      ASSERT_TRUE(waitUntil([&] { return scheduler_.pendingCount() >= 2; }));
      // Not a moment early.
      scheduler_.advance(c.waits[i] - 1ms);
      // With the first 503 wait, 499 ms have passed here and one request is on record. The
      // millisecond below releases the second, which the next pass, or the wait after the loop,
      // picks up.
      EXPECT_EQ(service_.requests(QStringLiteral("/v1/proofread")).size(), before + i + 1);
      scheduler_.advance(1ms);
    }
    ASSERT_TRUE(waitForRequests(before + c.waits.size() + 1));
    ASSERT_TRUE(waitForDisplay(session));
    // Checked again for equality once the run has settled, since waitForRequests would also accept
    // more. Three 503 replies give 2 waits + 1 = 3 requests.
    EXPECT_EQ(service_.requests(QStringLiteral("/v1/proofread")).size(), before + c.waits.size() + 1);
    if (c.succeeds) {
      EXPECT_EQ(session.stage(), Stage::processing);
      EXPECT_EQ(session.errorMessage(), std::nullopt);
    } else {
      EXPECT_EQ(session.stage(), Stage::idle);
      EXPECT_EQ(session.errorMessage(), PipelineError::messageFor(PipelineError::Case::semanticReviewFailed));
      ASSERT_TRUE(session.report());
      EXPECT_EQ(session.report()->failedStage, ReportStage::semanticReview);
      EXPECT_TRUE(session.report()->semanticReviewFailed);
      EXPECT_EQ(session.qualityProgressTask, nullptr);
    }
  }
}

// Two lines are sent and one sentence comes back, which fails the stage without a retry. The
// second half cancels a session while it waits to ask again, which must leave neither an error nor
// a further request.
TEST_F(QualityTest, AWrongLengthFailsAndACancelDuringAWaitIsSilent) {
  service_.script("/v1/proofread", Reply::json(200, {{"sentences", {"只有一句"}}}));
  ProjectSession& session = qualitySession();
  session.start();
  ASSERT_TRUE(waitForIdle(session));
  EXPECT_EQ(session.errorMessage(), PipelineError::messageFor(PipelineError::Case::semanticReviewFailed));
  EXPECT_EQ(session.report()->failedStage, ReportStage::semanticReview);
  EXPECT_TRUE(session.report()->semanticReviewFailed);

  service_.script("/v1/proofread", Reply::json(409, {{"inProgress", true}}));
  ProjectSession& waiting = qualitySession();
  scheduler_.advance(std::chrono::hours(1));
  waiting.start();
  // One request from the failed session above plus the first of this one.
  ASSERT_TRUE(waitForRequests(2));
  // The retry wait has to be on the clock before the cancel, or the cancel would hit the request
  // and not the wait.
  ASSERT_TRUE(waitUntil([&] { return scheduler_.pendingCount() >= 2; }));
  waiting.cancel(false);
  settle();
  // The full length of an inProgress wait: a retry that survived the cancel would fire now and
  // raise the request count to 3.
  scheduler_.advance(10s);
  settle();
  EXPECT_EQ(waiting.stage(), Stage::idle);
  EXPECT_EQ(waiting.errorMessage(), std::nullopt);
  ASSERT_TRUE(waiting.report());
  EXPECT_EQ(waiting.report()->failedStage, std::nullopt) << "the report of the first publication";
  EXPECT_EQ(service_.requests(QStringLiteral("/v1/proofread")).size(), 2u);
}

// Proofreading is required for a scriptless run and left out for a scripted one. With a pasted
// script the run reaches its display without any request, and semanticReview stays out of the
// completed stages.
TEST_F(QualityTest, WithoutAClientAScriptlessRunFailsAndAScriptedOneDoesNot) {
  AccountSession::clear();
  ProjectSession& session = qualitySession();
  session.start();
  ASSERT_TRUE(waitForIdle(session));
  EXPECT_EQ(session.errorMessage(), PipelineError::messageFor(PipelineError::Case::semanticReviewUnavailable));
  EXPECT_TRUE(service_.requests().empty());

  recognition_.report.noScript = false;
  ProjectSession& scripted = qualitySession();
  scripted.setPastedScript(QStringLiteral("大家好。今天开会。"));
  scripted.start();
  ASSERT_TRUE(waitForDisplay(scripted));
  EXPECT_EQ(scripted.stage(), Stage::processing);
  // labels_ still holds the failed run's labels, so these two checks cover both runs.
  EXPECT_FALSE(labels_.contains(QStringLiteral("审 校 字 幕")));
  EXPECT_FALSE(labels_.contains(QStringLiteral("理 解 全 文 语 境")));
  const auto stages = scripted.report()->completedStages;
  EXPECT_FALSE(stages.count(ReportStage::semanticReview));
  EXPECT_TRUE(stages.count(ReportStage::segmentation) && stages.count(ReportStage::timeline));
  EXPECT_TRUE(service_.requests().empty());
}

TEST_F(QualityTest, TheAudioReviewHearsTheEightLowestSuspectsAndItsRevisionsApply) {
  std::vector<SubtitleItem> items;
  std::vector<TimedWord> words;
  for (int i = 0; i < 10; ++i) {
    const QString text = QStringLiteral("第%1行一共三百二十五块").arg(i);
    items.emplace_back(text, i * 3.0, i * 3.0 + 2.0);
    words.emplace_back(text, i * 3.0, i * 3.0 + 2.0);
  }
  recognition_.items = items;
  recognition_.words = words;
  service_.scriptHandler("/v1/proofread", [](const FakeService::Recorded& r) {
    Reply reply = echo(r);
    json body = json::parse(reply.body.toStdString());
    // Ten suspects with 9 in front, to show that the list is sorted before it is cut to eight. The
    // review gets 0 to 7; cutting first would have kept 9 and lost 7.
    body["suspectIndices"] = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    reply.body = QByteArray::fromStdString(body.dump());
    return reply;
  });
  SessionServices services = qualityServices();
  std::vector<AudioReviewCall> calls;
  std::mutex mutex;
  services.reviewAudio = [&](const AudioReviewCall& call) {
    {
      // The review may be called away from the test's thread, so the calls are written and later
      // read under the same lock.
      std::lock_guard lock(mutex);
      calls.push_back(call);
    }
    call.progress(1, 2);
    // Index 3 is a real line; 12 lies beyond the ten lines and must be dropped, which is why the
    // rescue count is 1. The closing 。 is also gone from the text that gets applied.
    return std::vector<WhisperRunner::SemanticAudioRevision>{{3, "", "第3行一共三百二十六块。", 0.9},
                                                             {12, "", "越界", 0.9}};
  };
  ProjectSession& session = qualitySession(services);
  session.start();
  ASSERT_TRUE(waitForDisplay(session));
  ASSERT_EQ(session.stage(), Stage::processing) << session.errorMessage().value_or("").toStdString();
  std::lock_guard lock(mutex);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].suspectIndices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(calls[0].sent.size(), 10);
  // One candidate list per line, even though the reply carried no candidates.
  EXPECT_EQ(calls[0].candidateLists.size(), 10u);
  EXPECT_FALSE(calls[0].preferProofreadWording);
  EXPECT_TRUE(labels_.contains(QStringLiteral("复 核 可 疑 片 段")));
  const auto& report = *session.report();
  EXPECT_EQ(report.semanticAudioRescueCount, 1);
  ASSERT_FALSE(report.semanticCorrections.empty());
  EXPECT_EQ(report.semanticCorrections.back().replacement, QStringLiteral("第3行一共三百二十六块"));
  EXPECT_TRUE(report.completedStages.count(ReportStage::fullRescue));
  EXPECT_EQ(session.strictReviewedItems()->at(3).text, QStringLiteral("第3行一共三百二十六块"));
}

TEST_F(QualityTest, TheBurnedInScanWritesNewCharactersInTheSessionsVariant) {
  // The picture shows 今天天气很好 for the whole line; what was heard has the
  // slip 汽 and no character that tells Simplified from Traditional.
  media_ = makeCaptionVideo(folder_.path(), QStringLiteral("captions"), 10,
                            QStringList(20, QStringLiteral("今天天气很好")));
  const QString heard = QStringLiteral("今天天汽很好");
  recognition_.items = {SubtitleItem(heard, 0.0, 2.0)};
  recognition_.words = {TimedWord(heard, 0.0, 2.0)};
  recognition_.mediaInfo = MediaProbe::Info(2.0, 10.0, 640, 360);
  // The echo changes no text, so the one correction expected below has to come from the picture.
  service_.scriptHandler("/v1/proofread", echo);
  const std::pair<PipelineZhVariant, QString> cases[] = {
      {PipelineZhVariant::simplified, QStringLiteral("今天天气很好")},
      {PipelineZhVariant::traditional, QStringLiteral("今天天氣很好")},
  };
  for (const auto& [variant, expected] : cases) {
    SCOPED_TRACE(toString(variant).toStdString());
    ProjectSession& session = qualitySession();
    session.setZhVariant(variant);
    session.start();
    ASSERT_TRUE(waitForDisplay(session));
    ASSERT_EQ(session.stage(), Stage::processing) << session.errorMessage().value_or("").toStdString();
    const auto& corrections = session.report()->semanticCorrections;
    ASSERT_EQ(corrections.size(), 1u);
    EXPECT_EQ(corrections[0].itemIndex, 0);
    EXPECT_EQ(corrections[0].original.toStdString(), heard.toStdString());
    EXPECT_EQ(corrections[0].replacement.toStdString(), expected.toStdString());
  }
}

TEST_F(QualityTest, ReviewSwitchesAndFailures) {
  service_.scriptHandler("/v1/proofread", [](const FakeService::Recorded& r) {
    Reply reply = echo(r);
    json body = json::parse(reply.body.toStdString());
    body["suspectIndices"] = {0};
    reply.body = QByteArray::fromStdString(body.dump());
    return reply;
  });
  recognition_.items = {SubtitleItem(QStringLiteral("一共三百二十五块"), 0, 2),
                        SubtitleItem(QStringLiteral("大家好"), 2, 3)};
  struct Case {
    const char* why;
    EnvironmentSnapshot environment;
    bool reviewFails;
    bool reviewed;
    std::optional<QString> message;
  };
  const std::vector<Case> cases = {
      {"numeric rescue off", {{"VORL_ENABLE_NUMERIC_RESCUE", "0"}}, false, false, std::nullopt},
      {"off, but full rescue on",
       {{"VORL_ENABLE_NUMERIC_RESCUE", "0"}, {"VORL_ENABLE_FULL_RESCUE", "1"}}, false, true, std::nullopt},
      {"\"true\" counts for nothing",
       {{"VORL_ENABLE_NUMERIC_RESCUE", "0"}, {"VORL_ENABLE_FULL_RESCUE", "true"}}, false, false, std::nullopt},
      {"a failing review", {}, true, true, PipelineError::messageFor(PipelineError::Case::fullRescueFailed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    environment_ = c.environment;
    SessionServices services = qualityServices();
    // Shared with the callback, so the counter lives as long as the session's copy of it, even
    // past this loop pass.
    auto reviews = std::make_shared<std::atomic<int>>(0);
    services.reviewAudio = [reviews, fails = c.reviewFails](const AudioReviewCall&) {
      ++*reviews;
      if (fails) throw WhisperRunner::RunError::badOutput(QStringLiteral("复听失败"));
      return std::vector<WhisperRunner::SemanticAudioRevision>{};
    };
    ProjectSession& session = qualitySession(services);
    session.start();
    ASSERT_TRUE(waitForDisplay(session));
    EXPECT_EQ(*reviews > 0, c.reviewed);
    EXPECT_EQ(session.errorMessage(), c.message);
    if (c.reviewFails) {
      // A failing audio review is reported under its own stage and message, and
      // semanticReviewFailed stays false, which tells it apart from a failed proofreading.
      EXPECT_EQ(session.report()->failedStage, ReportStage::fullRescue);
      EXPECT_FALSE(session.report()->semanticReviewFailed);
    } else {
      // The stage counts as completed even when the switches skipped the review.
      EXPECT_TRUE(session.report()->completedStages.count(ReportStage::fullRescue));
    }
  }
}

// The text after the final re-cut must match the text before it. On a mismatch the user gets the
// same message as for a failed proofreading, but failedStage and semanticReviewFailed stay unset.
TEST_F(QualityTest, AContentCheckFailureLeavesTheReportUnpublished) {
  service_.scriptHandler("/v1/proofread", echo);
  for (const bool e2e : {false, true}) {
    SCOPED_TRACE(e2e);
    environment_ = e2e ? EnvironmentSnapshot{{"VORL_E2E", "1"}} : EnvironmentSnapshot{};
    diagnostics_.clear();
    SessionServices services = qualityServices();
    auto recuts = std::make_shared<std::atomic<int>>(0);
    // The final re-cut loses a line, which the real one never does.
    services.recut = [recuts](const RecutRequest& request) {
      RecutResult result = recutLines(request);
      // The first re-cut sees 0 and passes untouched; the second sees 1 and loses its last line.
      // Both lists are shortened so that each item keeps its source index.
      if ((*recuts)++ > 0 && !result.items.empty()) {
        result.items.pop_back();
        result.sourceIndices.pop_back();
      }
      return result;
    };
    ProjectSession& session = qualitySession(services);
    session.start();
    ASSERT_TRUE(waitForIdle(session));
    EXPECT_EQ(session.errorMessage(), PipelineError::messageFor(PipelineError::Case::semanticReviewFailed));
    EXPECT_EQ(session.report()->failedStage, std::nullopt) << "the first publication's report stays";
    EXPECT_FALSE(session.report()->semanticReviewFailed);
    EXPECT_TRUE(session.strictReviewedItems().has_value());
    // The reviewed lines are already stored when the check fails, while the segmented ones are
    // not.
    EXPECT_FALSE(session.semanticSegmentedItems().has_value());
    // The mismatch is written out just when VORL_E2E is "1". The texts are compared joined and
    // without punctuation, so the lost second line shows as 大家好 alone.
    ASSERT_EQ(diagnostics_.size(), e2e ? 1 : 0);
    if (e2e) {
      EXPECT_EQ(diagnostics_[0], QStringLiteral("VORL content mismatch before=大家好今天开会 after=大家好\n"));
    }
  }
}

TEST_F(QualityTest, ACancelOrRestartDuringTheDisplay) {
  service_.scriptHandler("/v1/proofread", echo);
  ProjectSession& session = qualitySession();
  session.start();
  ASSERT_TRUE(waitForDisplay(session));
  session.cancel(false);
  // The whole length of the display: had the cancel left its wait alive, the stage would now turn
  // to done and a notification would go out.
  scheduler_.advance(3s);
  settle();
  EXPECT_EQ(session.stage(), Stage::idle);
  EXPECT_TRUE(session.semanticSegmentedItems().has_value()) << "the results stay";
  EXPECT_FALSE(session.items().empty());
  EXPECT_TRUE(notifier_.posts().isEmpty());

  // A restart: the old run's display ends without touching the new run.
  session.start();
  // A run that finishes moves the stage to done and ends with isPaused() false, so a paused new
  // run would show at once if the old one's end reached it.
  session.pause();
  scheduler_.advance(3s);
  settle();
  EXPECT_EQ(session.stage(), Stage::processing);
  EXPECT_TRUE(session.isPaused());
  EXPECT_TRUE(notifier_.posts().isEmpty());
}

// Covers the three states of the setting: false posts nothing, while a missing value and true both
// post.
TEST_F(QualityTest, NotificationsCanBeSwitchedOff) {
  auto session = makeSession(qualityServices());
  defaults_->set(QStringLiteral("vorl.taskCompletionNotifications"), false);
  session->postCompletionNotification();
  // A post that must not happen cannot be polled for, so the workers are drained before the list
  // is checked.
  sessionWorkers().waitForDone();
  EXPECT_TRUE(notifier_.posts().isEmpty());
  defaults_->remove(QStringLiteral("vorl.taskCompletionNotifications"));
  session->postCompletionNotification();
  ASSERT_TRUE(waitUntil([&] { return notifier_.posts().size() == 1; }));
  defaults_->set(QStringLiteral("vorl.taskCompletionNotifications"), true);
  session->postCompletionNotification();
  ASSERT_TRUE(waitUntil([&] { return notifier_.posts().size() == 2; }));
}

}  // namespace
}  // namespace vorlane::test
