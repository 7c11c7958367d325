#include "support/view/view_test.h"
#include "ui/preview/subtitle_font_preview_item.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

// The line sits over the canvas without taking its clicks, and is as large
// as its picture; an unchanged line is not drawn again.
TEST(SubtitleFontPreviewView, PassesClicksThroughAndIsSizedByItsPicture) {
  test::ViewFixture view(QSize(420, 140));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Preview
Rectangle {
    color: "#3c4650"
    property int clicks: 0
    property alias line: line
    MouseArea { anchors.fill: parent; onClicked: clicks += 1 }
    SubtitleFontPreview {
        id: line
        x: 10; y: 20
        maxWidth: 380
        text: "点击会穿过字幕"
        fontName: "PingFangSC-Semibold"
        fontSize: 36
        glowEnabled: true
        glowColor: "#ff9933"
        glowRadius: 6
    }
}
)");
  ASSERT_NE(root, nullptr);
  auto* line = root->property("line").value<QQuickItem*>();
  ASSERT_NE(line, nullptr);
  EXPECT_GT(line->implicitWidth(), 380);
  EXPECT_NEAR(line->property("textInset").toDouble(), (line->implicitWidth() - 380) / 2, 0.5);
  QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                    line->mapToScene(QPointF(line->width() / 2, line->height() / 2)).toPoint());
  EXPECT_EQ(root->property("clicks").toInt(), 1);

  const int rendered = SubtitleLineCache::shared().renderCount();
  line->setProperty("fontSize", 36.0);  // the same value
  line->setProperty("glowRadius", 6);
  view.grab();
  EXPECT_EQ(SubtitleLineCache::shared().renderCount(), rendered);
  line->setProperty("fontSize", 30.0);
  EXPECT_EQ(SubtitleLineCache::shared().renderCount(), rendered + 1);
}

// A line whose properties QML sets one by one is drawn once, when all are
// set, and sized by that final picture.
TEST(SubtitleFontPreviewView, DrawsTheLineOnceWhenAllItsPropertiesAreSet) {
  test::ViewFixture view(QSize(420, 140));
  { SubtitleFontPreviewItem warm; }  // the default line, which every new item starts from
  const int before = SubtitleLineCache::shared().renderCount();
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Preview
Item {
    property alias line: line
    SubtitleFontPreview {
        id: line
        maxWidth: 360
        text: "属性一次设好才画"
        fontSize: 28
        fontSpacing: 2
        fontColor: "#ffe08a"
        strokeEnabled: true
        strokeColor: "#202020"
        strokeWidth: 2
        glowEnabled: true
        glowColor: "#ff9933"
        glowRadius: 5
        shadowOpacity: 0.6
    }
}
)");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(SubtitleLineCache::shared().renderCount(), before + 1);
  auto* line = root->property("line").value<SubtitleFontPreviewItem*>();
  ASSERT_NE(line, nullptr);
  SubtitleFontPreviewItem same;
  same.setMaxWidth(360);
  same.setLine(line->line());
  EXPECT_EQ(line->line().text, u"属性一次设好才画"_s);
  EXPECT_DOUBLE_EQ(line->implicitWidth(), same.implicitWidth());
  EXPECT_DOUBLE_EQ(line->implicitHeight(), same.implicitHeight());
  EXPECT_GT(line->implicitWidth(), 0);
}

// What a canvas sees of a line: the whole picture while the line lies on
// it, drawn once however the line moves over it; of a line taller than
// the canvas, only the part on it, drawn again only when that part changes.
TEST(SubtitleFontPreviewView, TheCacheDrawsWhatTheCanvasSeesOfALine) {
  test::ViewFixture view(QSize(100, 100));
  SubtitleLineCache& cache = SubtitleLineCache::shared();
  SubtitleFontPreview line;
  line.text = u"画布上看得见的字幕"_s;
  line.fontSize = 32;
  line.glowEnabled = true;
  line.glowRadius = 6;
  const QImage& whole = cache.picture(line, 400, 2);
  const TextRaster plan = subtitlePreviewRaster(line, 400, 2);
  const int rendered = cache.renderCount();
  for (const QRectF& canvas : {QRectF(-300, -200, 1200, 700), QRectF(-100, -90, 1000, 500)}) {
    const SubtitleLineCache::Seen& seen = cache.picture(line, 400, 2, canvas);
    EXPECT_TRUE(seen.image == whole);
    EXPECT_EQ(seen.origin, -plan.drawingRect.topLeft());
  }
  EXPECT_EQ(cache.renderCount(), rendered) << "a line moved over the canvas was drawn again";

  QString text;
  while (text.size() < 6000) text += u"今天我们在这里讨论字幕的长度与画面的关系，"_s;
  line.text = text;
  const TextRaster tall = subtitlePreviewRaster(line, 400, 2);
  ASSERT_GT(tall.size.height(), 5000);
  const QRectF canvas(-200, 1500, 800, 450);
  const SubtitleLineCache::Seen seen = cache.picture(line, 400, 2, canvas);
  ASSERT_FALSE(seen.image.isNull());
  EXPECT_LE(seen.image.width() / 2, 800);
  EXPECT_LE(seen.image.height() / 2, 451);
  EXPECT_NEAR(seen.origin.y(), 1500, 0.5);
  const int afterPart = cache.renderCount();
  cache.picture(line, 400, 2, canvas);
  EXPECT_EQ(cache.renderCount(), afterPart);
  cache.picture(line, 400, 2, canvas.translated(0, 300));
  EXPECT_EQ(cache.renderCount(), afterPart + 1);
}
