// The hybrid script aligner: search, script lines, inserted lines, noise
// clips and the report.

#include "words_support.h"
#include "repair/post/hybrid_aligner.h"

#include "core/text_util.h"
#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>

namespace vorlane {
namespace {

using namespace HybridAligner;
using test::ideographs;
using test::q;
using test::spokenWords;

// Takes the first list by value, so the caller's vector stays as it was. Nothing is sorted or
// shifted: the second part must already carry the later times.
std::vector<TimedWord> concat(std::vector<TimedWord> a, const std::vector<TimedWord>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class HybridAlignerTest : public ::testing::Test {
 protected:
  // gtest runs this once, before the suite's first test, so the dictionary path is set before any
  // align call below.
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt"));
  }
};

TEST_F(HybridAlignerTest, RecordsAndDefaults) {
  // Several tests below lean on these values without setting them, such as 0.35 for dropping a
  // sentence and 1.5 s with 4 characters for an inserted line. A changed default shifts their
  // expected results too.
  const Options o;
  EXPECT_EQ(o.suspectThreshold, 0.6);
  EXPECT_EQ(o.dropThreshold, 0.35);
  EXPECT_EQ(o.minGapDur, 1.5);
  EXPECT_EQ(o.minGapChars, 4);
  EXPECT_EQ(o.minInsertedConfidence, 0.65);
  EXPECT_EQ(o.lowConfidenceShare, 0.2);
  EXPECT_TRUE(o.followSpokenWording);
  EXPECT_EQ(o.spokenRevisionMinConfidence, 0.85);
  EXPECT_EQ(o.spokenRevisionMinCharConfidence, 0.8);
  EXPECT_EQ(o.spokenReplacementMinCharConfidence, 0.995);
  EXPECT_FALSE(o.dropUnspokenScriptWords);
  EXPECT_TRUE(o.dropInsertedClips);
  EXPECT_EQ(o.clipMinAnchorRatio, 0.8);
  EXPECT_EQ(o.clipMinSeconds, 3.0);
  EXPECT_EQ(o.clipMinChars, 8);
  EXPECT_EQ(o.clipMinFlatnessRatio, 2.5);
  // No flatness function is set by default; the clip tests supply their own.
  EXPECT_FALSE(o.audioFlatness);
  EXPECT_EQ(o.segmenter.target, 16);
  EXPECT_EQ(o.segmenter.hardMax, 22);
  EXPECT_EQ(o.segmenter.pauseBreak, 0.6);
  // With mergeMax unset, mergeLimit() gives the same 22 as hardMax.
  EXPECT_FALSE(o.segmenter.mergeMax);
  EXPECT_EQ(o.segmenter.mergeLimit(), 22);

  EXPECT_EQ(nlohmann::json(Source::inserted), "inserted");
  EXPECT_EQ(nlohmann::json("script").get<Source>(), Source::script);
  // Names are case-sensitive and an unknown one must throw. The JSON library's own enum macro
  // would instead quietly return the first listed value.
  EXPECT_THROW(nlohmann::json("Script").get<Source>(), std::exception);
}

TEST_F(HybridAlignerTest, SpokenCharacters) {
  // The seven letters and ideographs share the 7 s, 1 s each, and the comma takes no time, so w
  // runs from 2 to 3. A mark inside the word joins the character after it; the full stop, a word
  // of its own, joins the d before it.
  const auto spoken = spokenCharacters({TimedWord(q("你好，world"), 0, 7, 0.8), TimedWord(q("。"), 7, 8)});
  ASSERT_EQ(spoken.size(), 7u);
  QStringList originals;
  for (const SpokenChar& c : spoken) originals.append(c.original);
  EXPECT_EQ(originals, (QStringList{q("你"), q("好"), q("，w"), q("o"), q("r"), q("l"), q("d。")}));
  EXPECT_EQ(spoken[2].ch, U'w');
  EXPECT_DOUBLE_EQ(spoken[2].st, 2);
  EXPECT_DOUBLE_EQ(spoken[2].et, 3);
  // The d keeps its own word's confidence, although the full stop attached to it came from a word
  // without one.
  EXPECT_EQ(spoken[6].confidence, 0.8);
  EXPECT_TRUE(spokenCharacters({TimedWord(q("。"), 0, 1)}).empty()) << "a mark before any speech is lost";
}

TEST_F(HybridAlignerTest, NoSpeechGivesSlots) {
  // The only word holds nothing but marks, so there is no speech to place against. Each sentence
  // then gets a 3 s slot with a 2.5 s line, even the one of marks alone, which search would pass
  // over.
  const auto [items, report] = align({q("你好"), q("。。"), q("世界")}, {TimedWord(q("……"), 0, 1)});
  ASSERT_EQ(items.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(items[k].item.start, 3.0 * k);
    EXPECT_DOUBLE_EQ(items[k].item.end, 3.0 * k + 2.5);
    EXPECT_TRUE(items[k].suspect);
    EXPECT_EQ(items[k].source, Source::script);
  }
  // On this path the report stays empty, although each line itself is flagged suspect.
  EXPECT_TRUE(report.suspects.empty());
  EXPECT_TRUE(report.insertions.empty());
  EXPECT_TRUE(report.skippedScript.empty());
  EXPECT_EQ(report.anchorRatio, 0);
}

TEST_F(HybridAlignerTest, SearchCases) {
  // The best window slides onto the first matched character.
  const auto spoken = HybridAligner::spokenCharacters(spokenWords(q("嗯嗯今天天气不错")));
  // Two filler characters at 0.25 s each precede the match, hence index 2 and a start of 0.5 s.
  const auto slid = search({q("今天天气不错")}, spoken);
  ASSERT_EQ(slid.size(), 1u);
  EXPECT_EQ(slid[0].bestI, 2);
  EXPECT_EQ(slid[0].L, 6);
  EXPECT_DOUBLE_EQ(slid[0].start, 0.5);
  EXPECT_DOUBLE_EQ(slid[0].ratio, 1.0);

  // Nothing in common: the last candidate, one character, ratio 0.
  const auto none = search({q("苹果香蕉")}, spoken);
  EXPECT_EQ(none[0].L, 1);
  EXPECT_EQ(none[0].ratio, 0);
  const auto [items, report] = align({q("苹果香蕉")}, spokenWords(q("嗯嗯今天")));
  // A ratio of 0 is below the default drop threshold of 0.35, so the sentence is reported as
  // skipped and not placed at that last candidate.
  EXPECT_EQ(report.skippedScript, QStringList{q("苹果香蕉")});

  // Third-person pronouns are one character to the search.
  EXPECT_DOUBLE_EQ(search({q("她很好看啊")}, HybridAligner::spokenCharacters(spokenWords(q("他很好看啊"))))[0].ratio,
                   1.0);

  // Sentences without letters or digits are not searched.
  const auto skippedEmpty = search({q("。"), q("今天")}, spoken);
  ASSERT_EQ(skippedEmpty.size(), 1u);
  // si is the index in the script, not in the result, so sentences left out of the search do not
  // shift it.
  EXPECT_EQ(skippedEmpty[0].si, 1);
}

TEST_F(HybridAlignerTest, RatiosDecidePlacementSuspicionAndRevision) {
  // A 20-character sentence of which `matched` characters were spoken, with
  // 真的 inserted after the fifth.
  const QString sentence = ideographs(20);
  // The ratio is matched characters over sentence length: 6 of 20 is 0.3, 9 is 0.45 and 11 is
  // 0.55. All are below the suspect threshold of 0.6.
  const auto speech = [&](int matched) {
    return spokenWords(ideographs(5) + q("真的") + ideographs(matched - 5, 5));
  };
  struct Case {
    int matched;
    double dropThreshold;
    bool placed;
    bool revised;
  };
  // 0.3 is dropped at 0.35 but placed at 0.25. Of the placed ones only 0.55 is revised; 0.45 is
  // good enough for a position but not for changing the text.
  for (const Case& c : {Case{6, 0.35, false, false}, Case{6, 0.25, true, false}, Case{11, 0.35, true, true},
                        Case{9, 0.35, true, false}}) {
    Options options;
    options.dropThreshold = c.dropThreshold;
    options.minGapChars = 100;  // no inserted lines from what the sentence left uncovered
    const auto [items, report] = align({sentence}, speech(c.matched), options);
    ASSERT_EQ(items.size(), c.placed ? 1u : 0u) << c.matched;
    if (!c.placed) {
      EXPECT_EQ(report.skippedScript, QStringList{sentence});
      // There is no line to look at here, so indexing items[0] below would run past the end.
      continue;
    }
    EXPECT_TRUE(items[0].suspect);
    EXPECT_EQ(report.suspects, std::vector<int>{1});
    // The revision takes in the spoken 真的 but keeps the nine script characters nobody spoke,
    // because dropUnspokenScriptWords is off. The result has 22 characters.
    EXPECT_EQ(items[0].item.text, c.revised ? ideographs(5) + q("真的") + ideographs(15, 5) : sentence) << c.matched;
  }

  // The cursor moves past a match of 0.5 or more only, and a moved cursor
  // carries the next window beyond the expected position: Y is found behind
  // 60 unscripted characters after a clean X, not after a weak one.
  const QString x = ideographs(80);
  const QString y = ideographs(4, 200);
  // The 400 unspoken characters stretch the script to 484. Y then begins at 80 of 484 in the
  // script but at 140 of 144 in the speech, far from where its share of the script would put it.
  const QStringList script = {x, y, ideographs(400, 300)};
  const auto searched = [&](int spokenOfX) {
    return search(script, HybridAligner::spokenCharacters(
                              spokenWords(x.left(spokenOfX) + ideographs(60, 1000) + y)));
  };
  const auto clean = searched(80);
  EXPECT_DOUBLE_EQ(clean[0].ratio, 1.0);
  EXPECT_DOUBLE_EQ(clean[1].ratio, 1.0);
  // 80 characters of X and 60 unscripted ones come before Y.
  EXPECT_EQ(clean[1].bestI, 140);
  // 38 of 80 is 0.475, just short of the 0.5 that moves the cursor.
  const auto weakX = searched(38);
  EXPECT_DOUBLE_EQ(weakX[0].ratio, 0.475);
  EXPECT_LT(weakX[1].ratio, 1.0);
}

TEST_F(HybridAlignerTest, OrderPositionsAndPostprocess) {
  // The second sentence was spoken first: its line is raised behind the first.
  const auto [items, report] =
      align({q("今天天气不错"), q("我们出去玩吧")}, spokenWords(q("我们出去玩吧今天天气不错然后")));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].item.text, q("今天天气不错"));
  EXPECT_EQ(items[1].item.text, q("我们出去玩吧"));
  // Script order wins over spoken order. The second line's time is moved, and that alone does not
  // make it suspect.
  EXPECT_GE(items[1].item.start, items[0].item.end);
  EXPECT_TRUE(report.suspects.empty());

  // A suspect first line is position 1; inserted lines are listed apart.
  Options options;
  options.dropThreshold = 0.2;
  // Four of nine characters are spoken, a ratio of 0.44, so the line is placed but suspect. The
  // eight foreign characters last 2 s from 1.5 on, enough for an inserted line.
  const auto mixed = align({q("今天天气好啊朋友们")},
                           concat(spokenWords(q("今天天气")), spokenWords(ideographs(8), 1.5, 0.25)), options);
  ASSERT_EQ(mixed.items.size(), 2u);
  EXPECT_EQ(mixed.report.suspects, std::vector<int>{1});
  // Positions count from 1 over all lines, script and inserted together. The inserted line is
  // flagged suspect as well, yet it appears only in this list.
  EXPECT_EQ(mixed.report.insertions, std::vector<int>{2});
  EXPECT_EQ(mixed.items[1].source, Source::inserted);
  EXPECT_TRUE(mixed.items[1].suspect);

  std::vector<HybridItem> lines = mixed.items;
  // Covers three clean-ups at once: the leading space goes, the half-width comma becomes
  // full-width with its space kept, and the final full stop is removed.
  lines[0].item.text = q(" 今天天气好啊, 朋友们。");
  // Opens a gap of 0.5 s. With 1.0 passed to postprocess, the line's end is stretched to the next
  // start.
  lines[0].item.end = lines[1].item.start - 0.5;
  const auto cleaned = postprocess(lines, 1.0);
  EXPECT_EQ(cleaned[0].item.text, q("今天天气好啊， 朋友们"));
  EXPECT_DOUBLE_EQ(cleaned[0].item.end, lines[1].item.start);
  EXPECT_EQ(cleaned[0].source, Source::script);
  EXPECT_TRUE(cleaned[0].suspect);
  EXPECT_EQ(cleaned[1].source, Source::inserted);
}

TEST_F(HybridAlignerTest, UncoveredSpeech) {
  const QString script = q("今天天气不错");
  // After 1.5 s of script speech, uncovered characters of the given length and count.
  const auto withTail = [&](int count, double step) {
    return concat(spokenWords(script), spokenWords(ideographs(count), 1.5, step));
  };
  struct Case {
    int count;
    double step;
    bool inserted;
  };
  // Each of the first two cases misses one limit: 10 × 0.14 is 1.4 s, under 1.5, and 3 characters
  // are under 4. The third meets both exactly, so the limits are inclusive; 0.375 and 1.5 are
  // exact in binary, which keeps rounding out of that comparison.
  for (const Case& c : {Case{10, 0.14, false}, Case{3, 0.5, false}, Case{4, 0.375, true}}) {
    const auto [items, report] = align({script}, withTail(c.count, c.step));
    EXPECT_EQ(report.insertions.empty(), !c.inserted) << c.count;
  }

  // A space moves to the front of the next word and survives into the line.
  const auto english = align({script}, concat(spokenWords(script), {TimedWord(q("hello "), 1.5, 2.5, 0.9),
                                                                     TimedWord(q("world"), 2.5, 3.5, 0.9)}));
  ASSERT_EQ(english.report.insertions.size(), 1u);
  EXPECT_EQ(english.items[1].item.text, q("hello world"));

  // Low confidence filter.
  struct Confidence {
    std::vector<std::optional<double>> values;
    bool low;
  };
  const SubtitleItem line(q("一二三四五"), 0, 5);
  // Being low takes both a low average and a share of very low words. The first case averages
  // 0.68, above 0.65, despite its 0.4. The second averages 0.56 and its one very low word in five
  // just reaches the share of 0.2. The last averages 0.6 but has no very low word. Unset
  // confidences are no evidence against a line.
  for (const Confidence& c : {Confidence{{0.6, 0.6, 0.4, 0.9, 0.9}, false},
                              Confidence{{0.6, 0.6, 0.4, 0.6, 0.6}, true},
                              Confidence{{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, false},
                              Confidence{{0.6, 0.6, 0.6, 0.6, 0.6}, false}}) {
    std::vector<TimedWord> words;
    for (std::size_t i = 0; i < c.values.size(); ++i) words.emplace_back(q("字"), i, i + 1.0, c.values[i]);
    // In the case with all values unset, this word and the next hold the only confidences, so
    // counting either would bring the average to 0.
    words.emplace_back(q("，"), 1, 2, 0.0);    // no scalars: not counted
    words.emplace_back(q("外"), 5.2, 6, 0.0);  // outside the line
    EXPECT_EQ(isLowConfidenceInsertion(line, words, Options()), c.low);
  }
}

TEST_F(HybridAlignerTest, SkippedSentencesAreReused) {
  EXPECT_TRUE(characterBigrams(QString()).empty());
  // A single character has no pair and stands for itself, so a one-character text can still be
  // compared.
  EXPECT_EQ(characterBigrams(q("好")), std::set<QString>{q("好")});
  EXPECT_EQ(characterBigrams(q("天天天")), std::set<QString>{q("天天")});
  // One bigram, 天气, is shared and each text has three. Dividing by the union of five would give
  // 0.2 instead.
  EXPECT_DOUBLE_EQ(bigramOverlap(q("今天天气"), q("天气很好")), 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(bigramOverlap(q("今天"), QString()), 0);

  Options skipAll;
  // No ratio exceeds 1, so this threshold skips each sentence and leaves all speech uncovered.
  // That leads straight to the re-use step.
  skipAll.dropThreshold = 1.01;
  // The 2.25 s of speech become an inserted line sharing six of eight bigrams with the sentence.
  // The line takes the script's wording and source, stays suspect, and the sentence leaves the
  // skipped list.
  const auto reused = align({q("今天我们聊聊天气吧")}, spokenWords(q("今天我们来聊聊天气")), skipAll);
  ASSERT_EQ(reused.items.size(), 1u);
  EXPECT_EQ(reused.items[0].item.text, q("今天我们聊聊天气吧"));
  EXPECT_EQ(reused.items[0].source, Source::script);
  EXPECT_TRUE(reused.items[0].suspect);
  EXPECT_TRUE(reused.report.skippedScript.empty());
  EXPECT_EQ(reused.report.suspects, std::vector<int>{1});

  // Lets even three characters in 0.75 s become an inserted line. Its text equals the sentence,
  // but keys under four characters are not compared, so both stay as they are.
  skipAll.minGapChars = 1;
  skipAll.minGapDur = 0;
  const auto tooShort = align({q("聊天气")}, spokenWords(q("聊天气")), skipAll);
  ASSERT_EQ(tooShort.items.size(), 1u);
  EXPECT_EQ(tooShort.items[0].source, Source::inserted);
  EXPECT_EQ(tooShort.report.skippedScript, QStringList{q("聊天气")});

  // Both sentences share the same five bigrams with the speech; the earlier is taken and the other
  // stays skipped.
  const auto tie = align({q("今天天气很好啊"), q("今天天气很好呀")}, spokenWords(q("今天天气很好")), skipAll);
  ASSERT_EQ(tie.items.size(), 1u);
  EXPECT_EQ(tie.items[0].item.text, q("今天天气很好啊"));
  EXPECT_EQ(tie.report.skippedScript, QStringList{q("今天天气很好呀")});
}

// The re-use step counts shared bigrams through an index; it must pick what
// bigramOverlap itself picks: the first strictly best sentence, from 0.35.
TEST_F(HybridAlignerTest, SkippedSentenceReuseAgreesWithBigramOverlap) {
  // The plain reference: it compares each inserted line with each sentence left. Both arguments
  // are copies, so the case remains intact for the failure output and comparison.
  const auto byOverlap = [](std::vector<HybridItem> lines, QStringList skipped) {
    for (HybridItem& l : lines) {
      if (l.source != Source::inserted) continue;
      const QString key = TextUtil::alignmentText(l.item.text);
      // toUcs4 counts whole characters, where QString::size would count a character outside the
      // basic plane twice.
      if (key.toUcs4().size() < 4 || skipped.isEmpty()) continue;
      qsizetype best = -1;
      double bestOverlap = 0;
      for (qsizetype s = 0; s < skipped.size(); ++s) {
        const double overlap = bigramOverlap(key, TextUtil::alignmentText(skipped.at(s)));
        // Strictly greater keeps the first of equal sentences, and starting from 0 leaves best at
        // -1 when nothing is shared.
        if (overlap > bestOverlap) {
          bestOverlap = overlap;
          best = s;
        }
      }
      if (best < 0 || bestOverlap < 0.35) continue;
      l = {SubtitleItem(skipped.at(best), l.item.start, l.item.end), Source::script, true};
      // A sentence is used once, so earlier lines choose first. Removal must follow the copy
      // above, which still reads the sentence at this index.
      skipped.removeAt(best);
    }
    return std::pair(lines, skipped);
  };
  const auto inserted = [](const char* text) {
    return HybridItem{SubtitleItem(q(text), 0, 1), Source::inserted, true};
  };
  struct Case {
    const char* label;
    std::vector<HybridItem> lines;
    QStringList skipped;
  };
  // Two shared bigrams of nine, 0.22, fall short of 0.35, while three of seven, 0.43, pass. In the
  // case with two lines the second also overlaps enough, 3 of 5, but its sentence is already
  // taken.
  std::vector<Case> cases = {
      {"the best of three", {inserted("今天我们来聊聊天气")}, {q("明天见"), q("今天我们聊聊天气吧"), q("我们聊")}},
      {"a tie goes to the earlier", {inserted("今天天气很好")}, {q("今天天气很好啊"), q("今天天气很好呀")}},
      {"two lines, one sentence", {inserted("今天天气很好"), inserted("今天天气不错")}, {q("今天天气很好")}},
      {"script lines and short keys stay", {{SubtitleItem(q("今天天气很好"), 0, 1), Source::script, false},
                                            inserted("天气好")}, {q("今天天气很好"), q("天气好")}},
      {"below the threshold", {inserted("一二三四五六七八九十")}, {q("一二三甲乙丙丁戊己庚")}},
      {"three bigrams of seven", {inserted("甲乙丙丁戊己庚辛")}, {q("甲乙丙丁午未申酉")}},
      {"punctuation is not compared", {inserted("你好，世界！")}, {q("你好世界")}},
      {"nothing skipped", {inserted("今天天气很好")}, {}},
  };
  // And generated ones over four characters, where ties and repeats abound.
  std::mt19937 random(7);
  const QString alphabet = q("天气今日");
  const auto text = [&](int length) {
    QString out;
    for (int i = 0; i < length; ++i) out += alphabet.at(int(random() % 4));
    return out;
  };
  for (int c = 0; c < 200; ++c) {
    Case generated{"generated", {}, {}};
    // One to four lines of 2 to 8 characters, on both sides of the four-character minimum. The
    // skipped list below holds none to four sentences.
    for (int i = int(random() % 4); i >= 0; --i)
      generated.lines.push_back({SubtitleItem(text(2 + int(random() % 7)), i, i + 1),
                                 random() % 4 == 0 ? Source::script : Source::inserted, true});
    for (int i = int(random() % 5); i > 0; --i) generated.skipped.append(text(1 + int(random() % 8)));
    cases.push_back(std::move(generated));
  }
  for (const Case& c : cases) {
    std::vector<HybridItem> lines = c.lines;
    QStringList skipped = c.skipped;
    // Works in place on copies; the reference needs the untouched case.
    reuseSkippedSentences(lines, skipped);
    const auto [expectedLines, expectedSkipped] = byOverlap(c.lines, c.skipped);
    ASSERT_EQ(lines.size(), expectedLines.size()) << c.label;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].item.text, expectedLines[i].item.text) << c.label << " line " << i;
      EXPECT_EQ(lines[i].source, expectedLines[i].source) << c.label << " line " << i;
    }
    EXPECT_EQ(skipped, expectedSkipped) << c.label;
  }
}

// Lines for dropNoiseClips: script lines of 2 s with flatness 0.1 and an
// inserted run of 4 s and 10 characters with flatness 0.5.
struct ClipScene {
  std::vector<HybridItem> lines;
  int calls = 0;
  double runStart = 0;
  double runEnd = 0;

  Options options() {
    Options o;
    // The function holds a pointer to this scene, so the scene must outlive the options and stay
    // where it is.
    o.audioFlatness = [this](double start, double end) -> std::optional<double> {
      ++calls;
      // Only a stretch wholly inside the run reads as noise, at 5 times the script's flatness
      // against the 2.5 required. The tolerance absorbs rounding in the computed bounds.
      return (start >= runStart - 1e-9 && end <= runEnd + 1e-9) ? 0.5 : 0.1;
    };
    return o;
  }
  void script(double start, double length = 2) {
    lines.push_back({SubtitleItem(q("脚本台词"), start, start + length), Source::script, false});
  }
  void run(double start) {
    runStart = start;
    runEnd = start + 4;
    // Neither line alone reaches the clip minimum of 3 s and 8 characters; the two must be joined
    // into one run of 4 s and 10 characters.
    lines.push_back({SubtitleItem(ideographs(5), start, start + 2), Source::inserted, true});
    lines.push_back({SubtitleItem(ideographs(5, 5), start + 2, start + 4), Source::inserted, true});
  }
};

TEST_F(HybridAlignerTest, NoiseClips) {
  struct Case {
    const char* name;
    std::function<void(ClipScene&)> build;
    std::size_t left;
  };
  // The first scene meets every condition and loses both run lines; each other scene breaks one
  // and keeps all its lines. In the last, the 0.4 s line is too short to measure, and two script
  // lines are too few to tell the usual flatness.
  const std::vector<Case> cases = {
      {"between script lines", [](ClipScene& s) { s.script(0); s.script(2.5); s.script(5); s.run(7.5); s.script(12); }, 4},
      {"first in time", [](ClipScene& s) { s.run(0); s.script(4.5); s.script(7); s.script(9.5); }, 5},
      {"no script after", [](ClipScene& s) { s.script(0); s.script(2.5); s.script(5); s.run(7.5); }, 5},
      {"0.2 s after the previous", [](ClipScene& s) { s.script(0); s.script(2.5); s.script(5); s.run(7.2); s.script(12); }, 6},
      {"two measurable script lines", [](ClipScene& s) { s.script(0); s.script(2.5); s.run(5); s.script(9.5, 0.4); }, 5},
  };
  for (const Case& c : cases) {
    ClipScene scene;
    c.build(scene);
    const auto kept = dropNoiseClips(scene.lines, scene.options());
    EXPECT_EQ(kept.size(), c.left) << c.name;
  }
  // A single line 0.2 s after its predecessor is examined on its own.
  ClipScene single;
  single.script(0);
  single.script(2.5);
  single.script(5);
  // With 4 s, 10 characters and 0.8 s to the next line, only the 0.2 s gap before it holds this
  // clip back. That is checked before any flatness is measured.
  single.lines.push_back({SubtitleItem(ideographs(10), 7.2, 11.2), Source::inserted, true});
  single.runStart = 7.2;
  single.runEnd = 11.2;
  single.script(12);
  EXPECT_EQ(dropNoiseClips(single.lines, single.options()).size(), 5u);
  EXPECT_EQ(single.calls, 0) << "no run passed the cheaper tests";
}

// Four well-anchored sentences and one unplaceable, with 4 s of noise-like
// speech between the second and third: anchor ratio 0.8.
TEST_F(HybridAlignerTest, NoiseClipsInsideTheAligner) {
  const QStringList sentences = {q("今天天气不错"), q("我们出去玩吧"), q("公园里人很多"), q("大家都很开心"),
                                 ideographs(6, 100)};
  // The first two sentences end at 3.0 s, the noise runs from 3.5 to 7.5 and the rest starts at
  // 8.0, which leaves 0.5 s free on both sides.
  std::vector<TimedWord> words = concat(spokenWords(sentences[0] + sentences[1]), spokenWords(ideographs(10), 3.5, 0.4));
  words = concat(words, spokenWords(sentences[2] + sentences[3], 8.0));
  struct Case {
    double clipMinAnchorRatio;
    bool dropClips;
    bool removed;
  };
  // Four of five sentences are anchored, exactly 0.8: a minimum of 0.8 admits the removal and 0.81
  // does not.
  for (const Case& c : {Case{0.8, true, true}, Case{0.81, true, false}, Case{0.8, false, false}}) {
    ClipScene scene;
    scene.runStart = 3.5;
    scene.runEnd = 7.5;
    Options options = scene.options();
    options.clipMinAnchorRatio = c.clipMinAnchorRatio;
    options.dropInsertedClips = c.dropClips;
    const auto [items, report] = align(sentences, words, options);
    EXPECT_DOUBLE_EQ(report.anchorRatio, 0.8);
    EXPECT_EQ(report.insertions.empty(), c.removed) << c.clipMinAnchorRatio << c.dropClips;
    EXPECT_EQ(report.skippedScript, QStringList{sentences[4]});
    // With removal switched off or ruled out by the anchor ratio, the flatness function must not
    // be called at all.
    if (!c.dropClips || c.clipMinAnchorRatio > 0.8) EXPECT_EQ(scene.calls, 0);
  }
}

// Generated scripts and speech: every sentence is accounted for once, lines
// are ordered, do not overlap and end by the last spoken character, and the
// flatness function is asked only where allowed.
TEST_F(HybridAlignerTest, GeneratedScriptsAndSpeech) {
  std::mt19937 random(11);
  for (int round = 0; round < 30; ++round) {
    QStringList sentences;
    std::vector<TimedWord> words;
    double t = 0;
    const int count = 3 + static_cast<int>(random() % 20);
    for (int k = 0; k < count; ++k) {
      const QString sentence = random() % 9 == 0 ? q("。") : ideographs(2 + static_cast<int>(random() % 25),
                                                                      static_cast<int>(random() % 400));
      sentences.append(sentence);
      const int mode = static_cast<int>(random() % 5);
      if (mode == 0) continue;  // not spoken
      QString said = sentence;
      // Up to 11 characters from 500 on. Sentences stay below index 425, so this speech matches
      // none of them.
      if (mode == 1) said = ideographs(static_cast<int>(random() % 12), 500);  // something else
      if (mode == 2 && said.size() > 3) said.remove(static_cast<int>(random() % said.size()), 2);
      // Confidences run from 0.5 to 0.995, across the limits for inserted lines (0.65) and
      // revision (0.85).
      const auto spoken = spokenWords(said, t, 0.2, 0.5 + 0.5 * (random() % 100) / 100.0);
      words.insert(words.end(), spoken.begin(), spoken.end());
      // Time moves on by what was said plus a pause of 0 to 0.7 s, so the words stay in order
      // without overlap.
      t += 0.2 * said.size() + 0.1 * (random() % 8);
    }
    int flatnessCalls = 0;
    Options options;
    options.dropInsertedClips = random() % 2 == 0;
    options.audioFlatness = [&](double, double) -> std::optional<double> {
      ++flatnessCalls;
      // The same value everywhere makes a ratio of 1, so no run counts as noise; the function
      // serves only to count calls.
      return 0.1;
    };
    const auto [items, report] = align(sentences, words, options);
    // Without words, align hands out fixed slots, and words.back() below would have no element to
    // read.
    if (words.empty()) continue;
    int withScalars = 0;
    for (const QString& s : sentences) withScalars += TextUtil::alignmentLen(s) > 0 ? 1 : 0;
    int scriptLines = 0;
    for (const HybridItem& l : items) scriptLines += l.source == Source::script ? 1 : 0;
    // Sentences of marks alone are neither placed nor skipped, so they are left out of the total.
    // Re-use keeps the sum: the sentence leaves the skipped list and its line becomes a script
    // line.
    EXPECT_EQ(scriptLines + report.skippedScript.size(), withScalars) << round;
    const double lastEnd = words.back().end;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_LE(items[i].item.end, lastEnd + 1e-9);
      EXPECT_LE(items[i].item.start, items[i].item.end);
      if (i > 0) EXPECT_LE(items[i - 1].item.end, items[i].item.start + 1e-9) << round;
    }
    if (!options.dropInsertedClips || report.anchorRatio < options.clipMinAnchorRatio) EXPECT_EQ(flatnessCalls, 0);
  }
}

}  // namespace
}  // namespace vorlane
