// Proper-noun spans over the dictionary that python3-jieba installs, the one
// the evaluation uses.

#include "evaluation/proper_noun_score.h"

#include "platform/language/word_dictionary.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace vorlane::EvalMetrics {
namespace {

TEST(ProperNounsInstalledDictionary, NamesAfterBracketedSpans) {
  ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(WordDictionary::kDefaultPath)))
      << "python3-jieba is not installed (scripts/install-deps.sh)";
  // 张伟 is not in the dictionary and is missed; 东西 is an everyday word.
  EXPECT_EQ(properNounSpans(QStringLiteral("张伟在北京大学读《三体》，毛泽东的东西。")),
            QStringList({"三体", "北京大学", "毛泽东"}));
}

}  // namespace
}  // namespace vorlane::EvalMetrics
