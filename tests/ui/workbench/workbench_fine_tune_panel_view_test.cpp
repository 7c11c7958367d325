// The fine-tune panel under X on media with tone bursts: the handles dragged
// and the strip clicked with the mouse, its pictures in both skins, the
// placeholder strip of a file that is not media, and the close glyph.

#include "ui/workbench/workbench_fine_tune_panel.h"

#include "appearance/skin_controller.h"
#include "support/media_fixtures.h"
#include "support/view/view_test.h"
#include "ui/timeline/local_waveform_strip_item.h"
#include "ui/timeline/playback_clock.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "ui/workbench/workbench_transport.h"
#include "workbench_test_support.h"

#include <QPainter>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;

namespace {

const QByteArray kHost = R"(
import QtQuick
import Vorlane.Workbench
Rectangle {
    color: "#d8dce4"
    property alias fineTune: panel.fineTune
    TimingFineTunePanel { id: panel; objectName: "panel"; anchors.fill: parent; anchors.margins: 8 }
}
)";

// 30 s of silence at 16 kHz with 440 Hz bursts at 10.5–11.0 s and 13.0–13.25 s.
class FineTunePanelView : public test::WorkbenchTest {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    path_ = folder_->filePath(u"bursts.m4a"_s);
    test::runFfmpeg({"-f", "lavfi", "-i",
                     "aevalsrc=exprs='0.8*sin(2*PI*440*t)*(between(t,10.5,11)+between(t,13,13.25))':s=16000:d=30",
                     "-ac", "1", "-c:a", "aac", "-b:a", "64k", path_});
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    WorkbenchTest::SetUp();
    SkinController::shared().setSkin(AppSkin::business);
  }
  void TearDown() override {
    panel_.reset();
    transport_.reset();
    SkinController::shared().setSkin(AppSkin::business);
    WorkbenchTest::TearDown();
  }
  // A 10–12 touching B 12–13, then C 20–21; A current with the panel on.
  void openLines(const QString& media) {
    session().setMediaURL(media);
    session().mediaInfo = MediaProbe::Info(30);
    session().setReviewDraftItems(std::vector{line(u"甲"_s, 10, 12), line(u"乙"_s, 12, 13), line(u"丙"_s, 20, 21)});
    open();
    transport_ = std::make_unique<WorkbenchTransport>(view());
    panel_ = std::make_unique<WorkbenchFineTunePanel>(view(), *transport_);
    panel_->modifierSource = [] { return Qt::KeyboardModifiers(); };
    view().setSelection({view().drafts()[0].id()}, view().drafts()[0].id());
    view().audioPlayer()->publishClockTime(10.8);
    transport_->setShowsTimingFineTune(true);
  }
  QQuickItem* show(test::ViewFixture& fixture) {
    QQuickItem* root = fixture.loadQml(kHost, {{u"fineTune"_s, QVariant::fromValue(panel_.get())}});
    // The peaks arrive from a worker through the event loop.
    LocalWaveformTimelineView* waveform = panel_->waveform();
    if (waveform->samples().isEmpty()) {
      QSignalSpy landed(waveform, &LocalWaveformTimelineView::samplesChanged);
      EXPECT_TRUE(landed.wait(30'000));
    }
    fixture.advance(std::chrono::milliseconds(16));
    return root;
  }
  // The window point of a time on the strip, at its middle height.
  QPoint at(test::ViewFixture& fixture, double time) {
    auto* strip = fixture.root()->findChild<LocalWaveformStripItem*>();
    const double x = panel_->waveform()->xPosition(time, strip->width());
    return strip->mapToScene(QPointF(x, strip->height() / 2)).toPoint();
  }
  void drag(test::ViewFixture& fixture, QPoint from, QPoint to) {
    QTest::mousePress(&fixture.window(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(&fixture.window(), from + (to - from) * step / 4);
    QTest::mouseRelease(&fixture.window(), Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
  }
  QString text(test::ViewFixture& fixture, const char* name) {
    return fixture.root()->findChild<QObject*>(QString::fromLatin1(name))->property("text").toString();
  }

  static QTemporaryDir* folder_;
  static QString path_;
  std::unique_ptr<WorkbenchTransport> transport_;
  std::unique_ptr<WorkbenchFineTunePanel> panel_;
};
QTemporaryDir* FineTunePanelView::folder_ = nullptr;
QString FineTunePanelView::path_;

// The box of the pixels that differ from the corner's colour.
QRect inkBox(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
  return box;
}

// The centre of the ink on a white picture, each pixel weighted by how much
// darker than white it is.
QPointF inkCentre(const QImage& image) {
  double sum = 0, x = 0, y = 0;
  for (int row = 0; row < image.height(); ++row)
    for (int column = 0; column < image.width(); ++column) {
      const double ink = 255 - QColor(image.pixel(column, row)).lightness();
      sum += ink;
      x += ink * (column + 0.5);
      y += ink * (row + 0.5);
    }
  return sum > 0 ? QPointF(x / sum, y / sum) : QPointF();
}

}  // namespace

TEST_F(FineTunePanelView, HandlesRetimeTheLineAndTheStripSeeks) {
  openLines(path_);
  test::ViewFixture fixture(QSize(720, 128));
  show(fixture);
  EXPECT_EQ(panel_->waveform()->samples().size(), 160);
  EXPECT_EQ(text(fixture, "lowerLabel"), u"00:07.00"_s);
  EXPECT_EQ(text(fixture, "upperLabel"), u"00:15.00"_s);
  EXPECT_EQ(text(fixture, "startLabel"), u"入 00:10.00"_s);

  // The start handle, grabbed a few points off its edge, to 9 s.
  drag(fixture, at(fixture, 10) - QPoint(4, 0), at(fixture, 9));
  EXPECT_NEAR(view().drafts()[0].start(), 9, 0.05);
  EXPECT_EQ(text(fixture, "startLabel").left(6), u"入 00:0"_s);
  // The end handle towards B stops at B's start (no Alt), then in to 11.5 s.
  drag(fixture, at(fixture, 12), at(fixture, 12.8));
  EXPECT_DOUBLE_EQ(view().drafts()[0].end(), 12);
  EXPECT_DOUBLE_EQ(view().drafts()[1].start(), 12);
  drag(fixture, at(fixture, 12), at(fixture, 11.5));
  EXPECT_NEAR(view().drafts()[0].end(), 11.5, 0.05);
  EXPECT_EQ(view().editHistory().undoStack.size(), 3u);

  // A click away from the handles moves the playhead and nothing else.
  drag(fixture, at(fixture, 8), at(fixture, 8));
  EXPECT_NEAR(view().audioPlayer()->clock()->time(), 8, 0.05);
  EXPECT_EQ(view().editHistory().undoStack.size(), 3u);

  // The close button switches the panel off.
  QQuickItem* close = fixture.root()->findChild<QQuickItem*>(u"close"_s);
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, close->mapToScene(QPointF(17, 17)).toPoint());
  EXPECT_FALSE(transport_->showsTimingFineTune());
  EXPECT_FALSE(fixture.root()->findChild<QQuickItem*>(u"panel"_s)->isVisible());
}

TEST_F(FineTunePanelView, LooksInBothSkins) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    makeSession();
    openLines(path_);
    test::ViewFixture fixture(QSize(560, 128));
    show(fixture);
    const QString name = u"ui/workbench/references/fine_tune_panel_%1.png"_s.arg(skin.rawValue());
    EXPECT_TRUE(test::matchesReference(fixture.grab(), name, {3, 0.002})) << name.toStdString();
  }
}

TEST_F(FineTunePanelView, HidesWhatLiesBehindAndItsLegendNamesTheColoursItsSkinDraws) {
  const struct {
    AppSkin skin;
    QString legend;
    // Whether the colours the strip draws the line's range and the playhead
    // in are those named.
    std::function<bool(const QColor&)> range;
    std::function<bool(const QColor&)> playhead;
  } rows[] = {
      {AppSkin::business, u"蓝色区域为当前字幕，深灰线为播放位置"_s,
       [](const QColor& c) { return c.blue() > c.red() + 100 && c.blue() > c.green() + 60; },
       [](const QColor& c) { return c.lightness() < 140 && c.hsvSaturation() < 110; }},
      {AppSkin::forest, u"粉色区域为当前字幕，浅粉线为播放位置"_s,
       [](const QColor& c) { return c.red() > c.green() + 100 && c.red() > c.blue() + 40; },
       [](const QColor& c) { return c.red() > 180 && c.red() > c.green() + 40 && c.blue() > c.green(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.skin.rawValue().toStdString());
    SkinController::shared().setSkin(row.skin);
    makeSession();
    openLines(path_);
    // The panel over two very different backgrounds (lanes, labels): inside
    // its rounded corners it looks the same over both.
    std::vector<QImage> pictures;
    for (const char* behind : {"#ff2020", "#2040ff"}) {
      test::ViewFixture fixture(QSize(560, 128));
      show(fixture);
      fixture.root()->setProperty("color", QColor(QString::fromLatin1(behind)));
      fixture.advance(std::chrono::milliseconds(16));
      EXPECT_EQ(text(fixture, "legend"), row.legend);
      pictures.push_back(fixture.grab().copy(QRect(8, 8, 560 - 16, 128 - 16).adjusted(14, 14, -14, -14)));
      // The range's colour on the grip at its start (10 s), the playhead's
      // at 10.8 s above the bars.
      auto* strip = fixture.root()->findChild<LocalWaveformStripItem*>();
      const QImage drawn = fixture.grab();
      const auto at = [&](double time, double y) {
        const double x = panel_->waveform()->xPosition(time, strip->width());
        return drawn.pixelColor(strip->mapToScene(QPointF(x, y)).toPoint());
      };
      EXPECT_TRUE(row.range(at(10, strip->height() / 2))) << at(10, strip->height() / 2).name().toStdString();
      EXPECT_TRUE(row.playhead(at(10.8, 3))) << at(10.8, 3).name().toStdString();
    }
    EXPECT_EQ(pictures[0], pictures[1]) << "what lies behind shows through";
  }
}

TEST_F(FineTunePanelView, AFileThatIsNotMediaGivesThePlaceholderBar) {
  QFile notMedia(folder_->filePath(u"notes.mp4"_s));
  ASSERT_TRUE(notMedia.open(QIODevice::WriteOnly));
  notMedia.write("not a movie at all");
  notMedia.close();
  openLines(notMedia.fileName());
  QFuture<void> read = panel_->waveform()->loadSamples();
  while (!read.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(panel_->waveform()->samples().isEmpty());

  // One bar of 0.18 of the height across the whole width: outside the
  // line's range the middle row is tinted, the rows above and below it are not.
  QImage image(400, 66, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  LocalWaveformStripItem::paintStrip(painter, *panel_->waveform(), image.size());
  painter.end();
  for (int x : {20, 60, 340, 380}) {
    EXPECT_NE(image.pixel(x, 33), image.pixel(x, 10)) << x;
    EXPECT_EQ(image.pixel(x, 10), image.pixel(x, 56)) << x;
  }
}

TEST_F(FineTunePanelView, TheCloseGlyphIsCentredInItsSquareInTheButtonsColour) {
  struct Size {
    int glyph;
    int side;
  };
  for (const Size size : {Size{9, 22}, Size{12, 30}}) {
    test::ViewFixture fixture(QSize(size.side, size.side));
    QQuickItem* label = fixture.loadQml(QByteArray(R"(
import QtQuick
import Vorlane.Account
Rectangle {
    color: "white"
    CloseGlyphLabel { objectName: "glyph"; glyphSize: )") + QByteArray::number(size.glyph) +
                                        "; side: " + QByteArray::number(size.side) +
                                        R"(; color: "#2040c0" }
}
)");
    QQuickItem* glyph = label->findChild<QQuickItem*>(u"glyph"_s);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->width(), size.side);
    EXPECT_EQ(glyph->height(), size.side);
    const QImage image = fixture.grab();
    const QRect box = inkBox(image);
    ASSERT_FALSE(box.isEmpty());
    const QPointF centre = inkCentre(image);
    EXPECT_NEAR(centre.x(), size.side / 2.0, 0.75) << size.side;
    EXPECT_NEAR(centre.y(), size.side / 2.0, 0.75) << size.side;
    EXPECT_GT(box.width(), size.glyph / 2) << size.side;
    // The darkest pixel is the button's colour.
    QColor darkest = Qt::white;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        if (QColor(image.pixel(x, y)).lightness() < darkest.lightness()) darkest = image.pixel(x, y);
    EXPECT_NEAR(darkest.red(), 0x20, 24);
    EXPECT_NEAR(darkest.green(), 0x40, 24);
    EXPECT_NEAR(darkest.blue(), 0xc0, 24);
  }
}
