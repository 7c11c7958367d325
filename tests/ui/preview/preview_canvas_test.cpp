#include "preview_canvas_support.h"

#include "core/notification_center.h"
#include "export/subtitle_horizontal_layout.h"
#include "ui/preview/preview_subtitle_drag_item.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::PreviewCanvasTest;

namespace {

FCPXMLGenerator::Style sized(int zh, int en, int spacing = 0) {
  FCPXMLGenerator::Style style;
  style.zhSize = zh;
  style.enSize = en;
  style.fontSpacing = spacing;
  return style;
}

}  // namespace

TEST(PreviewCanvasGeometry, ExportSizeFitAndOrientation) {
  // 1080 × 1920 in a wide offer: as tall as allowed, width = height × 0.5625.
  QRectF tall = PreviewCanvasView::fittedCanvas(QSize(1080, 1920), 900, 640);
  EXPECT_DOUBLE_EQ(tall.height(), 640);
  EXPECT_DOUBLE_EQ(tall.width(), 360);
  EXPECT_DOUBLE_EQ(tall.x(), 0);  // against the leading edge
  // A narrower offer is width-bound and centred vertically.
  QRectF wide = PreviewCanvasView::fittedCanvas(QSize(1920, 1080), 480, 600);
  EXPECT_DOUBLE_EQ(wide.width(), 480);
  EXPECT_DOUBLE_EQ(wide.height(), 270);
  EXPECT_DOUBLE_EQ(wide.y(), 165);
  // Degenerate sizes: aspect at least 0.1, negative offers count as 0.
  EXPECT_DOUBLE_EQ(PreviewCanvasView::fittedCanvas(QSize(1, 100), 500, 100).width(), 10);
  EXPECT_TRUE(PreviewCanvasView::fittedCanvas(QSize(1920, 1080), -5, 100).isEmpty());
}

TEST_F(PreviewCanvasTest, ExportCanvasFollowsMediaThenResolution) {
  showLandscape(960);
  EXPECT_EQ(canvas().exportCanvasSize(), QSize(1920, 1080));
  EXPECT_DOUBLE_EQ(canvas().canvasScale(), 0.5);
  EXPECT_FALSE(canvas().isPortraitCanvas());
  // Audio only with portraitHD: 1080 × 1920, portrait.
  session().mediaInfo = MediaProbe::Info(10);
  session().setResolution(ResolutionChoice::portraitHD);
  EXPECT_EQ(canvas().exportCanvasSize(), QSize(1080, 1920));
  EXPECT_TRUE(canvas().isPortraitCanvas());
  // Each side falls back on its own; square counts as landscape.
  MediaProbe::Info widthOnly(10);
  widthOnly.width = 1280;
  session().mediaInfo = widthOnly;
  session().setResolution(ResolutionChoice::square);
  EXPECT_EQ(canvas().exportCanvasSize(), QSize(1280, 1080));
  session().mediaInfo.reset();
  EXPECT_EQ(canvas().exportCanvasSize(), QSize(1080, 1080));
  EXPECT_FALSE(canvas().isPortraitCanvas());
}

TEST_F(PreviewCanvasTest, OverlayTable) {
  showLandscape(960);
  setLines({SubtitleItem(u"第一行字幕"_s, 0, 2), SubtitleItem(u"第二行字幕"_s, 2, 4)});
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  session().setEnglish(QStringList{u"first"_s, u"second"_s});
  session().setStyle(sized(60, 40, 2));
  auto block = canvas().block();
  EXPECT_DOUBLE_EQ(block.chinese.line.fontSize, 30);
  EXPECT_DOUBLE_EQ(block.chinese.line.fontSpacing, 1);
  ASSERT_TRUE(block.second);
  EXPECT_DOUBLE_EQ(block.second->line.fontSize, 20);
  EXPECT_DOUBLE_EQ(block.second->line.fontSpacing, 1);
  EXPECT_EQ(block.second->line.text, u"first"_s);
  // Bilingual default place: 300 × s below the centre; Chinese above the second line.
  EXPECT_EQ(block.posY, -300);
  EXPECT_NEAR(block.padded.center().y(), 270 + 150, 0.001);
  EXPECT_LT(block.chinese.textOrigin.y(), block.second->textOrigin.y());

  const auto sizes = [&](int zh, int en, int spacing) {
    session().setStyle(sized(zh, en, spacing));
    return canvas().block();
  };
  EXPECT_DOUBLE_EQ(sizes(12, 40, 0).chinese.line.fontSize, 8);
  block = sizes(600, 600, 0);
  EXPECT_DOUBLE_EQ(block.chinese.line.fontSize, 200);
  ASSERT_TRUE(block.second);
  EXPECT_DOUBLE_EQ(block.second->line.fontSize, 300);
  block = sizes(60, 1, 3);
  ASSERT_TRUE(block.second);
  EXPECT_DOUBLE_EQ(block.second->line.fontSpacing, 1.5);

  // posX 200 moves the block 100 points right of the centre.
  FCPXMLGenerator::Style placed = sized(60, 40);
  placed.posX = 200;
  session().setStyle(placed);
  EXPECT_NEAR(canvas().block().padded.center().x(), 480 + 100, 0.001);

  // The second language on top, but with an empty translation: Chinese only.
  FCPXMLGenerator::Style onTop = sized(60, 40);
  onTop.secondLanguageOnTop = true;
  session().setStyle(onTop);
  session().setEnglish(QStringList{u"first"_s, u"second"_s});
  block = canvas().block();
  ASSERT_TRUE(block.second);
  EXPECT_LT(block.second->textOrigin.y(), block.chinese.textOrigin.y());
  canvas().setEditableSecondLanguage(u""_s);
  EXPECT_FALSE(canvas().block().second);
}

// The drag view covers the block only on the canvas and a little past it:
// a line taller than any canvas (thousands of wrapped lines) would
// otherwise make it a picture of hundreds of megabytes that nobody sees.
TEST_F(PreviewCanvasTest, TheDragViewOfALineTallerThanTheCanvasStaysByTheCanvas) {
  showLandscape(960);
  const QRectF frame(0, 0, 960, 540);
  setLines({SubtitleItem(u"一行短字幕"_s, 0, 2)});
  const QRectF shortBlock(canvas().blockX(), canvas().blockY(), canvas().blockWidth(), canvas().blockHeight());
  EXPECT_EQ(shortBlock, canvas().block().padded) << "a block on the canvas is covered whole";

  QString text;
  while (text.size() < 20000) text += u"今天我们在这里讨论字幕的长度与画面的关系，"_s;
  setLines({SubtitleItem(text, 0, 2)});
  const QRectF padded = canvas().block().padded;
  ASSERT_GT(padded.height(), 20 * frame.height());
  const QRectF covered(canvas().blockX(), canvas().blockY(), canvas().blockWidth(), canvas().blockHeight());
  EXPECT_TRUE(frame.adjusted(-24, -24, 24, 24).contains(covered)) << "covered past the canvas";
  EXPECT_TRUE(covered.contains(frame & padded)) << "what is seen of the block is not covered";
}

TEST_F(PreviewCanvasTest, ShownLineTextsAndSpans) {
  showLandscape(960);
  SubtitleItem styled(u"带样式的字幕"_s, 0, 2);
  styled.charStyles = {CharStyleSpan{}};
  setLines({styled, SubtitleItem(u"第二行"_s, 3, 4)});
  session().setPreviewIndex(0);
  EXPECT_EQ(canvas().block().chinese.line.charStyles.size(), 1u);
  // Being edited: the typed text is drawn and the spans vanish until it matches again.
  canvas().setEditableSubtitle(u"带样式的字幕改"_s);
  EXPECT_EQ(canvas().block().chinese.line.charStyleSource, u"带样式的字幕改"_s);
  EXPECT_TRUE(canvas().block().chinese.line.charStyles.empty());
  canvas().setEditableSubtitle(u"带样式的字幕"_s);
  EXPECT_EQ(canvas().block().chinese.line.charStyles.size(), 1u);

  // With a live player the stored line at the playhead wins over the typed text.
  QObject player;
  canvas().setLivePlayer(&player);
  canvas().setCurrentTime(3.5);
  EXPECT_EQ(canvas().block().chinese.line.charStyleSource, u"第二行"_s);
  EXPECT_TRUE(canvas().blockVisible());
  // Bilingual, playing, a translation list one short: no second line.
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  session().setEnglish(QStringList{u"only one"_s});
  canvas().setIsPlaying(true);
  EXPECT_FALSE(canvas().block().second);
  // A playing gap: the block is transparent and passes clicks.
  canvas().setCurrentTime(2.5);
  EXPECT_FALSE(canvas().blockVisible());
}

TEST_F(PreviewCanvasTest, DragHandlersWriteTheScopeStyle) {
  showLandscape(960);
  setLines({SubtitleItem(u"拖动的字幕"_s, 0, 2)});
  // Under half a pixel from a style without a place: written, the place explicit.
  QSignalSpy writes(&session(), &ProjectSession::styleChanged);
  canvas().moveSubtitle(0.2, -0.2);
  EXPECT_EQ(writes.count(), 1);
  EXPECT_EQ(session().style().posX, 0);
  EXPECT_EQ(session().style().posY, -340);
  // 3 points at s = 0.5 move 6 pixels; 0.2 points (0.4 px) change nothing but store the position.
  canvas().moveSubtitle(3, 0);
  EXPECT_EQ(session().style().posX, 6);
  EXPECT_EQ(session().style().posY, -340);
  canvas().moveSubtitle(0.2, 0.2);
  EXPECT_EQ(session().style().posX, 6);
  EXPECT_EQ(session().style().posY, -340);
  // y is up: a positive delta raises the block.
  canvas().moveSubtitle(0, 10);
  EXPECT_EQ(session().style().posY, -320);
  // Far past the edges: the clamps stop the block.
  canvas().moveSubtitle(5000, -5000);
  const double blockWidth = canvas().block().blockWidth;
  EXPECT_EQ(session().style().posX, SubtitleHorizontalLayout::clampedPosition(100000, 1920, blockWidth));
  EXPECT_EQ(session().style().posY, session().clampedSubtitlePosY(-100000));

  session().setStyle(sized(180, 150));
  canvas().magnifySubtitle(1.2);
  EXPECT_EQ(session().style().zhSize, 200);
  EXPECT_EQ(session().style().enSize, 160);
  EXPECT_EQ(session().style().posY, session().clampedSubtitlePosY(-340, session().style()));
  session().setStyle(sized(10, 9));
  canvas().magnifySubtitle(0.5);
  EXPECT_EQ(session().style().zhSize, 8);
  EXPECT_EQ(session().style().enSize, 8);
  session().setStyle(sized(25, 15));
  canvas().magnifySubtitle(1.1);  // 27.5 and 16.5 round away from zero
  EXPECT_EQ(session().style().zhSize, 28);
  EXPECT_EQ(session().style().enSize, 17);
  EXPECT_FALSE(session().style().posX);
}

TEST(PreviewSubtitleDragView, CornersAndFactors) {
  const QSizeF size(200, 60);
  // Handles are the corners of the bounds inset by 4.
  EXPECT_EQ(PreviewSubtitleDragItem::resizeCornerAt(QPointF(196, 56), size), QPointF(196, 56));
  EXPECT_EQ(PreviewSubtitleDragItem::resizeCornerAt(QPointF(12, 5), size), QPointF(4, 4));
  EXPECT_FALSE(PreviewSubtitleDragItem::resizeCornerAt(QPointF(100, 30), size));
  // A tiny view: every handle is near; the first (bottom-left) wins.
  EXPECT_EQ(PreviewSubtitleDragItem::resizeCornerAt(QPointF(6, 6), QSizeF(12, 12)), QPointF(4, 8));
  // 10 points outward on a 200-point view: 1.1 on either side.
  EXPECT_DOUBLE_EQ(PreviewSubtitleDragItem::resizeFactor(QPointF(196, 56), 10, size), 1.1);
  EXPECT_DOUBLE_EQ(PreviewSubtitleDragItem::resizeFactor(QPointF(4, 56), -10, size), 1.1);
  EXPECT_DOUBLE_EQ(PreviewSubtitleDragItem::resizeFactor(QPointF(196, 56), 500, size), 2);
  EXPECT_DOUBLE_EQ(PreviewSubtitleDragItem::resizeFactor(QPointF(196, 56), -500, size), 0.5);
  EXPECT_DOUBLE_EQ(PreviewSubtitleDragItem::pinchFactor(-0.8), 0.5);
  EXPECT_DOUBLE_EQ(PreviewSubtitleDragItem::pinchFactor(0.25), 1.25);
}

TEST_F(PreviewCanvasTest, PositionPresets) {
  showLandscape(960);
  FCPXMLGenerator::Style style = sized(60, 40);
  style.posX = 15;
  style.posY = 120;
  session().setStyle(style);
  EXPECT_FALSE(canvas().centredPresetSelected());
  canvas().applyPositionPreset(0);
  EXPECT_EQ(session().style().posX, 0);
  EXPECT_EQ(session().style().posY, 120);
  EXPECT_TRUE(canvas().centredPresetSelected());
  canvas().applyPositionPreset(1);
  EXPECT_EQ(session().style().posY, 0);
  canvas().applyPositionPreset(2);  // asks 540, gets the clamp: 540 − 38 − 40
  EXPECT_EQ(session().style().posY, 462);
  canvas().applyPositionPreset(3);
  EXPECT_EQ(session().style().posY, -340);
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  canvas().applyPositionPreset(3);
  EXPECT_EQ(session().style().posY, -300);
  // A missing posY stays missing under "左右居中".
  session().setStyle(sized(60, 40));
  canvas().applyPositionPreset(0);
  EXPECT_FALSE(session().style().posY);
  EXPECT_EQ(session().style().posX, 0);
}

TEST_F(PreviewCanvasTest, TapLatchSelectionAndPlayback) {
  showLandscape(960);
  setLines({SubtitleItem(u"字幕"_s, 0, 10)});
  QObject player;
  canvas().setLivePlayer(&player);
  QSignalSpy toggles(&canvas(), &PreviewCanvasView::togglePlaybackRequested);
  // A click on the block: selects, and the canvas's tap only clears the latch.
  canvas().selectSubtitle();
  canvas().canvasSingleTapped();
  turn();
  EXPECT_TRUE(canvas().subtitleOverlaySelected());
  EXPECT_FALSE(canvas().subtitleTapConsumed());
  EXPECT_EQ(toggles.count(), 0);
  // Elsewhere: first deselects, then toggles.
  canvas().canvasSingleTapped();
  turn();
  EXPECT_FALSE(canvas().subtitleOverlaySelected());
  EXPECT_EQ(toggles.count(), 0);
  canvas().canvasSingleTapped();
  turn();
  EXPECT_EQ(toggles.count(), 1);
  // A double tap selects and never toggles.
  canvas().canvasSingleTapped();
  canvas().canvasDoubleTapped();
  turn();
  EXPECT_TRUE(canvas().subtitleOverlaySelected());
  EXPECT_EQ(toggles.count(), 1);
  // A control's press sets the latch first: the canvas's tap only clears it.
  canvas().setSubtitleOverlaySelected(false);
  canvas().consumeTap();
  canvas().canvasSingleTapped();
  turn();
  EXPECT_FALSE(canvas().subtitleTapConsumed());
  EXPECT_EQ(toggles.count(), 1);
  // Without a player a click on the canvas never toggles.
  canvas().setLivePlayer(nullptr);
  canvas().setSubtitleOverlaySelected(false);
  canvas().canvasSingleTapped();
  turn();
  EXPECT_EQ(toggles.count(), 1);
}

TEST_F(PreviewCanvasTest, PlayerBarHidesOnTheScheduler) {
  QObject player;
  // Without a player nothing is ever scheduled, and the picture has the
  // whole offer.
  canvas().schedulePlayerControlsHide();
  EXPECT_EQ(scheduler_.pendingCount(), 0);
  EXPECT_EQ(canvas().fittedCanvas(480, 320), QRectF(0, 25, 480, 270));
  canvas().setLivePlayer(&player);
  // With one, the bar's band stays free under the picture: the picture
  // fits the rest, and picture and band are centred together.
  EXPECT_DOUBLE_EQ(canvas().playerBarBand(), PreviewCanvasView::kPlayerBarHeight + PreviewCanvasView::kPlayerBarGap);
  EXPECT_EQ(canvas().fittedCanvas(480, 320), QRectF(0, 0, 480, 270));
  EXPECT_EQ(canvas().fittedCanvas(480, 420), QRectF(0, 50, 480, 270));
  EXPECT_EQ(canvas().fittedCanvas(480, 200), QRectF(0, 0, 150 * 16.0 / 9, 150));
  EXPECT_TRUE(canvas().playerControlsVisible());
  canvas().schedulePlayerControlsHide();  // leaving
  scheduler_.advance(std::chrono::milliseconds(2400));
  EXPECT_TRUE(canvas().playerControlsVisible());
  canvas().showPlayerControls();  // entering cancels and re-arms
  scheduler_.advance(std::chrono::milliseconds(2400));
  EXPECT_TRUE(canvas().playerControlsVisible());
  scheduler_.advance(std::chrono::milliseconds(100));
  EXPECT_FALSE(canvas().playerControlsVisible());
  canvas().showPlayerControls();
  EXPECT_TRUE(canvas().playerControlsVisible());

  canvas().setMediaDuration(0);
  canvas().setCurrentTime(3);
  EXPECT_DOUBLE_EQ(canvas().sliderMaximum(), 0.01);
  EXPECT_DOUBLE_EQ(canvas().sliderValue(), 0.01);
  canvas().setCurrentTime(0);
  EXPECT_DOUBLE_EQ(canvas().sliderValue(), 0);
  for (auto [seconds, text] : std::vector<std::pair<double, QString>>{
           {0, u"00:00.0"_s}, {65.4, u"01:05.4"_s}, {3600, u"60:00.0"_s}, {-3, u"00:00.0"_s},
           {std::numeric_limits<double>::quiet_NaN(), u"00:00.0"_s},
           // Cut, not rounded: the whole second stays the one the time is in.
           {5.97, u"00:05.9"_s}, {59.97, u"00:59.9"_s}, {119.999, u"01:59.9"_s}, {0.3, u"00:00.3"_s},
           {7500, u"125:00.0"_s}})
    EXPECT_EQ(PreviewCanvasView::formatPreviewTime(seconds), text) << seconds;
}

TEST_F(PreviewCanvasTest, Badges) {
  showLandscape(960);
  setLines({SubtitleItem(u"短句"_s, 0, 2)});
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  session().setTargetLanguage(Translator::TargetLanguage::japanese);
  EXPECT_EQ(canvas().translationBadgeText(), u"尚未生成日语 · 请先确认中文"_s);
  // Confirmed, only the translation is missing: no reminder to confirm, and
  // the badge follows the confirmation both ways.
  QSignalSpy badge(&canvas(), &PreviewCanvasView::overlayChanged);
  session().setChineseConfirmed(true);
  EXPECT_EQ(canvas().translationBadgeText(), u"尚未生成日语"_s);
  EXPECT_GE(badge.count(), 1);
  session().setChineseConfirmed(false);
  EXPECT_EQ(canvas().translationBadgeText(), u"尚未生成日语 · 请先确认中文"_s);
  session().setEnglish(QStringList{u"短句の訳"_s});
  EXPECT_EQ(canvas().translationBadgeText(), u""_s);
  EXPECT_FALSE(canvas().showsWrapBadge());
  // Exactly 0.86 × the export width shows no badge; one character more does.
  session().mediaInfo = MediaProbe::Info(10, 25, 1000, 1000);
  session().setStyle(sized(20, 40));
  const QString exact = QString(43, QChar(0x957F));
  ASSERT_EQ(FCPXMLGenerator::estimatedTextWidth(exact, 20, 0), 0.86 * 1000);
  setLines({SubtitleItem(exact, 0, 2)});
  EXPECT_FALSE(canvas().showsWrapBadge());
  setLines({SubtitleItem(exact + QChar(0x957F), 0, 2)});
  EXPECT_TRUE(canvas().showsWrapBadge());
}

TEST_F(PreviewCanvasTest, DroppedPictures) {
  EXPECT_TRUE(canvas().showsDropHint());
  QImage red(32, 18, QImage::Format_RGB32);
  red.fill(Qt::red);
  const QString jpeg = folder_.filePath(u"frame.JPG"_s);
  ASSERT_TRUE(red.save(jpeg, "JPEG"));
  const QString heic = folder_.filePath(u"frame.heic"_s);
  ASSERT_TRUE(QImage(red).save(heic, "PNG"));  // a picture, but not a kind the canvas takes
  const QString broken = folder_.filePath(u"broken.png"_s);
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();

  canvas().loadDroppedBackground({QUrl::fromLocalFile(heic)});
  EXPECT_TRUE(session().previewFrame().isNull());
  canvas().loadDroppedBackground({QUrl::fromLocalFile(jpeg), QUrl::fromLocalFile(broken)});
  EXPECT_EQ(session().previewFrame().size(), QSize(32, 18));
  EXPECT_FALSE(canvas().showsDropHint());
}

TEST_F(PreviewCanvasTest, EmphasisOnlyWhenAsked) {
  showLandscape(960);
  setLines({SubtitleItem(u"注意这里的重点"_s, 0, 2)});
  QSignalSpy redraws(&canvas(), &PreviewCanvasView::emphasisRevisionChanged);
  canvas().block();
  NotificationCenter::shared().post(kEmphasisTermsReady, u"other"_s);
  EXPECT_EQ(extractions_.load(), 0);
  EXPECT_EQ(redraws.count(), 0);

  canvas().setEmphasizesKeyTerms(true);
  EXPECT_TRUE(canvas().block().chinese.line.emphasisTerms.empty());  // not known yet
  emphasis_->waitForWorker();
  QCoreApplication::processEvents();
  EXPECT_EQ(extractions_.load(), 1);
  EXPECT_EQ(redraws.count(), 1);
  EXPECT_EQ(canvas().block().chinese.line.emphasisTerms, (std::vector<QString>{u"注意"_s, u"重点"_s}));
  EXPECT_EQ(extractions_.load(), 1);
}
