// The speech segmenter over the folder's small dictionary
// (cut_predicates_words.txt: 喜欢 v, 张伟 nr, 庚辛 and 率先 without tags, ...).

#include "segmentation/segmenter/speech_segmenter.h"

#include "core/text_util.h"
#include "platform/language/word_dictionary.h"
#include "platform/transform/characters.h"
#include "segmentation/segmenter/segmenter_boundary_model.h"
#include "segmentation/segmenter/speech_segmenter_run.h"
#include "segmentation/word_breaker/word_breaker.h"
#include "support/test_paths.h"
#include "word_breaker_cases.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <set>
#include <string>

namespace vorlane {
namespace {

using SpeechSegmenter::Options;
using SpeechSegmenter::detail::Part;
using StreamRun = SpeechSegmenter::detail::Run;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// One word per character, `step` seconds each, with the given pauses before characters.
std::vector<TimedWord> characters(const QString& text, double step = 0.2, std::map<int, double> pauses = {}) {
  std::vector<TimedWord> out;
  double t = 0;
  int k = 0;
  for (const QString& ch : graphemeClusters(text)) {
    if (pauses.count(k) != 0) t += pauses[k];
    out.emplace_back(ch, t, t + step);
    t += step;
    ++k;
  }
  return out;
}

std::vector<std::string> texts(const std::vector<SubtitleItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.text.toStdString());
  return out;
}

// The lines the cut rules emit, before merging.
std::vector<std::string> emitted(const std::vector<TimedWord>& words, const Options& options = Options(),
                                 const SegmenterBoundaryModel& model = SegmenterBoundaryModel::standard()) {
  StreamRun run(words, options, model);
  run.scanPauses();
  run.collectCandidates();
  SpeechSegmenter::detail::runCutRules(run);
  if (run.lineStart < run.size()) run.emit(run.size() - 1);
  std::vector<std::string> out;
  for (const Part& p : run.parts) out.push_back(p.item.text.toStdString());
  return out;
}

// Every cut is a low-probability place, except those listed.
class FakeModel : public SegmenterBoundaryModel {
 public:
  explicit FakeModel(std::set<int> breaks = {}) : breaks_(std::move(breaks)) {}
  bool isEnabled() const override { return true; }
  std::optional<Probabilities> probabilities(const QString& text,
                                             const std::vector<std::vector<float>>& rows) const override {
    const int n = characterCount(text);
    longest = std::max(longest, n);
    if (n > kMaximumCharacters || static_cast<int>(rows.size()) != n) return std::nullopt;
    ++calls;
    Probabilities p;
    p.threshold = 0.5;
    p.values.assign(static_cast<std::size_t>(n) + 1, 0.01);
    p.values[0] = 0;
    for (int b : breaks_) {
      if (b <= n) p.values[static_cast<std::size_t>(b)] = 0.99;
    }
    return p;
  }
  bool confirmsNonBoundary(const QString&, int) const override { return true; }
  mutable int calls = 0;
  mutable int longest = 0;

 private:
  std::set<int> breaks_;
};

class SpeechSegmenterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/segmentation/cut_predicates_words.txt"));
  }
};

TEST_F(SpeechSegmenterTest, StreamAndEmission) {
  EXPECT_TRUE(SpeechSegmenter::segment({}).empty());
  EXPECT_TRUE(SpeechSegmenter::segment({TimedWord(q("  "), 0, 1), TimedWord(q("\n"), 1, 2)}).empty());

  const auto one = SpeechSegmenter::segment({TimedWord(q("好。"), 0, 2)});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].text, q("好")) << "the full stop of a one-character stream is not written";
  EXPECT_DOUBLE_EQ(one[0].start, 0);
  EXPECT_DOUBLE_EQ(one[0].end, 1);

  const auto hello = SpeechSegmenter::segment({TimedWord(q("你好。"), 0, 3)});
  ASSERT_EQ(hello.size(), 1u);
  EXPECT_EQ(hello[0].text, q("你好。"));
  EXPECT_DOUBLE_EQ(hello[0].start, 0);
  EXPECT_DOUBLE_EQ(hello[0].end, 2) << "好 lasts from 1 s to 2 s; the mark used up the third second";
  EXPECT_EQ(hello[0].track, 2);
  EXPECT_FALSE(hello[0].isOverlay);

  EXPECT_EQ(texts(SpeechSegmenter::segment({TimedWord(q("hello world"), 0, 1)})), std::vector<std::string>{"hello world"});
  EXPECT_EQ(texts(SpeechSegmenter::segment({TimedWord(q("中文"), 0, 1), TimedWord(q(" hello"), 1, 2)})),
            std::vector<std::string>{"中文hello"});
  EXPECT_EQ(texts(SpeechSegmenter::segment({TimedWord(q("hello"), 0, 1), TimedWord(q("world"), 1, 2)})),
            std::vector<std::string>{"helloworld"})
      << "the space flag starts clear in every word";
}

TEST_F(SpeechSegmenterTest, FullStopInsideQuotes) {
  // 10 characters after the quote opened: the full stop stays in the text
  // but ends no sentence.
  const QString shortQuote = q("“我们喜欢你做的菜他们。都喜欢”");
  const auto a = SpeechSegmenter::segment(characters(shortQuote));
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].text, shortQuote);
  // A stop right before the closing mark ends the sentence after the mark.
  StreamRun closing(characters(q("他回头喊道：“快走！”大家都站了起来。")), Options(),
                    SegmenterBoundaryModel::standard());
  EXPECT_FALSE(closing.sentenceEnd[7]);
  EXPECT_TRUE(closing.sentenceEnd[8]) << "after ”";
  EXPECT_EQ(texts(SpeechSegmenter::segment(characters(q("他回头喊道：“快走！”大家都站了起来。")))),
            (std::vector<std::string>{"他回头喊道：“快走！”", "大家都站了起来。"}));
  // 31 characters after it: the full stop ends the sentence.
  const QString longQuote = q("“") + QString(31, QChar(0x7532)) + q("。我们喜欢你做的菜”");
  StreamRun run(characters(longQuote), Options(), SegmenterBoundaryModel::standard());
  EXPECT_TRUE(run.sentenceEnd[31]);
  EXPECT_EQ(run.trailing[31], q("。"));
}

TEST_F(SpeechSegmenterTest, PausesThatEndSentences) {
  // A text, the character a pause comes before, its length, and whether the
  // line breaks there.
  struct Case {
    const char* text;
    int at;
    double pause;
    bool breaks;
  };
  const std::vector<Case> cases = {
      {"我们喜欢红色的书", 5, 0.65, false},  // before 色 after a letter: inside a word
      {"我们喜欢红色的书", 5, 0.7, true},    // ... but no word holds a silence that long
      {"我们需要吃饭", 4, 0.65, false},     // after an open ending (需要): the speaker goes on
      {"我们需要吃饭", 4, 0.7, true},       // ... unless the pause is long enough to end any sentence
      {"我们需要吃饭", 4, 1.6, true},
      {"我们喜欢你吃饭", 5, 0.5, false},    // after a complete left side: over 0.6 s
      {"我们喜欢你吃饭", 5, 0.65, true},
      {"我们喜欢你吃饭", 5, 0.7, true},
  };
  for (const Case& c : cases) {
    const QString text = q(c.text);
    const auto lines = emitted(characters(text, 0.2, {{c.at, c.pause}}));
    EXPECT_EQ(lines, c.breaks ? (std::vector<std::string>{text.left(c.at).toStdString(), text.mid(c.at).toStdString()})
                              : std::vector<std::string>{text.toStdString()})
        << c.text << " with " << c.pause << " s before " << c.at;
  }
}

TEST_F(SpeechSegmenterTest, ScoredSearchOfAnUnbrokenLine) {
  // Unknown characters: no punctuation, semantic boundary or pause; the line
  // is held to 26 characters and cut at the best word boundary (16 = target).
  const QString plain = q("甲乙丙丁戊己壬癸子丑寅卯辰巳午未申酉戌亥金木水火天地玄黄宇宙洪荒寒暑秋收冬藏闰律吕调阳云腾致雨露结霜");
  ASSERT_GE(characterCount(plain), 40);
  const auto lines = emitted(characters(plain));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(QString::fromStdString(lines[0]), plain.left(16));

  // A dictionary word over characters 15 and 16: positions 15 and 17 tie, the earlier wins.
  const QString tie = plain.left(15) + q("庚辛") + plain.mid(15, 20);
  EXPECT_EQ(QString::fromStdString(emitted(characters(tie))[0]), tie.left(15));
  // 率 is a bound suffix: neither the cut before 率先 (16) nor the one before
  // the character in front of it (15) is chosen; 14 and 18 tie, 14 wins.
  const QString bound = plain.left(16) + q("率先") + plain.mid(16, 20);
  EXPECT_EQ(QString::fromStdString(emitted(characters(bound))[0]), bound.left(14));
}

TEST_F(SpeechSegmenterTest, ClauseMarks) {
  // A ， after a left side narrower than 6 columns does not cut.
  EXPECT_EQ(emitted({TimedWord(q("我们，"), 0, 0.6), TimedWord(q("他们喜欢你做的菜"), 0.6, 2.2)}).size(), 1u);
  // ： with a pause of 0.5 s does.
  EXPECT_EQ(emitted({TimedWord(q("我们："), 0, 0.6), TimedWord(q("他们喜欢你做的菜"), 1.1, 2.7)}),
            (std::vector<std::string>{"我们：", "他们喜欢你做的菜"}));
  // So does a clause mark before 就已.
  EXPECT_EQ(emitted({TimedWord(q("我们，"), 0, 0.6), TimedWord(q("就已经走了"), 0.6, 1.6)}),
            (std::vector<std::string>{"我们，", "就已经走了"}));
}

TEST_F(SpeechSegmenterTest, ConnectiveCutPosition) {
  // 所以 after a quantity, 10 characters after the line start: cut exactly there.
  const auto lines = emitted(characters(q("他们喜欢的东西有三个所以我们喜欢他们的书")));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "他们喜欢的东西有三个");
}

TEST_F(SpeechSegmenterTest, BoundaryModelVetoAndScore) {
  // A semantic boundary (the name 张伟) after 14 characters where the cut would
  // separate a modifier from its head.
  const auto words = characters(q("我们讨论这个问题他们都喜欢红张伟喜欢你的书"));
  EXPECT_EQ(emitted(words)[0], "我们讨论这个问题他们都喜欢红") << "model off: the semantic cut is taken";
  FakeModel low;
  EXPECT_NE(emitted(words, Options(), low)[0], "我们讨论这个问题他们都喜欢红") << "the model vetoes it";
  EXPECT_GT(low.calls, 0);

  // The model's probability moves the scored cut of an unbroken line.
  const QString plain = q("甲乙丙丁戊己壬癸子丑寅卯辰巳午未申酉戌亥金木水火天地玄黄宇宙洪荒寒暑秋收冬藏闰律吕调阳云腾致雨露结霜");
  FakeModel at10({10});
  EXPECT_EQ(QString::fromStdString(emitted(characters(plain), Options(), at10)[0]), plain.left(10));
}

TEST_F(SpeechSegmenterTest, LongStreamsAreAskedInWindows) {
  const QString text = test::generatedTranscript(3000);
  const auto words = test::timedWords(text);
  FakeModel model;
  StreamRun run(words, Options(), model);
  run.collectCandidates();
  EXPECT_LE(model.longest, SegmenterBoundaryModel::kMaximumCharacters) << "no call above the model's limit";
  EXPECT_GT(model.calls, 5);
  int answered = 0;
  for (const auto& p : run.probability) answered += p ? 1 : 0;
  EXPECT_GT(answered, run.size() * 9 / 10);
  EXPECT_GT(run.semanticBoundaries.size(), 40u) << "the semantic rules run on windows";

  // Within both limits the windows are the plain calls.
  const auto shortWords = test::timedWords(text.left(300));
  StreamRun windowed(shortWords, Options(), model);
  windowed.collectCandidates(true);
  StreamRun plain(shortWords, Options(), model);
  plain.collectCandidates(false);
  EXPECT_EQ(windowed.semanticBoundaries, plain.semanticBoundaries);
  EXPECT_EQ(windowed.wordBoundaries, plain.wordBoundaries);
  EXPECT_EQ(windowed.connectiveCuts, plain.connectiveCuts);
  EXPECT_EQ(windowed.probability, plain.probability);
}

// A model that reads texts of any length and keeps the feature rows it was given.
class RowRecorder : public SegmenterBoundaryModel {
 public:
  bool isEnabled() const override { return true; }
  std::optional<Probabilities> probabilities(const QString& text,
                                             const std::vector<std::vector<float>>& rows) const override {
    calls.push_back(rows);
    Probabilities p;
    p.values.assign(static_cast<std::size_t>(characterCount(text)) + 1, 0.01);
    return p;
  }
  mutable std::vector<std::vector<std::vector<float>>> calls;
};

// Each window's feature rows are the whole stream's rows of its characters:
// the count since the last sentence end carries across window edges.
TEST_F(SpeechSegmenterTest, WindowRowsAreTheWholeStreamsRows) {
  const auto words = test::timedWords(test::generatedTranscript(3000));
  RowRecorder windowedModel;
  StreamRun windowed(words, Options(), windowedModel);
  windowed.scanPauses();
  windowed.collectCandidates(true);
  RowRecorder wholeModel;
  StreamRun whole(words, Options(), wholeModel);
  whole.scanPauses();
  whole.collectCandidates(false);
  ASSERT_EQ(wholeModel.calls.size(), 1u);
  const auto& all = wholeModel.calls.front();
  ASSERT_EQ(static_cast<int>(all.size()), whole.size());
  ASSERT_GT(windowedModel.calls.size(), 5u);
  ASSERT_EQ(windowedModel.calls.size(), windowed.modelWindows.size());
  int counted = 0;
  for (std::size_t k = 0; k < windowed.modelWindows.size(); ++k) {
    const auto& w = windowed.modelWindows[k];
    SCOPED_TRACE(k);
    const std::vector<std::vector<float>> expected(all.begin() + w.from, all.begin() + w.to);
    EXPECT_EQ(windowedModel.calls[k], expected);
    for (const auto& row : windowedModel.calls[k]) counted += row != std::vector<float>(row.size(), 0.0f) ? 1 : 0;
  }
  EXPECT_GT(counted, 1000) << "most rows carry features";
}

TEST_F(SpeechSegmenterTest, LegalBoundaryOfTheStreamMatchesThePlainText) {
  const auto words = test::timedWords(test::generatedTranscript(1200));
  StreamRun run(words, Options(), SegmenterBoundaryModel::standard());
  int differences = 0;
  for (int k = 0; k <= run.size(); ++k) {
    const bool fast = run.isLegalBoundary(k);
    const bool whole = WordBreaker::isLegalBoundary(run.plain, k);
    if (fast != whole && ++differences <= 5) ADD_FAILURE() << "offset " << k << ": " << fast << " vs " << whole;
  }
  EXPECT_EQ(differences, 0);
}

TEST_F(SpeechSegmenterTest, EveryMarkIsKeptWhereItStands) {
  // Marks the stream has no rule for stay with the character before them,
  // or with the one after them where they open something; the lines hold
  // every character of the words, in order.
  const std::vector<std::vector<const char*>> cases = {
      {"玛丽·居里", "是", "一位", "科学家"},
      {"玛丽", "·", "居里", "是", "一位", "科学家"},
      {"列奥纳多·达·芬奇", "画了", "很多", "画"},
      {"艾萨克", "・", "牛顿"},
      {"查尔斯‧狄更斯", "写的", "小说"},
      {"他们", "用", "C#", "和", "C++", "写", "程序"},
      {"我们", "用它们", "——", "效率", "很高"},
      {"他说", "\"", "我", "回来", "了", "\"", "然后", "进屋"},
      {"这个", "(", "注", ")", "是", "后来", "加的"},
      {"〈", "序言", "〉", "写得", "很好"},
      {"#", "话题", "是", "旅行"},
      {"AT&T", "和", "Wi-Fi", "都", "可以"},
  };
  for (const auto& list : cases) {
    std::vector<TimedWord> words;
    QString input;
    double t = 0;
    for (const char* w : list) {
      words.emplace_back(q(w), t, t + 0.3);
      input += q(w);
      t += 0.3;
    }
    QString joined;
    for (const auto& item : SpeechSegmenter::segment(words)) joined += item.text;
    EXPECT_EQ(joined, input);
  }
}

TEST_F(SpeechSegmenterTest, TheMiddleDotOfANameIsNoPlaceToCut) {
  // Lines of eight characters at most over fourteen characters with a name
  // joiner at every place: no line begins or ends with it, whatever its form.
  Options narrow;
  narrow.target = 6;
  narrow.hardMax = 8;
  narrow.mergeMax = 8;
  for (const char* dot : {"·", "・", "‧"}) {
    for (int at = 2; at <= 12; ++at) {
      QString text = q("甲乙丙丁戊己庚辛壬癸子丑寅卯");
      text.insert(at, q(dot));
      const auto items = SpeechSegmenter::segment(characters(text), narrow);
      QString joined;
      for (const auto& item : items) {
        EXPECT_FALSE(item.text.startsWith(q(dot)) || item.text.endsWith(q(dot))) << item.text.toStdString();
        joined += item.text;
      }
      EXPECT_EQ(joined, text);
      EXPECT_GT(items.size(), 1u) << text.toStdString();
    }
  }
}

TEST_F(SpeechSegmenterTest, LineMerging) {
  const auto part = [](const char* text, double start, double end, bool hard = false) {
    Part p;
    p.item = SubtitleItem(QString::fromUtf8(text), start, end);
    p.hardProtectedStart = hard;
    return p;
  };
  const Options options;
  using SpeechSegmenter::detail::mergeLines;
  // Widths 14 and 10 with a merge limit of 26: joined after 0.3 s, apart from
  // the join pause (0.65 s) on. By default the limit is the hard maximum
  // (22), which keeps them apart.
  Options wide;
  wide.mergeMax = 26;
  EXPECT_EQ(mergeLines({part("甲乙丙丁戊己壬癸子丑寅卯辰巳", 0, 3), part("午未申酉戌亥金木水火", 3.3, 5)}, wide).size(), 1u);
  EXPECT_EQ(mergeLines({part("甲乙丙丁戊己壬癸子丑寅卯辰巳", 0, 3), part("午未申酉戌亥金木水火", 3.7, 5)}, wide).size(), 2u);
  EXPECT_EQ(mergeLines({part("甲乙丙丁戊己壬癸子丑寅卯辰巳", 0, 3), part("午未申酉戌亥金木水火", 3.3, 5)}, options).size(),
            2u);
  // A short tail within 0.28 s joins even a protected start; 好了 and 当然 do not.
  EXPECT_EQ(texts(mergeLines({part("我们今天去公园玩", 0, 2), part("好吗", 2.1, 2.5, true)}, options)),
            std::vector<std::string>{"我们今天去公园玩好吗"});
  EXPECT_EQ(mergeLines({part("我们今天去公园玩", 0, 2), part("好了吗", 2.1, 2.5, true)}, options).size(), 2u);
  EXPECT_EQ(mergeLines({part("我们今天去公园玩", 0, 2), part("当然", 2.1, 2.5, true)}, options).size(), 2u);
  EXPECT_EQ(mergeLines({part("我们今天去公园玩。", 0, 2), part("好吗", 2.1, 2.5, true)}, options).size(), 2u);
  // An open title absorbs the next line; a line of marks only is dropped.
  EXPECT_EQ(texts(mergeLines({part("《我们的", 0, 1), part("故事》", 5, 6, true), part("……", 7, 8, true)}, options)),
            std::vector<std::string>{"《我们的故事》"});
  EXPECT_TRUE(mergeLines({}, options).empty());

  // A line of one or two characters joins its neighbour across a clause mark
  // where the joined line fits, never across a sentence end.
  EXPECT_EQ(texts(mergeLines({part("她说：", 0, 0.6), part("“我不是不想帮你，", 1.2, 3)}, options)),
            std::vector<std::string>{"她说：“我不是不想帮你，"});
  EXPECT_EQ(texts(mergeLines({part("他回头喊道：", 0, 1.2), part("“快走！”", 1.8, 2.2)}, options)),
            std::vector<std::string>{"他回头喊道：“快走！”"});
  EXPECT_EQ(mergeLines({part("好的。", 0, 0.6), part("我们走吧", 0.7, 1.5, true)}, options).size(), 2u);
  EXPECT_EQ(mergeLines({part("我们今天去公园玩，", 0, 2), part("好吗", 2.9, 3.3, true)}, options).size(), 2u);
  EXPECT_EQ(mergeLines({part("甲乙丙丁戊己壬癸子丑寅卯辰巳午未申酉戌亥，", 0, 4), part("金木", 4.1, 4.5)}, options).size(), 2u)
      << "the joined line would be too wide";

  // A merge after a space between Latin words keeps the space.
  Part later = part("York", 1.1, 1.5);
  later.latinSpaceBefore = true;
  EXPECT_EQ(texts(mergeLines({part("New", 0, 1), later}, options)), std::vector<std::string>{"New York"});
}

TEST_F(SpeechSegmenterTest, UnpunctuatedEnglishStaysInWholeWords) {
  const QStringList vocabulary = q("alpha beta gamma delta epsilon zeta theta kappa lambda sigma").split(u' ');
  std::vector<TimedWord> words;
  QStringList spoken;
  for (int i = 0; i < 60; ++i) {
    const QString w = vocabulary[(i * 7) % vocabulary.size()];
    spoken << w;
    words.emplace_back(q(" ") + w, i * 0.4, i * 0.4 + 0.35);
  }
  // The cut rules end no line beyond 2 × hardMax characters (merging may
  // then join two lines of half-width letters up to mergeMax columns).
  for (const std::string& line : emitted(words)) {
    EXPECT_LE(characterCount(QString::fromStdString(line).remove(u' ')), 2 * Options().hardMax) << line;
  }
  const auto items = SpeechSegmenter::segment(words);
  ASSERT_GT(items.size(), 2u);
  QStringList joined;
  for (const auto& item : items) {
    EXPECT_LE(TextUtil::subtitleDisplayLength(item.text), Options().mergeLimit()) << item.text.toStdString();
    for (const QString& w : item.text.split(u' ')) EXPECT_TRUE(vocabulary.contains(w)) << w.toStdString();
    joined << item.text;
  }
  EXPECT_EQ(joined.join(u' '), spoken.join(u' '));
}

TEST_F(SpeechSegmenterTest, StrayTitleMarkDoesNotSwallowTheRecording) {
  const QString text = q("他们说《") + test::generatedTranscript(600).remove(u'《').remove(u'》');
  const auto items = SpeechSegmenter::segment(test::timedWords(text));
  EXPECT_GT(items.size(), 10u);
  for (std::size_t k = 1; k < items.size(); ++k) {
    EXPECT_LE(TextUtil::subtitleDisplayLength(items[k].text), 2 * Options().mergeLimit()) << items[k].text.toStdString();
  }
}

TEST_F(SpeechSegmenterTest, LineBreaksDoNotDependOnTheLastWord) {
  const QString text = test::generatedTranscript(400).remove(u'。').remove(u'？').remove(u'！');
  auto a = test::timedWords(text + q("甲乙丙丁戊己壬癸子丑寅卯辰巳午未申酉戌亥金木水火天地玄黄宇宙洪荒寒暑秋收冬藏闰律吕调阳云腾致雨露结霜菜"));
  auto b = test::timedWords(text + q("甲乙丙丁戊己壬癸子丑寅卯辰巳午未申酉戌亥金木水火天地玄黄宇宙洪荒寒暑秋收冬藏闰律吕调阳云腾致雨露结霜走"));
  const auto la = SpeechSegmenter::segment(a);
  const auto lb = SpeechSegmenter::segment(b);
  ASSERT_EQ(la.size(), lb.size());
  for (std::size_t k = 0; k + 2 < la.size(); ++k) EXPECT_EQ(la[k].text, lb[k].text) << k;
}

TEST_F(SpeechSegmenterTest, LinesKeepTheWordsInOrder) {
  test::checkSegmentKeepsTheWordsInOrder(800);
  test::checkSegmentKeepsTheWordsInOrder(2600);
}

}  // namespace
}  // namespace vorlane
