/*
 * Checks that rescore() works out a stored report's scores again from the reference now found for
 * the media and from the labels passed in. The fixture writes a small dataset to a temporary
 * folder and fills a report by calling the scoring functions directly. One test leaves the dataset
 * alone and expects equal scores; the other replaces the reference, drops the recognised items and
 * finally deletes the reference, to see which stored values are kept.
 */
#include "evaluation/rescore.h"

#include "evaluation/eval_dataset.h"
#include "evaluation/proper_noun_score.h"
#include "evaluation/segmentation_score.h"
#include "evaluation/text_score.h"
#include "evaluation/timing_score.h"
#include "support/document_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vorlane::EvalRunner {
namespace {

const char* srtText =
    "1\n00:00:00,000 --> 00:00:02,000\n今天我们去北京\n\n2\n00:00:02,500 --> 00:00:04,000\n看看天安门\n\n";

SubtitleItem item(double start, double end, const QString& text) {
  SubtitleItem i;
  i.start = start;
  i.end = end;
  i.text = text;
  return i;
}

// gtest makes a new fixture object for each test, so each has its own folder and can replace or
// delete references without affecting the other.
struct Dataset : ::testing::Test {
  QTemporaryDir root;
  QString folder, media;

  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir("data"));
    folder = root.filePath("data");
    media = QDir(folder).filePath("talk.mp4");
    // The content is no real media: finding the reference and rescoring work without decoding it.
    ASSERT_TRUE(test::writeFile(media, "not media"));
    ASSERT_TRUE(test::writeFile(QDir(folder).filePath("talk.srt"), srtText));
  }

  // A report as a run would have stored it: scored with the run's settings.
  SampleReport storedReport() {
    const std::optional<Reference> ref = findReference(media);
    EXPECT_TRUE(ref);
    SampleReport r;
    r.sample = "talk";
    r.media = media;
    r.reference = ref->path;
    r.referenceKind = ref->kind;
    r.config = Config("base", ScriptMode::transcribe);
    r.hypothesis = "今天我们去背景看看天安门";
    // Starts 0.1 s off the cues' 0.0 and 2.5 give the timing score something to measure.
    r.items = std::vector<SubtitleItem>{item(0.1, 2.0, "今天我们去背景"), item(2.4, 4.0, "看看天安门")};
    r.labels = SampleLabels{};
    r.labels->properNounList = QStringList{"天安门"};
    r.text = EvalMetrics::scoreText(ref->text, r.hypothesis, true);
    r.referenceLanguageAssessment = EvalMetrics::assessReferenceLanguage(ref->text, r.hypothesis, r.text);
    // The 8 here, the 18 for segmentation and the true flags must agree with what rescore() uses,
    // or the equality test fails although nothing changed.
    const auto comparable = EvalMetrics::scoreComparableText(ref->text, r.hypothesis, 8, true);
    r.comparableText = comparable.score;
    r.ignoredUnspokenReferenceCharacters = comparable.ignoredReferenceCharacters;
    r.properNouns =
        EvalMetrics::scoreProperNouns(ref->text, r.hypothesis, r.text.differences, r.labels->properNounList, true);
    r.segmentation = EvalMetrics::scoreSegmentation(*r.items, 18);
    r.timing = EvalMetrics::scoreTiming(*ref->items, *r.items);
    // These values are set by hand because they do not follow from the text and items; a rescore
    // that reset them to defaults would no longer equal the stored report.
    r.hallucination.totalCharacters = 12;
    r.hallucination.silentCharacters = 2;
    r.timingSanity.coverage = 0.75;
    r.stage.totalSeconds = 9;
    return r;
  }
};

TEST_F(Dataset, UnchangedReportKeepsItsScores) {
  const SampleReport stored = storedReport();
  // The two errors are 北→背 and 京→景. Had the hypothesis been faultless, the equalities below would
  // say little.
  ASSERT_EQ(stored.text.errors, 2);
  const std::optional<SampleReport> again = rescore(stored, stored.labels);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text, stored.text);
  EXPECT_EQ(again->comparableText, stored.comparableText);
  EXPECT_EQ(again->properNouns, stored.properNouns);
  EXPECT_EQ(again->segmentation, stored.segmentation);
  EXPECT_EQ(again->timing, stored.timing);
  EXPECT_EQ(again->hallucination, stored.hallucination);
  EXPECT_EQ(again->timingSanity, stored.timingSanity);
  EXPECT_EQ(again->stage, stored.stage);
}

TEST_F(Dataset, CorrectedReferenceAndLabels) {
  SampleReport stored = storedReport();
  const EvalMetrics::TimingScore storedTiming = *stored.timing;
  // The reference is now plain text that agrees with the recognised 背景.
  ASSERT_TRUE(QFile::remove(QDir(folder).filePath("talk.srt")));
  ASSERT_TRUE(test::writeFile(QDir(folder).filePath("talk.txt"), "今天我们去背景看看天安门"));
  const std::optional<SampleReport> again = rescore(stored, std::nullopt);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text.errors, 0);
  EXPECT_EQ(again->referenceKind, ReferenceKind::txt);
  EXPECT_TRUE(again->reference.endsWith("talk.txt"));
  EXPECT_EQ(again->timing, storedTiming);  // no timed reference now: kept
  EXPECT_FALSE(again->labels);
  // Without labels the spans are found in the reference, not taken from the old list.
  EXPECT_EQ(again->properNouns.spans, EvalMetrics::properNounSpans("今天我们去背景看看天安门"));
  EXPECT_EQ(again->hallucination, stored.hallucination);
  EXPECT_EQ(again->timingSanity, stored.timingSanity);

  // Without items, segmentation and timing stay as stored.
  stored.items.reset();
  // 99 could not come from scoring two lines, so finding it again shows that the stored score was
  // carried over.
  stored.segmentation.itemCount = 99;
  const std::optional<SampleReport> noItems = rescore(stored, stored.labels);
  ASSERT_TRUE(noItems);
  EXPECT_EQ(noItems->segmentation.itemCount, 99);
  EXPECT_EQ(noItems->timing, storedTiming);

  ASSERT_TRUE(QFile::remove(QDir(folder).filePath("talk.txt")));
  // Without a reference the result is empty, not a copy of the stored report.
  EXPECT_FALSE(rescore(stored, stored.labels));
}

}  // namespace
}  // namespace vorlane::EvalRunner
