// The prompts over the dictionary the application uses (python3-jieba's).

#include "core/pipeline.h"

#include "platform/language/word_dictionary.h"
#include "platform/language/word_tokenizer.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <thread>

namespace vorlane {
namespace {

class PipelinePromptInstalled : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(WordDictionary::sharedPath(), QString::fromLatin1(WordDictionary::kDefaultPath));
    ASSERT_TRUE(QFileInfo::exists(WordDictionary::sharedPath()))
        << "python3-jieba is not installed (scripts/install-deps.sh)";
  }
};

TEST_F(PipelinePromptInstalled, TitlesThenLatinTerms) {
  EXPECT_EQ(Pipeline::glossaryTerms(QStringLiteral("我们今天讲《三体》和「黑暗森林」，还有 iPhone 15。")),
            (QStringList{QStringLiteral("三体"), QStringLiteral("黑暗森林"), QStringLiteral("iPhone")}));
}

TEST_F(PipelinePromptInstalled, TermSplitIntoTwoWordsIsStillOffered) {
  // Here 量子计算 is the two words 量子 and 计算; the adjacent pair is counted
  // three times, ahead of its parts (longer first at equal counts).
  ASSERT_EQ(WordTokenizer().tokenize(QStringLiteral("量子计算")).size(), 2u);
  const QString prompt = Pipeline::buildDynamicHotwordPrompt(
      QStringLiteral("我们讨论量子计算。量子计算很难，但是量子计算有前途。"), QString());
  EXPECT_TRUE(prompt.endsWith(QStringLiteral("收入微薄、量子计算、计算、量子。"))) << prompt.toStdString();
}

TEST_F(PipelinePromptInstalled, NamesFromTheDictionary) {
  const QStringList terms = Pipeline::glossaryTerms(QStringLiteral("北京大学的张伟来自上海。"));
  // 张伟 is not a dictionary entry, so it is not found as a name.
  EXPECT_EQ(terms, (QStringList{QStringLiteral("北京大学"), QStringLiteral("上海")}));
}

// A text longer than one reading: names in text order before any Latin term,
// the same from a thread that has read nothing yet, and an edited line read
// anew.
TEST_F(PipelinePromptInstalled, NamesOfALongTextStayInOrderAndFollowAnEdit) {
  QStringList lines(400, QStringLiteral("今天我们来聊一聊这部电影的拍摄过程"));
  lines[0] = QStringLiteral("北京大学的老师来了");
  lines[100] = QStringLiteral("这是用 iPhone 拍的");
  lines[230] = QStringLiteral("他来自上海");  // past the first 4,096 units
  lines[300] = QStringLiteral("他来自上海");
  const auto onAFreshThread = [](auto call) {
    decltype(call()) result;
    std::thread([&] { result = call(); }).join();
    return result;
  };

  const QString text = lines.join(u'\n');
  const QStringList expected = {QStringLiteral("北京大学"), QStringLiteral("上海"), QStringLiteral("iPhone")};
  EXPECT_EQ(Pipeline::namedTerms(text), expected);
  EXPECT_EQ(Pipeline::namedTerms(text), expected);
  EXPECT_EQ(onAFreshThread([&] { return Pipeline::namedTerms(text); }), expected);
  EXPECT_EQ(Pipeline::buildPrompt(text), onAFreshThread([&] { return Pipeline::buildPrompt(text); }));

  lines[230] = QStringLiteral("他来自广州");
  const QString edited = lines.join(u'\n');
  EXPECT_EQ(Pipeline::namedTerms(edited),
            (QStringList{QStringLiteral("北京大学"), QStringLiteral("广州"), QStringLiteral("上海"), QStringLiteral("iPhone")}));
  EXPECT_EQ(Pipeline::buildPrompt(edited), onAFreshThread([&] { return Pipeline::buildPrompt(edited); }));
}

}  // namespace
}  // namespace vorlane
