#include "support/media_fixtures.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"

#include <QMediaPlayer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// The surface as a canvas holds it: a binding that re-evaluates whenever
// `revision` moves, and a loader that removes it.
constexpr auto kScene = R"(
import QtQuick
import Vorlane.Controls
Item {
    id: root
    property var player: null
    property int revision: 0
    property bool shown: true
    Loader {
        anchors.fill: parent
        active: root.shown
        sourceComponent: StableVideoSurface {
            objectName: "surface"
            player: root.revision >= 0 ? root.player : null
        }
    }
}
)";

QObject* outputOf(QQuickItem* surface) { return surface->property("videoOutput").value<QObject*>(); }

bool isBlack(QRgb pixel) { return qRed(pixel) < 24 && qGreen(pixel) < 24 && qBlue(pixel) < 24; }
// The clip's left half is blue, its right half light grey.
bool isBlue(QRgb pixel) { return qBlue(pixel) > 150 && qRed(pixel) < 110; }
bool isGrey(QRgb pixel) { return qRed(pixel) > 190 && qGreen(pixel) > 190 && qBlue(pixel) > 190; }

class StableVideoSurfaceView : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's players run on Qt's FFmpeg backend (the review player's choice).
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    test::ensureViewApplication();
    ASSERT_TRUE(folder.isValid());
  }

  // A 16:9 clip: blue on the left half, light grey on the right.
  QString makeWideClip(const QString& name, const QString& left) {
    const QString path = folder.filePath(name);
    test::runFfmpeg({"-f", "lavfi", "-i",
                     u"color=c=0xE0E0E0:size=320x180:rate=10:duration=4,drawbox=x=0:y=0:w=160:h=180:color=%1:t=fill"_s
                         .arg(left),
                     "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
    return path;
  }

  static void load(QMediaPlayer& player, const QString& path) {
    player.setSource(QUrl::fromLocalFile(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.mediaStatus() == QMediaPlayer::LoadedMedia; }, 20000));
  }

  QTemporaryDir folder;
};

TEST_F(StableVideoSurfaceView, AttachesEachPlayerOnceSwitchesInPlaceAndDetachesWhenRemoved) {
  test::ViewFixture view(QSize(160, 120));
  QQuickItem* root = view.loadQml(kScene);
  QQuickItem* surface = test::findItem(root, u"surface"_s);
  ASSERT_NE(surface, nullptr);
  QObject* output = outputOf(surface);
  ASSERT_NE(output, nullptr);

  QMediaPlayer first;
  QMediaPlayer second;
  QSignalSpy firstChanges(&first, &QMediaPlayer::videoOutputChanged);
  QSignalSpy secondChanges(&second, &QMediaPlayer::videoOutputChanged);

  root->setProperty("player", QVariant::fromValue<QObject*>(&first));
  EXPECT_EQ(first.videoOutput(), output);
  EXPECT_EQ(firstChanges.count(), 1);

  // Re-evaluating the canvas hands the same player over again: nothing happens.
  for (int revision = 1; revision <= 3; ++revision) root->setProperty("revision", revision);
  root->setProperty("player", QVariant::fromValue<QObject*>(&first));
  EXPECT_EQ(firstChanges.count(), 1);
  EXPECT_EQ(first.videoOutput(), output);

  // Another player shows in the same item and output; the first lets go.
  root->setProperty("player", QVariant::fromValue<QObject*>(&second));
  EXPECT_EQ(test::findItem(root, u"surface"_s), surface);
  EXPECT_EQ(outputOf(surface), output);
  EXPECT_EQ(second.videoOutput(), output);
  EXPECT_EQ(first.videoOutput(), nullptr);
  EXPECT_EQ(firstChanges.count(), 2);
  EXPECT_EQ(secondChanges.count(), 1);

  // Removing the surface detaches the player explicitly (a signal, not just
  // a dangling output going away).
  root->setProperty("shown", false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return secondChanges.count() == 2; }, 5000));
  EXPECT_EQ(second.videoOutput(), nullptr);
  EXPECT_EQ(firstChanges.count(), 2);
}

TEST_F(StableVideoSurfaceView, AWideClipIsFittedOnBlackAndStaysCentredWhenResized) {
  // Loaded and paused before it meets the surface, as the review player's is.
  QMediaPlayer wide;
  load(wide, makeWideClip(u"wide.mp4"_s, u"0x3070C0"_s));
  wide.pause();

  // 4:3 frame of 160 × 120: the 16:9 picture is 160 × 90, bars of 15 above and below.
  test::ViewFixture view(QSize(240, 120));
  QQuickItem* root = view.loadQml(kScene);
  root->setSize(QSizeF(160, 120));
  root->setProperty("player", QVariant::fromValue<QObject*>(&wide));
  QImage frame;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    frame = view.grab().copy(0, 0, 160, 120);
    return isBlue(frame.pixel(40, 60)) && isGrey(frame.pixel(120, 60));
  }, 20000)) << "no picture";
  frame = view.grab().copy(0, 0, 160, 120);
  for (const QPoint bar : {QPoint(40, 5), QPoint(120, 5), QPoint(80, 114), QPoint(2, 118)})
    EXPECT_TRUE(isBlack(frame.pixel(bar))) << bar.x() << "," << bar.y();
  for (const QPoint picture : {QPoint(2, 20), QPoint(40, 100), QPoint(2, 60)})
    EXPECT_TRUE(isBlue(frame.pixel(picture))) << picture.x() << "," << picture.y();
  for (const QPoint picture : {QPoint(157, 20), QPoint(120, 100)})
    EXPECT_TRUE(isGrey(frame.pixel(picture))) << picture.x() << "," << picture.y();
  EXPECT_TRUE(test::matchesReference(frame, u"ui/controls/references/video_16x9_in_4x3.png"_s,
                                     {.channel = 6, .fraction = 0.01}));

  // Wider than 16:9 (240 × 90): the picture is 160 × 90, bars of 40 left and right.
  root->setSize(QSizeF(240, 90));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    frame = view.grab().copy(0, 0, 240, 90);
    return isBlack(frame.pixel(20, 45)) && isBlue(frame.pixel(42, 45));
  }, 10000)) << "not refitted";
  for (const QPoint bar : {QPoint(20, 45), QPoint(37, 5), QPoint(203, 45), QPoint(235, 85)})
    EXPECT_TRUE(isBlack(frame.pixel(bar))) << bar.x() << "," << bar.y();
  for (const QPoint picture : {QPoint(44, 2), QPoint(80, 45), QPoint(44, 87)})
    EXPECT_TRUE(isBlue(frame.pixel(picture))) << picture.x() << "," << picture.y();
  for (const QPoint picture : {QPoint(196, 2), QPoint(160, 45)})
    EXPECT_TRUE(isGrey(frame.pixel(picture))) << picture.x() << "," << picture.y();

  // A player already playing when it arrives shows its video in the same
  // item (all grey), and keeps playing.
  QQuickItem* surface = test::findItem(root, u"surface"_s);
  QMediaPlayer other;
  load(other, makeWideClip(u"other.mp4"_s, u"0xE0E0E0"_s));
  other.play();
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.position() > 0; }, 20000));
  root->setProperty("player", QVariant::fromValue<QObject*>(&other));
  EXPECT_TRUE(QTest::qWaitFor([&] { return isGrey(view.grab().pixel(80, 45)); }, 20000));
  EXPECT_EQ(test::findItem(root, u"surface"_s), surface);
  EXPECT_EQ(wide.videoOutput(), nullptr);
  const qint64 shownAt = other.position();
  EXPECT_TRUE(QTest::qWaitFor([&] { return other.position() > shownAt || other.mediaStatus() == QMediaPlayer::EndOfMedia; },
                              20000));
  other.stop();
}

}  // namespace
