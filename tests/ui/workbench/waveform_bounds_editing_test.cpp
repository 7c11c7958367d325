// Handle drags of the fine-tune view on the workbench: one undo step per
// drag, neighbours carried only with Alt, the drafts staged as they change.

#include "ui/workbench/waveform_bounds_editing.h"

#include "workbench_test_support.h"

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;

namespace {

// Opens three lines of which only the first two touch, and replays drags of the first line's end
// as the view would: begin, several positions, end.
class WaveformBoundsTest : public test::WorkbenchTest {
 protected:
  // A 1–2 touching B 2–3, then C 3.5–4, in 10 s of media.
  ChineseSubtitleReviewView& openLines() {
    session().mediaInfo = MediaProbe::Info(10);
    session().setReviewDraftItems(std::vector{line(u"甲"_s, 1, 2), line(u"乙"_s, 2, 3), line(u"丙"_s, 3.5, 4)});
    return open();
  }
  // Drags A's end handle through the given ends.
  void dragEndOfA(WaveformBoundsEditor& editor, Qt::KeyboardModifiers modifiers, std::initializer_list<double> ends) {
    const QUuid a = view().drafts()[0].id();
    // The links are detected once, before the drag, while A's end and B's start are both 2. The
    // same value goes with each position, so it describes the lines as they stood at the start.
    const SubtitleTimingBoundaryLinks built = detectTimingBoundaryLinks(view().drafts(), 0);
    editor.beginWaveformBoundsChange(0, modifiers);
    EXPECT_TRUE(editor.waveformTimingLinks());
    for (double end : ends) editor.applyWaveformBounds(a, built, view().drafts()[0].start(), end);
    editor.endWaveformBoundsChange();
    EXPECT_FALSE(editor.waveformTimingLinks());
  }
  // Reads the session's staged copy, not the drafts. The optional is dereferenced, so lines must
  // have been staged before.
  double stagedEnd(int i) { return (*session().reviewDraftItems())[static_cast<std::size_t>(i)].end; }
  double stagedStart(int i) { return (*session().reviewDraftItems())[static_cast<std::size_t>(i)].start; }
};

TEST_F(WaveformBoundsTest, WithoutAltTheHandleStopsAtTheNeighbour) {
  auto& view = openLines();
  WaveformBoundsEditor editor(view);
  // Both ends lie past B's start at 2.0, so A's end stays at 2.0.
  dragEndOfA(editor, Qt::NoModifier, {2.2, 2.5});
  EXPECT_DOUBLE_EQ(view.drafts()[0].end(), 2.0);
  EXPECT_DOUBLE_EQ(view.drafts()[1].start(), 2.0);
  // Moving back to 1.6 opens a gap of 0.4, and B's start is not pulled along.
  dragEndOfA(editor, Qt::NoModifier, {1.6});
  EXPECT_DOUBLE_EQ(view.drafts()[0].end(), 1.6);
  EXPECT_DOUBLE_EQ(view.drafts()[1].start(), 2.0);
  EXPECT_DOUBLE_EQ(stagedEnd(0), 1.6);
  EXPECT_TRUE(view.hasUnsavedChanges());
}

TEST_F(WaveformBoundsTest, WithAltTheTouchingEdgeMovesAlongAndUndoRestoresBothInOneStep) {
  // Alt has to count when Ctrl is held as well, so both combinations must carry the neighbour.
  for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::AltModifier | Qt::ControlModifier}) {
    auto& view = openLines();
    WaveformBoundsEditor editor(view);
    const std::size_t steps = view.editHistory().undoStack.size();
    dragEndOfA(editor, modifiers, {2.2, 2.4, 2.5});
    EXPECT_DOUBLE_EQ(view.drafts()[0].end(), 2.5);
    EXPECT_DOUBLE_EQ(view.drafts()[1].start(), 2.5);
    EXPECT_DOUBLE_EQ(stagedStart(1), 2.5);
    // Three positions within one begin and end make one undo step.
    EXPECT_EQ(view.editHistory().undoStack.size(), steps + 1);
    view.undo();
    EXPECT_DOUBLE_EQ(view.drafts()[0].end(), 2.0);
    EXPECT_DOUBLE_EQ(view.drafts()[1].start(), 2.0);
    EXPECT_EQ(view.editHistory().undoStack.size(), steps);
  }
}

TEST_F(WaveformBoundsTest, ALineThatIsGoneIsLeftAlone) {
  auto& view = openLines();
  WaveformBoundsEditor editor(view);
  const SubtitleReviewDrafts before = view.drafts();
  editor.beginWaveformBoundsChange(0, Qt::NoModifier);
  // A random id matches no draft, as when the line was deleted during the drag.
  editor.applyWaveformBounds(QUuid::createUuid(), {}, 1, 1.5);
  EXPECT_EQ(view.drafts(), before);
  EXPECT_EQ(editor.linksForPanel(0), SubtitleTimingBoundaryLinks{});  // the drag's, not the detected
  editor.endWaveformBoundsChange();
  // After the drag the links are detected again: A's start touches nothing, its end touches B,
  // hence false and true.
  EXPECT_EQ(editor.linksForPanel(0), (SubtitleTimingBoundaryLinks{false, true}));
}

}  // namespace
