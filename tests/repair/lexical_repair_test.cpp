/*
 * Checks how a text may take same-sound characters from another reading of it while its own
 * punctuation, numerals, negations and quoted parts stay. soundPreservingSubstitutions() aligns
 * texts that may differ in length, whereas repairableSpans() and repair() want equally many
 * alphanumeric characters and also consult the word dictionary. Positions count alphanumeric
 * characters, so punctuation does not shift them. The fixture's tests share one dictionary path
 * and one word cache; the character tests at the end need neither set up.
 */
#include "repair/lexical_repair.h"

#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorlane {
namespace {

std::string show(const std::optional<QString>& text) { return text ? text->toStdString() : std::string("(none)"); }

// The word test runs over a small dictionary of its own, so the cases do not
// depend on the installed dictionary's version.
class LexicalRepairTest : public ::testing::Test {
 protected:
  // Sets the path before the first test of the suite, so that the words asked for here are looked
  // up in this list.
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/repair/lexical_repair_words.txt"));
  }
};

struct SubstitutionCase {
  const char* original;
  const char* revised;
  // With nothing to substitute, the function returns no value rather than the original text, so
  // nullptr also covers pairs that differ just in punctuation.
  const char* expected;  // nullptr: none
  const char* why;
};

TEST_F(LexicalRepairTest, SoundPreservingSubstitutions) {
  // Substitutions are judged by sound and position, not by sense. In the case with 公园城市 the block
  // of four differing characters is skipped, while the lone 饭 is replaced, so 吃饭 turns into 吃放.
  // For 王明 against 汪鸣 two of two characters would change, which is over half, and nothing is
  // returned.
  const SubstitutionCase cases[] = {
      {"我们去公圆玩", "我们去公园玩。", "我们去公园玩", "the original's punctuation stays, the full stop is not taken"},
      {"我们，去公圆玩！", "我们去公园玩", "我们，去公园玩！", "punctuation of the original keeps its place"},
      {"我们去公圆玩吧", "我们去公园玩了吧", "我们去公园玩吧", "an inserted character is ignored, the substitution kept"},
      {"今天去公园城市玩然后吃饭", "今天去宫元成事玩然后吃放", "今天去公园城市玩然后吃放",
       "a block of four is ignored, a single substitution elsewhere kept"},
      {"我没去", "我不去", nullptr, "a negation changed"},
      {"我不去", "我布去", nullptr, "a negation replaced by a same-sound character"},
      {"三个人", "山个人", nullptr, "a numeral replaced by a same-sound character"},
      {"我有3个", "我有4个", nullptr, "a digit changed"},
      {"我看《红楼梦》", "我看《红楼孟》", nullptr, "inside title marks"},
      {"他说“公圆”两个字", "他说“公园”两个字", nullptr, "inside quotation marks"},
      {"他说\"公圆\"很好", "他说\"公园\"很好", nullptr, "inside ASCII quotes"},
      {"王明", "汪鸣", nullptr, "more than half of the characters would change"},
      {"我们去公园", "我们去公园。", nullptr, "nothing but punctuation differs"},
      {"我们去公圆", "我们去动物园", nullptr, "a change that sounds different"},
      {"", "公园", nullptr, "empty original"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(LexicalRepair::soundPreservingSubstitutions(QString::fromUtf8(c.original),
                                                               QString::fromUtf8(c.revised))),
              c.expected ? std::string(c.expected) : std::string("(none)"))
        << c.why;
  }
}

TEST_F(LexicalRepairTest, AlignmentSizeLimit) {
  // 632 × 632 alphanumeric characters are aligned, 633 × 633 are not.
  auto text = [](int n, bool misheard) {
    QString out(n, QChar(u'好'));
    // This is the one character in which the two texts differ, a substitution accepted at 632, so
    // the refusal at 633 comes from the length alone.
    out[n / 2] = misheard ? QChar(u'圆') : QChar(u'园');
    return out;
  };
  // The two lengths bracket the limit: 632 × 632 is 399,424 character pairs and 633 × 633 is
  // 400,689.
  EXPECT_TRUE(LexicalRepair::soundPreservingSubstitutions(text(632, true), text(632, false)).has_value());
  EXPECT_FALSE(LexicalRepair::soundPreservingSubstitutions(text(633, true), text(633, false)).has_value());
}

TEST_F(LexicalRepairTest, SoundPreservingRevision) {
  // This check judges the revision as a whole, so it is stricter than picking out substitutions:
  // the inserted 了 in 我们去了公园 already fails it. One change in two characters is exactly half and
  // still passes; two in two do not.
  const struct {
    const char* original;
    const char* revised;
    bool expected;
    const char* why;
  } cases[] = {
      {"我们去公圆玩", "我们去公园玩！", true, "one same-sound substitution"},
      {"公圆", "宫圆", true, "one change in two characters is half"},
      {"王明", "汪鸣", false, "two changes in two characters"},
      {"我们去公园", "我们，去公园。", false, "only punctuation differs"},
      {"我们去公园", "我们去了公园", false, "the lengths differ"},
      {"我没去公园", "我每去公园", false, "a negation changed"},
      {"看《公圆》", "看《公园》", false, "inside title marks"},
      {"我们去公圆", "我们去公司", false, "a different sound"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LexicalRepair::isSoundPreservingRevision(QString::fromUtf8(c.original), QString::fromUtf8(c.revised)),
              c.expected)
        << c.why;
  }
}

TEST_F(LexicalRepairTest, RepairableSpansAndRepair) {
  using Span = LexicalRepair::Span;
  // A span covers the word around a misheard character, with an exclusive end. In 我们去公圆玩 just
  // index 4 differs, but the span is 3 to 5, because 公圆 is no dictionary word and 公园 is. In
  // 我们去公圆玩，然后去游永 the comma is not counted, so 游永 lies at 9 to 11. 元旦 is a word already and
  // therefore yields no span.
  const struct {
    const char* current;
    const char* candidate;
    std::vector<Span> spans;
    const char* repaired;  // nullptr: none
    const char* why;
  } cases[] = {
      {"我们去公圆玩", "我们去公园玩", {Span{{3, 5}, "公圆", "公园"}}, "我们去公园玩", "one misheard character"},
      {"我们去宫圆玩", "我们去公园玩", {Span{{3, 5}, "宫圆", "公园"}}, "我们去公园玩", "two misheard characters"},
      {"我们，去公圆玩！", "我们去公园玩。", {Span{{3, 5}, "公圆", "公园"}}, "我们，去公园玩！",
       "the current text's punctuation stays"},
      {"我们去公圆玩，然后去游永", "我们去公园玩然后去游泳",
       {Span{{3, 5}, "公圆", "公园"}, Span{{9, 11}, "游永", "游泳"}}, "我们去公园玩，然后去游泳", "two spans in order"},
      {"今天是元旦", "今天是园旦", {}, nullptr, "the current text already reads as a word"},
      {"他在公圆城", "他在宫园成", {}, nullptr, "three adjacent characters differ"},
      {"看《公圆》", "看《公园》", {}, nullptr, "inside title marks"},
      {"我们去公圆", "我们去公司", {}, nullptr, "a different sound"},
      {"三个公圆", "山个公园", {Span{{2, 4}, "公圆", "公园"}}, "三个公园", "the run on a numeral is refused, the other kept"},
      {"我们去公圆", "我们去公圆", {}, nullptr, "equal texts"},
      {"我们去公圆", "我们去了公园", {}, nullptr, "different lengths"},
  };
  for (const auto& c : cases) {
    const QString current = QString::fromUtf8(c.current);
    const QString candidate = QString::fromUtf8(c.candidate);
    // Both functions see the same pair, so the spans and the repaired text must agree: a case with
    // no spans also expects no repair.
    EXPECT_EQ(LexicalRepair::repairableSpans(current, candidate), c.spans) << c.why;
    EXPECT_EQ(show(LexicalRepair::repair(current, candidate)),
              c.repaired ? std::string(c.repaired) : std::string("(none)"))
        << c.why;
  }
}

TEST_F(LexicalRepairTest, DictionaryWordTest) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {{"公园", true}, {"公圆", false}, {"我们去", false}, {"去", true}, {"", false}};
  for (const auto& c : cases) {
    // Asking first makes sure the cache holds an entry for the lookup that follows. Negative
    // answers are stored too: 公圆 must come back as a cached false, which differs from an empty
    // optional.
    EXPECT_EQ(LexicalRepair::isDictionaryWord(QString::fromUtf8(c.text)), c.expected) << c.text;
    // The second answer comes from the cache and must be the same.
    EXPECT_EQ(LexicalRepair::wordCache().value(QString::fromUtf8(c.text)), std::optional<bool>(c.expected)) << c.text;
  }
  EXPECT_EQ(LexicalRepair::wordCache().countLimit(), 16384u);
}

TEST_F(LexicalRepairTest, SharedWordCacheAcrossThreads) {
  // Callers on several threads share the word cache and the dictionary;
  // every thread must get the answers a single thread gets.
  const QString current = QStringLiteral("我们去公圆玩，然后去游永");
  const QString candidate = QStringLiteral("我们去公园玩然后去游泳");
  const std::string expected = "我们去公园玩，然后去游泳";
  // The workers just count mismatches and the main thread checks the sum after joining them. The
  // counter is atomic because eight threads may increment it.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      // All threads repeat the same two questions, 1,600 rounds in total, so they keep meeting on
      // the same cache entries.
      for (int k = 0; k < 200; ++k) {
        if (show(LexicalRepair::repair(current, candidate)) != expected) ++wrong;
        if (!LexicalRepair::isDictionaryWord(QStringLiteral("公园"))) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(LexicalRepairCharacters, QuotedIndicesAndProtection) {
  // Expected indices count alphanumeric characters. In a"bc"d"e the first quote opens, the second
  // closes and the third opens again without a partner, so b, c and e are quoted at 1, 2 and 4. In
  // 》》好《好 the stray closing marks leave the depth at zero, so the next 《 still quotes the last
  // character.
  const struct {
    const char* text;
    std::vector<int> quoted;
    const char* why;
  } cases[] = {
      {"看《红楼梦》吧", {1, 2, 3}, "title marks"},
      {"他说“好”，我说「行」", {2, 5}, "curly quotes and corner brackets"},
      {"a\"bc\"d\"e", {1, 2, 4}, "ASCII quotes open and close alternately"},
      {"》》好《好", {1}, "a stray closing mark never goes below zero"},
      {"《书《名》》外", {0, 1}, "nested marks"},
  };
  for (const auto& c : cases) {
    const QSet<int> quoted = LexicalRepair::quotedAlphanumericIndices(QString::fromUtf8(c.text));
    // QSet iterates in no fixed order, so the indices are sorted before the comparison.
    std::vector<int> sorted(quoted.begin(), quoted.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, c.quoted) << c.why;
  }
  // Maps a character count back to a string position: 你, 好, a and 1 stand at 0, 2, 4 and 6, with
  // punctuation and the space skipped.
  EXPECT_EQ(LexicalRepair::alphanumericOffsets(QStringLiteral("你，好 a!1")), (std::vector<int>{0, 2, 4, 6}));

  for (const char* ch : {"不", "没", "否", "莫", "三", "亿", "〇", "两", "7", "٣", "Ⅳ"})
    EXPECT_TRUE(LexicalRepair::isProtectedRepairCharacter(QString::fromUtf8(ch))) << ch;
  // 山 is not protected although it sounds like 三; swapping the two is still refused because one
  // side is a numeral, as the 三个公圆 case shows.
  for (const char* ch : {"甭", "山", "公", "a", "，"})
    EXPECT_FALSE(LexicalRepair::isProtectedRepairCharacter(QString::fromUtf8(ch))) << ch;
}

TEST(LexicalRepairCharacters, SameSoundCharacters) {
  // Sounding the same is looser than sharing a syllable: 心 (xin) and 星 (xing) pass because the
  // initial is equal and in begins ing, while 班 (ban) and 杯 (bei) fail because an and ei start
  // differently. Equal arguments are no shortcut, since a against a is false.
  const struct {
    const char* a;
    const char* b;
    bool expected;
    const char* why;
  } cases[] = {
      {"在", "再", true, "the same syllable"},
      {"他", "拉", true, "the same final, different initials"},
      {"心", "星", true, "the same initial, finals that start alike"},
      {"知", "资", true, "zh is an initial of its own, the finals agree"},
      {"班", "杯", false, "the same initial, finals that do not start alike"},
      {"张", "窗", false, "different initials and finals"},
      {"a", "a", false, "not an ideograph"},
      {"，", "，", false, "not an ideograph"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LexicalRepair::isSameSoundCharacter(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected)
        << c.why << ": " << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace vorlane
