// What a recognised task's lines say, through the whole program: the words
// stay as the recogniser heard them (它 stays 它, the middle dot of a foreign
// name and a 、 between two questions stay), a word spoken across the seam
// of two 30 s chunks is heard once, and a short opening clause is a line of
// its own rather than leave the sentence's last two characters alone.

#include "support/coded_wav.h"
#include "support/media_fixtures.h"
#include "support/program/program_under_test.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::CodedWord;
using test::ProgramUnderTest;

// Starts the program, signs in and recognises the WAV (or, given a frame
// size, a video of that size) whose sound the fixture recognisers hear as
// the speech, with a second of silence after it; ends on the result screen.
::testing::AssertionResult recognise(ProgramUnderTest& program, const QList<CodedWord>& speech,
                                     const QString& frame = QString()) {
  if (auto started = program.start(); !started) return started;
  if (auto signedIn = program.signIn(); !signedIn) return signedIn;
  const double seconds = speech.back().end + 1.0;
  const QString wav = program.files(QStringLiteral("speech.wav"));
  if (!test::writeCodedWav(wav, speech, seconds)) return ::testing::AssertionFailure() << "no recording";
  if (frame.isEmpty()) return program.recognise(wav);
  const QString video = program.files(QStringLiteral("talk.mkv"));
  test::runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(frame).arg(seconds),
                   "-i", wav, "-c:v", "mpeg4", "-q:v", "5", "-c:a", "pcm_s16le", "-shortest", video});
  if (!QFileInfo::exists(video)) return ::testing::AssertionFailure() << "no video";
  return program.recognise(video);
}

// The review list once it shows `count` lines or more.
QStringList shownLines(ProgramUnderTest& program, int count) {
  QStringList lines;
  program.waitUntil([&] { return (lines = program.reviewLineTexts()).size() >= count; }, 20s);
  return lines;
}

TEST(WindowRecognisedText, ARecognisedItStaysIt) {
  // The recogniser hears 它 (the battery), and 他 of a person.
  const QList<CodedWord> speech = ProgramUnderTest::spokenWords(
      {"这种", "电池", "非常", "安全，", "它", "被", "认为", "是", "下一代", "技术。", "他", "说", "它们", "都", "很好。"});
  ProgramUnderTest program{{speech, {}}};
  ASSERT_TRUE(recognise(program, speech));
  const QStringList shown = shownLines(program, 2);
  EXPECT_TRUE(shown.join(u'|').contains(QStringLiteral("它被认为是下一代技术"))) << shown.join(u'|').toStdString();
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
  const QString saved = program.savedLineTexts().join(u'|');
  EXPECT_TRUE(saved.contains(QStringLiteral("它被认为是下一代技术"))) << saved.toStdString();
  EXPECT_TRUE(saved.contains(QStringLiteral("她说它们都很好"))) << "他 of a person is written 她: " << saved.toStdString();
  EXPECT_FALSE(saved.contains(QStringLiteral("她被"))) << saved.toStdString();
}

TEST(WindowRecognisedText, NamesAndListsKeepEveryMark) {
  const QList<CodedWord> speech = ProgramUnderTest::spokenWords(
      {"玛丽·居里", "是", "第一位", "获得", "诺贝尔奖", "的", "女", "科学家。", "家长们", "最", "担心", "的", "是",
       "孩子", "吃得", "饱", "不", "饱、", "睡得", "好", "不", "好。"});
  ProgramUnderTest program{{speech, {}}};
  ASSERT_TRUE(recognise(program, speech));
  const QStringList shown = shownLines(program, 2);
  EXPECT_TRUE(shown.join(u'|').contains(QStringLiteral("玛丽·居里"))) << shown.join(u'|').toStdString();
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
  const QString saved = program.savedLineTexts().join(u'|');
  EXPECT_TRUE(saved.contains(QStringLiteral("玛丽·居里是第一位获得诺贝尔奖的女科学家"))) << saved.toStdString();
  EXPECT_TRUE(saved.contains(QStringLiteral("吃得饱不饱、睡得好不好"))) << saved.toStdString();
}

TEST(WindowRecognisedText, AShortOpeningClauseIsALineRatherThanAnOrphan) {
  // A 1280 × 720 video holds twenty characters a line: the sentence is one
  // character too long, and its last two would stand alone after 将近.
  const QList<CodedWord> speech =
      ProgramUnderTest::spokenWords({"过去", "十年", "里，", "锂电池", "的", "能量", "密度", "提高", "了", "将近", "一倍。"});
  ProgramUnderTest program{{speech, {}}};
  ASSERT_TRUE(recognise(program, speech, QStringLiteral("1280x720")));
  const QStringList expected = {QStringLiteral("过去十年里"), QStringLiteral("锂电池的能量密度提高了将近一倍")};
  QStringList shown;
  EXPECT_TRUE(program.waitUntil([&] { return (shown = program.reviewLineTexts()) == expected; }, 20s))
      << shown.join(u'|').toStdString();
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
  EXPECT_EQ(program.savedLineTexts(), expected);
}

TEST(WindowRecognisedText, AWordSpokenAcrossAChunkSeamIsHeardOnce) {
  // A minute of talk, then 问 spoken from 59.82 s to 60.04 s, over the seam
  // between the second and third 30 s chunks: both chunks hear it.
  // No number and no doubled word in it: nothing for the audio review to hear again.
  QList<CodedWord> speech = ProgramUnderTest::spokenWords(
      {"今天", "我们", "来", "谈谈", "电池", "技术", "的", "发展，", "过去", "这些", "年", "里", "电池", "变得",
       "更", "小", "也", "更", "便宜。", "手机", "电脑", "还有", "电动", "汽车", "都", "离不开", "它们。",
       "但是", "充电", "太", "慢", "一直", "是", "大家", "最", "头疼", "的", "事情，", "很多", "研究", "人员",
       "都", "在", "想", "办法。", "有的", "团队", "换了", "新", "材料，", "有的", "改进", "了", "结构，", "还有",
       "一些", "公司", "开始", "尝试", "固态", "方案。", "这些", "努力", "让", "充电", "时间", "缩短", "了",
       "很多，", "不过", "成本", "还是", "偏", "高。"});
  ASSERT_LT(speech.back().end, 58.5);
  for (const CodedWord& w : QList<CodedWord>{{"为了", 58.9, 59.3}, {"解决", 59.3, 59.62}, {"这个", 59.62, 59.82},
                                             {"问", 59.82, 60.04}, {"题，", 60.04, 60.4}, {"我们", 60.7, 61.1},
                                             {"想", 61.1, 61.3}, {"了", 61.3, 61.5}, {"很多", 61.5, 61.9},
                                             {"办法。", 61.9, 62.5}}) {
    speech.append(w);
  }
  ProgramUnderTest program{{speech, {}}};
  ASSERT_TRUE(recognise(program, speech));
  shownLines(program, 2);
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
  const QString saved = program.savedLineTexts().join(u'|');
  EXPECT_EQ(program.savedTask()["report"].toObject()["asrEngine"].toString(), QStringLiteral("senseVoiceMandarinFast"))
      << "the 30 s chunks are SenseVoice's";
  EXPECT_TRUE(saved.contains(QStringLiteral("为了解决这个问题"))) << saved.toStdString();
  EXPECT_FALSE(saved.contains(QStringLiteral("问问"))) << saved.toStdString();
}

}  // namespace
}  // namespace vorlane
