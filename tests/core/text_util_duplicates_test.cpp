#include "core/text_util_duplicates.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

namespace vorlane {
namespace {

std::vector<std::string> sorted(const QSet<QString>& set) {
  std::vector<std::string> out;
  for (const QString& s : set) out.push_back(s.toStdString());
  std::sort(out.begin(), out.end());
  return out;
}

// Each removal gives its own text, and together they give the candidate set.
std::vector<std::string> sorted(const TextUtil::DuplicateCandidates& candidates) {
  EXPECT_EQ(candidates.texts().size(), candidates.size()) << "two removals give the same text";
  return sorted(candidates.texts());
}

struct RemovalCase {
  const char* input;
  const char* expected;
  const char* why;
};

TEST(RecognitionDuplicates, RemovesAdjacentRepetitions) {
  const RemovalCase cases[] = {
      {"我们今天我们今天去公园", "我们今天去公园", "a doubled four-character phrase"},
      {"对对对对对对", "对对对", "removed once; the rest is too short for another pass"},
      {"对对对对对", "对对对对对", "five characters have no candidates"},
      {"我想说，我想说这个", "我想说这个", "copies separated by punctuation, which goes with the first copy"},
      {"我想说的我想说这个", "我想说的我想说这个", "a letter between the copies is not a gap here"},
      {"我们我们今天去", "我们我们今天去", "a two-character repetition is kept"},
      {"好的，好的，走吧", "好的，好的，走吧", "the copy holds only two alphanumeric scalars"},
      {"看看这个看看", "看看这个看看", "no adjacent copy"},
      {"然后然后我们走", "然后我们走", "doubled discourse word"},
      {"然后然后然后", "然后然后", "the discourse pass does not overlap"},
      {"其实其实所以所以", "其实所以", "every discourse word is reduced"},
      {"我们去公园我们去公园我们去公园吧", "我们去公园吧", "a second pass removes the remaining copy"},
      {"", "", "empty text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextUtil::removingAdjacentRecognitionDuplicates(QString::fromUtf8(c.input)).toStdString(),
              std::string(c.expected))
        << c.why << ": " << c.input;
  }
}

struct CandidateCase {
  const char* input;
  bool allowLetterGap;
  std::vector<std::string> expected;
  const char* why;
};

TEST(RecognitionDuplicates, CandidatesFollowTheGapRules) {
  const CandidateCase cases[] = {
      {"对对对对对对", false, {"对对对"}, "equal copies, no gap"},
      {"对对对对对", true, {}, "fewer than six characters"},
      {"我们今天的我们今天去", false, {}, "a letter gap needs allowLetterGap"},
      {"我们今天的我们今天去", true, {"我们今天去"}, "one letter between copies of four"},
      {"我们去的我们去吧", true, {}, "a letter gap needs a phrase of at least four"},
      {"我们今天3我们今天", true, {}, "digits never separate copies"},
      {"我们今天三我们今天", true, {}, "nor do Chinese numerals"},
      {"我们今天ab我们今天", true, {"我们今天"}, "two ASCII letters may separate copies"},
      {"我们今天的了我们今天", true, {}, "two letters that are not ASCII may not"},
      {"我们今天！的我们今天", true, {}, "a two-character gap mixing a mark and a letter"},
      {"abcabc", false, {"abc"}, "Latin phrases repeat too"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sorted(TextUtil::adjacentDuplicateCandidates(QString::fromUtf8(c.input), c.allowLetterGap)), c.expected)
        << c.why << ": " << c.input;
  }
}

QString distinctIdeographs(int n) {
  QString out;
  for (int k = 0; k < n; ++k) out.append(QChar(char16_t(0x4E00 + 7 * k)));
  return out;
}

TEST(RecognitionDuplicates, CandidatesListEveryRemovablePhrase) {
  EXPECT_EQ(sorted(TextUtil::adjacentDuplicateCandidates(QStringLiteral("你好吗你好吗，我很好我很好"), false)),
            (std::vector<std::string>{"你好吗你好吗，我很好", "你好吗，我很好我很好"}));

  // Copies of at most 24 characters are looked for.
  const QString phrase24 = distinctIdeographs(24);
  EXPECT_EQ(sorted(TextUtil::adjacentDuplicateCandidates(phrase24 + phrase24, false)),
            (std::vector<std::string>{phrase24.toStdString()}));
  const QString phrase25 = distinctIdeographs(25);
  EXPECT_TRUE(TextUtil::adjacentDuplicateCandidates(phrase25 + phrase25, false).isEmpty());
}

TEST(RecognitionDuplicates, AWholeTranscriptIsHandledInLinearSpace) {
  // 100,000 characters of one character: every deletion of the same length
  // gives the same text, so there is one candidate per length, held as a
  // place rather than a copy.
  const QString run(100000, QChar(u'哈'));
  const auto candidates = TextUtil::adjacentDuplicateCandidates(run, false);
  EXPECT_EQ(candidates.size(), 24 - 3 + 1);  // copies of 3 to 24 characters, no gap
  for (const auto& removal : candidates.removals()) EXPECT_EQ(removal.from, 0);
  // Four passes, each taking away the longest repetition (24 + 24).
  EXPECT_EQ(TextUtil::removingAdjacentRecognitionDuplicates(run), QString(100000 - 4 * 24, QChar(u'哈')));

  // The same sentence said 5,000 times: each pass removes the longest copy
  // there is, two sentences (24 characters).
  const QString sentence = QStringLiteral("我们今天我们今天去公园，");
  EXPECT_EQ(TextUtil::removingAdjacentRecognitionDuplicates(sentence.repeated(5000)), sentence.repeated(5000 - 8));
  // A transcript with one repetition in it: only that one goes.
  QString transcript;
  for (int k = 0; k < 4000; ++k) transcript += QString::number(k) + QStringLiteral("号，");
  const QString repeated = transcript.left(20000) + QStringLiteral("我想说，我想说这个") + transcript.mid(20000);
  EXPECT_EQ(TextUtil::removingAdjacentRecognitionDuplicates(repeated),
            transcript.left(20000) + QStringLiteral("我想说这个") + transcript.mid(20000));
}

TEST(RecognitionDuplicates, TiesGoToTheTextThatSortsFirst) {
  // Two repetitions that take away as much: the pass keeps the smaller text
  // (by QString's order), then the next pass removes the other.
  const QString text = QStringLiteral("乙乙乙乙乙乙，甲甲甲甲甲甲");
  const auto candidates = TextUtil::adjacentDuplicateCandidates(text, false);
  EXPECT_EQ(sorted(candidates), (std::vector<std::string>{"乙乙乙乙乙乙，甲甲甲", "乙乙乙，甲甲甲甲甲甲"}));
  EXPECT_EQ(TextUtil::removingAdjacentRecognitionDuplicates(text), QStringLiteral("乙乙乙，甲甲甲"));
}

TEST(RecognitionDuplicates, CountsCharactersNotCodeUnits) {
  // Characters outside the basic plane take two UTF-16 units each; a
  // three-character copy must still count as three.
  const QString copy = QStringLiteral("𠀀𠀁𠀂");
  const auto candidates = TextUtil::adjacentDuplicateCandidates(copy + copy, false);
  EXPECT_EQ(sorted(candidates), (std::vector<std::string>{copy.toStdString()}));
}

}  // namespace
}  // namespace vorlane
