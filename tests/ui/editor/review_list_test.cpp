/*
 * Checks ReviewList straight from C++, without drawing it: the choice of column layout, the row
 * numbers, when the banner shows, which row is current and when the list asks to scroll. The
 * fixture puts five lines and a video into the session, opens the workbench and then hands its
 * view to list_. The tests act on the session, the view or the list and read the effect back from
 * the others. Playback goes to backend_, and queued work runs when a test drives scheduler_.
 */
#include "ui/editor/review_list.h"
#include "ui/workbench/workbench_test_support.h"

#include "session/project_session.h"
#include "ui/timeline/playback_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using Layout = ReviewList::ColumnLayout;
using Status = MediaPlayback::TimeControlStatus;

namespace {

TEST(ReviewListColumn, LayoutFollowsThePictureAndTheWidth) {
  EXPECT_EQ(ReviewList::columnLayout(std::nullopt, 1200), Layout::listOnly);
  EXPECT_EQ(ReviewList::columnLayout(MediaProbe::Info(60), 1200), Layout::listOnly);  // audio only
  EXPECT_EQ(ReviewList::columnLayout(MediaProbe::Info(60, 25, 1920, 1080), 1200), Layout::stacked);
  // The same upright picture goes beside the list at 900 but is stacked at 800, so the width
  // needed lies over 800 and at most at 900.
  EXPECT_EQ(ReviewList::columnLayout(MediaProbe::Info(60, 25, 1080, 1920), 900), Layout::sideBySide);
  EXPECT_EQ(ReviewList::columnLayout(MediaProbe::Info(60, 25, 1080, 1920), 800), Layout::stacked);
}

TEST(ReviewListRows, NumbersHaveTwoDigitsAtLeast) {
  // Positions count from 0 and numbers from 1, so 99 gives 100, where the padding to two digits no
  // longer matters.
  EXPECT_EQ(ReviewList::rowNumber(0), u"01"_s);
  EXPECT_EQ(ReviewList::rowNumber(2), u"03"_s);
  EXPECT_EQ(ReviewList::rowNumber(99), u"100"_s);
}

class ReviewListTest : public test::WorkbenchTest {
 protected:
  ReviewList& openList() {
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(60, 25, 1920, 1080);
    std::vector<SubtitleItem> items;
    for (int i = 0; i < 5; ++i) items.push_back(line(QString::number(i + 1), 2 * i, 2 * i + 1));
    session().setItems(items);
    open().appeared();
    list_.setWorkbench(&view());
    return list_;
  }
  QUuid id(int i) { return view().drafts()[i].id(); }
  QString key(int i) { return id(i).toString(QUuid::WithoutBraces); }
  ReviewList list_;
};

TEST_F(ReviewListTest, TheBannerAndRowHeightsFollowTheSession) {
  ReviewList& list = openList();
  EXPECT_FALSE(list.showsBanner());
  PipelineQualityReport report;
  session().setReport(report);
  EXPECT_FALSE(list.showsBanner());
  report.semanticReviewFailed = true;
  session().setReport(report);
  EXPECT_TRUE(list.showsBanner());
  EXPECT_EQ(list.editorMinimumHeight(), 24);
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  EXPECT_EQ(list.editorMinimumHeight(), 50);
}

TEST_F(ReviewListTest, TheListCentresTheCurrentLineUnlessThePointerIsOverItWhileStopped) {
  ReviewList& list = openList();
  QSignalSpy scrolls(&list, &ReviewList::scrollRequested);
  // A selection made elsewhere centres its row.
  view().selectOnly(id(3));
  ASSERT_EQ(scrolls.count(), 1);
  EXPECT_EQ(scrolls.last()[0].toInt(), 3);
  EXPECT_EQ(list.currentDraftId(), key(3));

  // A click with the pointer over the list does not scroll.
  list.setPointerOverSubtitleList(true);
  list.tapRow(key(1), false);
  EXPECT_EQ(list.currentDraftId(), key(1));
  EXPECT_EQ(scrolls.count(), 1);

  // While playing the list follows the playhead, pointer or not.
  view().setSelection({}, std::nullopt);
  view().audioPlayer()->play(0, true);
  backend_.last().setStatus(Status::playing);
  scheduler_.runUntilIdle();
  view().updatePlayheadCue(4.5);
  EXPECT_EQ(list.currentDraftId(), key(2));
  EXPECT_EQ(scrolls.last()[0].toInt(), 2);
  // Between lines no row is current.
  view().updatePlayheadCue(5.5);
  EXPECT_EQ(list.currentDraftId(), QString());
}

TEST_F(ReviewListTest, ClicksSelectOneOrARangeAndPlayStartsTheLine) {
  ReviewList& list = openList();
  list.tapRow(key(1), false);
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(1)});
  list.tapRow(key(3), true);
  EXPECT_EQ(view().selectedSubtitleIDs(), (QSet<QUuid>{id(1), id(2), id(3)}));
  list.tapRow(key(4), false);
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(4)});

  view().audioPlayer()->publishClockTime(9.5);
  list.playRow(key(2));
  scheduler_.runUntilIdle();
  ASSERT_FALSE(backend_.last().seeks.empty());
  EXPECT_NEAR(backend_.last().seeks.back().target, 4.0, 1e-9);
}

TEST_F(ReviewListTest, WithoutMediaTheRowsHaveNothingToPlay) {
  EXPECT_FALSE(list_.canPlay()) << "no workbench";
  session().setItems({line(u"一"_s, 1, 2), line(u"二"_s, 3, 4)});
  open().appeared();
  list_.setWorkbench(&view());
  EXPECT_FALSE(list_.canPlay());
  list_.playRow(key(1));
  scheduler_.runUntilIdle();
  EXPECT_FALSE(view().audioPlayer()->isPlaying());
  EXPECT_EQ(view().audioPlayer()->clock()->time(), 0) << "the playhead stays where it was";

  // list_ is kept across makeSession, and openList hands it the workbench again; this time a media
  // URL is set, so the same list can play.
  makeSession();
  ReviewList& list = openList();
  EXPECT_TRUE(list.canPlay());
}

}  // namespace
