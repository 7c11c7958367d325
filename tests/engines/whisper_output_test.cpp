// The recogniser's JSON as words, and the filters over a whole transcript.
#include "engines/whisper_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {
namespace {

using RunError = WhisperRunner::RunError;
using Region = WhisperRunner::SpeechRegion;

// A row that stops after the end time expects a word without any confidence, which is not the same
// as a confidence of 0.
struct Expected {
  QString text;
  double start;
  double end;
  std::optional<double> confidence = std::nullopt;
};

// The size assertion comes first because it returns before the loop could index past the shorter
// list. It leaves only this helper, so a calling test goes on to its next case. Times get a
// tolerance since they come out of floating-point sums.
void expectWords(const std::vector<TimedWord>& words, const std::vector<Expected>& expected) {
  ASSERT_EQ(words.size(), expected.size());
  for (size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE("word " + std::to_string(i));
    EXPECT_EQ(words[i].text, expected[i].text);
    EXPECT_NEAR(words[i].start, expected[i].start, 1e-9);
    EXPECT_NEAR(words[i].end, expected[i].end, 1e-9);
    EXPECT_EQ(words[i].confidence.has_value(), expected[i].confidence.has_value());
    if (words[i].confidence && expected[i].confidence) EXPECT_DOUBLE_EQ(*words[i].confidence, *expected[i].confidence);
  }
}

std::vector<TimedWord> parse(const std::string& json, double offset = 0, double maxPerChar = 0.35) {
  return WhisperRunner::parseWhisperJSON(QByteArray::fromStdString(json), offset, maxPerChar);
}

// Offsets are milliseconds, t_dtw counts hundredths of a second, and words come out in seconds. In
// the first case the segment starts at 1200 ms and 你 has t_dtw 150, so with the chunk offset of 10
// it runs from 10 + 1.2 to 10 + 1.5, and 好 starts at that 11.5. 吗 has -1, which stands for no DTW
// time, so its own offsets 1800 and 2000 give 11.8 to 12.0.
TEST(WhisperJSONTest, WordTimesFromDTWAndFromTokenOffsets) {
  struct Case {
    const char* name;
    std::string json;
    double offset;
    std::vector<Expected> words;
  };
  // The cap on length moves the start and keeps the end: " hello" has 6 characters, 6 * 0.35 =
  // 2.1, so 0 to 5 becomes 2.9 to 5. The least length of 0.01 s moves the end instead, as for 早,
  // which becomes 0.8 to 0.81. In the malformed row the quoted t_dtw is not used, or 好 would end
  // at 0.5 and not 0.2, and one non-object token loses its whole list, 丢 included.
  const std::vector<Case> cases = {
      {"a DTW token lasts from the previous DTW time (the segment start first); without DTW the offsets count",
       R"({"transcription":[{"offsets":{"from":1200,"to":2000},"tokens":[
           {"text":"[_BEG_]","t_dtw":120,"offsets":{"from":1200,"to":1200},"p":1},
           {"text":"你","t_dtw":150,"p":0.9},
           {"text":"好","t_dtw":180,"p":0.8},
           {"text":"吗","t_dtw":-1,"offsets":{"from":1800,"to":2000},"p":0.7},
           {"text":"[_TT_100]","t_dtw":200}]}]})",
       10,
       {{"你", 11.2, 11.5, 0.9}, {"好", 11.5, 11.8, 0.8}, {"吗", 11.8, 12.0, 0.7}}},
      {"each segment restarts the DTW chain at its own start",
       R"({"transcription":[
           {"offsets":{"from":0},"tokens":[{"text":"一","t_dtw":30}]},
           {"offsets":{"from":5000},"tokens":[{"text":"二","t_dtw":530}]}]})",
       0,
       {{"一", 0.0, 0.3}, {"二", 5.0, 5.3}}},
      {"a DTW time before the chain's position starts the token there",
       R"({"transcription":[{"offsets":{"from":1000},"tokens":[{"text":"早","t_dtw":80}]}]})",
       0,
       {{"早", 0.8, 0.81}}},
      {"two characters lasting 2 s are cut to 0.7 s, keeping their end",
       R"({"transcription":[{"tokens":[{"text":"你好","offsets":{"from":1000,"to":3000}}]}]})",
       0,
       {{"你好", 2.3, 3.0}}},
      {"a Latin word counts its characters, its leading space included",
       R"({"transcription":[{"tokens":[{"text":" hello","offsets":{"from":0,"to":5000}}]}]})",
       0,
       {{" hello", 5.0 - 6 * 0.35, 5.0}}},
      {"an empty or reversed token lasts 0.01 s",
       R"({"transcription":[{"tokens":[{"text":"嗯","offsets":{"from":900,"to":400}},
                                      {"text":"啊","offsets":{"from":1000,"to":1000}}]}]})",
       0,
       {{"嗯", 0.9, 0.91}, {"啊", 1.0, 1.01}}},
      {"Latin words and numbers keep one separating space, Chinese does not",
       R"({"transcription":[{"tokens":[{"text":" world"},{"text":"  2024"},{"text":" 世界"},
                                      {"text":" \tNew   York \n"},{"text":"ok"}]}]})",
       0,
       {{" world", 0, 0.01}, {" 2024", 0, 0.01}, {"世界", 0, 0.01}, {" New York", 0, 0.01}, {"ok", 0, 0.01}}},
      {"special tokens, blank and missing texts give no word",
       R"({"transcription":[{"tokens":[{"text":"[_BEG_]"},{"text":" [_TT_42]"},{"text":"  "},{"p":0.5},
                                      {"text":17},{"text":"[笑]","offsets":{"from":0,"to":100}}]}]})",
       0,
       {{"[笑]", 0, 0.1}}},
      {"malformed segments and tokens are skipped or read as 0",
       R"({"transcription":[{"text":"no tokens"},{"tokens":"nope"},{"tokens":[1,{"text":"丢"}]},
           {"offsets":"x","tokens":[{"text":"好","t_dtw":"50","offsets":{"from":"a","to":200},"p":"high"}]}]})",
       0,
       {{"好", 0, 0.2}}},
      {"negative offsets never give a time before the chunk start",
       R"({"transcription":[{"offsets":{"from":-3000},"tokens":[{"text":"前","offsets":{"from":-500,"to":-100}},
           {"text":"后","t_dtw":20}]}]})",
       4,
       {{"前", 4.0, 4.01}, {"后", 4.0, 4.2}}},
      {"keys in any order; a repeated key counts its last value",
       R"({"transcription":[{"tokens":[{"p":0.2,"t_dtw":330,"text":"晚","p":0.6}],"offsets":{"from":3000},
           "text":"忽略"},{"tokens":[{"text":"丢"}],"offsets":"x","tokens":[{"offsets":{"to":900},"text":"再",
           "offsets":{"from":100,"to":300}}]}]})",
       0,
       {{"晚", 3.0, 3.3, 0.6}, {"再", 0.1, 0.3}}},
      {"numbers in any JSON form; other fields ignored",
       R"({"systeminfo":"x","result":{"language":"zh"},"transcription":[{"offsets":{"from":1e3},"text":"忽略",
           "tokens":[{"text":"对","t_dtw":1.3e2,"p":1,"id":50365}]}]})",
       0,
       {{"对", 1.0, 1.3, 1.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectWords(parse(c.json, c.offset), c.words);
  }
}

// A wrong outer shape throws RunError, while text that is not valid JSON throws the separate
// JSONError, so a handler for one does not catch the other. Damage inside a segment is treated
// more mildly, as the test above shows.
TEST(WhisperJSONTest, AWrongShapeIsBadOutputAndBrokenJSONAJSONError) {
  struct Case {
    const char* name;
    std::string json;
    std::string errorCase;
  };
  // The invalid UTF-8 row is an ordinary literal because its \x escapes must become real bytes;
  // the surrogate row is raw so that the backslash reaches the JSON parser. The last row fails
  // although nothing uses systeminfo, so ignored fields must hold readable numbers too.
  const std::vector<Case> cases = {
      {"root not an object", R"([{"transcription":[]}])", "badOutput"},
      {"no transcription", R"({"result":{}})", "badOutput"},
      {"transcription not an array", R"({"transcription":{}})", "badOutput"},
      {"transcription holding a non-object", R"({"transcription":[{},3]})", "badOutput"},
      {"cut off in the middle", R"({"transcription":[{"tokens":[{"text":"你)", "syntax"},
      {"empty file", "", "syntax"},
      {"invalid UTF-8 inside a string", "{\"transcription\":[{\"tokens\":[{\"text\":\"\xFF\xFE\xC3\"}]}]}", "syntax"},
      {"a lone surrogate escape", R"({"transcription":[{"tokens":[{"text":"\ud800"}]}]})", "syntax"},
      {"a number beyond double range", R"({"transcription":[{"tokens":[{"text":"好","p":1e999}]}]})", "syntax"},
      {"a huge number in an ignored field", R"({"systeminfo":-1e400,"transcription":[]})", "syntax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parse(c.json);
      // Reached only when parse returns; without it a case that stopped throwing would pass.
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.caseName(), c.errorCase);
      EXPECT_EQ(e.message(), "语音识别结果异常：whisper json");
    } catch (const WhisperRunner::JSONError& e) {
      EXPECT_EQ(e.caseName(), c.errorCase);
      EXPECT_TRUE(e.message().startsWith("识别结果不是有效的 JSON")) << e.message().toStdString();
    }
  }
  // The position of a number out of range is where the number ends.
  const std::string huge = R"({"transcription":[{"tokens":[{"text":"好","p":1e999}]}]})";
  try {
    parse(huge);
    ADD_FAILURE() << "no error";
  } catch (const WhisperRunner::JSONError& e) {
    // The message counts bytes, and find on a std::string gives a byte index too, so 好 counts for
    // more than one. Adding 5, the length of 1e999, gives the place just after the last digit.
    const size_t at = huge.find("1e999") + 5;
    EXPECT_TRUE(e.message().contains(QStringLiteral("第 %1 字节").arg(at))) << e.message().toStdString();
  }
  EXPECT_TRUE(parse(R"({"transcription":[]})").empty());
}

std::vector<TimedWord> wordsOf(const std::vector<Expected>& list) {
  std::vector<TimedWord> words;
  for (const auto& e : list) words.emplace_back(e.text, e.start, e.end, e.confidence);
  return words;
}

std::vector<QString> textsOf(const std::vector<TimedWord>& words) {
  std::vector<QString> texts;
  for (const auto& w : words) texts.push_back(w.text);
  return texts;
}

TEST(WhisperFilterTest, ThePhantomPhraseGoesOnlyOutsideSpeech) {
  // The phrase split over four words, the middle with spaces.
  const std::vector<Expected> phantom = {
      {"优优", 10.0, 10.5}, {"独播剧场", 10.5, 11.0}, {" YoYo Television", 11.0, 11.5}, {"SeriesExclusive", 11.5, 12.0}};
  std::vector<Expected> all = {{"你好", 1.0, 1.5}};
  all.insert(all.end(), phantom.begin(), phantom.end());
  all.push_back({"再见", 20.0, 20.5});
  const auto words = wordsOf(all);

  struct Case {
    const char* name;
    std::vector<Region> regions;
    std::vector<QString> kept;
  };
  // The phrase lasts from 10.0 to 12.0. A region from 11.9 overlaps its last word by 0.1 s, and
  // that saves all four words, since the phrase goes or stays as a whole. With no regions there is
  // nothing to tell silence from speech, so the words come back unchanged.
  const std::vector<Case> cases = {
      {"between two speech regions", {{0.5, 2.0}, {19.0, 21.0}}, {"你好", "再见"}},
      {"one word touching a region by more than its edge", {{0.5, 2.0}, {11.9, 21.0}}, textsOf(words)},
      {"a region ending where the phrase starts does not overlap", {{0.5, 10.0}, {12.0, 21.0}}, {"你好", "再见"}},
      {"no regions at all", {}, textsOf(words)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textsOf(WhisperRunner::removeSilentHallucinations(words, c.regions)), c.kept);
  }

  // Only the exact phrase: one more character, or a different one, stays.
  const auto longer = wordsOf({{"优优独播剧场YoYoTelevisionSeriesExclusive!", 1, 2}});
  EXPECT_EQ(WhisperRunner::removeSilentHallucinations(longer, {{5, 6}}).size(), 1u);
  const auto shorter = wordsOf({{"优优独播剧场YoYoTelevisionSeries", 1, 2}});
  EXPECT_EQ(WhisperRunner::removeSilentHallucinations(shorter, {{5, 6}}).size(), 1u);
  // The first copy is one word and the second is split over two, so the search has to go on after
  // a match for the list to end up empty.
  const auto twice = wordsOf({{"优优独播剧场YoYoTelevisionSeriesExclusive", 1, 2},
                              {"优优独播剧场", 2, 3}, {"YoYoTelevisionSeriesExclusive", 3, 4}});
  EXPECT_TRUE(WhisperRunner::removeSilentHallucinations(twice, {{5, 6}}).empty());
}

TEST(WhisperFilterTest, WordsAreClampedToTheDuration) {
  const auto words = wordsOf({{"甲", -1.0, 0.5, 0.4}, {"乙", 9.995, 10.3}, {"丙", 10.0, 10.5}, {"丁", 12, 13}, {"戊", 3, 2}});
  // A word is dropped when it starts at or after the duration, so 丙 at 10.0 goes with 丁. The
  // others are cut to the range and then given at least 0.01 s, which wins over the cut: 乙 is
  // first cut to 9.995 to 10.0 and ends up at 10.005, just past the duration.
  const auto clamped = WhisperRunner::clampWords(words, 10.0);
  expectWords(clamped, {{"甲", 0.0, 0.5, 0.4}, {"乙", 9.995, 10.005}, {"戊", 3, 3.01}});
  // Zero, negative, NaN and infinite durations give no usable limit, so even 丁 at 12 stays.
  for (double duration : {0.0, -3.0, std::nan(""), double(INFINITY)}) {
    EXPECT_EQ(WhisperRunner::clampWords(words, duration).size(), words.size()) << duration;
  }
}

TEST(WhisperFilterTest, RepeatedLoopsKeepTheirFirstCopy) {
  struct Case {
    const char* name;
    std::vector<QString> words;
    std::vector<QString> kept;
  };
  // Copies are counted in the joined text, not in equal words. 好的好, 的好的 and 好的 join to four copies
  // of 好的; the first word holds the first copy and stays whole, the other two lie entirely in
  // later copies and go. In the punctuation row each comma stands before a dropped 我们 and leaves
  // with it, while the final 。 has no word after it and stays.
  const std::vector<Case> cases = {
      {"one repeated character is not a loop", {"对对对", "对对对"}, {"对对对", "对对对"}},
      {"a phrase four times in a row", {"谢谢大家", "谢谢大家", "谢谢大家", "谢谢大家", "再见"}, {"谢谢大家", "再见"}},
      {"a unit inside one word", {"好的好的好的"}, {"好的好的好的"}},
      {"units spread over words", {"好的", "好的", "好的", "嗯"}, {"好的", "嗯"}},
      {"two copies only", {"好的", "好的"}, {"好的", "好的"}},
      {"punctuation goes with the dropped word after it",
       {"我们", "走吧", "，", "我们", "走吧", "，", "我们", "走吧", "。"},
       {"我们", "走吧", "。"}},
      {"case and spaces do not hide a loop", {" OK go", "ok GO", "Ok Go", "吧"}, {" OK go", "吧"}},
      {"a word only partly inside the loop stays", {"好的好", "的好的", "好的"}, {"好的好"}},
      {"different phrases", {"今天", "天气", "很好", "我们", "出去"}, {"今天", "天气", "很好", "我们", "出去"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TimedWord> words;
    for (size_t i = 0; i < c.words.size(); ++i) words.emplace_back(c.words[i], double(i), double(i) + 0.5, 0.9);
    const auto kept = WhisperRunner::collapseRepeatedLoops(words, 3);
    EXPECT_EQ(textsOf(kept), c.kept);
    for (const auto& w : kept) EXPECT_EQ(w.confidence, 0.9);
  }
}

TEST(WhisperFilterTest, ValidationRejectsLatinAndRepetitiveTranscripts) {
  struct Case {
    const char* name;
    QString text;
    std::optional<QString> rejection;
  };
  const QString latinReject = "检测到主要为非中文语音，请切换语言或翻译流程";
  const QString loopReject = "检测到重复解码，需重新识别";
  QString distinct;
  // 7919 shares no factor with 20000, so the 500 remainders all differ and no character repeats.
  // The highest possible character is 0x9C1F, so no Latin letter gets in.
  for (int i = 0; i < 500; ++i) distinct += QChar(0x4E00 + (i * 7919) % 20000);
  // The limits are tried from both sides. 201 Latin letters against 50 Chinese characters are
  // rejected and 200 are not, yet 240 against 150 pass, so the letter count alone does not decide.
  // The sentence has 10 characters, 40 copies make 400, and left(399) falls one short of the
  // length at which repetition is judged.
  const std::vector<Case> cases = {
      {"201 Latin letters and 50 Chinese characters", QString(201, u'a') + QString(50, QChar(0x4E2D)), latinReject},
      {"200 Latin letters are not enough", QString(200, u'a') + QString(50, QChar(0x4E2D)), std::nullopt},
      {"many Latin letters among enough Chinese", QString(240, u'a') + QString(150, QChar(0x4E2D)), std::nullopt},
      {"a 10-character sentence repeated to 400 characters", QString("我们今天去北京玩吧").append(u'。').repeated(40),
       loopReject},
      {"399 characters of the same are too short to judge", QString("我们今天去北京玩吧").append(u'。').repeated(40).left(399),
       std::nullopt},
      {"500 different characters", distinct, std::nullopt},
      {"nothing at all", QString(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The words' boundaries do not matter: the texts are joined.
    std::vector<TimedWord> words;
    // Pieces of 7 cut across the 10-character sentence, so no word lines up with a whole copy.
    // Empty text gives an empty word list.
    for (qsizetype i = 0; i < c.text.size(); i += 7) words.emplace_back(c.text.mid(i, 7), 0, 1);
    try {
      WhisperRunner::validateOutput(words);
      EXPECT_FALSE(c.rejection) << "accepted";
    } catch (const RunError& e) {
      // Guards the dereference below. As a fatal check in the test body, it also ends the test and
      // leaves later cases unrun.
      ASSERT_TRUE(c.rejection) << "rejected: " << e.message().toStdString();
      EXPECT_EQ(e.caseName(), "badOutput");
      EXPECT_EQ(e.text(), *c.rejection);
      EXPECT_EQ(e.message(), "语音识别结果异常：" + *c.rejection);
    }
  }
}

}  // namespace
}  // namespace vorlane
