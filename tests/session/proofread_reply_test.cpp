/*
 * Runs fixed lines and replies through the functions that apply a proofreading reply, classify its
 * failures and finish a run, and compares the results with literal expectations. Changes, texts
 * and subtitle items are converted to and from plain strings by small helpers, so a mismatch
 * prints readable text. Each test builds its own input and shares no state with the others.
 */
#include "session/proofread_reply.h"

#include "core/text_util.h"
#include "service/account_client.h"
#include "service/http_client_session.h"
#include "session/recognition_run.h"

#include <QNetworkReply>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Change = ContextualASRCorrector::Change;

// Renders a change as index:original>replacement, the index counted from 0. The two texts are
// filled in by one arg() call after the index, so a percent sequence inside the original is not
// taken for a placeholder.
QStringList describe(const std::vector<Change>& changes) {
  QStringList out;
  for (const Change& c : changes) out << QStringLiteral("%1:%2>%3").arg(c.itemIndex).arg(c.original, c.replacement);
  return out;
}

TEST(ProofreadReply, RevisionsAreTakenRepairedOrLeftLineByLine) {
  struct Case {
    const char* why;
    const char* sent;
    const char* proofread;
    bool doubted;  // among the reply's suspects
    bool mandarin;
    const char* text;  // the line afterwards
    QStringList changes;
    bool repaired;
  };
  // One line can give both a change and a repair: 三个公圆 comes back as 山个公园, 圆 to 园 is taken, 山 is
  // put back to 三, and the result is 三个公园. The two 我不去 cases differ only in whether the line is
  // doubted, which decides if the added 不 is accepted.
  const std::vector<Case> cases = {
      {"unchanged after trailing punctuation", "今天下雨", "今天下雨。", false, false, "今天下雨", {}, false},
      {"empty", "今天下雨", "。", false, false, "今天下雨", {}, false},
      {"text only (test 1)", "今天下雨", "今天，下雨。", false, false, "今天，下雨", {"0:今天下雨>今天，下雨"}, false},
      {"sound preserving (test 2)", "我们去公圆", "我们去公园", false, false, "我们去公园",
       {"0:我们去公圆>我们去公园"}, false},
      {"negation restored on a doubted line (test 3)", "我去", "我不去", true, false, "我不去", {"0:我去>我不去"}, false},
      {"negation restored on a trusted line: repaired", "我去", "我不去", false, false, "我去", {}, true},
      {"Cantonese kept: repaired without substitution", "佢喺度食饭", "他在这里吃饭", false, false, "佢喺度食饭", {},
       true},
      {"Cantonese into Mandarin (test 6)", "佢喺度食饭", "他在这里吃饭", false, true, "他在这里吃饭",
       {"0:佢喺度食饭>他在这里吃饭"}, false},
      {"a numeral changed: repaired around it", "三个公圆", "山个公园", false, false, "三个公园",
       {"0:三个公圆>三个公园"}, true},
      {"another word: doubted, no change", "我们去北京", "我们去上海", false, false, "我们去北京", {}, true},
  };
  for (const Case& c : cases) {
    Translator::ProofreadResult reply;
    reply.sentences = QStringList{QString::fromUtf8(c.proofread)};
    if (c.doubted) reply.suspectIndices = {0};
    const ProofreadApplication out = applyProofreadReply({QString::fromUtf8(c.sent)}, reply, c.mandarin);
    EXPECT_EQ(out.texts, QStringList{QString::fromUtf8(c.text)}) << c.why;
    EXPECT_EQ(describe(out.changes), c.changes) << c.why;
    EXPECT_EQ(out.repairedLines, c.repaired ? std::vector<int>{0} : std::vector<int>{}) << c.why;
  }
}

TEST(ProofreadReply, SuspectsAndCandidateLists) {
  const QStringList texts{"今天天气不错", "一共三百二十五块", "大家好", "我们慢慢走", "价格是3.5元"};
  // -1 and 9 fall outside the five lines, and 0 and 2 are in range but dropped. The suspects that
  // remain are those whose text holds a number, spelled out or in digits.
  EXPECT_EQ(reviewableSuspects({-1, 0, 1, 2, 4, 9}, texts), (std::set<int>{1, 4}));
  EXPECT_EQ(reviewableSuspects({}, texts), std::set<int>{});

  // Lists of the wrong count: every line starts empty; the suspects get
  // generated wordings, each once, after the given ones.
  const QStringList sentences{"我们去公圆", "大家好"};
  const auto fromEmpty = reviewCandidateSentences(sentences, {"我们去公园", "大家好"}, {{"x"}}, {0});
  ASSERT_EQ(fromEmpty.size(), 2u);
  EXPECT_FALSE(fromEmpty[0].contains(QStringLiteral("x")));
  EXPECT_TRUE(fromEmpty[1].isEmpty());
  // removeDuplicates() edits the list and returns how many entries it took out, so it needs a
  // copy, and 0 means the wordings were distinct.
  QStringList unique = fromEmpty[0];
  EXPECT_EQ(unique.removeDuplicates(), 0);
  // Here the counts agree, so 候选 keeps its place at the front. Suspect 7 lies past the two
  // sentences and adds no entry.
  const auto given = reviewCandidateSentences(sentences, {"我们去公园", "大家好"}, {{"候选"}, {}}, {0, 7});
  ASSERT_EQ(given.size(), 2u);
  EXPECT_EQ(given[0].front(), QStringLiteral("候选"));
  EXPECT_TRUE(given[1].isEmpty());
  EXPECT_TRUE(reviewCandidateSentences({}, {}, {}, {0}).empty());
}

TEST(ProofreadReply, WhichFailuresAreTriedAgain) {
  const auto http = [](int status, std::optional<nlohmann::json> body = std::nullopt) {
    return std::make_exception_ptr(AccountClient::ClientError::http(status, QStringLiteral("x"), std::move(body)));
  };
  const auto transport = [](QNetworkReply::NetworkError code) {
    return std::make_exception_ptr(TransportError(int(code), QStringLiteral("x")));
  };
  struct Case {
    const char* why;
    std::exception_ptr error;
    ProofreadFailure expected;
  };
  // A 409 is decided by its body: the JSON boolean true under inProgress is what counts, so the
  // string "true" is final, just like false.
  const std::vector<Case> cases = {
      {"409 in progress", http(409, nlohmann::json{{"inProgress", true}}), ProofreadFailure::inProgress},
      {"409 not in progress", http(409, nlohmann::json{{"inProgress", false}}), ProofreadFailure::final},
      {"409 \"true\"", http(409, nlohmann::json{{"inProgress", "true"}}), ProofreadFailure::final},
      {"408", http(408), ProofreadFailure::transient},
      {"429", http(429), ProofreadFailure::transient},
      {"500", http(500), ProofreadFailure::transient},
      {"503", http(503), ProofreadFailure::transient},
      {"504", http(504), ProofreadFailure::transient},
      {"400", http(400), ProofreadFailure::final},
      {"401", http(401), ProofreadFailure::final},
      {"time-out", transport(QNetworkReply::TimeoutError), ProofreadFailure::transient},
      {"refused", transport(QNetworkReply::ConnectionRefusedError), ProofreadFailure::transient},
      {"closed", transport(QNetworkReply::RemoteHostClosedError), ProofreadFailure::transient},
      {"unknown host", transport(QNetworkReply::HostNotFoundError), ProofreadFailure::transient},
      {"TLS", transport(QNetworkReply::SslHandshakeFailedError), ProofreadFailure::final},
      {"bad reply", std::make_exception_ptr(Translator::TranslateError::badResponse()), ProofreadFailure::final},
  };
  for (const Case& c : cases) EXPECT_EQ(classifyProofreadFailure(c.error), c.expected) << c.why;
}

std::vector<SubtitleItem> lines(const QStringList& texts) {
  std::vector<SubtitleItem> out;
  for (int i = 0; i < texts.size(); ++i) out.emplace_back(texts[i], i * 2.0, i * 2.0 + 1.5);
  return out;
}

QStringList textsOf(const std::vector<SubtitleItem>& items) {
  QStringList out;
  for (const auto& item : items) out << item.text;
  return out;
}

TEST(RunCompletion, AudioRevisions) {
  std::vector<SubtitleItem> items;
  for (int i = 0; i < 10; ++i) items.emplace_back(QStringLiteral("第%1行内容").arg(i), i * 2.0, i * 2.0 + 1.5);
  using Revision = WhisperRunner::SemanticAudioRevision;
  const std::vector<Revision> revisions = {
      {12, "", "越界", 0.9},         {-1, "", "负数", 0.9},
      {2, "", "。！", 0.9},           {3, "", "第3行内容。", 0.9},
      {4, "ignored", "第四行", 0.9}, {4, "", "第四行内容！", 0.9},
  };
  const AudioRevisionOutcome out = applyAudioRevisions(items, revisions);
  EXPECT_EQ(describe(out.changes), (QStringList{"4:第4行内容>第四行", "4:第四行>第四行内容"}));
  EXPECT_EQ(out.revisedLines, (std::vector<int>{4, 4}));
  EXPECT_EQ(out.items[4].text, QStringLiteral("第四行内容"));
  EXPECT_EQ(out.items[2].text, QStringLiteral("第2行内容"));
}

TEST(RunCompletion, PunctuationAdoption) {
  const auto items = lines({"今天天气不错我们出去走走", "我们去公圆", "，。", "好"});
  // Punctuation is adopted where the words agree. 公圆 against 公园 is a different word, so that line
  // does not even gain the 。, and the third line, which has no words, keeps its own marks.
  const auto adopted =
      adoptProofreadPunctuation(items, {"今天天气不错，我们出去走走。", "我们去公园。", "。", "好！"});
  EXPECT_EQ(textsOf(adopted), (QStringList{"今天天气不错，我们出去走走。", "我们去公圆", "，。", "好！"}));
  EXPECT_EQ(textsOf(adoptProofreadPunctuation(items, {"今天天气不错，我们出去走走。"})), textsOf(items))
      << "a count mismatch changes nothing";
}

TEST(RunCompletion, TheReportFollowsTheNewLines) {
  PipelineQualityReport report;
  report.semanticSuspects = {99};
  // Old line 3 became new lines 4 and 5; old line 1 was cut away.
  const std::vector<int> sources{0, 0, 2, 2, 3, 3, 4};
  // sources holds the old index of each new line. Suspect 3 becomes 4 and 5, suspect 1 has no new
  // line and disappears, and a correction goes to the first match alone: 3 to 4, 0 to 0. The 99
  // set above is replaced, not merged.
  reindexReport(report, sources, {3, 1}, {{3, "甲", "乙"}, {1, "丙", "丁"}, {0, "戊", "己"}});
  EXPECT_EQ(report.semanticSuspects, (std::vector<int>{4, 5}));
  EXPECT_EQ(describe(report.semanticCorrections), (QStringList{"4:甲>乙", "0:戊>己"}));
}

TEST(RunCompletion, DisplayTexts) {
  auto items = lines({"你好，世界。", "……", ""});
  // Shows that rewriting the text leaves the track as it was.
  items[0].track = 3;
  const auto shown = TextUtil::displayTexts(items);
  EXPECT_EQ(textsOf(shown), (QStringList{TextUtil::subtitleDisplayText("你好，世界。"), "……", ""}));
  EXPECT_EQ(shown[0].track, 3);
  EXPECT_TRUE(TextUtil::displayTexts({}).empty());
}

}  // namespace
}  // namespace vorlane
