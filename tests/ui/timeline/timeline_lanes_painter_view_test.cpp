// The lanes' picture: ruler, main and translation lanes with faces, badge,
// handles and a marquee, and the overlay lanes (active, with blocks and
// handles, and an empty one with its hint), in both skins; and what hover
// reads.

#include "ui/timeline/timeline_lanes_painter.h"

#include "appearance/skin_controller.h"
#include "platform/text/interface_fonts.h"
#include "support/view/view_test.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// 40 s over 640 pt (16 pt a second), bilingual, three overlay tracks.
TimelineLanesModel sample(AppSkin skin) {
  TimelineLanesModel model;
  model.layout = TimelineLaneLayout::make(std::nullopt, 40, 656, 1, true);
  model.skin = skin;
  model.bilingual = true;
  model.extraTrackCount = 3;
  model.activeTrack = 2;
  const double starts[] = {1, 4, 9, 9.6, 15};
  for (int i = 0; i < 5; ++i)
    model.lines.push_back({QUuid::createUuid(), starts[i], starts[i] + (i == 3 ? 0.2 : i == 2 ? 0.3 : 3), u"第%1句字幕"_s.arg(i + 1),
                           i < 2 ? std::optional(u"Line %1"_s.arg(i + 1)) : std::nullopt, i == 1});
  model.selected = {model.lines[1].id};
  model.overlapping = {model.lines[2].id};
  model.overlays.push_back({QUuid::createUuid(), 2, 2, 6, u"画外音"_s, false, false});
  model.overlays.push_back({QUuid::createUuid(), 2, 12, 12.1, u"短"_s, false, false});
  model.overlays.push_back({QUuid::createUuid(), 3, 20, 26, u"注释"_s, false, false});
  model.selectedOverlayID = model.overlays[2].id;
  model.marqueeStartX = 420;
  model.marqueeCurrentX = 520;
  return model;
}

}  // namespace

TEST(TimelineLanesPainter, LooksInBothSkins) {
  test::ensureViewApplication();
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    const TimelineLanesModel model = sample(skin);
    const double height = TimelineLaneLayout::contentHeight(model.extraTrackCount, true);
    QImage image(656, int(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(skin == AppSkin::forest ? QColor(20, 52, 42) : QColor(214, 218, 224));
    {
      QPainter painter(&image);
      painter.translate(8, 0);
      TimelineLanesPainter lanes;
      lanes.paint(painter, model, QRectF(0, 0, 640, height), 1);
      TimelineLanesPainter::paintPlayhead(painter, 7 * model.layout.scale - 0.75, 5);
    }
    EXPECT_TRUE(test::matchesReference(image, u"ui/timeline/references/lanes_%1.png"_s.arg(skin.rawValue())));
  }
  SkinController::shared().setSkin(AppSkin::business);
}

// The ruler of a 22.8 s task (and of a 27.9 s clip) drawn at widths where a
// tick falls just before the end: the labels read apart. Found in the
// picture: runs of inked columns in the label band, a label being one run.
TEST(TimelineLanesPainter, RulerLabelsNeverRunIntoTheEndLabel) {
  test::ensureViewApplication();
  QFont font(InterfaceFonts::monospaceFamily());
  font.setPixelSize(12);
  font.setWeight(QFont::Medium);
  const QFontMetricsF metrics(font);
  const double labelWidth = metrics.horizontalAdvance(u"00:00"_s);
  const QColor paper(214, 218, 224);
  struct Case {
    double duration, width;
  };
  for (const Case c : {Case{22.8, 1300}, Case{22.8, 1600}, Case{22.8, 2000}, Case{27.9, 1300}}) {
    SCOPED_TRACE(u"%1 s over %2 pt"_s.arg(c.duration).arg(c.width).toStdString());
    TimelineLanesModel model;
    model.layout = TimelineLaneLayout::make(c.duration, 0, c.width + 16, 1, true);
    QImage image(int(c.width) + 16, int(TimelineLaneLayout::rulerHeight), QImage::Format_ARGB32_Premultiplied);
    image.fill(paper);
    {
      QPainter painter(&image);
      painter.translate(8, 0);
      TimelineLanesPainter().paint(painter, model, QRectF(0, 0, c.width, TimelineLaneLayout::rulerHeight), 1);
    }
    // Columns with ink in the label band, grouped into runs: glyphs of one
    // label lie closer than 5 px.
    const auto inked = [&](int x) {
      for (int y = 2; y < 2 + int(metrics.height()); ++y) {
        const QColor p = image.pixelColor(x, y);
        if (std::abs(p.red() - paper.red()) + std::abs(p.green() - paper.green()) + std::abs(p.blue() - paper.blue()) > 90)
          return true;
      }
      return false;
    };
    struct Run {
      int left, right;
    };
    std::vector<Run> runs;
    for (int x = 0; x < image.width(); ++x) {
      if (!inked(x)) continue;
      if (!runs.empty() && x - runs.back().right <= 5)
        runs.back().right = x;
      else
        runs.push_back({x, x});
    }
    ASSERT_GE(runs.size(), 3u);
    // The end label stands 44 pt inside the end.
    EXPECT_NEAR(runs.back().left, 8 + c.width - 44, 2);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_LE(runs[i].right - runs[i].left + 1, labelWidth + 1) << "run " << i << " is wider than one label";
      if (i > 0) EXPECT_GE(runs[i].left - runs[i - 1].right, 10) << "runs " << i - 1 << " and " << i << " nearly touch";
    }
  }
}

TEST(TimelineLanesPainter, FacesAndHints) {
  test::ensureViewApplication();
  const TimelineLanesModel model = sample(AppSkin::business);
  const std::vector<TimelineLaneFace> faces = TimelineLanesPainter::faces(model, 0, 640);
  ASSERT_EQ(faces.size(), 10u);  // five lines on two lanes
  EXPECT_EQ(faces[0].face.help, u"拖动中间移动；拖动左右手柄裁剪 · 00:01–00:04  第1句字幕"_s);
  EXPECT_TRUE(faces[1].badge);
  EXPECT_TRUE(faces[1].handles);
  EXPECT_TRUE(faces[1].face.active);
  EXPECT_FALSE(faces[6].badge);  // no style marker on the translation lane
  EXPECT_EQ(faces[7].face.label, u"待生成译文"_s);
  EXPECT_TRUE(faces[2].face.overlapping);
  // The 0.2 s line at 9.6 s widens to 24 pt (the next line is far).
  EXPECT_DOUBLE_EQ(faces[3].face.width, 24);
  // The 0.3 s line at 9 s stops 2 pt before the next one.
  EXPECT_NEAR(faces[2].face.width, 0.6 * 16 - 2, 1e-9);
  // Only the window's faces (and the selected one wherever it is).
  EXPECT_EQ(TimelineLanesPainter::faces(model, 500, 640).size(), 2u);
  EXPECT_EQ(TimelineLanesPainter::overlayLaneHint(4), u"字幕轨 4 · 把字幕块拖到这里；按住 Alt 拖动是复制"_s);
}
