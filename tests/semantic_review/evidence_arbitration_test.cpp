/*
 * Drives the choice of a replacement wording with full sets of evidence and checks both the answer
 * and the ordered trail of reason codes behind it. A table row or a built input goes through
 * arbitrate, which converts the texts, gathers what the callback reports and returns both as one
 * outcome. The table test compares the trail entry by entry, while the tests after it vary one
 * input and read a score or look for one code. The number format seen inside the phonetic reasons
 * is pinned separately at the end.
 */
#include "engines/whisper_runner.h"
#include "platform/language/word_dictionary.h"
#include "semantic_review/evidence_arbitration.h"
#include "semantic_review/review_text.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vorlane {
namespace {

using test::show;
using test::u;

using Reports = std::vector<std::pair<QString, QString>>;

// Codes that close a decision. Reasons about a single wording, such as "score=", "phonetic ..." or
// "audio_consensus_rejected", are left out because they can stand in the middle of a trail; adding
// one here would break the check for exactly one closing code.
const QStringList& finalCodes() {
  static const QStringList codes{
      "confidence_below_0.60",          "invalid_audio_or_source",        "boundary_prefix_trim_rejected",
      "boundary_prefix_only_no_revision", "accepted_boundary_prefix_preserved", "accepted_audio_reduplication",
      "current_confirmed_by_text_and_audio", "accepted_audio_confirmed_draft", "no_candidate_above_0.86",
      "audio_only_rewrite_rejected",    "accepted_text_agreed_part",      "accepted"};
  return codes;
}

struct Arbitration {
  const char* current;
  const char* raw;
  const char* audio;
  const char* draft;
  std::vector<const char*> candidates;
  double originalConfidence = 0.7;
  double candidateConfidence = 0.85;
  bool prefer = false;
};

struct Outcome {
  std::optional<QString> result;
  Reports reports;
};

// With withCallback false the callback stays empty and the reports stay empty too; only the result
// can then be compared.
Outcome arbitrate(const Arbitration& a, bool withCallback = true) {
  QStringList candidates;
  for (const char* c : a.candidates) candidates.append(u(c));
  Outcome out;
  WhisperRunner::ReviewDiagnostic diagnostic;
  if (withCallback) {
    // The callback writes into the local outcome by reference, which holds because it is used only
    // while the call below is running.
    diagnostic = [&](const QString& reason, const QString& text) { out.reports.emplace_back(reason, text); };
  }
  out.result = WhisperRunner::bestEvidenceBackedSemanticCandidate(
      u(a.current), u(a.raw), u(a.audio), u(a.draft), candidates, a.originalConfidence, a.candidateConfidence,
      a.prefer, diagnostic);
  return out;
}

// Flattens the trail to one line for failure messages, so a wrong decision shows each step that
// led to it.
std::string describe(const Reports& reports) {
  std::string text;
  for (const auto& [reason, candidate] : reports) text += reason.toStdString() + " [" + candidate.toStdString() + "]; ";
  return text;
}

// Decisions are made against a small dictionary, so word coverage does not
// depend on the installed one.
class EvidenceArbitrationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/semantic_review/review_words.txt"));
  }
};

// One table row. The reports must match in number and order, since the trail shows which rule was
// reached first and not merely which rules applied.
struct Case {
  const char* why;
  Arbitration input;
  // (reason, candidate); a reason "score=" matches any score.
  std::vector<std::pair<const char*, const char*>> reports;
  const char* result;  // "(none)" for no change
};

TEST_F(EvidenceArbitrationTest, DecisionsAndTheirReasonCodes) {
  // Comparisons with NaN are false, so a gate written as "confidence < 0.60" would let it through.
  // The row using this value demands that it is refused like a low confidence.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The phonetic figures can be worked out by hand as one minus the edits over the longer pinyin,
  // written without spaces. 我们去花园玩 against 我们去公圆玩 turns gong into hua, 4 edits in 18 letters,
  // giving 0.7777777777777778. Leaving 那 off 那我们走吧 drops 2 of 12 letters, giving
  // 0.8333333333333334.
  const Case cases[] = {
      {"below the confidence gate",
       {"我们去公圆玩", "我们去公圆玩", "我们去公园玩", "我们去公园玩", {}, 0.7, 0.59},
       {{"confidence_below_0.60", "我们去公园玩"}},
       "(none)"},
      {"an undefined confidence is below the gate",
       {"我们去公圆玩", "我们去公圆玩", "我们去公园玩", "我们去公园玩", {}, 0.7, nan},
       {{"confidence_below_0.60", "我们去公园玩"}},
       "(none)"},
      {"ten identical audio characters",
       {"我们去公圆玩", "我们去公圆玩", "哈哈哈哈哈哈哈哈哈哈", "我们去公园玩", {}, 0.7, 0.60},
       {{"invalid_audio_or_source", "哈哈哈哈哈哈哈哈哈哈"}},
       "(none)"},
      {"eight audio scalars with three distinct are valid",
       {"我们走吧", "我们走吧", "哈哈哈哈哈哈嘿呵", "我们走吧", {}},
       {{"audio_consensus_rejected", "哈哈哈哈哈哈嘿呵"}, {"no_candidate_above_0.86", ""}},
       "(none)"},
      {"字幕 in the audio only",
       {"这是我们的幕布", "这是我们的幕布", "这是我们的字幕", "这是我们的幕布", {}},
       {{"invalid_audio_or_source", "这是我们的字幕"}},
       "(none)"},
      {"字幕 also in raw: valid, but the audio may not bring it into the current wording",
       {"这是我们的幕布", "这是我们的字幕", "这是我们的字幕", "这是我们的幕布", {}},
       {{"audio_consensus_rejected", "这是我们的字幕"}, {"no_candidate_above_0.86", ""}},
       "(none)"},
      {"a one-character line",
       {"好", "好", "号码", "号", {}},
       {{"invalid_audio_or_source", "号码"}},
       "(none)"},
      {"the window began one character into the line",
       {"那，我们走把", "那我们走吧", "我们走吧", "那我们走吧", {}, 0.7, 0.82},
       {{"accepted_boundary_prefix_preserved", "那我们走吧"}},
       "那我们走吧"},
      {"the boundary restores only what the line already says",
       {"那，我们走吧", "那我们走吧", "我们走吧", "那你们走吧", {}, 0.7, 0.82},
       {{"boundary_prefix_only_no_revision", "那我们走吧"}},
       "(none)"},
      {"a boundary decode that starts with a punctuation mark",
       {"那，我们走吧", "那我们走吧", "，我们走吧", "那你们走吧", {}, 0.7, 0.82},
       {{"boundary_prefix_trim_rejected", "，我们走吧"}},
       "(none)"},
      {"below 0.82 the boundary path is not taken",
       {"那，我们走把", "那我们走吧", "我们走吧", "那我们走吧", {}, 0.7, 0.81},
       {{"phonetic audio=0.8333333333333334 raw=1.0 tone=0.8333333333333334", "那我们走吧"},
        {"phonetic audio=1.0 raw=0.8333333333333334 tone=1.0", "我们走吧"},
        {"no_candidate_above_0.86", ""}},
       "(none)"},
      {"a doubled word heard at 0.90",
       {"他慢地走", "他慢地走", "他慢慢地走", "他慢地走", {}, 0.7, 0.90},
       {{"accepted_audio_reduplication", "他慢慢地走"}},
       "他慢慢地走"},
      {"below 0.90 no doubling",
       {"他慢地走", "他慢地走", "他慢慢地走", "他慢地走", {}, 0.7, 0.89},
       {{"audio_consensus_rejected", "他慢慢地走"}, {"no_candidate_above_0.86", ""}},
       "(none)"},
      {"draft and audio confirm the current wording against raw",
       {"我们去公园玩", "我们去公圆玩", "我们去公园玩", "我们去公园玩", {}},
       {{"current_confirmed_by_text_and_audio", "我们去公园玩"}},
       "(none)"},
      {"draft heard exactly",
       {"我们，去公圆玩！", "我们去公圆玩", "我们去公园玩", "我们去公园玩", {}},
       {{"score=", "我们，去公园玩！"}, {"unchanged_duplicate_or_invalid", "我们去公园玩"}, {"accepted", "我们，去公园玩！"}},
       "我们，去公园玩！"},
      {"a draft equal to the current wording: the audio is not admitted and a winning candidate only rewrites",
       {"我们去公圆玩", "我们去公圆玩", "我们去公园玩", "我们去公圆玩", {"我们去花园玩", "我们去公园玩"}},
       {{"audio_consensus_rejected", "我们去公园玩"},
        {"generated_candidate_lacks_exact_audio_support", "我们去花园玩"},
        {"score=", "我们去公园玩"},
        {"audio_only_rewrite_rejected", "我们去公园玩"}},
       "(none)"},
      {"the audio hears more than the draft: only the agreed part is taken",
       {"我在公圆玩", "我在公圆玩", "我再公园玩", "我在公园玩", {}},
       {{"text_candidate_lacks_exact_audio_support", "我在公园玩"}, {"score=", "我再公园玩"},
        {"accepted_text_agreed_part", "我在公园玩"}},
       "我在公园玩"},
      {"invalid and duplicate candidates",
       {"我们去公圆玩", "我们去公圆玩", "我们去公园玩", "我们去公园玩", {"我们去公园玩！", "（我们去公园玩", "我们去公圆玩", "我"}},
       {{"score=", "我们去公园玩"},
        {"unchanged_duplicate_or_invalid", "我们去公园玩！"},
        {"unchanged_duplicate_or_invalid", "（我们去公园玩"},
        {"unchanged_duplicate_or_invalid", "我们去公圆玩"},
        {"unchanged_duplicate_or_invalid", "我"},
        {"unchanged_duplicate_or_invalid", "我们去公园玩"},
        {"accepted", "我们去公园玩"}},
       "我们去公园玩"},
      {"a heard candidate far shorter than raw",
       {"我们今天去公圆玩吧", "我们今天去公圆玩吧", "去公园玩", "我们今天去公圆玩吧", {"去公园玩"}},
       {{"audio_consensus_rejected", "去公园玩"}, {"length_or_edit_distance", "去公园玩"}, {"no_candidate_above_0.86", ""}},
       "(none)"},
      {"a heard candidate that does not sound like raw",
       {"我们去公圆玩", "我们去公圆玩", "我们去花园玩", "我们去公圆玩", {"我们去花园玩"}},
       {{"audio_consensus_rejected", "我们去花园玩"},
        {"phonetic audio=1.0 raw=0.7777777777777778 tone=1.0", "我们去花园玩"},
        {"no_candidate_above_0.86", ""}},
       "(none)"},
      {"a shorter candidate that lines up with nothing in the current wording",
       {"我们今天下午一起去公园玩吧", "我们今天下午一起去公园玩吧", "我们今下午一起去公园玩吧", "我们今天下午一起去公园玩吧",
        {"我们今下午一起去公园玩吧"}},
       {{"audio_consensus_rejected", "我们今下午一起去公园玩吧"},
        {"shorter_candidate_lacks_boundary_alignment", "我们今下午一起去公园玩吧"},
        {"no_candidate_above_0.86", ""}},
       "(none)"},
      {"a stutter heard in the audio is not written into the line",
       {"我们去公园玩吧", "我们去公园玩吧", "我们去去公园玩吧", "我们去公园玩吧", {"我们去去公园玩吧"}},
       {{"audio_consensus_rejected", "我们去去公园玩吧"},
        {"candidate_introduces_adjacent_repetition", "我们去去公园玩吧"},
        {"no_candidate_above_0.86", ""}},
       "(none)"},
      {"a changed digit put into a current wording that the audio does not equal",
       {"我有3个苹果呀", "我有3个苹果", "我有8个苹果", "我有3个苹果呀", {"我有8个苹果"}},
       {{"audio_consensus_rejected", "我有8个苹果"},
        {"protected_number_or_negation", "我有8个苹果"},
        {"no_candidate_above_0.86", ""}},
       "(none)"},
      {"a confirmed draft alone scores below 0.86",
       {"今天我们一起去公园散步吧", "今天我们一起去公园散步吧", "天我们一起去了公园散步吧", "今天我们一起去了公园散步吧", {}},
       {{"score=", "今天我们一起去了公园散步吧"},
        {"phonetic audio=1.0 raw=0.8484848484848485 tone=1.0", "天我们一起去了公园散步吧"},
        {"no_candidate_above_0.86", "今天我们一起去了公园散步吧"}},
       "(none)"},
      {"preferring the draft's wording lifts it over 0.86",
       {"今天我们一起去公园散步吧", "今天我们一起去公园散步吧", "天我们一起去了公园散步吧", "今天我们一起去了公园散步吧", {},
        0.7, 0.85, true},
       {{"score=", "今天我们一起去了公园散步吧"},
        {"phonetic audio=1.0 raw=0.8484848484848485 tone=1.0", "天我们一起去了公园散步吧"},
        {"accepted", "今天我们一起去了公园散步吧"}},
       "今天我们一起去了公园散步吧"},
      {"a longer confirmed draft wins over a higher-scoring best",
       {"今天我们大家一起去公园散步吧", "今天我们大家一起去公园散步吧", "天我们大家一起去了公园散步吧",
        "今天我们大家一起去了公园散步吧", {"天我们大家一起去了公园散步吧"}, 0.7, 0.85, true},
       {{"score=", "今天我们大家一起去了公园散步吧"},
        {"score=", "天我们大家一起去了公园散步吧"},
        {"unchanged_duplicate_or_invalid", "天我们大家一起去了公园散步吧"},
        {"accepted_audio_confirmed_draft", "今天我们大家一起去了公园散步吧"}},
       "今天我们大家一起去了公园散步吧"},
      {"nothing to weigh",
       {"我们去公圆玩", "我们去公圆玩", "他们在家里", "我们去公圆玩", {}},
       {{"audio_consensus_rejected", "他们在家里"}, {"no_candidate_above_0.86", ""}},
       "(none)"},
  };
  for (const Case& c : cases) {
    const Outcome out = arbitrate(c.input);
    // Stands before the checks so that a failure in any of them names the row and prints its
    // trail.
    SCOPED_TRACE(std::string(c.why) + ": " + describe(out.reports));
    EXPECT_EQ(show(out.result), std::string(c.result));
    // Must be an assertion that stops the test: the loop below indexes the actual reports by the
    // expected count and would read past their end if there were fewer.
    ASSERT_EQ(out.reports.size(), c.reports.size());
    for (std::size_t i = 0; i < c.reports.size(); ++i) {
      const QString reason = u(c.reports[i].first);
      // Only the prefix is compared, so a change of weights does not break these rows; the score
      // differences are checked in the bonus test.
      if (reason == QStringLiteral("score=")) {
        EXPECT_TRUE(out.reports[i].first.startsWith(reason)) << i;
      } else {
        EXPECT_EQ(out.reports[i].first, reason) << i;
      }
      EXPECT_EQ(out.reports[i].second, u(c.reports[i].second)) << i;
    }
    // Exactly one final code, and it comes last.
    int finals = 0;
    for (const auto& report : out.reports) finals += finalCodes().contains(report.first) ? 1 : 0;
    EXPECT_EQ(finals, 1);
    // Calling back() on an empty list is undefined, so emptiness has to stop the test first.
    ASSERT_FALSE(out.reports.empty());
    EXPECT_TRUE(finalCodes().contains(out.reports.back().first));
    // Without a callback the decision is the same.
    EXPECT_EQ(show(arbitrate(c.input, false).result), std::string(c.result));
  }
}

// Returns the first score in the trail; "score=" is six characters, hence mid(6). Without any
// score it returns NaN, which fails both the near and the equality checks, whereas 0 could let two
// missing scores pass as equal.
double reportedScore(const Outcome& out) {
  for (const auto& [reason, text] : out.reports) {
    if (reason.startsWith(QStringLiteral("score="))) return reason.mid(6).toDouble();
  }
  return std::nan("");
}

TEST_F(EvidenceArbitrationTest, RankAndDraftBonuses) {
  // The heard wording as the proofreading candidate of rank 0, 4 or 6; unheard ones before it.
  auto at = [](int rank) {
    // The draft equals the current wording and so brings no scored wording of its own. The fillers
    // are not heard and get no score either, which makes the first score found that of 我们去公园玩 at
    // the wanted rank.
    Arbitration a{"我们去公圆玩", "我们去公圆玩", "我们去公园玩", "我们去公圆玩", {}};
    // The two fillers alternate, so from the third on they repeat earlier entries and still push
    // the heard wording further down the list.
    for (int i = 0; i < rank; ++i) a.candidates.push_back(i % 2 ? "我们去花园玩" : "他们去花园玩");
    a.candidates.push_back("我们去公园玩");
    return reportedScore(arbitrate(a));
  };
  // With 0.01 from rank 4 on, a difference of 0.02 puts the bonus of rank 0 at 0.03.
  EXPECT_NEAR(at(0) - at(4), 0.02, 1e-12);
  EXPECT_EQ(at(4), at(6));  // ranks 4 and above all get 0.01

  // Here the draft itself is the heard wording, and the two inputs differ in the preference flag
  // alone, so the difference of the scores is the bonus for preferring the draft.
  Arbitration plain{"我们去公圆玩", "我们去公圆玩", "我们去公园玩", "我们去公园玩", {}};
  Arbitration preferred = plain;
  preferred.prefer = true;
  EXPECT_NEAR(reportedScore(arbitrate(preferred)) - reportedScore(arbitrate(plain)), 0.02, 1e-12);
}

TEST_F(EvidenceArbitrationTest, EditDistanceToRawGrowsWithItsLength) {
  // Raw lines of 14, 15 and 20 scalars; the heard candidate replaces k characters by
  // same-sound, same-tone ones, so only the edit distance can refuse it.
  const QString homophones[][2] = {{u("他"), u("她")}, {u("在"), u("再")}, {u("园"), u("元")}, {u("做"), u("作")},
                                   {u("是"), u("事")}};
  // Sixteen different characters, enough for the longest case, which takes 20 - 5 = 15. None
  // repeats, so the adjacent-repetition rule has nothing to find.
  const QString filler = u("春夏秋冬山水花鸟风云雷电江河湖海");
  struct Limit {
    int rawLength, edits;
  };
  // At 14 and 15 scalars 3 edits pass and 4 are refused; at 20 scalars 4 pass and 5 are refused.
  // Each length is thus tried on both sides of its limit.
  for (const Limit& limit : {Limit{14, 3}, Limit{15, 3}, Limit{20, 4}}) {
    QString raw;
    for (const auto& pair : homophones) raw += pair[0];
    raw += filler.left(limit.rawLength - 5);
    for (int k = 3; k <= 5; ++k) {
      QString heard = raw;
      // Replacing by index works because the characters here each take one UTF-16 unit and pair i
      // stands at position i of raw.
      for (int i = 0; i < k; ++i) heard.replace(i, 1, homophones[i][1]);
      Arbitration a{"", "", "", "", {}};
      // These byte arrays own the text that the input only points to, so they are named variables
      // that last until arbitrate returns.
      const QByteArray r = raw.toUtf8();
      const QByteArray h = heard.toUtf8();
      // With current, raw and draft equal, the heard wording is the only change on offer.
      a.current = a.raw = a.draft = r.constData();
      a.audio = h.constData();
      a.candidates = {h.constData()};
      const Outcome out = arbitrate(a);
      const bool refused = std::any_of(out.reports.begin(), out.reports.end(), [](const auto& report) {
        return report.first == QStringLiteral("length_or_edit_distance");
      });
      EXPECT_EQ(refused, k > limit.edits) << limit.rawLength << " scalars, " << k << " edits: " << describe(out.reports);
    }
  }
}

// Pins the shortest digits that read back as the same double, as the phonetic reasons carry them:
// 5.0 / 6.0 ends in 4. Whole numbers keep ".0", and a very small value takes an exponent of at
// least two digits.
TEST(ShortestDecimalTest, AlwaysWithAFraction) {
  EXPECT_EQ(shortestDecimal(1.0), u("1.0"));
  EXPECT_EQ(shortestDecimal(0.9), u("0.9"));
  EXPECT_EQ(shortestDecimal(5.0 / 6.0), u("0.8333333333333334"));
  EXPECT_EQ(shortestDecimal(0.0), u("0.0"));
  EXPECT_EQ(shortestDecimal(1e-7), u("1e-07"));
}

}  // namespace
}  // namespace vorlane
