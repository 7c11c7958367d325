// The sentence splitter and the boundary optimizer over the dictionary the
// application uses (python3-jieba's): the script's letters and digits survive
// in order, and a 2 kB script gives the checked-in lines. The golden file
// characterises the language layer; after a deliberate change there, run this
// test with VORLANE_UPDATE_GOLDEN=1 to rewrite it and review the difference.

#include "segmentation/optimizer/optimizer_sentence.h"
#include "segmentation/optimizer/semantic_boundary_optimizer.h"
#include "segmentation/sentence_splitter/sentence_splitter.h"

#include "core/cancellation_token.h"

#include "core/text_util.h"
#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"
#include "word_breaker_cases.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace vorlane {
namespace {

class SplitterInstalledDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(WordDictionary::kDefaultPath)))
        << "python3-jieba is not installed (scripts/install-deps.sh)";
  }
};

QString script() {
  return QStringLiteral(
             "大家好，欢迎回到我们的节目。今天我们来聊一聊人工智能在日常生活中的应用，"
             "比如手机里的语音助手、自动驾驶汽车，还有 iPhone 15 上的实时翻译。"
             "其实很多人并不知道，这些技术背后都离不开大量的数据和复杂的算法。"
             "我们需要面对现实：技术进步的同时，隐私保护的问题也越来越突出。"
             "接下来，我会用三个例子说明这个问题，希望大家看完之后能有自己的判断。"
             "按照计划我们去年一共完成了《三体》和《球状闪电》两部作品的改编。"
             "如果你觉得这个视频对你有帮助，那么请点赞关注，我们下期再见！"
             "日复一日他们还是坚持在实验室里工作到深夜因为他们相信这件事非常重要的意义") +
         test::generatedTranscript(420, 5);
}

TEST_F(SplitterInstalledDictionary, LinesKeepTheLettersAndDigitsOfTheScript) {
  for (const QString& text : {script(), test::generatedTranscript(1500, 9)}) {
    for (const auto& [target, hardMax] : {std::pair{14, 18}, std::pair{8, 10}, std::pair{18, 12}, std::pair{5, 1}}) {
      const QStringList lines = SentenceSplitter::split(text, target, hardMax);
      EXPECT_EQ(TextUtil::alignmentText(lines.join(QString())), TextUtil::alignmentText(text)) << target << "/" << hardMax;
      for (const QString& line : lines) EXPECT_TRUE(TextUtil::containsSubtitleContent(line));
    }
  }
  const QString sentence = QStringLiteral("其实很多人并不知道这些技术背后都离不开大量的数据和复杂的算法而我们需要面对现实");
  const QStringList lines = SemanticBoundaryOptimizer::split(sentence, 14, 18);
  EXPECT_GT(lines.size(), 1);
  EXPECT_EQ(lines.join(QString()), sentence);
}

// A script without punctuation (a transcript exported without marks, lyrics)
// is one sentence: it is cut window by window, and no character is lost or
// doubled where one window hands over to the next.
TEST_F(SplitterInstalledDictionary, AScriptWithoutPunctuationKeepsEveryCharacterAcrossItsWindows) {
  QString text;
  for (const QChar c : test::generatedTranscript(6000, 3)) {
    if (c.isLetterOrNumber() || c == u' ') text += c;
  }
  ASSERT_GT(text.size(), 4 * SentenceSplitter::kSentenceWindow);
  for (const auto& [target, hardMax] : {std::pair{14, 18}, std::pair{8, 10}}) {
    const QStringList lines = SentenceSplitter::split(text, target, hardMax);
    EXPECT_EQ(TextUtil::alignmentText(lines.join(QString())), TextUtil::alignmentText(text)) << target << "/" << hardMax;
    EXPECT_GT(lines.size(), text.size() / (2 * hardMax));
  }
  const QString line = text.left(10 * SemanticBoundaryOptimizer::kWindow);
  const QStringList lines = SemanticBoundaryOptimizer::split(line, 14, 18);
  EXPECT_EQ(TextUtil::alignmentText(lines.join(QString())), TextUtil::alignmentText(line));
}

// A cancelled run stops its script's cutting: the splitter, the optimizer
// and the line search each check the token.
TEST_F(SplitterInstalledDictionary, ACancelledTokenStopsTheCutting) {
  const auto cancelled = CancellationToken::create();
  cancelled->cancel();
  const QString text = QStringLiteral("其实很多人并不知道这些技术背后都离不开大量的数据和复杂的算法而我们需要面对现实");
  EXPECT_THROW(SentenceSplitter::split(text, 14, 18, cancelled), CancellationError);
  EXPECT_THROW(SemanticBoundaryOptimizer::split(text, 14, 18, {}, nullptr, cancelled), CancellationError);
  SemanticBoundaryOptimizer::detail::Sentence s(text);
  SemanticBoundaryOptimizer::detail::CandidateSets sets;
  EXPECT_THROW(SemanticBoundaryOptimizer::detail::searchLines(s, 14, 18, {}, nullptr, sets, cancelled.get()),
               CancellationError);
  EXPECT_FALSE(SentenceSplitter::split(text, 14, 18, CancellationToken::create()).isEmpty());
}

TEST_F(SplitterInstalledDictionary, ScriptGivesTheCheckedInLines) {
  const QString path = test::sourceDir() + QStringLiteral("/segmentation/sentence_splitter_golden.txt");
  const QString lines = SentenceSplitter::split(script(), 14, 18).join(u'\n') + u'\n';
  if (qEnvironmentVariableIsSet("VORLANE_UPDATE_GOLDEN")) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(lines.toUtf8());
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
  EXPECT_EQ(QString::fromUtf8(in.readAll()).toStdString(), lines.toStdString());
}

}  // namespace
}  // namespace vorlane
