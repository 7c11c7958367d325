// Kinds of line breaks a reader takes for a cut inside a word, over the
// dictionary the application uses: a glossary term the dictionary lacks, two
// nouns of one compound, a 、-list, an adverb and its verb, two time words,
// and the same kinds as the dictionary tags their words (a verbal noun, an
// abbreviation before its verb, a pronoun naming a day). Each table's spans
// stay whole on the script path and in the segmenter, at the default budget
// and at narrow ones, and no line is wider than the hard maximum.

#include "segmentation/optimizer/semantic_boundary_optimizer.h"
#include "segmentation/resegmenter/reviewed_subtitle_resegmenter.h"
#include "segmentation/segmenter/speech_segmenter.h"
#include "segmentation/sentence_splitter/sentence_splitter.h"

#include "core/pipeline.h"
#include "core/text_util.h"
#include "line_quality_cases.h"
#include "platform/language/task_words.h"
#include "platform/language/word_dictionary.h"
#include "platform/language/word_tokenizer.h"
#include "segmentation/word_breaker/legal_boundary.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/semantic_cut_predicates.h"
#include "segmentation/word_breaker/word_boundaries.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <tuple>

namespace vorlane {
namespace {

using test::unmark;

struct KindCase {
  const char* kind;
  const char* marked;
};

const std::vector<KindCase>& kindCases() {
  static const std::vector<KindCase> cases = {
      {"glossary", "我们下周要去[星澜科技]开会，顺便看看他们新做的产品。"},
      {"glossary", "这次负责对接的是[云帆智联]的产品经理，她做事非常细心。"},
      {"glossary", "主持人请[陆知远]教授给大家讲一讲城市交通的未来。"},
      {"glossary", "她们一家人搬进了[白鹭洲壹号]，离孩子的学校特别近。"},
      {"glossary", "明年发射的[晨曦一号]主要用来观测海上的天气变化。"},
      {"compound", "他在一家做{手机芯片}的公司上班，每天都忙到很晚。"},
      {"compound", "新来的{图书馆管理员}特别热情，每次都主动帮我们找书。"},
      {"compound", "老师把自己多年的{工作经验}都写成了一本书，送给了新来的同事。"},
      {"compound", "我表哥在一家生产{电动汽车电池}的工厂上班，工资比以前高了不少。"},
      {"compound", "我们这次主要讨论{电动汽车电池}回收的{问题}。"},
      {"compound", "这个软件目前只支持Android 14以上的{系统}，旧手机可能装不了。"},
      {"list", "她从小就会{唱歌、跳舞、弹古筝}，是班里最多才多艺的人。"},
      {"list", "我们这次去了{杭州、苏州、南京}，每个地方都玩了两天。"},
      {"list", "冰箱里的{牛奶、鸡蛋、面包}都快过期了，得赶紧吃掉。"},
      {"list", "我妹妹从小就在学{钢琴、舞蹈、书法}，每个周末都被安排得满满当当的。"},
      {"list", "这次旅行我们先后去了{杭州、苏州、南京}，一路上吃了很多好吃的东西。"},
      {"list", "他平时喜欢{跑步、游泳、爬山}，所以身体一直都很好，很少会感冒生病。"},
      {"list", "这次展会上有{智能手机}、{平板电脑}、{笔记本电脑}、{智能手表}、{无线耳机}和{智能音箱}等新产品。"},
      {"adverb", "这几个月我们这里的房价{逐步回落}，很多人又开始观望了。"},
      {"adverb", "前期的准备工作现在已经{基本完成}了，下周就能开始测试。"},
      {"adverb", "工作人员现在{正在检查}所有的设备，请大家再等一会儿。"},
      {"time", "我们约好了{明天上午}九点在公司门口见面，然后一起出发。"},
      {"time", "这条路本来{去年年底}就该修好的，结果一直拖到了现在。"},
      {"time", "客户把会议改到了{周五下午}，我们还有两天时间准备。"},
  };
  return cases;
}

class LineKinds : public ::testing::TestWithParam<KindCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(WordDictionary::kDefaultPath)))
        << "python3-jieba is not installed (scripts/install-deps.sh)";
  }
};

void expectWholeSpans(const test::MarkedSentence& s, const QStringList& lines, int hardMax, const std::string& path) {
  SCOPED_TRACE(path + ": " + lines.join(QStringLiteral(" / ")).toStdString());
  EXPECT_EQ(TextUtil::alignmentText(lines.join(QString())), TextUtil::alignmentText(s.text));
  EXPECT_EQ(test::brokenSpans(s, lines), std::vector<std::string>{});
  for (const QString& line : lines) EXPECT_LE(test::lineWidth(line), hardMax) << line.toStdString();
}

TEST_P(LineKinds, SpansStayWholeOnEveryPath) {
  const auto s = unmark(GetParam().marked);
  const TaskWords::Scope taskWords(Pipeline::lineCutTerms(QString(), s.glossary.join(u'\n')));
  const auto words = test::recognisedWords(s.text);
  const auto bare = test::withoutPunctuation(s);
  // Without its 、 marks a list is no list to the rules.
  const bool list = std::string(GetParam().kind) == "list";
  for (const auto& [target, hardMax] : {std::pair{18, 18}, std::pair{12, 14}, std::pair{10, 12}}) {
    const std::string budget = std::to_string(target) + "/" + std::to_string(hardMax);
    expectWholeSpans(s, SentenceSplitter::split(s.text, target, hardMax), hardMax, "script " + budget);
    SpeechSegmenter::Options options;
    options.target = target;
    options.hardMax = hardMax;
    expectWholeSpans(s, test::lineTexts(SpeechSegmenter::segment(words, options)), hardMax, "segmenter " + budget);
    if (list) continue;
    expectWholeSpans(bare, test::lineTexts(SpeechSegmenter::segment(test::recognisedWords(bare.text), options)),
                     hardMax, "unpunctuated segmenter " + budget);
  }
}

INSTANTIATE_TEST_SUITE_P(Sentences, LineKinds, ::testing::ValuesIn(kindCases()),
                         [](const auto& info) { return std::string(info.param.kind) + std::to_string(info.index); });

// Each pair of dictionary tags that the compound, adverbial and time-phrase
// rules take, in a sentence of its own, on every path that cuts lines from
// text or words: the script's splitter, the optimizer on the sentence, the
// segmenter on recogniser-like words (in short chunks and word by word) and
// without punctuation, and the re-cut of the segmenter's lines.
TEST(LineKindsDictionaryClasses, EachPairOfTagsStaysWholeOnEveryPath) {
  for (const test::DictionaryClassCase& c : test::dictionaryClassCases()) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.tags);
    const auto s = unmark(c.marked);
    const auto bare = test::withoutPunctuation(s);
    for (const auto& [target, hardMax] : {std::pair{18, 18}, std::pair{12, 14}, std::pair{10, 12}, std::pair{5, 6}}) {
      const std::string budget = std::to_string(target) + "/" + std::to_string(hardMax);
      expectWholeSpans(s, SentenceSplitter::split(s.text, target, hardMax), hardMax, "script " + budget);
      expectWholeSpans(bare, SemanticBoundaryOptimizer::split(bare.text, target, hardMax), hardMax,
                       "optimizer " + budget);
      SpeechSegmenter::Options options;
      options.target = target;
      options.hardMax = hardMax;
      options.mergeMax = hardMax;
      for (const auto& words : {test::recognisedWords(s.text), test::wordByWord(s.text)}) {
        const auto items = SpeechSegmenter::segment(words, options);
        expectWholeSpans(s, test::lineTexts(items), hardMax, "segmenter " + budget);
        const auto recut = ReviewedSubtitleResegmenter::split(items, words, target, hardMax, {}, false, QString());
        expectWholeSpans(s, test::lineTexts(recut.items), hardMax, "re-cut " + budget);
      }
      expectWholeSpans(bare, test::lineTexts(SpeechSegmenter::segment(test::recognisedWords(bare.text), options)),
                       hardMax, "unpunctuated segmenter " + budget);
    }
  }
}

// The tight-unit test on each pair of tags, and on the same words where they
// are no unit: a pronoun or numeral naming a day before anything but a time
// word, an abbreviation that does not modify a verb, an abbreviation that
// opens the predicate after a noun.
TEST(LineKindsDictionaryClasses, TheTightUnitTestTakesTheClassesTheDictionaryGives) {
  const auto q = [](const char* t) { return QString::fromUtf8(t); };
  for (const test::DictionaryClassCase& c : test::dictionaryClassCases()) {
    const auto s = unmark(c.marked);
    const auto [from, to] = s.spans.front();
    // The cut between the pair's two words.
    for (int b = from + 1; b < to; ++b) {
      const QString left = s.chars.mid(0, b).join(QString());
      if (!WordBreaker::boundaries(s.text).count(b)) continue;
      EXPECT_TRUE(WordBreaker::splitsTightUnit(left, s.chars.mid(b).join(QString())))
          << c.tags << ": " << left.toStdString() << " | " << s.chars.mid(b).join(QString()).toStdString();
    }
  }
  const std::vector<std::tuple<const char*, const char*, bool>> pairs = {
      {"他们每天", "都很忙", false},
      {"那天", "我们都没带伞", false},
      {"第二天", "就把钱还了", false},
      {"三年", "前的事情", false},
      {"同比", "来看", false},
      {"今年公司的利润", "同比增长了", false},
      {"我们", "明天上午见", false},
      {"每年", "春节都回家", true},
      {"第三天", "下午才到", true},
      {"销量", "同比下降", false},
      {"销量同比", "下降了", true},
  };
  for (const auto& [left, right, tight] : pairs) {
    EXPECT_EQ(WordBreaker::splitsTightUnit(q(left), q(right)), tight) << left << " | " << right;
  }
}

// The four kinds of phrase, on every path that cuts lines from text or
// words, at the segmenter's shipped defaults and at narrower budgets: the
// span stays whole, no line is wider than the hard maximum, none holds only
// one or two characters, and nothing is lost.
TEST(LineKindsPhrases, EachKindStaysWholeOnEveryPath) {
  struct Budget {
    int target;
    int hardMax;
    int mergeMax;
  };
  const SpeechSegmenter::Options shipped;
  for (const test::LineQualityCase& c : test::phraseKindCases()) {
    SCOPED_TRACE(c.kind);
    const auto s = unmark(c.marked);
    const auto bare = test::withoutPunctuation(s);
    for (const Budget& b : {Budget{shipped.target, shipped.hardMax, shipped.mergeLimit()}, Budget{18, 18, 18},
                            Budget{12, 14, 14}, Budget{10, 12, 12}}) {
      const std::string budget = std::to_string(b.target) + "/" + std::to_string(b.hardMax);
      std::vector<std::pair<std::string, QStringList>> paths = {
          {"script", SentenceSplitter::split(s.text, b.target, b.hardMax)},
          {"optimizer", SemanticBoundaryOptimizer::split(bare.text, b.target, b.hardMax)},
      };
      SpeechSegmenter::Options options;
      options.target = b.target;
      options.hardMax = b.hardMax;
      options.mergeMax = b.mergeMax;
      for (const auto& words : {test::recognisedWords(s.text), test::wordByWord(s.text)}) {
        const auto items = SpeechSegmenter::segment(words, options);
        paths.emplace_back("segmenter", test::lineTexts(items));
        paths.emplace_back("re-cut", test::lineTexts(
                                         ReviewedSubtitleResegmenter::split(items, words, b.target, b.hardMax, {}, true,
                                                                            QString())
                                             .items));
      }
      paths.emplace_back("unpunctuated segmenter",
                         test::lineTexts(SpeechSegmenter::segment(test::recognisedWords(bare.text), options)));
      for (const auto& [path, lines] : paths) {
        const bool punctuated = path.find("unpunctuated") == std::string::npos && path != "optimizer";
        // The optimizer leaves a sentence with no cut worth making whole up to four columns wider, never past 22.
        const int widest = path == "optimizer" ? std::max(b.hardMax, std::min(b.hardMax + 4, 22)) : b.hardMax;
        expectWholeSpans(punctuated ? s : bare, lines, std::max(widest, b.mergeMax), path + " " + budget);
        for (const QString& line : lines) {
          EXPECT_FALSE(WordBreaker::isOrphanLine(line)) << path << " " << budget << ": "
                                                        << lines.join(QStringLiteral(" / ")).toStdString();
        }
      }
    }
  }
}

// The segmenter's search would leave the last two characters of the
// sentence alone at a 1280-pixel video's budget (16/20); it cuts at the
// comma, after which the rest fits one line, whether the recogniser gives
// the marks inside its words or as words of their own.
TEST(LineKindsPhrases, TheSegmenterLeavesNoOrphanWhereTheCommaCuts) {
  const QString text = QStringLiteral("过去十年里，锂电池的能量密度提高了将近一倍。");
  SpeechSegmenter::Options options;
  options.target = 16;
  options.hardMax = 20;
  options.mergeMax = 20;
  std::vector<TimedWord> characters;
  double t = 0;
  for (const QString& ch : graphemeClusters(text)) {
    characters.emplace_back(ch, t, t + 0.2, 0.9);
    t += 0.2;
  }
  for (const auto& words : {characters, test::recognisedWords(text)}) {
    EXPECT_EQ(test::lineTexts(SpeechSegmenter::segment(words, options)),
              (QStringList{QStringLiteral("过去十年里，"), QStringLiteral("锂电池的能量密度提高了将近一倍。")}));
  }
}

// The tight-unit test takes each kind by the classes of its words, on words
// its rules were not written for, and leaves alone what only looks alike.
TEST(LineKindsPhrases, TheTightUnitTestTakesEachKindByItsClasses) {
  const auto q = [](const char* t) { return QString::fromUtf8(t); };
  for (const test::LineQualityCase& c : test::phraseKindCases()) {
    const auto s = unmark(c.marked);
    const auto [from, to] = s.spans.front();
    const WordBreaker::BoundarySet words = WordBreaker::boundaries(s.text);
    for (int b = from + 1; b < to; ++b) {
      if (!words.count(b)) continue;
      const QString left = s.chars.mid(0, b).join(QString());
      const QString right = s.chars.mid(b).join(QString());
      EXPECT_TRUE(WordBreaker::splitsTightUnit(left, right)) << c.kind << ": " << left.toStdString() << " | "
                                                             << right.toStdString();
    }
  }
  const std::vector<std::tuple<const char*, const char*, bool>> pairs = {
      {"我们约好了明天晚上", "八点在门口见", true},   // a time word and the clock time
      {"火车要到凌晨", "五点半才开", true},
      {"他到了下午", "三个人一起走的", false},    // a number that tells no time
      {"我们约在", "七点见面", false},            // no time word before it
      {"会议定在三点", "半开始", true},            // a clock time keeps its fraction
      {"他总是非常", "耐心地讲解", true},          // a degree adverb and its 地-adverbial
      {"她十分", "认真", true},                    // a degree word the dictionary files as a numeral
      {"他考了十分", "大家都笑了", false},
      {"来自各", "大医院的专家", true},            // a determiner that binds the word after it
      {"每", "一个人都有份", true},
      {"各位", "请注意", false},                   // a word of its own
      {"他在家", "写报告", false},
      {"他在家写", "报告", true},                  // a verb of one character and its short object
      {"不能陪", "你出去了", true},
      {"问题的关键是", "时间", false},             // a copula takes no object of its own
      {"他说", "今天不来了", false},
      {"我们正在招一个懂", "网站设计的人", false},  // an object that opens a compound
      {"吃得饱", "不饱", true},                    // an A-not-A question
      {"交通方便", "不方便", true},
      {"我觉得", "不太好", false},
      {"她穿得", "暖不暖", true},                  // the complement 得 opens
  };
  for (const auto& [left, right, tight] : pairs) {
    EXPECT_EQ(WordBreaker::splitsTightUnit(q(left), q(right)), tight) << left << " | " << right;
  }
}

// Names with their middle dot, lists of 不 questions and marks the rules
// have no rule for keep every character where it stands on the splitter's
// and the segmenter's paths (the no-script chain: the realign tests).
TEST(LineKindsMarks, EveryCharacterStaysOnEveryPath) {
  for (const char* text : test::keptMarkSentences()) {
    const QString t = QString::fromUtf8(text);
    SCOPED_TRACE(text);
    for (const auto& [target, hardMax] : {std::pair{18, 18}, std::pair{10, 12}}) {
      const QStringList split = SentenceSplitter::split(t, target, hardMax);
      EXPECT_EQ(test::lostCharacters(t, split), std::vector<std::string>{}) << split.join(u'|').toStdString();
      SpeechSegmenter::Options options;
      options.target = target;
      options.hardMax = hardMax;
      for (const auto& words : {test::recognisedWords(t), test::wordByWord(t)}) {
        const QStringList lines = test::lineTexts(SpeechSegmenter::segment(words, options));
        EXPECT_EQ(lines.join(QString()), t) << "segmenter " << target << "/" << hardMax;
        for (const QString& line : lines) {
          for (const QChar dot : {QChar(0x00B7), QChar(0x30FB), QChar(0x2027)}) {
            EXPECT_FALSE(line.startsWith(dot) || line.endsWith(dot)) << line.toStdString();
          }
        }
      }
    }
    const QStringList shipped = test::lineTexts(SpeechSegmenter::segment(test::recognisedWords(t)));
    EXPECT_EQ(shipped.join(QString()), t) << "segmenter with its shipped defaults";
  }
}

TEST(LineKindsRules, EnumerationsAdverbsAndTimePhrasesAreWholeUnits) {
  const auto q = [](const char* t) { return QString::fromUtf8(t); };
  // A text, a cut offset, the hard maximum and whether the cut falls inside a 、-list.
  struct ListCut {
    const char* text;
    int offset;
    int hardMax;
    bool inside;
  };
  const std::vector<ListCut> lists = {
      {"她会唱歌、跳舞、弹古筝，大家都喜欢她", 8, 18, true},    // 唱歌、跳舞、 | 弹古筝
      {"她会唱歌、跳舞、弹古筝，大家都喜欢她", 5, 18, true},    // 唱歌、 | 跳舞
      {"她会唱歌、跳舞、弹古筝，大家都喜欢她", 9, 18, true},    // 弹 | 古筝
      {"她会唱歌、跳舞、弹古筝，大家都喜欢她", 2, 18, false},   // before the list
      {"她会唱歌、跳舞、弹古筝，大家都喜欢她", 12, 18, false},  // after the clause mark
      {"她会唱歌、跳舞、弹古筝，大家都喜欢她", 8, 6, false},    // wider than a line: after a 、
      {"她会唱歌、跳舞、弹古筝，大家都喜欢她", 9, 6, true},     // ... but never inside an item
      {"我们今天很开心，大家都来了", 4, 18, false},
  };
  for (const ListCut& c : lists) {
    const QString t = q(c.text);
    EXPECT_EQ(WordBreaker::cutsEnumeration(t.left(c.offset), t.mid(c.offset), c.hardMax), c.inside)
        << c.text << " at " << c.offset << " within " << c.hardMax;
  }
  // Pairs the line rules keep together, and pairs they may still cut.
  const std::vector<std::tuple<const char*, const char*, bool>> pairs = {
      {"这几个月房价逐步", "回落了", true},
      {"准备工作已经基本", "完成了", true},
      {"工作人员正在", "检查设备", true},
      {"我们约好明天", "上午九点见面", true},
      {"这条路去年", "年底就该修好", true},
      {"会议改到了周五", "下午三点", true},
      {"这个项目", "今天必须完成", false},  // a time word after a noun opens a clause
      {"你看这张照片站", "在最左边的那个人", true},  // a verb of posture and the 在 that places it
      {"他们一家人住", "在学校附近", true},
      {"书就放", "在桌子上面", true},
      {"他跟我说", "在北京见面", false},  // 说 places nothing
  };
  for (const auto& [left, right, tight] : pairs) {
    EXPECT_EQ(WordBreaker::splitsTightUnit(q(left), q(right)), tight) << left << " | " << right;
  }
}

TEST(LineKindsGlossary, ATermIsOneWordOnlyWhileItsTaskCutsLines) {
  // Each text holds a term the dictionary lacks, which it cuts inside.
  for (const KindCase& c : kindCases()) {
    const auto s = unmark(c.marked);
    if (s.glossary.isEmpty()) continue;
    const auto [from, to] = s.spans.front();
    SCOPED_TRACE(s.text.toStdString());
    const WordTokenizer tokenizer = WordTokenizer::withTaskWords();
    const auto inside = [&](const WordBreaker::BoundarySet& set) {
      return std::any_of(set.begin(), set.end(), [&](int b) { return from < b && b < to; });
    };
    const auto legalInside = [&] {
      for (int b = from + 1; b < to; ++b) {
        if (WordBreaker::isLegalBoundary(s.text, b)) return true;
      }
      return false;
    };
    EXPECT_FALSE(tokenizer.isSingleWord(s.glossary.front()));
    EXPECT_TRUE(inside(WordBreaker::boundaries(s.text)));
    EXPECT_TRUE(legalInside());
    {
      const TaskWords::Scope taskWords(s.glossary);
      EXPECT_TRUE(tokenizer.isSingleWord(s.glossary.front()));
      EXPECT_FALSE(WordTokenizer().isSingleWord(s.glossary.front())) << "only the line-cutting tokenizer takes it";
      EXPECT_FALSE(inside(WordBreaker::boundaries(s.text)));
      EXPECT_FALSE(legalInside());
      {
        const TaskWords::Scope none({});
        EXPECT_FALSE(tokenizer.isSingleWord(s.glossary.front())) << "another task without the term";
      }
    }
    EXPECT_TRUE(inside(WordBreaker::boundaries(s.text))) << "the scope ended";
  }
}

TEST(LineKindsGlossary, TheGlossaryOfARunIsItsTermsAndTheScriptsNames) {
  const QString glossary = QStringLiteral("星澜科技\r\n  云帆智联  \n\n陆知远");
  const QStringList terms = Pipeline::lineCutTerms(QStringLiteral("我最近在读《二十年后》这部小说。"), glossary);
  EXPECT_EQ(terms.mid(0, 3), (QStringList{QStringLiteral("星澜科技"), QStringLiteral("云帆智联"), QStringLiteral("陆知远")}));
  EXPECT_TRUE(terms.contains(QStringLiteral("二十年后")));
  EXPECT_EQ(Pipeline::lineCutTerms(QString(), QString()), QStringList{});
  // One character, no letter or digit, or over 32 characters: no word of its own.
  const TaskWords words({QStringLiteral("澜"), QStringLiteral("——"), QString(40, u'澜'), QStringLiteral(" 星澜 "), QStringLiteral("星澜")});
  EXPECT_EQ(words.terms(), QStringList{QStringLiteral("星澜")});
}

}  // namespace
}  // namespace vorlane
