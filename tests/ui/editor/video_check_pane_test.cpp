/*
 * Checks how the video check pane turns drags, pinches, handle moves and slider seeks into style
 * and playhead changes. Gestures first alter a preview offset or scale in the pane; a separate
 * commit writes the result to the session's style for the current scope and resets the preview.
 * The slider moves the workbench's playhead directly, without a commit.
 */
#include "ui/editor/video_check_pane.h"
#include "ui/workbench/workbench_test_support.h"

#include "session/project_session.h"

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;

namespace {

class VideoCheckPaneTest : public test::WorkbenchTest {
 protected:
  VideoCheckPane& openPane(std::vector<SubtitleItem> items) {
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(60, 25, 1920, 1080);
    session().setItems(std::move(items));
    pane_.setWorkbench(&open());
    return pane_;
  }
  FCPXMLGenerator::Style style() { return session().styleForCurrentScope(); }
  VideoCheckPane pane_;
};

TEST_F(VideoCheckPaneTest, WithoutACaptionPaneDragsWriteNothing) {
  VideoCheckPane& pane = openPane({line(QString(), 0, 1), line(u"二"_s, 2, 3)});
  const FCPXMLGenerator::Style before = style();
  pane.dragPreviewSubtitleFromPane(40, 40);  // no current line
  view().selectOnly(view().drafts()[0].id());
  pane.dragPreviewSubtitleFromPane(40, 40);  // its text is empty
  EXPECT_EQ(pane.offsetX(), 0);
  pane.commitPreviewSubtitleOffset();
  EXPECT_TRUE(style() == before);
  // A tap: no movement, nothing written.
  pane.selectPreviewSubtitle();
  pane.dragPreviewSubtitle(0, 0);
  pane.commitPreviewSubtitleOffset();
  EXPECT_TRUE(style() == before);
}

TEST_F(VideoCheckPaneTest, ADragCommitsThePositionInVideoPixels) {
  VideoCheckPane& pane = openPane({line(u"一"_s, 0, 1)});
  FCPXMLGenerator::Style start = style();
  // With posX unset the horizontal move counts from 0.
  start.posX.reset();
  start.posY = -340;
  session().applyStyleForCurrentScope(start);
  view().selectOnly(view().drafts()[0].id());
  pane.dragPreviewSubtitleFromPane(40, 20);
  // A translation replaces the one before, so the offset is 76 and not 40 + 76.
  pane.dragPreviewSubtitleFromPane(76, 43);  // translations from the drag's start
  EXPECT_EQ(pane.offsetX(), 76);
  pane.commitPreviewSubtitleOffset();
  EXPECT_EQ(style().posX, 192);
  // Dragging down lowers posY: -340 - 108 is -448, which the session then limits to its allowed
  // range.
  EXPECT_EQ(style().posY, session().clampedSubtitlePosY(-448, style()));
  EXPECT_EQ(pane.offsetX(), 0);
  EXPECT_EQ(pane.offsetY(), 0);
  // The next drag starts from zero again.
  pane.dragPreviewSubtitle(10, 0);
  EXPECT_EQ(pane.offsetX(), 10);
}

TEST_F(VideoCheckPaneTest, PinchesAndTheHandleCommitSizes) {
  VideoCheckPane& pane = openPane({line(u"一"_s, 0, 1)});
  const auto commitPinch = [&](int zh, int en, double m) {
    FCPXMLGenerator::Style s = style();
    s.zhSize = zh;
    s.enSize = en;
    session().applyStyleForCurrentScope(s);
    pane.magnifyPreviewSubtitle(m);
    pane.commitPreviewSubtitleScale();
    return std::pair(style().zhSize, style().enSize);
  };
  // 60 and 40 at 1.5 give 90 and 60.
  EXPECT_EQ(commitPinch(60, 40, 1.5), std::pair(90, 60));
  // 80 at 3.0 would be 240 but ends at 200.
  EXPECT_EQ(commitPinch(80, 40, 3.0).first, 200);
  // 12 at 0.5 would be 6 but is raised to 8.
  EXPECT_EQ(commitPinch(60, 12, 0.5).second, 8);
  EXPECT_EQ(pane.previewScale(), 1);

  // The scale follows the sum of both movements: 100 + 0 and 50 + 50 give 1.6, and 100 - 100 gives
  // 1. A call counts from the start of the drag, or the second would have grown further.
  pane.resizePreviewSubtitle(100, 0);
  EXPECT_NEAR(pane.previewScale(), 1.6, 1e-9);
  pane.resizePreviewSubtitle(50, 50);
  EXPECT_NEAR(pane.previewScale(), 1.6, 1e-9);
  pane.resizePreviewSubtitle(100, -100);
  EXPECT_EQ(pane.previewScale(), 1.0);
  const FCPXMLGenerator::Style before = style();
  // A scale of 1 leaves the style as it was.
  pane.commitPreviewSubtitleScale();
  EXPECT_TRUE(style() == before);
  // At 0.6 for each 100 this would reach 7, so the limit of 2.5 applies.
  pane.resizePreviewSubtitle(1000, 0);
  EXPECT_EQ(pane.previewScale(), 2.5);
}

TEST_F(VideoCheckPaneTest, TheSliderClampsToTheMedia) {
  VideoCheckPane& pane = openPane({line(u"一"_s, 0, 1)});
  EXPECT_EQ(pane.sliderMaximum(), 60);
  pane.seekSlider(75);
  EXPECT_EQ(view().audioPlayer()->clock()->time(), 60);
  pane.seekSlider(-3);
  EXPECT_EQ(view().audioPlayer()->clock()->time(), 0);

  // The new session has no media info set. The maximum is then 0.01, not 0, so the slider's range
  // keeps some width.
  makeSession();
  VideoCheckPane empty;
  empty.setWorkbench(&open());
  EXPECT_EQ(empty.sliderMaximum(), 0.01);
}

}  // namespace
