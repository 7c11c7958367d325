/*
 * Runs tables of Chinese and mixed texts through the WordBreaker functions and builds random but
 * repeatable transcripts for larger checks. generatedTranscript makes a text, timedWords cuts it
 * into words with times, and checkSegmentKeepsTheWordsInOrder sends these through
 * SpeechSegmenter::segment and compares the lines with the words.
 * checkIncompleteEndingOnGrowingText uses the same generator to compare two computations of one
 * answer. The checks report with non-fatal macros, so a failed case does not stop the ones after
 * it.
 */
#include "word_breaker_cases.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/segmenter/speech_segmenter.h"
#include "segmentation/word_breaker/word_breaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vorlane::test {

std::string show(const WordBreaker::BoundarySet& set) {
  std::string out = "{";
  // out starts with one brace, so its size exceeds 1 only from the second offset on, and the
  // separator stands between offsets.
  for (int b : set) out += (out.size() > 1 ? ", " : "") + std::to_string(b);
  return out + "}";
}

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

void checkBoundaryCases() {
  EXPECT_EQ(show(WordBreaker::boundaries(QString())), "{0}");
  EXPECT_EQ(show(WordBreaker::boundaries(q("。。"))), "{0, 2}") << "no tokens: both ends";
  EXPECT_EQ(show(WordBreaker::boundaries(q("我们（"))), "{0}") << "the end after （ goes";

  // Offsets that no dictionary can make a boundary.
  const struct {
    const char* text;
    // Counted in characters from the start: 3 in 我们使用工具 is the place between 使 and 用.
    int offset;
    const char* why;
  } never[] = {
      {"我们使用工具", 3, "inside 使用"},
      {"开始进行研究", 3, "inside 进行"},
      {"我们的团队很好", 3, "start of 团队"},
      {"他们来了", 3, "before 了"},
      {"我们的书", 2, "before 的"},
      {"看《三体》", 2, "after 《"},
      {"说（笑）", 2, "after （"},
      {"天空是蓝色", 5, "the end of a text ending in 蓝色"},
      {"我们是人", 3, "before the suffix character 人"},
      {"三次", 1, "次 after a numeral"},
      {"三代人", 1, "代 after a numeral"},
      {"玛丽·居里", 2, "before ·"},
      {"艾萨克・牛顿", 4, "after ・"},
      {"查尔斯‧狄更斯", 3, "before ‧"},
  };
  for (const auto& c : never) {
    EXPECT_EQ(WordBreaker::boundaries(q(c.text)).count(c.offset), 0u)
        << c.text << " at " << c.offset << ": " << c.why << " " << show(WordBreaker::boundaries(q(c.text)));
  }
  // The text differs from 天空是蓝色 above in its last character alone, so the missing end there
  // depends on the ending 蓝色 and not on being the end of a text.
  EXPECT_EQ(WordBreaker::boundaries(q("天空是蓝的")).count(5), 1u) << "other ends stay";
  // The e with its combining accent is one character of two UTF-16 units, so four units make three
  // characters and the end is 3, not 4.
  EXPECT_EQ(show(WordBreaker::boundaries(q("e\u0301t\u00e9"))), "{0, 3}") << "offsets count characters, not units";

  const WordBreaker::BoundarySet set{3, 7};
  // The arguments after the set are target, radius, lower limit, upper limit and fallback. With
  // target 5 and radius 2 both members are candidates; radius 1 reaches only from 4 to 6 and finds
  // none.
  EXPECT_EQ(WordBreaker::nearest(set, 5, 2, 0, 10, -1), 3) << "the lower at equal distance";
  EXPECT_EQ(WordBreaker::nearest(set, 5, 1, 0, 10, -1), -1) << "out of the radius";
  EXPECT_EQ(WordBreaker::nearest(set, 5, 2, 3, 10, -1), 7) << "limits are exclusive";
  EXPECT_EQ(WordBreaker::nearest(set, 7, 0, 0, 10, -1), 7);
  EXPECT_EQ(WordBreaker::nearest(set, 5, 2, 0, 7, 99), 3);
  // The limits 3 and 7 shut out both members at once, so no candidate is left.
  EXPECT_EQ(WordBreaker::nearest(set, 5, 2, 3, 7, 99), 99) << "the fallback is returned as is";
}

void checkLineEdgeCases() {
  const struct {
    const char* text;
    bool incomplete;
    const char* why;
  } endings[] = {
      {"", false, "empty"},
      {"他们已经", true, "ends with 已经"},
      {"他们已经。", false, "the stop mark is the ending"},
      {"按照计划去", true, "去 after 按照"},
      {"我们去", false, ""},
      {"同一", true, "同一"},
      {"同一种", true, "a same-one phrase"},
      {"同一个", true, "ends with 一个"},
      {"这是我的。", false, "的 before a stop mark"},
      {"这是我们的 ！", false, "的, a space, a stop mark"},
      {"因为", true, "a conjunction"},
      {"  我们可以\n", true, "trimmed first"},
      {"一共三个", false, "a total and a numeral before the measure word"},
      {"一共很多个", true, "a total, but no numeral before the measure word"},
  };
  for (const auto& c : endings) {
    // The table goes through both computations, because hasIncompleteEnding has to agree with the
    // whole-text one. checkIncompleteEndingOnGrowingText repeats the comparison on long texts.
    EXPECT_EQ(WordBreaker::hasIncompleteEnding(q(c.text)), c.incomplete) << c.text << ": " << c.why;
    EXPECT_EQ(WordBreaker::detail::hasIncompleteEndingOfWholeText(q(c.text)), c.incomplete) << c.text;
  }

  const struct {
    const char* text;
    bool dependent;
  } beginnings[] = {
      {"的东西", true},   {"了", true},       {"因为下雨", true}, {"红色的车", true}, {"个人", true},
      {"三个人", true},   {"和他们", true},   {"上的书", true},   {"的确如此", false}, {"了解", false},
      {"因此", false},    {"我的车", false},  {"或许他的", false}, {"第一次", false}, {"三", false},
      {"", false},        {"  的东西\n", true},
  };
  // A first character can be dependent by itself but not as part of a word: 了 gives true and 了解
  // false, 的东西 gives true and 的确如此 false. A numeral needs its measure word: 三个人 is dependent, 三
  // alone is not.
  for (const auto& c : beginnings) {
    EXPECT_EQ(WordBreaker::hasDependentBeginning(q(c.text)), c.dependent) << c.text;
  }

  EXPECT_TRUE(WordBreaker::hasClosingCadence(q("  走了\n")));
  EXPECT_TRUE(WordBreaker::hasClosingCadence(q("好吗")));
  EXPECT_FALSE(WordBreaker::hasClosingCadence(q("我们")));
  EXPECT_FALSE(WordBreaker::hasClosingCadence(QString()));

  // -8.0 is the fixed result for texts with fewer than two characters or with no words, so an
  // exact comparison fits here.
  EXPECT_EQ(WordBreaker::clauseCompleteness(QString()), -8.0);
  EXPECT_EQ(WordBreaker::clauseCompleteness(q("好")), -8.0) << "one character";
  EXPECT_EQ(WordBreaker::clauseCompleteness(q(" 好\n")), -8.0) << "one character once trimmed";
  EXPECT_EQ(WordBreaker::clauseCompleteness(q("。，")), -8.0) << "no words";
}

void checkLegalBoundaryCases() {
  const struct {
    const char* text;
    int offset;
    bool legal;
    const char* why;
  } cases[] = {
      {"三个", 1, false, "a numeral and its measure word"},
      {"我们把它", 3, false, "after a disposal marker"},
      {"看一下", 1, false, "a trial verb before 一下"},
      {"《三体》", 1, false, "after 《"},
      {"《三体》", 2, false, "inside the title"},
      {"《三体》", 3, false, "before 》"},
      {"《三体》", 4, true, "the end"},
      {"《三体》和《球状闪电》", 4, true, "after the first title"},
      {"《三体》和《球状闪电》", 8, false, "inside the second title"},
      {"e-mail", 1, false, "before the hyphen"},
      {"e-mail", 2, false, "after the hyphen"},
      {"iPhone 15", 6, false, "before the space"},
      {"iPhone 15", 7, false, "after the space"},
      {"三月到五月", 2, false, "a time unit before a range word"},
      {"3年", 1, false, "a number before a time unit"},
      {"几年", 1, true, "几 is no number character"},
      {"在会议中我们讨论", 4, false, "a location frame before a pronoun"},
      {"这个问题", 2, false, "a demonstrative and its noun"},
      {"我喜欢那些红的、绿的、蓝的", 5, true, "the enumeration exception"},
      {"我喜欢那些红的、绿的", 5, false, "one 、 is no enumeration"},
      {"独立思考", 2, false, "独立思考"},
      {"我们使用工具", 3, false, "inside 使用"},
      {"为什么把它", 3, false, "么 before 把"},
      {"在《三体》里", 5, false, "a closing bracket before 里"},
      {"玛丽·居里", 2, false, "before the middle dot of a name"},
      {"玛丽·居里", 3, false, "after the middle dot of a name"},
      {"艾萨克・牛顿", 3, false, "before the katakana middle dot"},
      {"艾萨克・牛顿", 4, false, "after the katakana middle dot"},
      {"查尔斯‧狄更斯", 3, false, "before the hyphenation point"},
      {"查尔斯‧狄更斯", 4, false, "after the hyphenation point"},
      {"A4上", 2, false, "a Latin letter or digit before a position character"},
      {"他们", 0, true, "offset 0"},
      {"他们", 2, true, "the end"},
      {"他们", 9, true, "beyond the end"},
      {"", 1, true, "empty text"},
      {"我们走了", 2, true, "an ordinary word boundary"},
  };
  // Offset 0, the end and offsets beyond it are legal, so 他们 gives true at 0, 2 and 9. In the two
  // texts with 那些, offset 5 lies before 红 and is legal only where two 、 join three descriptors.
  for (const auto& c : cases) {
    EXPECT_EQ(WordBreaker::isLegalBoundary(q(c.text), c.offset), c.legal) << c.text << " at " << c.offset << ": " << c.why;
  }

  // These predicates take the two sides of a possible cut as separate texts instead of a text and
  // an offset.
  EXPECT_FALSE(WordBreaker::separatesNounFromNumberDesignation(q("Room"), q("3号")));
  EXPECT_FALSE(WordBreaker::separatesNounFromNumberDesignation(q("站台"), q("号码")));
  EXPECT_FALSE(WordBreaker::separatesNounFromNumberDesignation(q("站台"), q("33")));
  // The two calls differ only in the 、 after the first 的; without it the right side does not go on
  // as a list.
  EXPECT_TRUE(WordBreaker::separatesCoordinatedDescriptors(q("那些红"), q("的、绿的")));
  EXPECT_FALSE(WordBreaker::separatesCoordinatedDescriptors(q("那些红"), q("的绿的")));
  EXPECT_FALSE(WordBreaker::separatesFramedSubjectFromPredicate(q("在会议中我们"), QString()));
}

QString generatedTranscript(int characters, unsigned seed) {
  static const char* const pool[] = {
      "我们", "已经", "按照", "计划", "去", "了", "的", "三", "个", "人", "一共", "同一", "种", "使用", "工具",
      "喜欢", "这个", "问题", "因为", "下雨", "所以", "没有", "准备", "开始", "上", "成", "为", "向", "进", "台",
      "iPhone", "15", "e-mail", "，", "。", "？", "！", "、", " ", "：", "《", "》", "（", "）", "吗", "呢", "好",
      "他们", "正在", "走", "到", "家", "东西", "讨论", "会议", "中", "第一", "次", "蓝色", "天空", "很", "是",
  };
  constexpr unsigned poolSize = sizeof(pool) / sizeof(pool[0]);
  QString out;
  unsigned state = seed;
  // The loop ends as soon as the length is reached. The longest pool entries have 6 characters, so
  // the text can be up to 5 characters longer than asked; a count of 0 gives an empty text.
  while (characterCount(out) < characters) {
    // A linear congruential step. Unsigned overflow wraps by definition, so the same seed gives
    // the same text again. The index below drops the lowest bits, which repeat after short cycles
    // in such a generator.
    state = state * 1103515245u + 12345u;
    out += QString::fromUtf8(pool[(state >> 8) % poolSize]);
  }
  return out;
}

std::vector<TimedWord> timedWords(const QString& text, unsigned seed) {
  const QStringList chars = graphemeClusters(text);
  std::vector<TimedWord> out;
  unsigned state = seed;
  double t = 0;
  for (qsizetype i = 0; i < chars.size();) {
    state = state * 1103515245u + 12345u;
    // 1 to 3 characters, cut to what is left at the end of the text. The result is at least 1, so
    // i advances in each round and the loop ends.
    const qsizetype length = std::min<qsizetype>(1 + (state >> 8) % 3, chars.size() - i);
    // About one word in seven gets a pause. The second remainder runs from 0 to 15, which gives
    // 0.3 + 0.0 up to 0.3 + 1.5 s. A pause can also come before the first word, so the times need
    // not start at 0.
    if ((state >> 12) % 7 == 0) t += 0.3 + ((state >> 16) % 16) / 10.0;
    const QString word = chars.mid(i, length).join(QString());
    // At t = 1.0 a word of 3 characters runs from 1.0 to 1.6, and without a pause the next one
    // starts at 1.6.
    out.emplace_back(word, t, t + 0.2 * static_cast<double>(length), 0.9);
    t += 0.2 * static_cast<double>(length);
    i += length;
  }
  return out;
}

void checkSegmentKeepsTheWordsInOrder(int characters, unsigned seed) {
  // seed picks the text only; word lengths and pauses come from the default seed of timedWords.
  const auto words = timedWords(generatedTranscript(characters, seed));
  const auto items = SpeechSegmenter::segment(words);
  QString spoken;
  for (const auto& w : words) spoken += w.text;
  QString written;
  for (const auto& item : items) written += item.text;
  // Both sides go through alignmentText, so the comparison is about letters, digits and their
  // order, not about marks or spaces that differ between lines and words.
  EXPECT_EQ(TextUtil::alignmentText(written), TextUtil::alignmentText(spoken)) << characters;
  for (std::size_t k = 0; k < items.size(); ++k) {
    EXPECT_LE(items[k].start, items[k].end);
    // Neighbouring lines may touch; 1e-9 absorbs the rounding of times that were summed up in
    // steps.
    if (k + 1 < items.size()) EXPECT_LE(items[k].end, items[k + 1].start + 1e-9);
  }
}

void checkIncompleteEndingOnGrowingText(int characters, int prefixes) {
  const QString text = generatedTranscript(characters);
  const std::vector<int> bounds = graphemeBoundaries(text);
  const int n = static_cast<int>(bounds.size()) - 1;
  int differences = 0;
  int incomplete = 0;
  for (int i = 1; i <= prefixes; ++i) {
    // bounds holds n + 1 unit offsets, so a prefix never ends inside a character, and i = prefixes
    // gives the whole text. With n = 6000 and 600 prefixes each step adds 10 characters. The
    // product is formed as long long so that it does not overflow int.
    const QString prefix = text.left(bounds[static_cast<std::size_t>(static_cast<long long>(n) * i / prefixes)]);
    const bool fast = WordBreaker::hasIncompleteEnding(prefix);
    const bool whole = WordBreaker::detail::hasIncompleteEndingOfWholeText(prefix);
    incomplete += whole ? 1 : 0;
    // The increment runs only when the answers differ. Each difference is counted, but just the
    // first five are printed.
    if (fast != whole && ++differences <= 5) {
      ADD_FAILURE() << "prefix of " << prefix.size() << " units ending …" << prefix.right(30).toStdString()
                    << ": tail " << fast << ", whole text " << whole;
    }
  }
  EXPECT_EQ(differences, 0);
  // With 600 prefixes each answer has to come up more than 30 times. Otherwise a function that
  // returned one fixed value could pass.
  EXPECT_GT(incomplete, prefixes / 20) << "the text exercises both answers";
  EXPECT_LT(incomplete, prefixes - prefixes / 20);
}

}  // namespace vorlane::test
