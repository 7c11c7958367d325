/*
 * Checks the restart resolver on hand-timed Chinese word lists, first its two passes one by one
 * and then both together through resolve. Most tests write a sentence in a small notation, which
 * spoken turns into timed words, and compare the joined text that comes back. Where times matter,
 * expectWords compares each word's text, start and end. The cases come in pairs on either side of
 * a limit, such as a gap, a length or a count, so a changed threshold in the resolver shows up as
 * one named failing case.
 */
#include "repair/asr_restart_resolver.h"

#include <gtest/gtest.h>

#include <string>

// These tests run on the real jieba dictionary that the install script puts
// in place: which doubled characters count as stutters depends on its words.

namespace vorlane {
namespace {

constexpr double kCharacter = 0.2;  // seconds per spoken character

// Words written as space-separated tokens, each character lasting 0.2 s;
// "|" inserts a pause of 0.6 s and "~" one of 0.2 s before the next word.
std::vector<TimedWord> spoken(const QString& notation) {
  std::vector<TimedWord> words;
  double t = 0;
  for (const QString& token : notation.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // A pause token adds no word. It only moves the clock, so it shows as a gap between one word's
    // end and the next word's start: "我们 | 我们" gives 0–0.4 and 1.0–1.4.
    if (token == QLatin1String("|")) {
      t += 0.6;
    } else if (token == QLatin1String("~")) {
      t += 0.2;
    } else {
      // The size counts UTF-16 units, which equals characters for the text used here. A comma
      // token is a word too and takes 0.2 s like any other character.
      const double end = t + kCharacter * static_cast<double>(token.size());
      words.emplace_back(token, t, end);
      t = end;
    }
  }
  return words;
}

// Word boundaries, times and confidences are lost here, so a test that compares only this text
// does not notice a word that was split or moved in time.
QString joined(const std::vector<TimedWord>& words) {
  QString text;
  for (const TimedWord& word : words) text += word.text;
  return text;
}

// The generated characters start at 0x5000 and stay within the Basic Multilingual Plane, so each
// becomes one QChar and QString sizes equal character counts.
QString fromScalars(const std::u32string& text) {
  return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

// Used for input and expectation alike. It carries no confidence, so a test that cares about
// confidence has to check it separately.
struct Word {
  QString text;
  double start;
  double end;
};

void expectWords(const std::vector<TimedWord>& words, const std::vector<Word>& expected) {
  // The assertion keeps the loop from indexing past the shorter list. It leaves only this helper,
  // though, not the test that called it, so a caller that goes on to index the words needs its own
  // size check.
  ASSERT_EQ(words.size(), expected.size()) << joined(words).toStdString();
  for (std::size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "word " << i);
    EXPECT_EQ(words[i].text, expected[i].text);
    // The tolerance absorbs rounding, as the times come from repeated sums and shares of 0.2,
    // which has no exact binary form.
    EXPECT_NEAR(words[i].start, expected[i].start, 1e-9);
    EXPECT_NEAR(words[i].end, expected[i].end, 1e-9);
  }
}

// --- single-character stutters ---

TEST(ASRRestartResolverStutters, DoubledOneCharacterWordsSaidQuickly) {
  struct Case {
    const char* name;
    std::vector<Word> in;
    std::vector<Word> out;
  };
  const QString ta = QStringLiteral("他");
  const QString shuo = QStringLiteral("说");
  // When a copy goes, the last one stays with its own times. Characters inside a word share its
  // duration evenly: 他他说 over 0.9 s gives 0.3 s each, so 他说 starts at 0.3. The 0.5 s case uses
  // 0.25 and 0.75, which are exact in binary, so the gap is exactly the limit and shows that the
  // limit itself no longer counts as short.
  const std::vector<Case> cases = {
      {"short gap: the second copy keeps its times", {{ta, 0, 0.2}, {ta, 0.3, 0.5}, {shuo, 0.5, 0.8}},
       {{ta, 0.3, 0.5}, {shuo, 0.5, 0.8}}},
      {"overlap counts as a short gap", {{ta, 0, 0.3}, {ta, 0.2, 0.5}, {shuo, 0.5, 0.8}},
       {{ta, 0.2, 0.5}, {shuo, 0.5, 0.8}}},
      {"gap of exactly 0.5 s", {{ta, 0, 0.25}, {ta, 0.75, 1.0}, {shuo, 1.0, 1.25}},
       {{ta, 0, 0.25}, {ta, 0.75, 1.0}, {shuo, 1.0, 1.25}}},
      {"inside one word", {{QStringLiteral("他他说"), 0, 0.9}}, {{QStringLiteral("他说"), 0.3, 0.9}}},
      {"three copies", {{ta, 0, 0.2}, {ta, 0.2, 0.4}, {ta, 0.4, 0.6}, {shuo, 0.6, 0.8}},
       {{ta, 0.4, 0.6}, {shuo, 0.6, 0.8}}},
      {"second copy inside a longer token (我 / 我们)", {{QStringLiteral("我我们"), 0, 0.6}},
       {{QStringLiteral("我我们"), 0, 0.6}}},
      {"only the free copies go (我 / 我 / 我们)", {{QStringLiteral("我我我们去公园"), 0, 1.4}},
       {{QStringLiteral("我我们去公园"), 0.2, 1.4}}},
      {"laughter is a word", {{QStringLiteral("哈哈哈哈哈哈"), 0, 1.2}}, {{QStringLiteral("哈哈哈哈哈哈"), 0, 1.2}}},
      {"a mark between the copies", {{QStringLiteral("他，"), 0, 0.4}, {QStringLiteral("他说"), 0.4, 0.8}},
       {{QStringLiteral("他，"), 0, 0.4}, {QStringLiteral("他说"), 0.4, 0.8}}},
      {"fewer than three characters", {{ta, 0, 0.2}, {ta, 0.2, 0.4}}, {{ta, 0, 0.2}, {ta, 0.2, 0.4}}},
      {"doubled Latin letter", {{QStringLiteral("a"), 0, 0.2}, {QStringLiteral("a"), 0.2, 0.4}, {shuo, 0.4, 0.6}},
       {{QStringLiteral("a"), 0, 0.2}, {QStringLiteral("a"), 0.2, 0.4}, {shuo, 0.4, 0.6}}},
      {"doubled digit", {{QStringLiteral("1"), 0, 0.2}, {QStringLiteral("1"), 0.2, 0.4}, {QStringLiteral("号"), 0.4, 0.6}},
       {{QStringLiteral("1"), 0, 0.2}, {QStringLiteral("1"), 0.2, 0.4}, {QStringLiteral("号"), 0.4, 0.6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TimedWord> in;
    for (const Word& w : c.in) in.emplace_back(w.text, w.start, w.end);
    expectWords(ASRRestartResolver::removingSingleCharacterStutters(in), c.out);
  }
}

// --- restarts ---

TEST(ASRRestartResolverRestarts, RestartedPhrasesGoDeliberateRepeatsStay) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;  // the words' texts joined
  };
  // Whatever stands between two copies goes with the first: in 我们今天上午说我们今天 the three characters
  // 上午说 disappear too, while a fourth between them keeps everything. Three-character phrases must
  // follow each other directly, and at least two characters must come after the second copy.
  const std::vector<Case> cases = {
      {"restarted phrase", "我们 今天 我们 今天 要 讲 一下", "我们今天要讲一下"},
      {"comma between the copies", "我们 今天 ， 我们 今天 要 讲 一下", "我们今天，我们今天要讲一下"},
      {"pause between the copies", "我们 今天 | 我们 今天 要 讲 一下", "我们今天我们今天要讲一下"},
      {"repeated after a comma", "好好学习 ， 好好学习 ， 我们 一起 加油", "好好学习，好好学习，我们一起加油"},
      // The separated pair protects its second copy from the third.
      {"third copy after a separated pair", "好好学习 ， 好好学习 好好学习 吧 我们", "好好学习，好好学习好好学习吧我们"},
      {"third copy after a paused pair", "好好学习 | 好好学习 好好学习 吧 我们", "好好学习好好学习好好学习吧我们"},
      {"unseparated pair", "好好学习 好好学习 吧 我们 走", "好好学习吧我们走"},
      {"laughter", "哈哈哈哈哈哈 我们 走 吧", "哈哈哈哈哈哈我们走吧"},
      {"three characters said again at once", "我 今天 我 今天 要 讲 一下", "我今天要讲一下"},
      {"three characters said again later", "我 今天 呢 我 今天 要 讲 一下", "我今天呢我今天要讲一下"},
      {"four characters, three between", "我们 今天 上午 说 我们 今天 要 讲 一下", "我们今天要讲一下"},
      {"four characters, four between", "我们 今天 上午 去 说 我们 今天 要 讲 一下", "我们今天上午去说我们今天要讲一下"},
      {"one character after the copy", "我们 今天 我们 今天 要", "我们今天我们今天要"},
      {"two characters after the copy", "我们 今天 我们 今天 要 讲", "我们今天要讲"},
      // A slightly different earlier attempt before the first copy goes with it...
      {"earlier attempt", "我门今天我们今天讲我们今天讲一下", "我们今天讲一下"},
      // ...but never across a clause mark.
      {"earlier attempt behind a comma", "我门今天，我们今天讲我们今天讲一下", "我门今天，我们今天讲一下"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing as UTF-8 std::string makes a failure print readable text, and it compares contents
    // because one side is a std::string.
    EXPECT_EQ(joined(ASRRestartResolver::resolvingRestarts(spoken(QString::fromUtf8(c.in)))).toStdString(), c.out);
  }
}

TEST(ASRRestartResolverRestarts, DoubledConjunctionsSaidInOneBreath) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  };
  // A silence inside the first copy counts as much as one between the copies: 因 ends at 0.2 and 为
  // starts at 0.4, so both 因为 stay although they touch at 0.6. A spoken 呢 between them is no
  // silence and goes with the first copy.
  const std::vector<Case> cases = {
      {"no gap", "因为 因为 我们 今天 要 讲", "因为我们今天要讲"},
      {"inside one word", "因为因为 我们 今天 要 讲", "因为我们今天要讲"},
      {"gap of 0.2 s between", "因为 ~ 因为 我们 今天 要 讲", "因为因为我们今天要讲"},
      {"gap of 0.2 s inside the first", "因 ~ 为 因为 我们 今天 要 讲", "因为因为我们今天要讲"},
      {"a word between", "所以 呢 所以 我们 今天 要 讲", "所以我们今天要讲"},
      {"a comma between", "所以 ， 所以 我们 今天 要 讲", "所以，所以我们今天要讲"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(joined(ASRRestartResolver::resolvingRestarts(spoken(QString::fromUtf8(c.in)))).toStdString(), c.out);
  }
}

TEST(ASRRestartResolverRestarts, NearlyEqualAdjacentCopiesFromDifferentWords) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  };
  // The copies may differ in one character, but not in their last one. The space in the notation
  // matters, since it decides where a recognised word begins and so where an attempt can start.
  const std::vector<Case> cases = {
      // Only the first characters of two recognised words can start two attempts.
      {"inside one word", "我门今天我们今天要讲", "我门今天我们今天要讲"},
      {"second copy right", "我门今天 我们今天要讲", "我们今天要讲"},
      // 门 makes no word where 们 makes 我们: the first copy's character is taken.
      {"second copy misheard", "我们今天 我门今天要讲", "我们今天要讲"},
      {"copies differ in two places", "我们今天 你门今天要讲", "我们今天你门今天要讲"},
      {"last characters differ", "今天我们 今天我门要讲", "今天我们今天我门要讲"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(joined(ASRRestartResolver::resolvingRestarts(spoken(QString::fromUtf8(c.in)))).toStdString(), c.out);
  }
}

TEST(ASRRestartResolverRestarts, ReplacedCharacterKeepsItsTimes) {
  // The first word covers 0–0.8 and goes. The second covers 0.8–2.0 and stays, with 们 put in place
  // of 门, so the text comes from both copies but the times from the second alone.
  expectWords(ASRRestartResolver::resolvingRestarts(spoken(QStringLiteral("我们今天 我门今天要讲"))),
              {{QStringLiteral("我们今天要讲"), 0.8, 2.0}});
}

TEST(ASRRestartResolverRestarts, WordCutByARemovalComesBackAsTwoWords) {
  // 12 characters of 0.2 s each; 我们今天 at characters 2 to 5 goes.
  std::vector<TimedWord> words = {TimedWord(QStringLiteral("他说我们今天我们今天要讲"), 0.0, 2.4, 0.7)};
  const auto out = ASRRestartResolver::resolvingRestarts(words);
  // The removed characters 2 to 5 cover 0.4 to 1.2 s. Merging the rest into one word would stretch
  // it over that hole, so two words are expected.
  expectWords(out, {{QStringLiteral("他说"), 0.0, 0.4}, {QStringLiteral("我们今天要讲"), 1.2, 2.4}});
  // Repeated from expectWords because a failure there does not end this test, and the lines below
  // index both words.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].confidence, 0.7);
  EXPECT_EQ(out[1].confidence, 0.7);
}

TEST(ASRRestartResolverRestarts, CopiesFarApartInTimeStay) {
  // The second copy must start within 9 s of the first. One word, so that
  // only the phrase rule can apply; its 12 characters share its duration.
  for (const double perCharacter : {2.1, 2.4}) {
    SCOPED_TRACE(perCharacter);
    const std::vector<TimedWord> words = {TimedWord(QStringLiteral("我们今天我们今天要讲一下"), 0.0, 12 * perCharacter)};
    // The second copy starts four characters in: 4 × 2.1 = 8.4 s is near enough, 4 × 2.4 = 9.6 s
    // is not. The value 2.25 is simply 9 / 4, between the two.
    EXPECT_EQ(joined(ASRRestartResolver::resolvingRestarts(words)),
              perCharacter < 2.25 ? QStringLiteral("我们今天要讲一下") : QStringLiteral("我们今天我们今天要讲一下"));
  }
}

TEST(ASRRestartResolverRestarts, OnlyMostlyChineseTextOfBoundedSizeIsResolved) {
  std::u32string filler;
  // The characters are distinct so that the filler holds no repeat of its own, and the phrase at
  // the front stays the one thing to resolve.
  for (int i = 0; i < 589; ++i) filler += static_cast<char32_t>(0x5000 + i);  // 589 distinct characters
  struct Case {
    const char* name;
    std::vector<TimedWord> words;
    bool resolved;
  };
  const QString restart = QStringLiteral("我们今天我们今天要讲一下");  // 12 characters
  // The size limit is inclusive: 12 + 588 = 600 is resolved, 12 + 589 = 601 is not. For the share,
  // 13 / 20 = 0.65 passes and 13 / 21, about 0.62, does not.
  const std::vector<Case> cases = {
      {"600 characters", {TimedWord(restart, 0, 2.4), TimedWord(fromScalars(filler.substr(0, 588)), 2.4, 120)}, true},
      {"601 characters", {TimedWord(restart, 0, 2.4), TimedWord(fromScalars(filler), 2.4, 120)}, false},
      {"CJK share 13 / 20", {TimedWord(restart + QStringLiteral("吧"), 0, 2.6), TimedWord(QStringLiteral("abcdefg"), 2.6, 4)},
       true},
      {"CJK share 13 / 21", {TimedWord(restart + QStringLiteral("吧"), 0, 2.6), TimedWord(QStringLiteral("abcdefgh"), 2.6, 4)},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = ASRRestartResolver::resolvingRestarts(c.words);
    // The prefix tells the outcomes apart, because unresolved text goes on with 我们 again after
    // 我们今天 instead of 要讲.
    EXPECT_EQ(joined(out).startsWith(QStringLiteral("我们今天要讲")), c.resolved);
  }
  // Stutters are still removed from text that the restart gate refuses.
  const std::vector<TimedWord> tooLong = {TimedWord(QStringLiteral("他他说"), 0, 0.6),
                                          TimedWord(restart, 0.6, 3.0), TimedWord(fromScalars(filler), 3.0, 120)};
  // The input has 3 + 12 + 589 = 604 characters. Losing one 他 leaves 603, still above the limit,
  // so the doubled phrase has to stay.
  EXPECT_TRUE(joined(ASRRestartResolver::resolve(tooLong)).startsWith(QStringLiteral("他说我们今天我们今天要讲")));
}

TEST(ASRRestartResolverRestarts, AtMost32RemovalsPerCall) {
  // 40 groups of a four-character phrase said twice and one closing character,
  // all characters distinct across groups.
  QString text;
  std::vector<QString> phrases;
  char32_t next = 0x5000;
  for (int k = 0; k < 40; ++k) {
    std::u32string phrase;
    for (int i = 0; i < 4; ++i) phrase += next++;
    phrases.push_back(fromScalars(phrase));
    // The single closing character keeps neighbouring groups apart. With it a group has 9
    // characters, so the whole text has 40 × 9 + 3 = 363, below the 600 at which resolving would
    // stop.
    text += phrases.back() + phrases.back() + fromScalars(std::u32string(1, next++));
  }
  // Gives the last group enough text after its second copy; its closing character alone would be
  // one short of the two required.
  text += QStringLiteral("结束了");
  const QString out = joined(ASRRestartResolver::resolvingRestarts({TimedWord(text, 0, 0.2 * text.size())}));
  // Which groups go depends on rounding in their equal scores; how many does not.
  EXPECT_EQ(out.size(), text.size() - 32 * 4);
  int stillDoubled = 0;
  for (const QString& phrase : phrases) {
    EXPECT_TRUE(out.contains(phrase));
    // A group that was resolved holds its phrase once, so finding it twice in a row marks one left
    // over by the cap: 40 − 32 = 8.
    if (out.contains(phrase + phrase)) ++stillDoubled;
  }
  EXPECT_EQ(stillDoubled, 8);
}

TEST(ASRRestartResolverRestarts, InputComesBackAsItWasWhenNothingApplies) {
  // An empty word survives only when nothing was removed.
  std::vector<TimedWord> words = spoken(QStringLiteral("我们 今天 要 讲 一下 吧"));
  words.insert(words.begin() + 2, TimedWord(QString(), 0.4, 0.4));
  // Six spoken words plus the empty one make seven, and all seven must come back.
  EXPECT_EQ(ASRRestartResolver::resolve(words).size(), words.size());

  words = spoken(QStringLiteral("我们 今天 我们 今天 要 讲 一下"));
  words.insert(words.begin() + 5, TimedWord(QString(), 1.6, 1.6));
  const auto out = ASRRestartResolver::resolve(words);
  // Of eight words, the first 我们 and 今天 go as a restart and the empty one goes with the rebuild,
  // which leaves five.
  EXPECT_EQ(out.size(), 5u);
  EXPECT_EQ(joined(out), QStringLiteral("我们今天要讲一下"));

  EXPECT_TRUE(ASRRestartResolver::resolve({}).empty());
}

TEST(ASRRestartResolver, ResolveRemovesStuttersThenRestarts) {
  const auto out = ASRRestartResolver::resolve(spoken(QStringLiteral("他 他 说 我们 今天 我们 今天 要 讲 一下")));
  EXPECT_EQ(joined(out), QStringLiteral("他说我们今天要讲一下"));
  // Surviving words keep their original times and the holes are not closed: 说 ends at 0.6 and 我们
  // starts at 1.4, where the removed first attempt lay between them.
  expectWords(out, {{QStringLiteral("他"), 0.2, 0.4},
                    {QStringLiteral("说"), 0.4, 0.6},
                    {QStringLiteral("我们"), 1.4, 1.8},
                    {QStringLiteral("今天"), 1.8, 2.2},
                    {QStringLiteral("要"), 2.2, 2.4},
                    {QStringLiteral("讲"), 2.4, 2.6},
                    {QStringLiteral("一下"), 2.6, 3.0}});
}

}  // namespace
}  // namespace vorlane
