// Recognised punctuation copied into reviewed lines, and pause commas, over
// the folder's small resegmenter dictionary (我们 r, 今天 t, 北京 ns, 但是 c, ...).

#include "segmentation/resegmenter/recognized_punctuation.h"

#include "resegmenter_fixture.h"

#include <optional>
#include <vector>

namespace vorlane {
namespace {

using test::q;

// The text with every copied-mark separator shown as "|".
QString shown(QString text) { return text.replace(QChar(0x2063), u'|'); }

QString transferred(const char* text, const std::vector<TimedWord>& words, double start = 0, double end = 2) {
  return shown(ReviewedSubtitleResegmenter::transferRecognizedPunctuation(SubtitleItem(q(text), start, end), words).text);
}

// A text, the words heard over it and the text expected back.
struct Case {
  const char* name;
  const char* text;
  std::vector<TimedWord> words;
  const char* expected;
};

using RecognizedPunctuationTest = test::ResegmenterTest;

TEST_F(RecognizedPunctuationTest, CopiesMarksAfterTheirLetters) {
  const Case cases[] = {
      {"ASCII marks become full-width", "今天很好你呢", {{q("今天很好."), 0, 1}, {q("你呢?"), 1, 2}}, "今天很好。|你呢？|"},
      {"after the closing bracket", "他说「好」", {{q("他说好."), 0, 1}}, "他说「好」。|"},
      {"mark already there", "他说「好」。", {{q("他说好."), 0, 1}}, "他说「好」。"},
      {"mark at the start of the next word", "你好世界", {{q("你好"), 0, 1}, {q("，世界"), 1, 2}}, "你好，|世界"},
      {"mark before any letter", "你好世界", {{q("，你好世界"), 0, 1}}, "你好世界"},
      {"equal marks once", "你好世界", {{q("你好,,"), 0, 1}, {q("世界"), 1, 2}}, "你好，|世界"},
      {"different marks in order", "你好世界", {{q("你好,."), 0, 1}, {q("世界"), 1, 2}}, "你好，|。|世界"},
      {"letters differing in case", "hello world", {{q("HELLO,"), 0, 1}, {q("WORLD."), 1, 2}}, "hello world"},
      {"before a space", "hello world", {{q("hello,"), 0, 1}, {q("world."), 1, 2}}, "hello，| world。|"},
      {"no words", "你好世界", {}, "你好世界"},
      {"no letters in the line", "……", {{q("你好."), 0, 1}}, "……"},
      {"word just outside the window", "你好", {{q("你好."), 2.19, 2.5}}, "你好"},
      {"word just inside the window", "你好", {{q("你好."), 2.18, 2.5}}, "你好。|"},
      {"after the symbol of a word", "他用C#我用C++", {{q("他用C#,"), 0, 1}, {q("我用C++."), 1, 2}}, "他用C#，|我用C++。|"},
      {"after a dash", "他们——我们", {{q("他们——,"), 0, 1}, {q("我们"), 1, 2}}, "他们——，|我们"},
      {"never inside a name", "玛丽·居里来了", {{q("玛丽,"), 0, 1}, {q("居里来了."), 1, 2}}, "玛丽·居里来了。|"},
      {"before an opening mark", "他说“好”", {{q("他说,"), 0, 1}, {q("好."), 1, 2}}, "他说，|“好”。|"},
  };
  for (const Case& c : cases) EXPECT_EQ(transferred(c.text, c.words).toStdString(), c.expected) << c.name;
}

TEST_F(RecognizedPunctuationTest, TransferBuildsAPlainLine) {
  SubtitleItem line(q("你好，世界。"), 1, 2);
  line.isOverlay = true;
  line.track = 3;
  line.charStyles.resize(1);
  const SubtitleItem out =
      ReviewedSubtitleResegmenter::transferRecognizedPunctuation(line, {{q("你好,"), 1, 1.5}, {q("世界."), 1.5, 2}});
  EXPECT_EQ(out.text, line.text);
  EXPECT_EQ(out.start, 1);
  EXPECT_EQ(out.end, 2);
  EXPECT_FALSE(out.isOverlay);
  EXPECT_EQ(out.track, 2);
  EXPECT_TRUE(out.charStyles.empty());
  EXPECT_FALSE(out.styleOverride.has_value());
}

// Two words split at `cut` letters of `text`, the second starting `pause` seconds after the first.
std::vector<TimedWord> twoWords(const char* first, const char* second, double pause,
                                std::optional<double> confidence = std::nullopt) {
  return {{q(first), 0, 1, confidence}, {q(second), 1 + pause, 2 + pause, confidence}};
}

QString withCommas(const char* text, const std::vector<TimedWord>& words) {
  const double end = words.empty() ? 2 : words.back().end;
  return ReviewedSubtitleResegmenter::insertingPauseCommas(q(text), words, 0, end);
}

TEST_F(RecognizedPunctuationTest, PauseCommas) {
  // In the dictionary, 9 is a semantic boundary of this text and 7 is not; both are grammatical.
  const char* text = "我们今天去北京他们明天去上海";
  const Case cases[] = {
      {"0.29 s at a semantic boundary", text, twoWords("我们今天去北京他们", "明天去上海", 0.29), text},
      {"0.3 s at a semantic boundary", text, twoWords("我们今天去北京他们", "明天去上海", 0.3), "我们今天去北京他们，明天去上海"},
      {"0.47 s elsewhere", text, twoWords("我们今天去北京", "他们明天去上海", 0.47), text},
      {"0.48 s elsewhere", text, twoWords("我们今天去北京", "他们明天去上海", 0.48), "我们今天去北京，他们明天去上海"},
      {"4 characters from the start", text, twoWords("我们今天", "去北京他们明天去上海", 0.6), "我们今天，去北京他们明天去上海"},
      {"3 characters from the start", text, twoWords("我们今", "天去北京他们明天去上海", 0.6), text},
      {"4 characters from the end", text, twoWords("我们今天去北京他们明", "天去上海", 0.6), "我们今天去北京他们明，天去上海"},
      {"3 characters from the end", text, twoWords("我们今天去北京他们明天", "去上海", 0.6), text},
      {"beside a comma", "我们今天去北京，他们明天去上海", twoWords("我们今天去北京", "他们明天去上海", 0.6),
       "我们今天去北京，他们明天去上海"},
      {"open ending, 1.19 s", "我们今天很高兴但是他们明天去上海", twoWords("我们今天很高兴但是", "他们明天去上海", 1.19),
       "我们今天很高兴但是他们明天去上海"},
      {"open ending, 1.2 s", "我们今天很高兴但是他们明天去上海", twoWords("我们今天很高兴但是", "他们明天去上海", 1.2),
       "我们今天很高兴但是，他们明天去上海"},
      {"8 of 14 letters matched", text, twoWords("我们今天去北京", "他", 0.6), "我们今天去北京，他们明天去上海"},
      {"7 of 14 letters matched", text, twoWords("们今天去北京", "他", 0.6), text},
      {"confidence 0.35", text, twoWords("我们今天去北京", "他们明天去上海", 0.6, 0.35), "我们今天去北京，他们明天去上海"},
      {"confidence 0.34", text, twoWords("我们今天去北京", "他们明天去上海", 0.6, 0.34), text},
      {"one word", text, {{q(text), 0, 2}}, text},
  };
  for (const Case& c : cases) EXPECT_EQ(withCommas(c.text, c.words).toStdString(), c.expected) << c.name;
}

TEST_F(RecognizedPunctuationTest, PauseCommaWordsComeFromTheSpanWindow) {
  const auto words = twoWords("我们今天去北京", "他们明天去上海", 0.5);
  const QString text = q("我们今天去北京他们明天去上海");
  // The second word starts at 1.5 s: inside the window of a span ending at 1.5 s, outside
  // that of one ending at 1.25 s (the window reaches 0.2 s beyond the span).
  EXPECT_EQ(ReviewedSubtitleResegmenter::insertingPauseCommas(text, words, 0, 1.5), q("我们今天去北京，他们明天去上海"));
  EXPECT_EQ(ReviewedSubtitleResegmenter::insertingPauseCommas(text, words, 0, 1.25), text);
  // Punctuation-only words do not count as window words.
  const std::vector<TimedWord> withMark = {{q("我们今天去北京"), 0, 1}, {q("。"), 1.1, 1.2}, {q("他们明天去上海"), 1.6, 2.6}};
  EXPECT_EQ(ReviewedSubtitleResegmenter::insertingPauseCommas(text, withMark, 0, 2.6), q("我们今天去北京，他们明天去上海"));
}

}  // namespace
}  // namespace vorlane
