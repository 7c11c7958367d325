// A dataset spoken by espeak-ng and assembled by sox
// (tests/fixtures/eval_dataset/make_eval_dataset.sh) read end to end.

#include "evaluation/eval_dataset.h"
#include "evaluation/sample_labels.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace vorlane::EvalRunner {
namespace {

// The script runs once for the suite and every test reads its output, so a test that altered a
// file under data() would change what the others see.
class GeneratedDataset : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new QTemporaryDir;
    ASSERT_TRUE(root_->isValid());
    QProcess script;
    // With the channels merged, the readAll() of the exit-code check prints the script's error
    // output too.
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("/bin/bash"),
                 {test::fixturePath(QStringLiteral("eval_dataset/make_eval_dataset.sh")), root_->path()});
    // This is false both after 120 s and when bash could not be started. The exit status is
    // checked next because an exit code means something only after a normal exit.
    ASSERT_TRUE(script.waitForFinished(120000));
    ASSERT_EQ(script.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(script.exitCode(), 0) << script.readAll().toStdString();
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  // Both helpers go through root_, so they work only between SetUpTestSuite and TearDownTestSuite.
  static QString data() { return root_->filePath(QStringLiteral("data")); }
  static QString media(const QString& name) { return QDir(data()).filePath(name); }

  static QTemporaryDir* root_;
};

QTemporaryDir* GeneratedDataset::root_ = nullptr;

TEST_F(GeneratedDataset, SamplesAndOrphans) {
  QStringList names;
  for (const QString& path : mediaFiles(data())) names << QFileInfo(path).fileName();
  EXPECT_EQ(names, QStringList({"canton.wav", "clip.wav", "lecture.wav", "prices.wav"}));
  // prices_result.txt is not listed, as its suffix still ties it to prices.wav; notes.txt has no
  // media of its name.
  EXPECT_EQ(orphanReferences(data()), QStringList({"notes.txt"}));
}

TEST_F(GeneratedDataset, References) {
  const auto canton = findReference(media(QStringLiteral("canton.wav")));
  ASSERT_TRUE(canton);
  EXPECT_EQ(canton->kind, ReferenceKind::txt);
  EXPECT_EQ(canton->text, QStringLiteral("今日天气好好。\n"));

  const auto prices = findReference(media(QStringLiteral("prices.wav")));
  ASSERT_TRUE(prices);
  EXPECT_EQ(QFileInfo(prices->path).fileName(), QStringLiteral("prices_result.txt"));
  EXPECT_EQ(prices->text, QStringLiteral("苹果三块五一斤。\n我们下午三点半见面。\n"));
}

TEST_F(GeneratedDataset, WebVTTIsCutToTheSegment) {
  const auto clip = findReference(media(QStringLiteral("clip.wav")));
  ASSERT_TRUE(clip && clip->items);
  EXPECT_EQ(clip->kind, ReferenceKind::vtt);
  ASSERT_EQ(clip->items->size(), 1u);
  const SubtitleItem& cue = clip->items->front();
  EXPECT_EQ(cue.text, QStringLiteral("第二句才是样本。"));
  EXPECT_EQ(clip->text, cue.text);
  // 0.3 s of the source's silence lie before the sentence in the clip; the
  // cue times were written in milliseconds.
  EXPECT_NEAR(cue.start, 0.3, 0.001);
  // The segment holds start and end in the source, so their difference is the clip's length, and
  // taking off 0.3 s of closing silence gives the cue's end. A 2.5 s segment, for example, needs a
  // cue from 0.3 to 2.2.
  const auto segment = manifestSegment(QStringLiteral("clip"), data());
  ASSERT_TRUE(segment);
  EXPECT_NEAR(cue.end, segment->second - segment->first - 0.3, 0.001);
}

TEST_F(GeneratedDataset, SRTReferenceReadsTheChineseLines) {
  const auto lecture = findReference(media(QStringLiteral("lecture.wav")));
  ASSERT_TRUE(lecture && lecture->items);
  EXPECT_EQ(lecture->kind, ReferenceKind::srt);
  EXPECT_EQ(lecture->text, QStringLiteral("我昨天读完了《三体》。\n这本书出版于二〇〇八年。\n作者住在山西阳泉。"));
  const auto& items = *lecture->items;
  ASSERT_EQ(items.size(), 3u);
  // 0.6 s of silence before, between and after the sentences.
  EXPECT_NEAR(items[0].start, 0.6, 0.001);
  // Writing i + 1 < size() checks the pairs 0–1 and 1–2 without subtracting from an unsigned size.
  // The tolerance is 2 ms because a gap is the difference of two times, each written in whole
  // milliseconds.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    EXPECT_LT(items[i].start, items[i].end);
    EXPECT_NEAR(items[i + 1].start - items[i].end, 0.6, 0.002);
  }
  // 16 kHz mono 16-bit after a 44-byte header.
  const double duration = (QFileInfo(media(QStringLiteral("lecture.wav"))).size() - 44) / 32000.0;
  // 16000 samples of 2 bytes make 32000 bytes a second, so a file of 320044 bytes would last 10 s.
  EXPECT_NEAR(duration - items[2].end, 0.6, 0.002);
}

TEST_F(GeneratedDataset, Labels) {
  const auto map = labels(data());
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at(QStringLiteral("lecture")).properNounList, QStringList({"三体", "山西阳泉"}));
  EXPECT_EQ(map.at(QStringLiteral("lecture")).note, QStringLiteral("年份用中文数字"));
  EXPECT_EQ(map.at(QStringLiteral("canton")).referenceComplete, true);
}

}  // namespace
}  // namespace vorlane::EvalRunner
