/*
 * Checks the candidates proposed for misheard Chinese sentences against a small fixed dictionary,
 * so that exact lists and their order can be compared. Gen::generate puts doubled characters
 * first, then replacements that sound the same or nearly so and form a dictionary word, taken in
 * turn from the positions searched. The tests cover the parts it builds on, which are the doubling
 * rules, the pinyin index and the word lookup, and then the ranking, caps and guides. The last
 * test clears the shared word cache and runs the generator on several threads.
 */
#include "repair/asr_phonetic_candidate_generator.h"

#include "platform/language/word_dictionary.h"
#include "platform/transform/characters.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorlane {
namespace {

namespace Gen = ASRPhoneticCandidateGenerator;

QStringList list(std::initializer_list<const char*> items) {
  QStringList out;
  for (const char* item : items) out.append(QString::fromUtf8(item));
  return out;
}

// Joining the list keeps its order, so comparing two results also compares their ranking, and a
// failure prints readable text. No candidates gives an empty string, which the tables below use as
// an expected value.
std::string show(const QStringList& texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }

// Words come from a small dictionary of the test's own, so the candidates do
// not depend on the installed dictionary. Its entries around 公圆 give the
// position of 圆 (yuan) three same-syllable words (公园, 公元, the
// three-character 公援玩) and five near-syllable ones (公允 and 公运 yun,
// 公宴, 公演 and 公言 yan).
class PhoneticCandidateTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so the path is in place before any of these
  // tests looks up a word.
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() +
                                  QStringLiteral("/repair/asr_phonetic_candidate_generator_words.txt"));
  }
};

TEST_F(PhoneticCandidateTest, ReduplicationCandidates) {
  const struct {
    const char* sentence;
    std::vector<const char*> expected;
    const char* why;
  } cases[] = {
      {"慢地走", {"慢慢地走"}, "before the adverbial marker"},
      {"慢慢地走", {}, "already doubled"},
      {"走得慢", {}, "the last character is never doubled"},
      {"好的", {}, "a particle after the morpheme blocks it"},
      {"好地走", {"好好地走"}, "the same morpheme before 地"},
      {"整三集", {"整整三集"}, "整 before a number of episodes"},
      {"整〇集", {"整整〇集"}, "〇 counts as a numeral"},
      {"整三天", {}, "without 集 the episode rule does not apply"},
      {"渐变少", {"渐渐变少"}, "a licensing word start"},
      {"轻推开", {"轻轻推开"}, "a one-character word before a longer word"},
      {"慢123", {"慢慢123"}, "a digit run is a longer token after the morpheme"},
      {"慢ABC", {}, "a Latin letter after the morpheme"},
      {"慢，地", {}, "punctuation after the morpheme"},
      {"走", {}, "one character"},
      {"", {}, "empty"},
      {"慢地走，快地跑", {"慢慢地走，快地跑", "慢地走，快快地跑"}, "ascending doubled position"},
  };
  for (const auto& c : cases) {
    QStringList expected;
    for (const char* e : c.expected) expected.append(QString::fromUtf8(e));
    // The limit of 8 is above the longest expected list, which has two entries, so a missing
    // candidate is due to the rules and not to the cut.
    EXPECT_EQ(show(Gen::reduplicationCandidates(QString::fromUtf8(c.sentence), 8)), show(expected)) << c.why;
  }
}

TEST_F(PhoneticCandidateTest, ReduplicationLimit) {
  const QString sentence = QStringLiteral("慢地走，快地跑");
  // The limit keeps candidates in order of position, so 慢 stays and 快 is dropped. Zero and
  // negative limits both give an empty list.
  EXPECT_EQ(show(Gen::reduplicationCandidates(sentence, 1)), show(list({"慢慢地走，快地跑"})));
  EXPECT_TRUE(Gen::reduplicationCandidates(sentence, 0).isEmpty());
  EXPECT_TRUE(Gen::reduplicationCandidates(sentence, -3).isEmpty());
}

TEST_F(PhoneticCandidateTest, ReduplicableMorphemes) {
  const QStringList morphemes = graphemeClusters(QStringLiteral("渐苦慢轻悄默紧牢稳频常往仅偏恰刚好早迟快远深细暗白静硬生活直整"));
  // Checking the count makes a character lost from the literal fail here instead of silently going
  // untested.
  ASSERT_EQ(morphemes.size(), 31);
  for (const QString& m : morphemes) EXPECT_TRUE(Gen::isReduplicableMorpheme(m)) << m.toStdString();
  // A morpheme that is already doubled does not count as one, nor does the empty string.
  for (const char* other : {"慢慢", "的", "地", "", "a", "集"})
    EXPECT_FALSE(Gen::isReduplicableMorpheme(QString::fromUtf8(other))) << other;
}

TEST_F(PhoneticCandidateTest, PinyinIndexListsEveryIdeographOnce) {
  const QHash<QString, QStringList>& index = Gen::pinyinIndex();
  QSet<QString> listed;
  int total = 0;
  for (auto it = index.cbegin(); it != index.cend(); ++it) {
    ASSERT_FALSE(it.key().isEmpty());
    // Keys are bare syllables: no tone digits, no tone marks and no ü.
    for (QChar ch : it.key()) ASSERT_TRUE(ch >= u'a' && ch <= u'z') << it.key().toStdString();
    const QStringList& characters = it.value();
    for (int k = 0; k < characters.size(); ++k) {
      const char32_t cp = firstScalar(characters[k]);
      ASSERT_TRUE(cp >= 0x4E00 && cp <= 0x9FFF);
      // The strict comparison also rules out the same character twice under one key. Repeats under
      // different keys are caught after the loop, where the total must equal the size of the set.
      if (k > 0) ASSERT_LT(static_cast<unsigned>(firstScalar(characters[k - 1])), static_cast<unsigned>(cp)) << "ascending code points under " << it.key().toStdString();
      ASSERT_EQ(Gen::tonelessPinyin(characters[k]), it.key());
      listed.insert(characters[k]);
      ++total;
    }
  }
  EXPECT_EQ(total, listed.size()) << "a character under two keys";
  // Checks the other direction: an ideograph absent from the index must have no reading, so the
  // index and tonelessPinyin cannot disagree about which characters are covered.
  for (char32_t cp = 0x4E00; cp <= 0x9FFF; ++cp) {
    QString character;
    appendScalar(character, cp);
    if (!listed.contains(character)) EXPECT_EQ(Gen::tonelessPinyin(character), QString()) << "unlisted U+" << std::hex << static_cast<unsigned>(cp);
  }
  EXPECT_GT(total, 20000) << "nearly every ideograph has a reading";
  // The range from 0x4E00 to 0x9FFF holds 20,992 code points, so a larger total would mean
  // repeats.
  EXPECT_LE(total, 20992);
  EXPECT_TRUE(index.value(QStringLiteral("zhong")).contains(QStringLiteral("中")));
  EXPECT_TRUE(index.value(QStringLiteral("lu")).contains(QStringLiteral("绿"))) << "ü loses its diaeresis";
  // Characters that differ only in tone share a key.
  EXPECT_TRUE(index.value(QStringLiteral("yuan")).contains(QStringLiteral("园")));
  EXPECT_TRUE(index.value(QStringLiteral("yuan")).contains(QStringLiteral("远")));
}

TEST_F(PhoneticCandidateTest, DictionaryWordSpan) {
  // A span holds the word's length, its first position and the position after its last. In 去公园玩
  // the word 公园 fills positions 1 and 2, which gives 2, 1, 3. Positions outside the sentence give
  // no span.
  const struct {
    const char* sentence;
    int position;
    std::optional<Gen::WordSpan> expected;
    const char* why;
  } cases[] = {
      {"去公园玩", 2, Gen::WordSpan{2, 1, 3}, "a two-character word"},
      {"去公园玩", 0, std::nullopt, "去 belongs to no longer word"},
      {"公援玩", 1, Gen::WordSpan{3, 0, 3}, "the longer word wins"},
      {"公园天气", 1, Gen::WordSpan{2, 0, 2}, "only windows containing the position count"},
      {"公园", 5, std::nullopt, "outside the characters"},
      {"公园", -1, std::nullopt, "negative position"},
      {"公,园", 0, std::nullopt, "a window with punctuation is no word"},
  };
  for (const auto& c : cases) {
    const std::optional<Gen::WordSpan> span = Gen::dictionaryWordSpan(graphemeClusters(QString::fromUtf8(c.sentence)), c.position);
    EXPECT_EQ(span.has_value(), c.expected.has_value()) << c.why;
    // The expectation before this does not stop the test, so both sides are checked again before
    // they are dereferenced.
    if (span && c.expected) EXPECT_EQ(*span, *c.expected) << c.why;
  }
}

// 元 comes before 园 by code point, so 公元 takes the second same-syllable place and 公园 falls to the
// cap.
TEST_F(PhoneticCandidateTest, CandidatesOfOnePositionAreCappedAndRanked) {
  // Same-syllable first, the longer word (公援玩) before the shorter ones,
  // equals by code point; at most two same-syllable (公园 is left out) and
  // four near-syllable candidates (公运 is left out).
  EXPECT_EQ(show(Gen::generate(QStringLiteral("去公圆玩"), {}, 32)),
            show(list({"去公援玩", "去公元玩", "去公允玩", "去公宴玩", "去公演玩", "去公言玩"})));
  EXPECT_EQ(show(Gen::generate(QStringLiteral("去公圆玩"), {}, 3)), show(list({"去公援玩", "去公元玩", "去公允玩"})));

  // The ranked list before the caps carries every word the replacement forms.
  const std::vector<Gen::RankedCandidate> ranked = Gen::rankedCandidates(QStringLiteral("去公圆玩"), {});
  // All three same-syllable and five near-syllable words are present, as no cap applies yet. Each
  // replaces position 2, so the other characters add nothing.
  ASSERT_EQ(ranked.size(), 8u);
  for (const Gen::RankedCandidate& candidate : ranked) {
    EXPECT_EQ(candidate.position, 2);
    const bool longWord = candidate.text == QStringLiteral("去公援玩");
    // 公援玩 scores 1.0 + 0.12 = 1.12, 公元 1.08 and 公允 0.82 + 0.08 = 0.90. The bonus for a longer word
    // is smaller than the gap between the syllable classes, so it only reorders candidates within
    // a class.
    EXPECT_DOUBLE_EQ(candidate.score, (candidate.exactSyllable ? 1.0 : 0.82) + (longWord ? 0.12 : 0.08))
        << candidate.text.toStdString();
  }
}

// The first pass takes 公元 for 圆 and 天气 for 汽, the second takes 公园. 汽 has nothing more to offer, so
// the fourth place goes back to 圆 with 公允.
TEST_F(PhoneticCandidateTest, PositionsAreInterleaved) {
  // 圆 and 汽 are both misheard: each pass takes one candidate per position.
  EXPECT_EQ(show(Gen::generate(QStringLiteral("公圆天汽"), {}, 4)),
            show(list({"公元天汽", "公圆天气", "公园天汽", "公允天汽"})));
}

TEST_F(PhoneticCandidateTest, WordsAndFunctionWordsAreNotReplaced) {
  // 公园 and 他楼 do have sound-alike replacements, so their empty results come from the protection of
  // words and pronouns and not from a lack of candidates.
  const struct {
    const char* sentence;
    std::vector<const char*> expected;
    const char* why;
  } cases[] = {
      {"公园", {}, "both characters belong to a word, although 公元 sounds alike"},
      {"踏楼", {"塔楼"}, "a content character that forms a word when replaced"},
      {"他楼", {}, "a pronoun is never replaced, nor is a word formed across it (他搂)"},
      {"公", {}, "one character"},
  };
  for (const auto& c : cases) {
    QStringList expected;
    for (const char* e : c.expected) expected.append(QString::fromUtf8(e));
    EXPECT_EQ(show(Gen::generate(QString::fromUtf8(c.sentence), {}, 32)), show(expected)) << c.why;
  }
}

TEST_F(PhoneticCandidateTest, GuidesChooseThePositionsSearched) {
  const QString sentence = QStringLiteral("去公圆玩");
  // This is the full list for 圆, the same as without guides. A guide decides only where to search,
  // not which candidates are found there.
  const std::string candidatesAtYuan = show(list({"去公援玩", "去公元玩", "去公允玩", "去公宴玩", "去公演玩", "去公言玩"}));
  // With guides of another length, the common prefix and suffix are set aside. 去公园园玩 shares 去公 and
  // 玩, which leaves 圆 to search. 去公圆的玩 shares 去公圆 and 玩, which leaves nothing. 公圆玩 leaves only 去,
  // which has no candidates.
  const struct {
    std::vector<const char*> guides;
    std::string expected;
    const char* why;
  } cases[] = {
      {{"去公圆玩"}, "", "a guide equal to the sentence searches nothing"},
      {{"区公圆玩"}, "", "a same-length guide differing at 去 only"},
      {{"去公园玩"}, candidatesAtYuan, "a same-length guide differing at 圆"},
      {{"区公圆玩", "去公园玩"}, candidatesAtYuan, "positions of all guides are searched"},
      {{"去公园园玩"}, candidatesAtYuan, "a longer guide: the span between common prefix and suffix"},
      {{"去公圆的玩"}, "", "a longer guide differing after 圆"},
      {{"去公圆玩了"}, "", "the sentence is a prefix of the guide"},
      {{"公圆玩"}, "", "a shorter guide missing 去"},
  };
  for (const auto& c : cases) {
    QStringList guides;
    for (const char* g : c.guides) guides.append(QString::fromUtf8(g));
    EXPECT_EQ(show(Gen::generate(sentence, guides, 32)), c.expected) << c.why;
  }
}

TEST_F(PhoneticCandidateTest, ReduplicationsComeFirst) {
  const QString sentence = QStringLiteral("慢地去公圆玩");
  EXPECT_EQ(show(Gen::generate(sentence, {}, 1)), show(list({"慢慢地去公圆玩"})));
  // Guides limit the search for replacements but not the doublings, so 慢慢 appears even though no
  // position differs.
  EXPECT_EQ(show(Gen::generate(sentence, {sentence}, 32)), show(list({"慢慢地去公圆玩"})))
      << "guides equal to the sentence leave only the reduplication";
  const QStringList all = Gen::generate(sentence, {}, 32);
  ASSERT_FALSE(all.isEmpty());
  EXPECT_EQ(all.front(), QStringLiteral("慢慢地去公圆玩"));
  EXPECT_TRUE(all.contains(QStringLiteral("慢地去公元玩")));
  // A limit of zero also holds back the doublings.
  EXPECT_TRUE(Gen::generate(sentence, {}, 0).isEmpty());
}

TEST_F(PhoneticCandidateTest, ConcurrentCallsAgree) {
  // The list is const, so indexing it from several threads only reads and never detaches the
  // shared data.
  const QStringList sentences = list({"去公圆玩", "公圆天汽", "慢地走，快地跑", "踏楼"});
  std::vector<QStringList> expected;
  // The reference results are computed on one thread, before any other thread exists.
  for (const QString& s : sentences) expected.push_back(Gen::generate(s, {}, 32));
  // Those calls filled the cache. Emptying it makes the threads start with missing entries and
  // fill them at the same time, while later rounds can find them already there.
  Gen::wordCache().clear();
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so the counters need no lock.
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value because the loop changes t while earlier threads are
    // still running.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round)
        for (int k = 0; k < sentences.size(); ++k)
          if (Gen::generate(sentences[k], {}, 32) != expected[static_cast<std::size_t>(k)]) ++mismatches[t];
    });
  }
  // All threads must finish before the counters are read and before the locals they refer to are
  // destroyed.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace vorlane
