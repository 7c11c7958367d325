/*
 * Steps a QML animation by hand and checks both the item and the grabbed pixels, then compares
 * pictures with a stored reference. The second test depends on its order, because the reference is
 * written first and the later comparisons read it.
 */
#include "support/scoped_environment.h"
#include "support/view/view_test.h"

#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using vorlane::test::ImageTolerance;
using vorlane::test::matchesReference;

TEST(ViewFixture, AnimationsMoveOnlyWhenTheClockIsStepped) {
  vorlane::test::ViewFixture view(QSize(200, 20));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
Item {
    Rectangle {
        objectName: "runner"
        width: 20; height: 20; color: "black"
        NumberAnimation on x { from: 0; to: 100; duration: 1000; running: true }
    }
}
)");
  ASSERT_NE(root, nullptr);
  auto* runner = root->findChild<QQuickItem*>(u"runner"_s);
  ASSERT_NE(runner, nullptr);
  const double start = runner->x();
  EXPECT_EQ(start, 0);
  view.advance(500ms);
  EXPECT_NEAR(runner->x(), 50, 2);
  const QImage half = view.grab();
  EXPECT_EQ(half.size(), QSize(200, 20));
  // At x = 50 the runner covers columns 50 to 70, so 60 is black even with a drift of 2, while 10,
  // where it started, is background again.
  EXPECT_EQ(half.pixelColor(60, 10), QColor(Qt::black));
  EXPECT_EQ(half.pixelColor(10, 10), QColor(Qt::white));
  view.advance(600ms);
  EXPECT_EQ(runner->x(), 100);
}

TEST(ReferencePictures, CompareWithinTheToleranceAndRewriteOnRequest) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"picture.png"_s);
  QImage image(50, 40, QImage::Format_ARGB32);
  image.fill(QColor(10, 120, 200));
  {
    EXPECT_FALSE(matchesReference(image, path)) << "no reference yet";
    // The variable is set only inside this block, so the comparisons after it check the file
    // instead of rewriting it.
    vorlane::test::ScopedEnvironment update("VORLANE_UPDATE_REFERENCES", "1");
    EXPECT_TRUE(matchesReference(image, path));
  }
  EXPECT_TRUE(matchesReference(image, path));

  QImage near = image;
  near.setPixelColor(3, 3, QColor(13, 117, 203));  // within 3 a channel
  near.setPixelColor(4, 4, QColor(200, 0, 0));    // one stray pixel of 2,000 exceeds 0.05 %
  // One pixel of 2,000 is a share of 0.0005, which is under 0.001 but over 0.0001.
  EXPECT_TRUE(matchesReference(near, path, ImageTolerance{3, 0.001}));
  EXPECT_FALSE(matchesReference(near, path, ImageTolerance{3, 0.0001}));

  QImage shifted = image;
  shifted.fill(QColor(10, 125, 200));
  EXPECT_FALSE(matchesReference(shifted, path));
  EXPECT_FALSE(matchesReference(image.scaled(50, 41), path));
}
