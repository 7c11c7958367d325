// The fine-tune view's window, labels and gestures, and its peaks read with
// FFmpeg from generated audio.

#include "ui/timeline/local_waveform_timeline_view.h"

#include "support/view/view_test.h"
#include "support/media_fixtures.h"
#include "ui/timeline/local_waveform_peaks.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using Window = LocalWaveformTimelineView::Window;
using Mode = LocalWaveformTimelineView::DragMode;

TEST(LocalWaveformTimelineView, WindowAroundTheLine) {
  struct Case {
    double start, end, duration, lower, upper;
  };
  for (const Case c : {Case{60, 62, 600, 57, 65}, Case{100, 110, 600, 97.5, 112.5}, Case{1, 2, 600, 0, 8},
                       Case{597, 599, 600, 592, 600}, Case{1, 2, 5, 0, 5}, Case{10, 10.05, 600, 6.025, 14.025},
                       Case{10, 12, 0, 0, 0.01}, Case{10, 12, -1, 0, 0.01}}) {
    const Window w = LocalWaveformTimelineView::visibleWindow(c.start, c.end, c.duration);
    EXPECT_NEAR(w.lower, c.lower, 1e-9) << c.start << "–" << c.end << " in " << c.duration;
    EXPECT_NEAR(w.upper, c.upper, 1e-9) << c.start << "–" << c.end << " in " << c.duration;
  }
}

TEST(LocalWaveformTimelineView, LabelsPositionsAndPlayhead) {
  EXPECT_EQ(LocalWaveformTimelineView::timeLabel(65.254), QStringLiteral("01:05.25"));
  EXPECT_EQ(LocalWaveformTimelineView::timeLabel(-3), QStringLiteral("00:00.00"));
  EXPECT_EQ(LocalWaveformTimelineView::timeLabel(6005.5), QStringLiteral("100:05.50"));
  LocalWaveformTimelineView view(QString(), 600, 60, 62);
  EXPECT_DOUBLE_EQ(view.xPosition(61, 800), 400);
  EXPECT_DOUBLE_EQ(view.xPosition(10, 800), 0);
  EXPECT_DOUBLE_EQ(view.xPosition(70, 800), 800);
  view.setCurrentTime(56.9);
  EXPECT_FALSE(view.playheadVisible());
  view.setCurrentTime(57);
  EXPECT_TRUE(view.playheadVisible());
  view.setCurrentTime(65.1);
  EXPECT_FALSE(view.playheadVisible());
  EXPECT_EQ(view.startLabel(), QStringLiteral("01:00.00"));
  EXPECT_EQ(view.upperLabel(), QStringLiteral("01:05.00"));
}

namespace {

// A view of the line 60–62 s in 600 s (window 57–65 s) on an 800-point strip:
// 100 points a second, the start at x = 300 and the end at x = 500; the
// allowed range is 59–63.5 s.
struct Gesture : ::testing::Test {
  LocalWaveformTimelineView view{QString(), 600, 60, 62};
  QSignalSpy started{&view, &LocalWaveformTimelineView::boundsChangeStarted};
  QSignalSpy changed{&view, &LocalWaveformTimelineView::boundsChanged};
  QSignalSpy ended{&view, &LocalWaveformTimelineView::boundsChangeEnded};
  QSignalSpy seeks{&view, &LocalWaveformTimelineView::seekRequested};
  void SetUp() override {
    view.setMinimumStart(59);
    view.setMaximumEnd(63.5);
  }
  std::pair<double, double> lastBounds() const {
    return {changed.last().at(0).toDouble(), changed.last().at(1).toDouble()};
  }
};

}  // namespace

TEST_F(Gesture, PressNearAnEdgeGrabsItsHandle) {
  view.dragChanged(290, 800);  // 10 points left of the start
  EXPECT_EQ(view.dragMode(), Mode::start);
  EXPECT_EQ(started.count(), 1);
  view.dragChanged(100, 800);  // 58 s: held at the minimum start
  EXPECT_EQ(lastBounds(), std::make_pair(59.0, 62.0));
  view.dragChanged(790, 800);  // past the end: 0.05 s before it
  EXPECT_DOUBLE_EQ(lastBounds().first, 61.95);
  view.dragEnded();
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(started.count(), 1);
  EXPECT_FALSE(view.dragMode());
  EXPECT_EQ(seeks.count(), 0);

  view.dragChanged(510, 800);
  EXPECT_EQ(view.dragMode(), Mode::end);
  view.dragChanged(800, 800);  // 65 s: held at the maximum end
  EXPECT_EQ(lastBounds(), std::make_pair(60.0, 63.5));
  view.dragChanged(0, 800);
  EXPECT_DOUBLE_EQ(lastBounds().second, 60.05);
  view.dragEnded();
  EXPECT_EQ(ended.count(), 2);
}

TEST_F(Gesture, AClickAwayFromTheEdgesSeeks) {
  view.dragChanged(280, 800);  // 20 points away
  view.dragEnded();
  ASSERT_EQ(seeks.count(), 1);
  EXPECT_DOUBLE_EQ(seeks.first().at(0).toDouble(), 59.8);
  EXPECT_EQ(started.count() + changed.count() + ended.count(), 0);
  view.dragChanged(-50, 800);  // outside the strip: its edge
  EXPECT_DOUBLE_EQ(seeks.last().at(0).toDouble(), 57);
}

TEST_F(Gesture, BothEdgesNearTheStartWins) {
  view.setActiveEnd(60.1);  // the end 10 points right of the start
  view.dragChanged(305, 800);
  EXPECT_EQ(view.dragMode(), Mode::start);
}

namespace {

// 600 s of silence at 16 kHz mono with 440 Hz bursts at 60.5–61.0 s and
// 63.0–63.25 s, made once for the suite.
class Peaks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    path_ = folder_->filePath(QStringLiteral("bursts.m4a"));
    test::runFfmpeg({"-f", "lavfi", "-i",
                     "aevalsrc=exprs='0.8*sin(2*PI*440*t)*(between(t,60.5,61)+between(t,63,63.25))':s=16000:d=600",
                     "-ac", "1", "-c:a", "aac", "-b:a", "64k", path_});
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static QTemporaryDir* folder_;
  static QString path_;
};
QTemporaryDir* Peaks::folder_ = nullptr;
QString Peaks::path_;

}  // namespace

TEST_F(Peaks, HighBinsExactlyAtTheBursts) {
  // Window 57–65 s: 160 slices of 0.05 s; the bursts fill slices 70–79 and 120–124.
  const std::vector<double> peaks = readLocalWaveformPeaks(path_, 57, 65);
  ASSERT_EQ(peaks.size(), 160u);
  for (int i = 0; i < 160; ++i) {
    const bool burst = (i >= 70 && i <= 79) || (i >= 120 && i <= 124);
    const bool edge = i == 69 || i == 80 || i == 119 || i == 125;  // the codec's smear at an onset
    if (burst) EXPECT_GT(peaks[i], 0.6) << i;
    else if (!edge) EXPECT_LT(peaks[i], 0.05) << i;
    EXPECT_LE(peaks[i], 1.0);
  }
}

namespace {

// 20 s of silence at 16 kHz mono with one 440 Hz burst from `from` to `from` + 0.5 s.
void writeOneBurst(const QString& path, double from) {
  test::runFfmpeg({"-f", "lavfi", "-i",
                   QStringLiteral("aevalsrc=exprs='0.8*sin(2*PI*440*t)*between(t,%1,%2)':s=16000:d=20")
                       .arg(from)
                       .arg(from + 0.5),
                   "-ac", "1", "-c:a", "aac", "-b:a", "64k", path});
}

// The slices of a 0–8 s window (0.05 s each) that stand high.
std::vector<int> highSlices(const std::vector<double>& peaks) {
  std::vector<int> high;
  for (int i = 0; i < int(peaks.size()); ++i)
    if (peaks[std::size_t(i)] > 0.6) high.push_back(i);
  return high;
}

}  // namespace

// The file read last stays open for the next window: a window at the start,
// read again after one further on, is read from the start again.
TEST_F(Peaks, AWindowReadAgainAfterAnotherGivesTheSamePeaks) {
  const QString other = folder_->filePath(QStringLiteral("other.m4a"));
  writeOneBurst(other, 2);
  ASSERT_EQ(readLocalWaveformPeaks(other, 0, 8).size(), 160u);  // another file read last
  const std::vector<double> opening = readLocalWaveformPeaks(path_, 0, 8);
  const std::vector<double> later = readLocalWaveformPeaks(path_, 57, 65);
  ASSERT_EQ(opening.size(), 160u);
  ASSERT_EQ(later.size(), 160u);
  EXPECT_EQ(readLocalWaveformPeaks(path_, 0, 8), opening);
  EXPECT_EQ(readLocalWaveformPeaks(path_, 57, 65), later);
}

// Another file put in place at the same path is read, not the one kept open.
TEST_F(Peaks, AFileReplacedAtThePathIsReadAfresh) {
  const QString path = folder_->filePath(QStringLiteral("replaced.m4a"));
  const QString replacement = folder_->filePath(QStringLiteral("replacement.m4a"));
  writeOneBurst(path, 2);
  writeOneBurst(replacement, 5);
  const std::vector<int> before = highSlices(readLocalWaveformPeaks(path, 0, 8));
  ASSERT_FALSE(before.empty());
  EXPECT_GE(before.front(), 39);
  EXPECT_LE(before.back(), 51);
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::rename(replacement, path));
  const std::vector<int> after = highSlices(readLocalWaveformPeaks(path, 0, 8));
  ASSERT_FALSE(after.empty());
  EXPECT_GE(after.front(), 99);
  EXPECT_LE(after.back(), 111);
}

TEST_F(Peaks, TheViewLoadsOnAWorkerAndMissingMediaGivesNone) {
  // The peaks come back through the main thread's event loop.
  test::ensureViewApplication();
  LocalWaveformTimelineView view(path_, 600, 60, 62);
  QSignalSpy landed(&view, &LocalWaveformTimelineView::samplesChanged);
  view.loadSamples();
  ASSERT_TRUE(landed.wait(20'000));
  EXPECT_EQ(view.samples().size(), 160);

  QFile notMedia(folder_->filePath(QStringLiteral("notes.mp4")));
  ASSERT_TRUE(notMedia.open(QIODevice::WriteOnly));
  notMedia.write("not a movie at all");
  notMedia.close();
  EXPECT_TRUE(readLocalWaveformPeaks(notMedia.fileName(), 57, 65).empty());
  EXPECT_TRUE(readLocalWaveformPeaks(folder_->filePath(QStringLiteral("absent.m4a")), 57, 65).empty());
  EXPECT_TRUE(readLocalWaveformPeaks(QString(), 57, 65).empty());

  // A view gone before its peaks arrive takes none.
  auto* gone = new LocalWaveformTimelineView(path_, 600, 60, 62);
  QFuture<void> read = gone->loadSamples();
  delete gone;
  read.waitForFinished();
}
