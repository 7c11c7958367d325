// Line quality of the script path (SentenceSplitter::split) and of the
// segmenter (SpeechSegmenter::segment on recogniser-like words) over the
// dictionary the application uses: numbers, symbols, spaces and quotation
// marks come out as they went in, no break falls inside a number, a title,
// a time phrase, a word or a verb with its complement, a sentence is cut
// the same inside a recording as alone, and no line is wider than the hard
// maximum.

#include "segmentation/segmenter/speech_segmenter.h"
#include "segmentation/sentence_splitter/sentence_splitter.h"

#include "core/text_util.h"
#include "line_quality_cases.h"
#include "platform/language/word_dictionary.h"
#include "segmentation/word_breaker/phrase_cut_predicates.h"
#include "segmentation/word_breaker/semantic_boundaries.h"
#include "segmentation/word_breaker/semantic_cut_predicates.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QFileInfo>

namespace vorlane {
namespace {

using test::lineQualityCases;
using test::unmark;

class LineQuality : public ::testing::TestWithParam<test::LineQualityCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(WordDictionary::kDefaultPath)))
        << "python3-jieba is not installed (scripts/install-deps.sh)";
  }
};

void expectSoundLines(const test::MarkedSentence& s, const QStringList& lines, const char* path) {
  SCOPED_TRACE(std::string(path) + ": " + lines.join(QStringLiteral(" / ")).toStdString());
  EXPECT_EQ(lines.join(QString()), s.text) << "text and marks kept";
  EXPECT_EQ(test::brokenSpans(s, lines), std::vector<std::string>{});
  for (const QString& line : lines) EXPECT_FALSE(test::hasStrandedMark(line)) << line.toStdString();
}

TEST_P(LineQuality, ScriptLinesKeepTextAndSpans) {
  const auto s = unmark(GetParam().marked);
  for (const auto& [target, hardMax] : {std::pair{18, 18}, std::pair{14, 16}, std::pair{16, 22}}) {
    expectSoundLines(s, SentenceSplitter::split(s.text, target, hardMax), "script");
  }
}

TEST_P(LineQuality, SegmenterLinesKeepTextAndSpans) {
  const auto s = unmark(GetParam().marked);
  const auto words = test::recognisedWords(s.text);
  expectSoundLines(s, test::lineTexts(SpeechSegmenter::segment(words)), "segmenter");
  SpeechSegmenter::Options narrow;
  narrow.target = 12;
  narrow.hardMax = 14;
  expectSoundLines(s, test::lineTexts(SpeechSegmenter::segment(words, narrow)), "narrow segmenter");
}

INSTANTIATE_TEST_SUITE_P(Sentences, LineQuality, ::testing::ValuesIn(lineQualityCases()),
                         [](const auto& info) { return std::string(info.param.kind) + std::to_string(info.index); });

TEST(LineQualityRules, NoSemanticBoundaryInsideATightUnit) {
  // Each pair is a text and an offset that no rule may offer as a line start.
  const std::vector<std::pair<const char*, int>> cases = {
      {"接下来我会给大家展示一下如何用这个软件来剪辑视频", 10},  // 展示 | 一下
      {"她一边听着音乐一边认真地写作业写了整整一个下午", 5},      // 听着 | 音乐
      {"大数据在金融风控领域里面的应用已经越来越普遍了", 7},      // 风 | 控
      {"我刚买的这台新电脑运行速度特别快而且一点都不卡", 7},      // 新 | 电脑
  };
  for (const auto& [text, offset] : cases) {
    const QString t = QString::fromUtf8(text);
    EXPECT_EQ(WordBreaker::semanticBoundaries(t, 4, 4).count(offset), 0u) << text;
    EXPECT_TRUE(WordBreaker::splitsTightUnit(t.left(offset), t.mid(offset))) << text;
  }
  // A time word after a noun still opens a clause.
  EXPECT_FALSE(WordBreaker::splitsTightUnit(QStringLiteral("这个项目"), QStringLiteral("今天必须完成")));
  // A noun after a verb of having or being is its object, though a verb follows it (没有 | 时间).
  EXPECT_EQ(WordBreaker::semanticBoundaries(QStringLiteral("她说我不是不想帮你我是真的没有时间说完就转身走了"), 4, 4).count(15), 0u);
  // A clause that opens with adverbs before 还 opens before them (成熟 | 至少还需要).
  const WordBreaker::BoundarySet adverbs =
      WordBreaker::semanticBoundaries(QStringLiteral("自动驾驶技术现在还不够成熟至少还需要十年左右才能普及"), 4, 4);
  EXPECT_EQ(adverbs.count(13), 1u);
  EXPECT_EQ(adverbs.count(15), 0u);
}

TEST(LineQualityRules, AVerbOfSpendingKeepsItsAmount) {
  const std::vector<std::tuple<const char*, const char*, bool>> cuts = {
      {"我们团队用了", "半年多的时间终于把这个系统开发出来了", true},
      {"她花了", "三个小时才把这篇文章翻译好", true},
      {"我们在门口等了", "两个多小时", true},
      {"我们团队用了半年多的时间", "终于把这个系统开发出来了", false},
  };
  for (const auto& [left, right, separates] : cuts) {
    EXPECT_EQ(WordBreaker::separatesPredicateFromObject(QString::fromUtf8(left), QString::fromUtf8(right)), separates)
        << left << " | " << right;
  }
}

TEST(LineQualityRules, SentenceIsCutTheSameInsideARecording) {
  QString recording;
  std::vector<QStringList> alone;
  for (const auto& c : lineQualityCases()) {
    const QString text = unmark(c.marked).text;
    recording += text;
    alone.push_back(test::lineTexts(SpeechSegmenter::segment(test::recognisedWords(text))));
  }
  QStringList expected;
  for (const QStringList& lines : alone) expected += lines;
  EXPECT_EQ(test::lineTexts(SpeechSegmenter::segment(test::recognisedWords(recording))).join(u'\n').toStdString(),
            expected.join(u'\n').toStdString());

  // The same holds for the boundaries themselves, whatever follows the next sentence.
  const QString a = QStringLiteral("我们下个月要去北京出差，但是机票还没有订好。");
  const QString b = QStringLiteral("老板说这次的预算比较紧张。");
  const QString c = QStringLiteral("所以大家最好提前做好准备，不然到时候会很麻烦。");
  const auto within = [](const WordBreaker::BoundarySet& set, int end) {
    return WordBreaker::BoundarySet(set.begin(), set.lower_bound(end));
  };
  const int endA = characterCount(a);
  const int endB = endA + characterCount(b);
  EXPECT_EQ(within(WordBreaker::semanticBoundariesByStretch(a + b, {endA}, 6, 6), endA),
            within(WordBreaker::semanticBoundariesByStretch(a + b + c, {endA, endB}, 6, 6), endA));
}

TEST(LineQualityRules, NoSegmenterLineIsWiderThanTheHardMaximum) {
  EXPECT_FALSE(SpeechSegmenter::Options().mergeMax.has_value());
  EXPECT_EQ(SpeechSegmenter::Options().mergeLimit(), SpeechSegmenter::Options().hardMax);
  // Unpunctuated speech: only the cut rules and the merging decide.
  QString text;
  for (const auto& c : lineQualityCases()) {
    for (const QString& ch : graphemeClusters(unmark(c.marked).text)) {
      if (TextUtil::containsSubtitleContent(ch) || ch == u" ") text += ch;
    }
  }
  for (const int hardMax : {22, 16}) {
    SpeechSegmenter::Options options;
    options.target = hardMax - 4;
    options.hardMax = hardMax;
    for (const SubtitleItem& item : SpeechSegmenter::segment(test::recognisedWords(text), options)) {
      EXPECT_LE(TextUtil::subtitleDisplayLength(TextUtil::removingTrailingSubtitlePunctuation(item.text)), hardMax)
          << item.text.toStdString();
    }
  }
}

}  // namespace
}  // namespace vorlane
