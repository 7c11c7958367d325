// Speech confirmation of a boundary between reviewed lines.

#include "segmentation/resegmenter/speech_confirmation.h"

#include "resegmenter_fixture.h"

#include <vector>

namespace vorlane {
namespace {

using test::q;
using ReviewedSubtitleResegmenter::boundaryHoldsInSpeech;
using SpeechConfirmationTest = test::ResegmenterTest;

bool holds(const char* left, const char* right, const std::vector<TimedWord>& words, double leftEnd = 1.0,
           double rightStart = 1.0) {
  return boundaryHoldsInSpeech(q(left), q(right), words, leftEnd, rightStart);
}

TEST_F(SpeechConfirmationTest, PauseBetweenTheNearestWords) {
  // The left line ends at 1.0 s and the right one starts there.
  EXPECT_FALSE(holds("我们今天", "去北京", {}));
  EXPECT_FALSE(holds("我们今天", "去北京", {{q("今天"), -0.5, -0.3}, {q("去北京"), 2.0, 2.2}}))
      << "the nearest word ends 1.3 s before the line";
  EXPECT_TRUE(holds("我们今天", "去北京", {{q("今天"), 0.5, 1.18}, {q("去北京"), 1.99, 2.2}}))
      << "a word ending 0.18 s after the line still counts";
  EXPECT_FALSE(holds("我们今天", "去北京", {{q("今天"), 0.5, 1.19}, {q("去北京"), 1.99, 2.2}}))
      << "one ending later does not, and nothing else ends in the window";
  EXPECT_FALSE(holds("我们今天", "去北京", {{q("今天"), 0.5, 1.0}, {q("去北京"), 1.8, 2.2}})) << "a pause of 0.8 s";
  EXPECT_TRUE(holds("我们今天", "去北京", {{q("今天"), 0.5, 1.0}, {q("去北京"), 1.81, 2.2}})) << "a pause of 0.81 s";
  EXPECT_FALSE(holds("我们今天", "去北京", {{q("今天"), 0.5, 1.0}, {q("……"), 1.9, 2.0}, {q("去北京"), 2.3, 2.5}}))
      << "no word with content starts within 1.2 s of the right line";
  EXPECT_TRUE(holds("我们今天", "去北京", {{q("今天"), 0.5, 1.0}, {q("……"), 1.9, 2.0}, {q("去北京"), 2.1, 2.5}}));
}

TEST_F(SpeechConfirmationTest, HeardSentenceEnd) {
  EXPECT_TRUE(holds("他说好", "我们去北京", {{q("好。"), 0.8, 1.0}, {q("我们"), 1.05, 1.3}}))
      << "the heard mark follows the line's last letter";
  EXPECT_TRUE(holds("他说好。", "我们去北京", {{q("好。"), 0.8, 1.0}, {q("我们"), 1.05, 1.3}}));
  // The heard mark follows another letter: the split predicates decide.
  EXPECT_FALSE(holds("我们喜欢", "电影", {{q("看？"), 0.8, 1.0}, {q("电影"), 1.05, 1.3}}))
      << "a verb separated from its bare object";
  EXPECT_TRUE(holds("我们今天去北京", "他们明天去上海", {{q("好？"), 0.8, 1.0}, {q("他们"), 1.05, 1.3}}))
      << "no split predicate holds";
}

TEST_F(SpeechConfirmationTest, LastLetteredWord) {
  const std::vector<TimedWord> words = {{q("我们"), 0, 0.5}, {q("。"), 0.5, 0.6}, {q("去"), 0.7, 1.0}};
  EXPECT_EQ(ReviewedSubtitleResegmenter::lastLetteredWordIndex(words, 0.9), std::optional<std::size_t>(0));
  EXPECT_EQ(ReviewedSubtitleResegmenter::lastLetteredWordIndex(words, 1.0), std::optional<std::size_t>(2));
  EXPECT_EQ(ReviewedSubtitleResegmenter::lastLetteredWordIndex(words, 0.4), std::nullopt);
  EXPECT_EQ(ReviewedSubtitleResegmenter::lastLetteredWordIndex({}, 5), std::nullopt);
}

// Recognisers hand words over in start order, so a long word can end after
// shorter ones that follow it: every word is looked at, whatever the order.
TEST_F(SpeechConfirmationTest, WordsNeedNotEndInOrder) {
  const TimedWord long_{q("我们"), 0, 5}, filler{q("嗯"), 1, 2}, next{q("好的"), 5.9, 6.5};
  for (const std::vector<TimedWord>& words :
       {std::vector<TimedWord>{long_, filler, next}, std::vector<TimedWord>{filler, long_, next}}) {
    SCOPED_TRACE(words[0].text.toStdString());
    EXPECT_TRUE(holds("我们", "好的", words, 5, 6)) << "the long word ends the left line, 0.9 s before the next";
  }
  struct Case {
    std::vector<TimedWord> words;
    std::optional<std::size_t> last;
  };
  const Case cases[] = {
      {{{q("嗯"), 0, 2}, {q("我们"), 1, 9}, {q("好"), 3, 4}}, 2},
      {{{q("嗯"), 0, 2}, {q("好"), 3, 4}, {q("我们"), 1, 9}}, 1},
      {{{q("我们"), 1, 9}, {q("嗯"), 0, 2}, {q("。"), 3, 4}}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReviewedSubtitleResegmenter::lastLetteredWordIndex(c.words, 5), c.last) << c.words[1].text.toStdString();
}

TEST_F(SpeechConfirmationTest, VerbSeparatedFromBareObject) {
  struct Case {
    const char* left;
    const char* right;
    bool separates;
  };
  const Case cases[] = {
      {"我们喜欢", "电影", true},            // a noun alone
      {"我们喜欢", "电影好看", false},       // a noun, then an adjective
      {"我们喜欢", "他们去北京", false},     // a pronoun, then a verb
      {"我们喜欢", "三个", true},            // a number first, whatever follows
      {"我们喜欢", "个电影好看", true},      // a classifier first
      {"我们喜欢", "很好", false},           // an adverb first
      {"我们喜欢嗯", "电影", false},         // the last left word has no verb tag
      {"电影", "三个", false},               // no verb at the end of the left text
      {"我们喜欢", "。", false},             // no words on the right
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReviewedSubtitleResegmenter::separatesVerbFromBareObject(q(c.left), q(c.right)), c.separates)
        << c.left << " | " << c.right;
}

}  // namespace
}  // namespace vorlane
