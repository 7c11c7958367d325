// The review stages of an evaluation run: the decisions over hand-made
// replies, and whole runs against a local proofreading service and the fake
// whisper tools on coded WAV media (the Full rescue decoding for real).

#include "evaluation/review_stages.h"
#include "evaluation/sample_run.h"

#include "platform/language/word_dictionary.h"
#include "service/account_session.h"
#include "session/domain_error.h"
#include "support/engines/whisper_tools_fixture.h"
#include "support/fake_service.h"
#include "support/private_test_home.h"
#include "support/test_paths.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QUuid>

#include <gtest/gtest.h>

#include <mutex>

namespace vorlane {
namespace {

// Initialising this at namespace scope registers the environment before main() runs the tests, so
// the private home is set up ahead of the first one. gtest owns and deletes the object; the
// pointer only gives the call a place to stand.
const auto* const home =
    ::testing::AddGlobalTestEnvironment(new test::PrivateTestHomeEnvironment("vorlane-eval-review-test"));

using EvalRunner::Config;
using EvalRunner::ReviewState;
using EvalRunner::ScriptMode;
using Reply = test::FakeService::Reply;
using Revision = WhisperRunner::SemanticAudioRevision;
using nlohmann::json;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

std::vector<SubtitleItem> linesOf(const QStringList& texts) {
  std::vector<SubtitleItem> out;
  for (int i = 0; i < texts.size(); ++i) out.emplace_back(texts[i], i * 2.0, i * 2.0 + 1.5);
  return out;
}

QStringList textsOf(const std::vector<SubtitleItem>& lines) {
  QStringList out;
  for (const SubtitleItem& line : lines) out << line.text;
  return out;
}

QStringList described(const std::vector<ContextualASRCorrector::Change>& changes) {
  QStringList out;
  // The two texts go in through one arg() call, which fills both places in a single pass; chained
  // calls would also replace a place marker that occurred inside the original text.
  for (const auto& c : changes) out << QStringLiteral("%1:%2>%3").arg(c.itemIndex).arg(c.original, c.replacement);
  return out;
}

class ReviewDecisions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dictionary path is shared by the whole process, so it is set before each test and does
    // not depend on which suite ran earlier.
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt"));
  }
};

TEST_F(ReviewDecisions, AcceptanceRulesInOrderAndTheRejectedPath) {
  struct Case {
    const char* why;
    QStringList sent;
    QStringList proofread;
    std::vector<int> doubted;  // the reply's suspects
    bool mandarin;
    const char* text;  // line 0 afterwards
    bool suspect;      // line 0 doubted afterwards
  };
  const std::vector<Case> cases = {
      {"text only", {q("今天下雨")}, {q("今天，下雨。")}, {}, false, "今天，下雨", false},
      {"text only, Cantonese markers kept", {q("佢喺度，食饭")}, {q("佢喺度食饭")}, {}, false, "佢喺度食饭", false},
      {"text only, Cantonese attempt refused", {q("佢喺度食饭")}, {q("他在这里吃饭")}, {}, false, "佢喺度食饭", true},
      {"sound preserving", {q("我们去公圆")}, {q("我们去公园")}, {}, false, "我们去公园", false},
      {"negation at a suspect", {q("我去")}, {q("我不去")}, {0}, false, "我不去", false},
      {"negation elsewhere: rejected", {q("我去")}, {q("我不去")}, {}, false, "我去", true},
      {"repeated Latin entity",
       {q("我们用Kubernets部署"), q("今天讲Kubernates")},
       {q("我们用Kubernetes部署"), q("今天讲Kubernetes")},
       {},
       false,
       "我们用Kubernetes部署",
       false},
      {"repeated homophone entity", {q("章玮来了"), q("我见到章玮了")}, {q("张伟来了。"), q("我见到张伟了")}, {}, false,
       "张伟来了", false},
      {"Cantonese to Mandarin", {q("佢喺度食饭")}, {q("他在这里吃饭")}, {}, true, "他在这里吃饭", false},
      {"trailing punctuation only: unchanged", {q("今天下雨")}, {q("今天下雨。")}, {}, false, "今天下雨", false},
      {"another word: doubted, unchanged", {q("我们去北京")}, {q("我们去上海")}, {}, false, "我们去北京", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Translator::ProofreadResult reply;
    reply.sentences = c.proofread;
    reply.suspectIndices = c.doubted;
    PipelineQualityReport report;
    report.semanticCorrections = {{5, q("甲"), q("乙")}};  // from before the review: kept first
    const ReviewState s = EvalRunner::acceptProofreading(linesOf(c.sent), report, reply, c.mandarin, false);
    EXPECT_EQ(s.lines[0].text, q(c.text));
    EXPECT_EQ(described(s.corrections).front(), q("5:甲>乙"));
    EXPECT_EQ(s.corrections.size() > 1, q(c.text) != c.sent[0]);
    // Counting to exactly one also catches a line that was entered as a suspect twice.
    const bool doubted = std::count(s.suspects.begin(), s.suspects.end(), 0) == 1;
    EXPECT_EQ(doubted, c.suspect);
    // A rejected line is heard again whatever its risk.
    EXPECT_EQ(s.audioCandidates.count(0) == 1, c.suspect);
  }

  // Rejected: repaired, then sound-preserving substitutions; doubted once
  // even when the report doubted it already.
  Translator::ProofreadResult reply;
  // The whole sentence is refused because 三 and 山 sound different, but 圆→园 keeps the sound and is
  // still taken from it. The line becomes 三个公园, is recorded as one correction and stays doubted.
  reply.sentences = {q("山个公园")};
  PipelineQualityReport report;
  report.semanticSuspects = {0};
  const ReviewState s = EvalRunner::acceptProofreading(linesOf({q("三个公圆")}), report, reply, false, false);
  EXPECT_EQ(s.lines[0].text, q("三个公园"));
  EXPECT_EQ(described(s.corrections), QStringList{q("0:三个公圆>三个公园")});
  EXPECT_EQ(s.suspects, std::vector<int>{0});
}

TEST_F(ReviewDecisions, ReplyShapeAndAudioCandidates) {
  const QStringList texts{q("今天天气不错"), q("一共三百二十五块"), q("大家好"), q("我们慢慢走"), q("价格是3.5元")};
  Translator::ProofreadResult reply;
  // The reply returns the texts unchanged, so only the doubts and the risk filter decide what is
  // heard again.
  reply.sentences = texts;
  reply.suspectIndices = {0, 1};
  PipelineQualityReport report;
  report.semanticSuspects = {4, 9};  // 9 is no line

  // One sentence short: refused.
  Translator::ProofreadResult shortReply = reply;
  shortReply.sentences.removeLast();
  try {
    EvalRunner::acceptProofreading(linesOf(texts), report, shortReply, false, false);
    ADD_FAILURE() << "accepted a short reply";
  } catch (const Translator::TranslateError& e) {
    EXPECT_EQ(e.errorCase(), Translator::TranslateError::Case::badResponse);
  }

  // Only doubted lines with numeric or reduplication risk; candidate lists
  // of another length count as none.
  reply.candidateSentences = {{q("候选")}};
  ReviewState s = EvalRunner::acceptProofreading(linesOf(texts), report, reply, false, false);
  EXPECT_EQ(s.audioCandidates, (std::set<int>{1, 4}));
  ASSERT_EQ(s.candidateLists.size(), 5u);
  // The reply brought one candidate list for five lines, so it cannot be matched to them and 候选
  // must not turn up.
  EXPECT_FALSE(s.candidateLists[1].contains(q("候选")));
  EXPECT_TRUE(s.candidateLists[0].isEmpty());  // not a candidate: not expanded

  // VORL_ENABLE_FULL_RESCUE: every line offered, the same filter.
  reply.suspectIndices = {};
  // Both sources of doubt are emptied, so any candidate in the next result comes from the last
  // argument alone.
  report.semanticSuspects = {};
  s = EvalRunner::acceptProofreading(linesOf(texts), report, reply, false, true);
  EXPECT_TRUE(s.audioCandidates.count(1) && s.audioCandidates.count(4));
  EXPECT_FALSE(s.audioCandidates.count(0) || s.audioCandidates.count(2));

  // Ten candidates: the first eight ascending are heard, the audit keeps all ten.
  QStringList many;
  // arg() fills both %1 places with the same number: for i = 3 the text is 第3行一共三百二十3块. The
  // numerals give every line the numeric risk that makes it a candidate.
  for (int i = 0; i < 10; ++i) many << QStringLiteral("第%1行一共三百二十%1块").arg(i);
  Translator::ProofreadResult all;
  all.sentences = many;
  // The suspects arrive in descending order, so the ascending result below cannot simply be the
  // reply's own order.
  for (int i = 9; i >= 0; --i) all.suspectIndices.push_back(i);
  s = EvalRunner::acceptProofreading(linesOf(many), {}, all, false, false);
  EXPECT_EQ(EvalRunner::rescueIndices(s), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  const EvalRunner::ReviewedLines reviewed = EvalRunner::resegmentReview(s, {}, {20, 30}, {});
  EXPECT_EQ(reviewed.audit.audioCandidateIndices, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(reviewed.audit.audioChanges.empty());
  EXPECT_EQ(reviewed.audit.audioCoverage, "production-local-full");
  EXPECT_FALSE(reviewed.audit.audioFailures);
}

TEST_F(ReviewDecisions, AudioRevisionsAreAppliedCountedAndAudited) {
  ReviewState s;
  s.lines = linesOf({q("第0行内容"), q("第1行内容"), q("第2行内容"), q("第3行内容")});
  s.suspects = {1, 2, 3};
  // Starting at 2 shows that applyRescue() adds to the count: two of the five revisions are
  // applied, which makes 4.
  s.rescueCount = 2;
  const std::vector<Revision> revisions = {
      {7, "", q("越界"), 0.9},            // outside the lines
      {1, "", q("第1行内容。"), 0.9},     // equal once its punctuation goes
      {2, "", q("第2行改过"), 0.2},       // confidence is not consulted
      {2, "", q("第2行再改"), 0.9},       // the second revision of one line
      {3, "", q("改第3行内容"), 0.9},     // repeats its neighbour across the boundary
  };
  EvalRunner::applyRescue(s, revisions);
  EXPECT_EQ(textsOf(s.lines), (QStringList{q("第0行内容"), q("第1行内容"), q("第2行再改"), q("第3行内容")}));
  EXPECT_EQ(s.rescueCount, 4);
  // Only a line whose revision was applied stops being a suspect; 1 and 3 were refused and stay.
  EXPECT_EQ(s.suspects, (std::vector<int>{1, 3}));
  ASSERT_EQ(s.audioChanges.size(), 2u);
  EXPECT_EQ(s.audioChanges[1].index, 2);
  // The second change starts from the first one's replacement, not from the recognised text, so
  // the records of a line form a chain.
  EXPECT_EQ(s.audioChanges[1].original, q("第2行改过"));
  EXPECT_EQ(s.audioChanges[1].replacement, q("第2行再改"));
  EXPECT_EQ(described(s.corrections), (QStringList{q("2:第2行内容>第2行改过"), q("2:第2行改过>第2行再改")}));
}

TEST_F(ReviewDecisions, ResegmentationMovesLineReferencesAndRetimes) {
  // Line 1 is too long for the budget and is cut in two.
  ReviewState s;
  s.lines = {SubtitleItem(q("短句一"), 0.0, 1.0),
             SubtitleItem(q("这是一句很长的句子，它必须被切成两行才能放下"), 1.0, 9.0),
             SubtitleItem(q("短句三"), 9.5, 9.6)};
  s.reviewed = textsOf(s.lines);
  s.suspects = {1};
  s.corrections = {{1, q("旧"), q("新")}, {2, q("甲"), q("乙")}};
  s.rescueCount = 3;
  PipelineQualityReport report;
  report.anchorRatio = 0.5;
  const EvalRunner::ReviewedLines out = EvalRunner::resegmentReview(s, {}, {10, 14}, report);
  ASSERT_EQ(out.lines.size(), 4u);
  EXPECT_EQ(out.report.semanticSuspects, (std::vector<int>{1, 2}));
  EXPECT_EQ(described(out.report.semanticCorrections), (QStringList{q("1:旧>新"), q("3:甲>乙")}));
  EXPECT_EQ(out.report.semanticAudioRescueCount, 3);
  EXPECT_EQ(out.report.anchorRatio, 0.5);
  // The audit keeps the three lines as they were before the cut, while out.lines has four.
  EXPECT_EQ(out.audit.accepted, textsOf(s.lines));
  // The timing pass: 0.72 s at least, no gap kept.
  EXPECT_GE(out.lines[3].end - out.lines[3].start, 0.72 - 1e-9);
  for (const SubtitleItem& line : out.lines) EXPECT_LE(line.end - line.start, 7.0 + 1e-9);
}

// ---- whole runs ----

// Echoes what was sent.
Reply echo(const test::FakeService::Recorded& request) {
  const json body = request.json();
  return Reply::json(200, {{"sentences", body["sentences"]}, {"suspectIndices", json::array()}});
}

// Runs the whole of EvalRunner::run() on an 8 s file with two words. The main recogniser is
// scripted to hear 公圆 and the rescue model 公园, so the text of a line tells which of them it came
// from, while service_ plays the proofreader and records its requests.
class EvalReviewRun : public test::WhisperToolsTest {
 protected:
  void SetUp() override {
    WhisperToolsTest::SetUp();
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt"));
    media_ = path("sample.wav");
    speech_ = {{q("我们去"), 2.0, 3.0}, {q("公圆玩"), 3.0, 4.0}};
    ASSERT_TRUE(test::writeCodedWav(media_, speech_, 8.0));
    whisperScenario({{"script", test::codedScript(speech_)}});
    // The speech segment encloses both words, 2.0 to 4.0, with 0.2 s to spare on each side.
    vadScenario({{"segments", QJsonArray{QJsonArray{1.8, 4.2}}}});
    rescueModel_ = path("models/ggml-large-v3-q5_0.bin");
    // Clip time: the window starts 1 s before the line.
    ASSERT_TRUE(test::writeScenario(
        rescueModel_,
        {{"words", QJsonArray{QJsonObject{{"text", q("我们去")}, {"start", 1.0}, {"end", 2.0}, {"p", 0.95}},
                              QJsonObject{{"text", q("公园玩")}, {"start", 2.0}, {"end", 3.0}, {"p", 0.9}}}}}));
    reference_.path = path("sample.txt");
    reference_.text = q("我们去公园玩");
    tools_.whisperCLI = cli_;
    tools_.vadCLI = vad_;
    tools_.model = model_;
    tools_.vadModel = vadModel_;
    tools_.semanticRescueModel = rescueModel_;
    // Account state is static and would outlast a test, so it is reset before the sign-in here and
    // cleared again in TearDown.
    AccountSession::resetForTesting();
    AccountSession::save(AccountSession::Stored{q("eval@example.com"), q("token-1"),
                                                double(QDateTime::currentSecsSinceEpoch() + 3600), std::nullopt});
  }
  void TearDown() override {
    AccountSession::clear();
    AccountSession::resetForTesting();
    WhisperToolsTest::TearDown();
  }

  static Config reviewed(const char* label = "review") {
    Config config(label, ScriptMode::transcribe);
    config.productionReview = true;
    return config;
  }

  EvalRunner::SampleReport run(const Config& config) {
    // Messages are dropped at the start of each run, so progressCount() speaks of the latest run
    // only.
    progress_.clear();
    return EvalRunner::run(media_, reference_, config, tools_, std::nullopt, [this](const QString& text) {
      // The lock lets the callback arrive on a thread other than the test's.
      std::lock_guard lock(progressLock_);
      progress_ << text;
    });
  }
  int progressCount(const char* text) const {
    std::lock_guard lock(progressLock_);
    return int(progress_.count(q(text)));
  }
  // Lists the working folders still present in tmp_; an empty list after a run means that it
  // cleaned up, whether it succeeded or threw.
  QStringList evalFolders() const {
    return QDir(tmp_).entryList({"pcr-eval-*"}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  std::vector<test::FakeService::Recorded> proofreads() const { return service_.requests("/v1/proofread"); }

  // The failure's kind and case, or "none".
  std::string failure(const Config& config) {
    // Error is the common base of the translator, account and recogniser errors, so one handler
    // names them all, for example "Translator.TranslateError.notLoggedIn". An exception of another
    // type is not caught here and fails the test.
    try {
      run(config);
    } catch (const Error& e) {
      return e.kind() + "." + e.caseName();
    }
    return "none";
  }

  // service_ has to stay ahead of api_: members are initialised in order of declaration, and api_
  // takes its value from service_.baseURL().
  test::FakeService service_;
  test::ScopedVariable api_{"VORL_API", service_.baseURL().toUtf8()};
  test::ScopedVariable storage_{"VORL_ACCOUNT_STORAGE", "volatile"};
  test::ScopedVariable noSenseVoice_{"VORL_EVAL_DISABLE_SENSEVOICE", "1"};
  QString media_, rescueModel_;
  QList<test::CodedWord> speech_;
  EvalRunner::Reference reference_;
  EvalRunner::Toolchain tools_;
  // It is mutable so that the const progressCount() can lock it.
  mutable std::mutex progressLock_;
  QStringList progress_;
};

TEST_F(EvalReviewRun, TheThreeWaysThroughARun) {
  // Plain: no review.
  service_.scriptHandler("/v1/proofread", echo);
  // This run is the baseline: its lines, rescue count and review candidates are what the reviewed
  // runs are compared with below.
  const EvalRunner::SampleReport plain = run(Config("plain", ScriptMode::transcribe));
  EXPECT_FALSE(plain.review);
  EXPECT_TRUE(proofreads().empty());
  ASSERT_TRUE(plain.items && !plain.items->empty());
  const QStringList recognised = textsOf(*plain.items);

  // Reviewed, nothing doubted: the audit without candidates, no rescue.
  const EvalRunner::SampleReport quiet = run(reviewed());
  ASSERT_TRUE(quiet.review);
  EXPECT_EQ(quiet.review->textReviewed, recognised);
  EXPECT_EQ(quiet.review->accepted, recognised);
  EXPECT_TRUE(quiet.review->audioCandidateIndices.empty());
  EXPECT_TRUE(quiet.review->audioChanges.empty());
  EXPECT_EQ(quiet.review->audioCoverage, "production-local-full");
  EXPECT_EQ(quiet.semanticAudioRescueCount, plain.semanticAudioRescueCount);
  EXPECT_EQ(progressCount("DeepSeek 语义审校"), 1);
  EXPECT_EQ(progressCount("Full 局部复核"), 0);
  // This must be checked before the third run, which does start the rescue model and leaves its
  // runs on record.
  EXPECT_TRUE(test::readFakeRuns(rescueModel_).isEmpty());
  EXPECT_FALSE(quiet.semanticReview);

  // The request: the sentences in order, a fresh UUID, "preserve".
  ASSERT_EQ(proofreads().size(), 1u);
  const json body = proofreads().front().json();
  QStringList sent;
  for (const auto& s : body["sentences"]) sent << QString::fromStdString(s.get<std::string>());
  EXPECT_EQ(sent, recognised);
  // QUuid::fromString() gives a null UUID for malformed text, so a non-null one proves that the id
  // parses.
  EXPECT_FALSE(QUuid::fromString(QString::fromStdString(body["recognitionRequestId"].get<std::string>())).isNull());
  EXPECT_EQ(body["dialectMode"], "preserve");

  // Reviewed with a rejected revision: the line is heard again and the audio wins.
  service_.scriptHandler("/v1/proofread", [](const test::FakeService::Recorded& request) {
    json sentences = request.json()["sentences"];
    for (auto& s : sentences) s = QString::fromStdString(s.get<std::string>()).replace(q("我们"), q("他们")).toStdString();
    return Reply::json(200, {{"sentences", sentences}, {"suspectIndices", json::array()}});
  });
  const EvalRunner::SampleReport rescued = run(reviewed());
  ASSERT_TRUE(rescued.review);
  EXPECT_EQ(rescued.review->audioCandidateIndices, std::vector<std::int64_t>{0});
  ASSERT_EQ(rescued.review->audioChanges.size(), 1u);
  EXPECT_EQ(rescued.review->audioChanges[0].original, q("我们去公圆玩"));
  EXPECT_EQ(rescued.review->audioChanges[0].replacement, q("我们去公园玩"));
  EXPECT_EQ(rescued.review->accepted, QStringList{q("我们去公园玩")});
  // Line breaks are removed so that the comparison does not depend on how the hypothesis is laid
  // out.
  EXPECT_EQ(QString(rescued.hypothesis).remove(u'\n'), q("我们去公园玩"));
  // The count is compared with the plain run's, because recognition fills this field even without
  // a review; the review adds its one rescue.
  EXPECT_EQ(*rescued.semanticAudioRescueCount, *plain.semanticAudioRescueCount + 1);
  // The rescued line is no longer doubted.
  EXPECT_EQ(rescued.audioReviewCandidateIndices, plain.audioReviewCandidateIndices);
  EXPECT_EQ(progressCount("Full 局部复核"), 1);
  EXPECT_FALSE(test::readFakeRuns(rescueModel_).isEmpty());
  EXPECT_GE(rescued.stage.alignSeconds, 0);
  EXPECT_GE(rescued.stage.totalSeconds, rescued.stage.alignSeconds);
  EXPECT_TRUE(evalFolders().isEmpty());
}

TEST_F(EvalReviewRun, EntryTestsAndFailures) {
  service_.scriptHandler("/v1/proofread", echo);

  // With a script: no stage runs.
  Config scripted = reviewed();
  scripted.mode = ScriptMode::hybrid;
  EXPECT_FALSE(run(scripted).review);
  EXPECT_TRUE(proofreads().empty());

  // The dialect mode: "mandarin" exactly.
  Config mandarin = reviewed();
  mandarin.dialectMode = "mandarin";
  run(mandarin);
  Config capital = reviewed();
  capital.dialectMode = "Mandarin";
  run(capital);
  ASSERT_EQ(proofreads().size(), 2u);
  EXPECT_EQ(proofreads()[0].json()["dialectMode"], "mandarin");
  EXPECT_EQ(proofreads()[1].json()["dialectMode"], "preserve");
  EXPECT_NE(proofreads()[0].json()["recognitionRequestId"], proofreads()[1].json()["recognitionRequestId"]);

  // No rescue model: its own error, naming the file, before any request or progress.
  tools_ = EvalRunner::Toolchain(QFileInfo(cli_).absolutePath(), "m", std::nullopt, QString("ggml-missing"), "v");
  tools_.whisperCLI = cli_;
  tools_.vadCLI = vad_;
  tools_.model = model_;
  tools_.vadModel = vadModel_;
  try {
    run(reviewed());
    ADD_FAILURE() << "ran without a rescue model";
  } catch (const Error& e) {
    EXPECT_EQ(e.caseName(), "semanticRescueModelMissing");
    EXPECT_TRUE(e.message().contains(q("ggml-missing.bin"))) << e.message().toStdString();
  }
  // No progress text means that the check came before recognition started, not just before the
  // review.
  EXPECT_TRUE(progress_.isEmpty());
  tools_.semanticRescueModel = rescueModel_;
  // The service keeps its requests for the whole test, so later checks compare with this number
  // instead of expecting zero.
  const size_t sentBefore = proofreads().size();

  // Not signed in.
  AccountSession::clear();
  EXPECT_EQ(failure(reviewed()), "Translator.TranslateError.notLoggedIn");
  EXPECT_EQ(proofreads().size(), sentBefore);
  AccountSession::save(AccountSession::Stored{q("eval@example.com"), q("token-1"),
                                              double(QDateTime::currentSecsSinceEpoch() + 3600), std::nullopt});

  // A reply one sentence short; a failed request; neither leaves a report or a folder.
  service_.script("/v1/proofread", Reply::json(200, {{"sentences", json::array()}}));
  EXPECT_EQ(failure(reviewed()), "Translator.TranslateError.badResponse");
  // A failed request keeps the account client's error type, unlike the malformed reply above,
  // which becomes a TranslateError.
  service_.script("/v1/proofread", Reply::json(500, {{"error", "忙"}}));
  EXPECT_EQ(failure(reviewed()), "AccountClient.ClientError.http");
  // The rescue fails: its error, unchanged.
  service_.scriptHandler("/v1/proofread", [](const test::FakeService::Recorded& request) {
    json sentences = request.json()["sentences"];
    // The replacement shares nothing with the recognised line and is refused, which sends the line
    // to the rescue model; without that, the failing tool would never be started.
    for (auto& s : sentences) s = "完全不同";
    return Reply::json(200, {{"sentences", sentences}});
  });
  // This replaces the word scenario from SetUp, so it has to come after everything that needs a
  // working rescue model.
  ASSERT_TRUE(test::writeScenario(rescueModel_, {{"exit", 3}}));
  // rfind() with position 0 can match only at the start, so this is a prefix test: the kind of
  // error is fixed, the case is left open.
  EXPECT_EQ(failure(reviewed()).rfind("WhisperRunner.RunError", 0), 0u);
  EXPECT_TRUE(evalFolders().isEmpty());
}

}  // namespace
}  // namespace vorlane
