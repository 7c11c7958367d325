// The no-script chain of Pipeline::realign (punctuation restoration, the
// segmenter and the re-cut of its lines) over the dictionary the application
// uses, on recogniser-like words with and without punctuation: letters,
// digits, number symbols, spaces between words and quotation marks come
// through, no line opens with a closing mark or ends with an opening one, and
// no break falls inside the spans of the shared line-quality cases; at narrow
// budgets, with and without a script, no break falls inside a word while a
// legal cut fits.

#include "core/pipeline.h"

#include "core/text_util.h"
#include "segmentation/resegmenter/reviewed_subtitle_resegmenter.h"
#include "segmentation/segmenter/speech_segmenter.h"
#include "platform/language/task_words.h"
#include "platform/language/word_dictionary.h"
#include "segmentation/line_quality_cases.h"
#include "segmentation/word_breaker/line_edges.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>

namespace vorlane {
namespace {

class RealignLineQuality : public ::testing::TestWithParam<test::LineQualityCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(WordDictionary::kDefaultPath)))
        << "python3-jieba is not installed (scripts/install-deps.sh)";
  }
};

QStringList noScriptLines(const QString& text) {
  return test::lineTexts(Pipeline::realign(QString(), test::recognisedWords(text), Pipeline::AlignMode::hybrid,
                                           Pipeline::ZhVariant::auto_, std::nullopt, Pipeline::Ablation::full, 0,
                                           false)
                             .items);
}

// The number symbols and the spaces between two ASCII letters or digits of a text.
QString numberSymbolsAndSpaces(const QString& text) {
  const QStringList chars = graphemeClusters(text);
  QString out;
  for (qsizetype i = 0; i < chars.size(); ++i) {
    const QString before = i > 0 ? chars[i - 1] : QString();
    const QString after = i + 1 < chars.size() ? chars[i + 1] : QString();
    if (chars[i] == u" " ? TextUtil::isAsciiAlphanumericCharacter(before) && TextUtil::isAsciiAlphanumericCharacter(after)
                         : TextUtil::numberSymbolRole(before, chars[i], after) != TextUtil::NumberSymbol::none) {
      out += chars[i];
    }
  }
  return out;
}

TEST_P(RealignLineQuality, NoScriptLinesKeepTextAndSpans) {
  const auto s = test::unmark(GetParam().marked);
  // As recognised with punctuation, and as a recogniser without any gives it
  // (where a quotation has no marks left to keep whole).
  const bool quote = std::string(GetParam().kind) == "quote";
  for (const auto& [sentence, punctuated] : {std::pair{s, true}, std::pair{test::withoutPunctuation(s), false}}) {
    const QStringList lines = noScriptLines(sentence.text);
    SCOPED_TRACE(lines.join(QStringLiteral(" / ")).toStdString());
    const QString joined = lines.join(QString());
    EXPECT_EQ(TextUtil::alignmentText(joined), TextUtil::alignmentText(s.text));
    EXPECT_EQ(numberSymbolsAndSpaces(lines.join(u'\n')), numberSymbolsAndSpaces(s.text));
    if (punctuated) EXPECT_EQ(test::quotationMarks(joined), test::quotationMarks(s.text));
    if (punctuated || !quote) EXPECT_EQ(test::brokenSpans(sentence, lines), std::vector<std::string>{});
    for (const QString& line : lines) EXPECT_FALSE(test::hasStrandedMark(line)) << line.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Sentences, RealignLineQuality, ::testing::ValuesIn(test::lineQualityCases()),
                         [](const auto& info) { return std::string(info.param.kind) + std::to_string(info.index); });

// Sentences whose glossary term (square brackets), adverb and verb, or time
// phrase must stay whole in the no-script lines of a narrow budget, cut with
// the task's glossary as a run cuts them.
TEST(RealignLineKinds, GlossaryTermsAdverbsAndTimePhrasesStayWhole) {
  const std::vector<const char*> cases = {
      "我们下周要去[星澜科技]开会，顺便看看对方新做的产品。",
      "主持人请[陆知远]教授给大家讲一讲城市交通的未来。",
      "明年发射的[晨曦一号]主要用来观测海上的天气变化。",
      "这几个月我们这里的房价{逐步回落}，很多人又开始观望了。",
      "我们约好了{明天上午}九点在公司门口见面，然后一起出发。",
      "客户把会议改到了{周五下午}，我们还有两天时间准备。",
  };
  for (const char* marked : cases) {
    const auto s = test::unmark(marked);
    const TaskWords::Scope taskWords(Pipeline::lineCutTerms(QString(), s.glossary.join(u'\n')));
    for (const auto& sentence : {s, test::withoutPunctuation(s)}) {
      const QStringList lines = test::lineTexts(Pipeline::realign(QString(), test::recognisedWords(sentence.text),
                                                                  Pipeline::AlignMode::hybrid, Pipeline::ZhVariant::auto_,
                                                                  Pipeline::LineBudget{12, 14}, Pipeline::Ablation::full,
                                                                  0, false)
                                                    .items);
      SCOPED_TRACE(lines.join(QStringLiteral(" / ")).toStdString());
      EXPECT_EQ(TextUtil::alignmentText(lines.join(QString())), TextUtil::alignmentText(s.text));
      EXPECT_EQ(test::brokenSpans(sentence, lines), std::vector<std::string>{});
      for (const QString& line : lines) {
        EXPECT_LE(TextUtil::subtitleDisplayLength(TextUtil::removingTrailingSubtitlePunctuation(line)), 14)
            << line.toStdString();
      }
    }
  }
}

// The no-script chain and the script's alignment at a small video's budget
// (hard maximum 6) and at 10/12 and 12/14, and the re-cut the task makes of
// their lines: no break inside a word while a legal cut fits the hard
// maximum, no break inside a pair the dictionary's classes keep whole,
// nothing lost, no line wider than the hard maximum. The re-cut's optimizer
// may leave a sentence with no cut worth making four columns wider in a
// budget of twelve or more, never in a small video's six.
TEST(RealignNarrowLines, WordsAndTightPairsStayWholeAtEveryBudget) {
  std::vector<std::pair<std::string, std::string>> sentences;
  for (const auto& c : test::narrowLineCases()) sentences.emplace_back(c.kind, c.marked);
  for (const auto& c : test::dictionaryClassCases()) sentences.emplace_back(c.tags, c.marked);
  for (const auto& [kind, marked] : sentences) {
    const auto s = test::unmark(marked.c_str());
    for (const auto& [target, hardMax] : {std::pair{5, 6}, std::pair{10, 12}, std::pair{12, 14}}) {
      const std::string budget = kind + " at " + std::to_string(target) + "/" + std::to_string(hardMax);
      for (const auto& sentence : {s, test::withoutPunctuation(s)}) {
        const auto words = test::wordByWord(sentence.text);
        for (const bool scripted : {false, true}) {
          const QString script = scripted ? s.text : QString();
          const auto items = Pipeline::realign(script, words, Pipeline::AlignMode::hybrid, Pipeline::ZhVariant::auto_,
                                               Pipeline::LineBudget{target, hardMax}, Pipeline::Ablation::full, 0, false)
                                 .items;
          const auto recut = ReviewedSubtitleResegmenter::split(items, words, target, hardMax, {}, false, script);
          for (const auto& [path, lines] : {std::pair{scripted ? "script" : "no script", test::lineTexts(items)},
                                            std::pair{scripted ? "script, re-cut" : "no script, re-cut",
                                                      test::lineTexts(recut.items)}}) {
            SCOPED_TRACE(budget + ", " + path + ": " + lines.join(QStringLiteral(" / ")).toStdString());
            EXPECT_EQ(TextUtil::alignmentText(lines.join(QString())), TextUtil::alignmentText(s.text));
            EXPECT_EQ(test::cutsInsideWords(sentence.text, lines, hardMax), std::vector<std::string>{});
            EXPECT_EQ(test::brokenSpans(sentence, lines), std::vector<std::string>{});
            const bool recutLine = std::string(path).find("re-cut") != std::string::npos;
            const int widest = recutLine && hardMax >= 12 ? hardMax + 4 : hardMax;
            for (const QString& line : lines) {
              EXPECT_LE(test::lineWidth(line), widest) << line.toStdString();
            }
          }
        }
      }
    }
  }
}

// Unpunctuated speech as a recogniser without marks gives it, one sentence
// after another with a pause between them: each sentence gets the lines it
// gets alone, whatever was said before it and whatever follows.
TEST(RealignLineKinds, AnUnpunctuatedSentenceIsCutTheSameAloneAndInsideARecording) {
  struct KindCase {
    const char* kind;
    const char* text;
  };
  const std::vector<KindCase> cases = {
      // Endings that look open to the line rules, though the sentence is over.
      {"open ending", "这次台风预计会在明天凌晨登陆沿海地区的居民要做好准备"},
      {"open ending", "她每个周末都要去学钢琴舞蹈书法时间都被安排得满满当当的"},
      {"open ending", "大数据在金融风控领域里的应用越来越广泛很多银行都在用"},
      // A last character that may bind a suffix (人, 后) with nothing after it.
      {"suffix character", "她把自己多年的工作经验都写进了这本书里希望能帮助更多的人"},
      {"suffix character", "这个问题我们下次开会的时候再讨论大家先各自回去想想办法"},
      // A last line exactly as wide as the hard maximum.
      {"full last line", "这家咖啡店的拿铁只要25块钱一杯味道比连锁店的还要好"},
      {"full last line", "我们团队用了半年多的时间终于把这个系统开发出来了"},
      // Rules that read the whole left side of a cut: 在 and a locative.
      {"left side", "你看这张照片站在最左边的那个人就是我的大学室友"},
      {"left side", "工作人员正在检查每一台设备请大家耐心地在外面的休息区等候一下"},
  };
  // Neighbours that open with a word a suffix character begins (后来, 人们)
  // and hold the locatives and the 在 the rules look for.
  const QStringList neighbours = {
      QStringLiteral("后来我们在楼下的咖啡馆里又坐了一个多小时"),
      QStringLiteral("人们都说这里的冬天特别冷可是我觉得还好"),
  };
  using Cut = std::function<QStringList(const std::vector<TimedWord>&)>;
  const Cut realigned = [](const std::vector<TimedWord>& words) {
    return test::lineTexts(Pipeline::realign(QString(), words, Pipeline::AlignMode::hybrid, Pipeline::ZhVariant::auto_,
                                             std::nullopt, Pipeline::Ablation::full, 0, false)
                               .items);
  };
  const Cut segmented = [](const std::vector<TimedWord>& words) {
    return test::lineTexts(SpeechSegmenter::segment(words));
  };
  const auto recording = [](const QStringList& texts) {
    std::vector<TimedWord> out;
    double t = 0;
    for (const QString& text : texts) {
      const std::vector<TimedWord> more = test::recognisedWords(text, t);
      out.insert(out.end(), more.begin(), more.end());
      t = more.back().end + 0.72;
    }
    return out;
  };
  for (const auto& [name, cut] : {std::pair{"realign", realigned}, std::pair{"segmenter", segmented}}) {
    for (const KindCase& c : cases) {
      const QString text = QString::fromUtf8(c.text);
      const QStringList alone = cut(recording({text}));
      for (const QStringList& order : {QStringList{neighbours[0], text}, QStringList{text, neighbours[1]},
                                       QStringList{neighbours[1], text, neighbours[0]}}) {
        QStringList expected;
        for (const QString& sentence : order) expected += sentence == text ? alone : cut(recording({sentence}));
        EXPECT_EQ(cut(recording(order)).join(QStringLiteral(" / ")).toStdString(),
                  expected.join(QStringLiteral(" / ")).toStdString())
            << name << ", " << c.kind << ": " << order.join(QStringLiteral(" + ")).toStdString();
      }
    }
  }
}

// Words as SenseVoice gives them: one a character, every mark a word of its
// own, 0.2 s an ideograph and a few hundredths a mark.
std::vector<TimedWord> characterWords(const QString& text) {
  std::vector<TimedWord> out;
  double t = 0;
  for (const QString& ch : graphemeClusters(text)) {
    const double length = TextUtil::containsSubtitleContent(ch) ? 0.2 : 0.04;
    out.emplace_back(ch, t, t + length, 0.9);
    t += length;
  }
  return out;
}

QStringList chainLines(const std::vector<TimedWord>& words, std::optional<Pipeline::LineBudget> budget) {
  return test::lineTexts(Pipeline::realign(QString(), words, Pipeline::AlignMode::hybrid, Pipeline::ZhVariant::auto_,
                                           budget, Pipeline::Ablation::full, 0, false)
                             .items);
}

// The four kinds of phrase through the no-script chain, at its default
// budget and at a 1280-pixel video's (16/20) and narrower: the span stays
// whole, nothing is lost, no line holds only one or two characters.
TEST(RealignPhraseKinds, EachKindStaysWholeInTheNoScriptChain) {
  for (const test::LineQualityCase& c : test::phraseKindCases()) {
    const auto s = test::unmark(c.marked);
    for (const auto& budget : {std::optional<Pipeline::LineBudget>{}, std::optional{Pipeline::LineBudget{16, 20}},
                               std::optional{Pipeline::LineBudget{12, 14}}}) {
      for (const auto& sentence : {s, test::withoutPunctuation(s)}) {
        for (const auto& words : {test::recognisedWords(sentence.text), characterWords(sentence.text)}) {
          const QStringList lines = chainLines(words, budget);
          SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(budget ? budget->hardMax : 18) + ": " +
                       lines.join(QStringLiteral(" / ")).toStdString());
          EXPECT_EQ(test::brokenSpans(sentence, lines), std::vector<std::string>{});
          EXPECT_EQ(test::lostCharacters(sentence.text, lines), std::vector<std::string>{});
          for (const QString& line : lines) EXPECT_FALSE(WordBreaker::isOrphanLine(line)) << line.toStdString();
        }
      }
    }
  }
}

// Names with their middle dot, lists of 不 questions and marks no rule is
// written for: every character stays in the chain's lines, a 、 between two
// questions included, whether the recogniser gives the marks inside its
// words or as words of their own.
TEST(RealignPhraseKinds, TheNoScriptChainLosesNoCharacter) {
  for (const char* text : test::keptMarkSentences()) {
    const QString t = QString::fromUtf8(text);
    for (const auto& words : {test::recognisedWords(t), characterWords(t), test::wordByWord(t)}) {
      for (const auto& budget : {std::optional<Pipeline::LineBudget>{}, std::optional{Pipeline::LineBudget{10, 12}}}) {
        const QStringList lines = chainLines(words, budget);
        EXPECT_EQ(test::lostCharacters(t, lines), std::vector<std::string>{}) << lines.join(u'|').toStdString();
      }
    }
  }
}

// Sentences whose comma leaves a short opening clause, at a 1280-pixel
// video's budget (16/20): the chain cuts where no line is left with only one
// or two characters, at the comma where the rest fits one line.
TEST(RealignPhraseKinds, NoOrphanWhereTheSentenceCanBeCutAtItsComma) {
  const QString battery = QStringLiteral("过去十年里，锂电池的能量密度提高了将近一倍。");
  EXPECT_EQ(chainLines(characterWords(battery), Pipeline::LineBudget{16, 20}),
            (QStringList{QStringLiteral("过去十年里"), QStringLiteral("锂电池的能量密度提高了将近一倍")}));
  for (const char* text : {"过去十年里，锂电池的能量密度提高了将近一倍。", "这几年来，这种材料的价格已经下降了百分之八十以上。",
                           "到了今年，我们公司的销售额已经超过了一个亿。", "说实话，这部电影比我想象的还要好看得多。"}) {
    const QString t = QString::fromUtf8(text);
    for (const auto& words : {characterWords(t), test::recognisedWords(t)}) {
      const QStringList lines = chainLines(words, Pipeline::LineBudget{16, 20});
      EXPECT_EQ(test::lostCharacters(t, lines), std::vector<std::string>{});
      for (const QString& line : lines) {
        EXPECT_FALSE(WordBreaker::isOrphanLine(line)) << lines.join(QStringLiteral(" / ")).toStdString();
      }
    }
  }
}

// A sentence without punctuation whose last word the search would leave
// alone (点 | 赞) and whose only cut that keeps it is before two characters
// the suffix test takes for a compound's head (下面): the chain cuts there,
// at its default budget, rather than leave a line of one character.
TEST(RealignPhraseKinds, NoOrphanWhereAnUnpunctuatedSentenceCanBeCutBeforeASuffixLikeWord) {
  const QString t = QStringLiteral("她在朋友圈里写道今天是我最开心的一天下面很多人都在点赞");
  for (const auto& words : {test::recognisedWords(t), characterWords(t)}) {
    const QStringList lines = chainLines(words, std::nullopt);
    EXPECT_EQ(test::lostCharacters(t, lines), std::vector<std::string>{});
    for (const QString& line : lines) {
      EXPECT_FALSE(WordBreaker::isOrphanLine(line)) << lines.join(QStringLiteral(" / ")).toStdString();
      EXPECT_LE(test::lineWidth(line), 18) << lines.join(QStringLiteral(" / ")).toStdString();
    }
  }
}

}  // namespace
}  // namespace vorlane
