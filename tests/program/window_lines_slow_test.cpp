// The lines a recognised task shows in the review list, through the whole
// program: a 320 × 180 video, whose frame holds six characters a line, gets
// lines cut between words, never inside one the recogniser heard whole; and
// the burned-in subtitle scan mends a slip of the recogniser from the picture
// while the line keeps its own punctuation.

#include "support/caption_video.h"
#include "support/coded_wav.h"
#include "support/media_fixtures.h"
#include "support/program/program_under_test.h"

#include "core/text_util.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::CodedWord;
using test::ProgramUnderTest;

QList<CodedWord> spoken(const QStringList& words) { return ProgramUnderTest::spokenWords(words); }

// Starts the program and signs in; the WAV (in the test's files) that the
// fixture recognisers hear as the program's speech, with a second of
// silence after it, and its length.
::testing::AssertionResult startWithRecording(ProgramUnderTest& program, const QList<CodedWord>& speech,
                                              QString* wav, double* seconds) {
  if (auto started = program.start(); !started) return started;
  if (auto signedIn = program.signIn(); !signedIn) return signedIn;
  *seconds = speech.back().end + 1.0;
  *wav = program.files(QStringLiteral("speech.wav"));
  if (!test::writeCodedWav(*wav, speech, *seconds)) return ::testing::AssertionFailure() << "no recording";
  return ::testing::AssertionSuccess();
}

QStringList lineTexts(ProgramUnderTest& program) { return program.reviewLineTexts(); }

class WindowLinesOfASmallVideo : public ::testing::Test {
 protected:
  const QStringList words_ = {"首先，", "语音", "识别", "已经", "可以", "听懂", "我们", "说", "的", "话，",
                              "其次，", "机器", "翻译", "让", "不同", "语言", "的", "人", "互相", "交流。"};
  ProgramUnderTest program_{{spoken(words_), {}}};
};

TEST_F(WindowLinesOfASmallVideo, LinesEndBetweenTheWordsTheRecogniserHeard) {
  QString wav;
  double seconds = 0;
  ASSERT_TRUE(startWithRecording(program_, spoken(words_), &wav, &seconds));
  const QString video = program_.files(QStringLiteral("small.mkv"));
  test::runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=320x180:rate=25:duration=%1").arg(seconds), "-i",
                   wav, "-c:v", "mpeg4", "-q:v", "5", "-c:a", "pcm_s16le", "-shortest", video});
  ASSERT_TRUE(QFileInfo::exists(video));
  ASSERT_TRUE(program_.recognise(video));

  // Six characters a line: many lines, each of whole words (识别 and 翻译
  // on one line), none wider than six, nothing lost. The list shows the
  // first of them; the task holds them all.
  const auto expectWholeWords = [&](const QStringList& lines, bool all) {
    SCOPED_TRACE(lines.join(u'|').toStdString());
    if (all) {
      EXPECT_EQ(TextUtil::alignmentText(lines.join(QString())), TextUtil::alignmentText(words_.join(QString())));
      EXPECT_GE(lines.size(), 8);
    }
    const QString seams = QStringLiteral("|") + lines.join(u'|') + QStringLiteral("|");
    for (const QString& word : words_) {
      const QString letters = TextUtil::alignmentText(word);
      for (int k = 1; k < letters.size(); ++k) {
        EXPECT_FALSE(seams.contains(QString(letters).insert(k, u'|'))) << "a line ends inside " << word.toStdString();
      }
    }
    for (const QString& line : lines) {
      EXPECT_LE(TextUtil::subtitleDisplayLength(TextUtil::removingTrailingSubtitlePunctuation(line)), 6)
          << line.toStdString();
    }
  };
  QStringList shown;
  ASSERT_TRUE(program_.waitUntil([&] { return (shown = lineTexts(program_)).size() >= 2; }, 20s));
  expectWholeWords(shown, false);
  EXPECT_EQ(shown.mid(0, 2), (QStringList{"首先", "语音识别"}));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  const QStringList saved = program_.savedLineTexts();
  expectWholeWords(saved, true);
  EXPECT_EQ(saved.mid(0, shown.size()), shown);
}

class WindowLinesBurnedInScan : public ::testing::Test {
 protected:
  // The recogniser hears 吧 as 巴; the line's comma is right.
  const QStringList words_ = {"好的，", "我们", "走", "巴"};
  ProgramUnderTest program_{{spoken(words_), {}}};
};

TEST_F(WindowLinesBurnedInScan, TheSlipIsMendedFromThePictureAndTheLineKeepsItsComma) {
  const QList<CodedWord> speech = spoken(words_);
  QString wav;
  double seconds = 0;
  ASSERT_TRUE(startWithRecording(program_, speech, &wav, &seconds));
  // Ten frames a second, the caption burned in while the words are spoken:
  // the picture shows 吧, and a full stop where the line has its comma.
  QStringList captions;
  for (int frame = 0; frame < int(seconds * 10); ++frame) {
    const double t = frame / 10.0;
    captions.append(t >= speech.front().start && t < speech.back().end ? QStringLiteral("好的。我们走吧") : QString());
  }
  const QString video = test::makeCaptionVideo(program_.files(), QStringLiteral("captions"), 10, captions, wav);
  ASSERT_TRUE(program_.recognise(video));

  // One line, 吧 from the picture and the line's own comma (the list shows a
  // comma inside a line as a space); the full stop the picture shows there
  // would have ended a sentence and split the line in two.
  QStringList lines;
  EXPECT_TRUE(program_.waitUntil([&] { return (lines = lineTexts(program_)) == QStringList{"好的 我们走吧"}; }, 20s))
      << lines.join(u'|').toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  const QJsonArray corrections = program_.savedTask()["report"].toObject()["semanticCorrections"].toArray();
  ASSERT_EQ(corrections.size(), 1);
  EXPECT_EQ(corrections[0].toObject()["replacement"].toString(), QStringLiteral("好的，我们走吧"));
}

}  // namespace
}  // namespace vorlane
