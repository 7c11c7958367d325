// Lexical repair over the dictionary the application uses (python3-jieba's).

#include "repair/lexical_repair.h"

#include "platform/language/word_dictionary.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <optional>
#include <string>

namespace vorlane {
namespace {

// Turns a missing value into (none), so that results and expectations compare as plain strings and
// a failure message stays readable.
std::string show(const std::optional<QString>& text) { return text ? text->toStdString() : std::string("(none)"); }

TEST(LexicalRepairInstalledDictionary, RepairsMisheardWords) {
  // The expected repairs depend on the words the installed dictionary holds, so a missing file
  // ends the test here with an install hint.
  ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(WordDictionary::kDefaultPath)))
      << "python3-jieba is not installed (scripts/install-deps.sh)";
  // Just the misheard character is taken over: 天汽 becomes 天气 without the candidate's ！, and 我没去公圆
  // keeps its 没 against the candidate's 不 while 圆 becomes 园.
  const struct {
    const char* current;
    const char* candidate;
    const char* expected;  // nullptr: none
    const char* why;
  } cases[] = {
      {"我们去公圆玩。", "我们去公园玩", "我们去公园玩。", "a misrecognition is no dictionary word"},
      {"今天天汽很好", "今天天气很好！", "今天天气很好", "the candidate reads as a word"},
      {"我们在公园玩", "我们再公园玩", nullptr, "the current text already reads as words"},
      {"我没去公圆", "我不去公园", "我没去公园", "the negation stays while the misheard word is repaired"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(LexicalRepair::repair(QString::fromUtf8(c.current), QString::fromUtf8(c.candidate))),
              c.expected ? std::string(c.expected) : std::string("(none)"))
        << c.why;
  }
}

}  // namespace
}  // namespace vorlane
