// Lines of narrow budgets over the dictionary the application uses: the six
// characters of a 320-pixel frame (hard maximum 6, target 5), 10/12 and
// 12/14. On every path that cuts lines from text or words (the script's
// splitter, the optimizer on one sentence, the segmenter on recogniser-like
// words with and without punctuation, the re-cut of the segmenter's lines)
// no break falls inside a word while a legal cut at a word boundary ends the
// line within the hard maximum, no letter or ideograph is lost and no line is
// wider than the hard maximum. Where no legal cut fits, the cut falls at the
// least bad place: before a title's opening mark, between the words a
// glossary term is made of.

#include "segmentation/optimizer/semantic_boundary_optimizer.h"
#include "segmentation/resegmenter/reviewed_subtitle_resegmenter.h"
#include "segmentation/segmenter/speech_segmenter.h"
#include "segmentation/sentence_splitter/sentence_splitter.h"

#include "core/line_metrics.h"
#include "core/pipeline.h"
#include "core/text_util.h"
#include "line_quality_cases.h"
#include "platform/language/task_words.h"
#include "platform/language/word_dictionary.h"
#include "segmentation/word_breaker/word_boundaries.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace vorlane {
namespace {

struct Budget {
  int target;
  int hardMax;
};
constexpr Budget kBudgets[] = {{5, 6}, {10, 12}, {12, 14}};

class NarrowLines : public ::testing::TestWithParam<test::LineQualityCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(WordDictionary::kDefaultPath)))
        << "python3-jieba is not installed (scripts/install-deps.sh)";
  }
};

// widest: the hard maximum, or for the optimizer alone the four columns more
// it leaves a sentence with no cut worth making (its callers cut such a line
// again).
void expectWholeWords(const QString& text, const QStringList& lines, int hardMax, const std::string& path,
                      int widest = 0) {
  SCOPED_TRACE(path + ": " + lines.join(QStringLiteral(" / ")).toStdString());
  EXPECT_EQ(TextUtil::alignmentText(lines.join(QString())), TextUtil::alignmentText(text)) << "nothing lost";
  EXPECT_EQ(test::cutsInsideWords(text, lines, hardMax), std::vector<std::string>{});
  for (const QString& line : lines) EXPECT_LE(test::lineWidth(line), widest > 0 ? widest : hardMax) << line.toStdString();
}

TEST_P(NarrowLines, NoCutInsideAWordWhileALegalCutFits) {
  const auto s = test::unmark(GetParam().marked);
  const auto bare = test::withoutPunctuation(s);
  for (const Budget b : kBudgets) {
    const std::string budget = std::to_string(b.target) + "/" + std::to_string(b.hardMax);
    expectWholeWords(s.text, SentenceSplitter::split(s.text, b.target, b.hardMax), b.hardMax, "script " + budget);
    expectWholeWords(bare.text, SemanticBoundaryOptimizer::split(bare.text, b.target, b.hardMax), b.hardMax,
                     "optimizer " + budget, b.hardMax + 4);
    SpeechSegmenter::Options options;
    options.target = b.target;
    options.hardMax = b.hardMax;
    options.mergeMax = b.hardMax;
    // Words as a recogniser returns them: whole dictionary words (识别, 翻译),
    // and short chunks across them.
    for (const auto& words : {test::wordByWord(s.text), test::recognisedWords(s.text)}) {
      const auto items = SpeechSegmenter::segment(words, options);
      expectWholeWords(s.text, test::lineTexts(items), b.hardMax, "segmenter " + budget);
      const auto recut = ReviewedSubtitleResegmenter::split(items, words, b.target, b.hardMax, {}, false, QString());
      expectWholeWords(s.text, test::lineTexts(recut.items), b.hardMax, "re-cut " + budget);
    }
    expectWholeWords(bare.text, test::lineTexts(SpeechSegmenter::segment(test::wordByWord(bare.text), options)),
                     b.hardMax, "unpunctuated segmenter " + budget);
  }
}

INSTANTIATE_TEST_SUITE_P(Sentences, NarrowLines, ::testing::ValuesIn(test::narrowLineCases()),
                         [](const auto& info) {
                           std::string kind = info.param.kind;
                           std::replace(kind.begin(), kind.end(), ' ', '_');
                           return kind + std::to_string(info.index);
                         });

TEST(NarrowLinesOfASmallVideo, TheRecognisedWordsStayWholeInSixCharacters) {
  // The lines a 320 × 180 video's budget gives the sentences of the report:
  // after 首先, after 识别 and after 翻译 a line may end; inside them it may not.
  ASSERT_EQ(LineMetrics::charBudget(320, 50).hardMax, 6);
  SpeechSegmenter::Options options;
  options.target = 5;
  options.hardMax = 6;
  options.mergeMax = 6;
  const QString text = QStringLiteral("首先，语音识别已经可以把我们说的话变成文字，其次，机器翻译让不同语言的人能够互相交流。");
  const QStringList lines = test::lineTexts(SpeechSegmenter::segment(test::wordByWord(text), options));
  const QString joined = QStringLiteral("|") + lines.join(QStringLiteral("|")) + QStringLiteral("|");
  for (const char* word : {"识别", "翻译", "首先", "语言"}) {
    EXPECT_FALSE(joined.contains(QString::fromUtf8(word).insert(1, u'|'))) << word << " in " << joined.toStdString();
  }
  EXPECT_EQ(TextUtil::alignmentText(lines.join(QString())), TextUtil::alignmentText(text));
}

TEST(NarrowLinesLeastBadCut, WithoutALegalWordBoundaryTheCutKeepsWhatItCan) {
  const auto q = [](const char* t) { return QString::fromUtf8(t); };
  struct Case {
    const char* text;
    const char* glossary;
    int from;
    int limit;
    int expected;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"看了《流浪地球》以后", "", 0, 6, 2, "before the title's opening mark"},
      {"我们去星澜智能科技集团开会", "星澜智能科技集团", 3, 8, 7, "between the term's own words 智能 | 科技"},
      {"我们去星澜智能科技集团开会", "星澜智能科技集团", 3, 10, 9, "between the term's own words 科技 | 集团"},
      {"我们去星澜智能科技集团开会", "星澜智能科技集团", 3, 11, 11, "at the end of the term when it fits"},
      {"这个电话号码是4008001234", "", 7, 13, 13, "inside a digit run at the limit"},
  };
  for (const Case& c : cases) {
    const TaskWords::Scope taskWords(Pipeline::lineCutTerms(QString(), q(c.glossary)));
    const QString text = q(c.text);
    // The word boundaries strictly inside the range are what the caller found no legal cut among.
    WordBreaker::BoundarySet words;
    for (int b : WordBreaker::boundaries(text)) {
      if (b <= c.from || b > c.limit || WordBreaker::isLegalBoundary(text, b)) words.insert(b);
    }
    EXPECT_EQ(WordBreaker::leastBadCut(text, c.from, c.limit, words), c.expected) << c.text << ": " << c.why;
  }
}

TEST(NarrowLinesLeastBadCut, ALongGlossaryTermIsCutBetweenItsOwnWordsOnEveryPath) {
  const QString text = QStringLiteral("我们下午去星澜智能科技集团总部开会。");
  const TaskWords::Scope taskWords(Pipeline::lineCutTerms(QString(), QStringLiteral("星澜智能科技集团总部")));
  SpeechSegmenter::Options options;
  options.target = 5;
  options.hardMax = 6;
  options.mergeMax = 6;
  const auto words = test::wordByWord(text);
  for (const auto& [path, lines] :
       {std::pair{"script", SentenceSplitter::split(text, 5, 6)},
        std::pair{"optimizer", SemanticBoundaryOptimizer::split(text, 5, 6)},
        std::pair{"fallback", SemanticBoundaryOptimizer::greedyLines(text, {}, 6)},
        std::pair{"segmenter", test::lineTexts(SpeechSegmenter::segment(words, options))}}) {
    SCOPED_TRACE(std::string(path) + ": " + lines.join(QStringLiteral(" / ")).toStdString());
    EXPECT_EQ(TextUtil::alignmentText(lines.join(QString())), TextUtil::alignmentText(text));
    // The term's ten characters cannot stay on one line of six; every cut
    // inside it falls where two of the dictionary's words meet.
    const QString joined = lines.join(u'|');
    for (const char* inside : {"星|澜", "智|能", "科|技", "集|团", "总|部"}) {
      EXPECT_FALSE(joined.contains(QString::fromUtf8(inside))) << inside;
    }
  }
}

}  // namespace
}  // namespace vorlane
