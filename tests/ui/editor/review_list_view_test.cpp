// The review list and its column under X: rows over the real workbench,
// their numbers, clicks and play buttons, the list following the current
// line, the column's banner; pictures of a current row and of the banner.

#include "ui/workbench/workbench_test_support.h"

#include "appearance/skin_controller.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"

#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace vorlane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::line;

namespace {

const QByteArray kList = R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Editor
Rectangle {
    id: root
    required property QtObject workbench
    color: Skin.panelFillColor
    ReviewLineList { objectName: "list"; anchors.fill: parent; workbench: root.workbench }
}
)";

const QByteArray kColumn = R"(
import QtQuick
import Vorlane.Editor
Item {
    id: root
    required property QtObject workbench
    ReviewListColumn { objectName: "column"; anchors.fill: parent; workbench: root.workbench }
}
)";

class ReviewListView : public test::WorkbenchTest {
 protected:
  void TearDown() override {
    SkinController::shared().setSkin(AppSkin::business);
    test::WorkbenchTest::TearDown();
  }
  void openLines(int count) {
    std::vector<SubtitleItem> items;
    for (int i = 0; i < count; ++i) items.push_back(line(u"第%1句"_s.arg(i + 1), 2 * i, 2 * i + 1));
    session().setItems(items);
    session().setMediaURL(u"/media/clip.m4a"_s);
    session().mediaInfo = MediaProbe::Info(2.0 * count);
    open().appeared();
  }
  QQuickItem* show(test::ViewFixture& fixture, const QByteArray& qml) {
    QQuickItem* root = fixture.loadQml(qml, {{u"workbench"_s, QVariant::fromValue(&view())}});
    settle(fixture);
    return root;
  }
  void settle(test::ViewFixture& fixture) {
    for (int i = 0; i < 3; ++i) {
      scheduler_.runUntilIdle();
      QCoreApplication::processEvents();
      fixture.advance(16ms);
    }
  }
  // The delegate of a row, when it is built.
  QQuickItem* row(test::ViewFixture& fixture, int index) {
    return test::findItem(fixture.root(), u"reviewRow-%1"_s.arg(index));
  }
  QString numberOf(test::ViewFixture& fixture, int index) {
    QQuickItem* found = row(fixture, index);
    return found ? test::findItem(found, u"rowNumber"_s)->property("text").toString() : QString();
  }
  void click(test::ViewFixture& fixture, QQuickItem* target, Qt::KeyboardModifiers modifiers = {},
             QPointF at = QPointF(-1, -1)) {
    ASSERT_NE(target, nullptr);
    const QPointF local = at.x() < 0 ? QPointF(target->width() / 2, target->height() / 2) : at;
    QTest::mouseClick(&fixture.window(), Qt::LeftButton, modifiers, target->mapToScene(local).toPoint());
    settle(fixture);
  }
  QUuid id(int i) { return view().drafts()[i].id(); }
};

TEST_F(ReviewListView, RowsAreNumberedByPositionAndClickedIntoSelection) {
  openLines(6);
  test::ViewFixture fixture(QSize(560, 900));
  show(fixture, kList);
  EXPECT_EQ(numberOf(fixture, 0), u"01"_s);
  EXPECT_EQ(numberOf(fixture, 3), u"04"_s);

  // A click into a row's text selects that row alone and makes it current.
  QQuickItem* text = test::findItem(row(fixture, 2), u"lineTextEdit"_s);
  click(fixture, text, {}, QPointF(4, 6));
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(2)});
  EXPECT_EQ(view().currentDraftID(), id(2));
  EXPECT_TRUE(test::findItem(row(fixture, 2), u"currentRowOutline"_s)->isVisible());

  // Shift-click extends to the clicked row; a Ctrl-click is a plain click.
  click(fixture, test::findItem(row(fixture, 4), u"rowNumber"_s), Qt::ShiftModifier);
  EXPECT_EQ(view().selectedSubtitleIDs(), (QSet<QUuid>{id(2), id(3), id(4)}));
  click(fixture, test::findItem(row(fixture, 1), u"rowNumber"_s), Qt::ControlModifier);
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(1)});

  // The play button always starts at its line, even while that line plays.
  QQuickItem* play = test::findItem(row(fixture, 1), u"rowPlayButton"_s);
  click(fixture, play);
  backend_.last().completeLatestSeek();
  settle(fixture);
  EXPECT_TRUE(view().audioPlayer()->isPlaying());
  EXPECT_EQ(test::findItem(row(fixture, 1), u"rowPlaySymbol"_s)->property("name").toString(), u"pause.fill"_s);
  const std::size_t seeks = backend_.last().seeks.size();
  click(fixture, play);
  ASSERT_GT(backend_.last().seeks.size(), seeks);
  EXPECT_DOUBLE_EQ(backend_.last().seeks.back().target, 2.0);
  backend_.last().completeLatestSeek();
  EXPECT_TRUE(view().audioPlayer()->isPlaying());
  view().audioPlayer()->pause();

  // Deleting the third line renumbers the rows after it.
  view().setSelection({id(2)}, id(2));
  view().deleteSelection();
  settle(fixture);
  EXPECT_EQ(numberOf(fixture, 2), u"03"_s);
  EXPECT_EQ(row(fixture, 5), nullptr);
}

TEST_F(ReviewListView, TheListCentresALineSelectedElsewhere) {
  openLines(120);
  test::ViewFixture fixture(QSize(560, 600));
  QQuickItem* root = show(fixture, kList);
  auto* list = test::findItem(root, u"list"_s);
  EXPECT_EQ(list->property("contentY").toDouble(), list->property("originY").toDouble());  // not on first show

  view().selectOnly(id(99));
  settle(fixture);
  QQuickItem* hundredth = row(fixture, 99);
  ASSERT_NE(hundredth, nullptr);
  EXPECT_EQ(numberOf(fixture, 99), u"100"_s);
  const double centre = hundredth->mapToItem(list, QPointF(0, hundredth->height() / 2)).y();
  EXPECT_NEAR(centre, list->height() / 2, 2);

  // The pointer over the list while stopped: a click does not scroll.
  QQuickItem* above = row(fixture, 98);
  ASSERT_NE(above, nullptr);
  const double before = list->property("contentY").toDouble();
  click(fixture, test::findItem(above, u"rowNumber"_s));
  EXPECT_EQ(view().currentDraftID(), id(98));
  EXPECT_EQ(list->property("contentY").toDouble(), before);
}

TEST_F(ReviewListView, TabGoesThroughEachRowAndOnToTheNextInTheLinesOrder) {
  openLines(60);
  test::ViewFixture fixture(QSize(560, 400));
  QQuickItem* root = show(fixture, kList);
  auto* list = test::findItem(root, u"list"_s);
  fixture.window().requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fixture.window()));
  // Far down and back: the first rows are built again, after the others.
  for (const double y : {list->property("contentHeight").toDouble(), 0.0}) {
    list->setProperty("contentY", y);
    settle(fixture);
  }
  QList<int> order;
  for (QQuickItem* item : row(fixture, 0)->parentItem()->childItems())
    if (item->objectName().startsWith(u"reviewRow-"_s)) order << item->property("index").toInt();
  ASSERT_GE(order.size(), 2);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << order.size();

  // Through the first row: its times and their steps, its menu, its text,
  // then the second row's start time.
  QQuickItem* start = test::findItem(row(fixture, 0), u"startField"_s);
  QQuickItem* field = start->property("input").value<QQuickItem*>();
  field->forceActiveFocus(Qt::MouseFocusReason);
  QStringList reached;
  for (int step = 0; step < 8; ++step) {
    QTest::keyClick(&fixture.window(), Qt::Key_Tab);
    settle(fixture);
    QQuickItem* focused = fixture.window().activeFocusItem();
    QString where = u"?"_s;
    for (QQuickItem* up = focused; up != nullptr; up = up->parentItem()) {
      if (up->objectName().startsWith(u"reviewRow-"_s)) {
        where = up->objectName().mid(10) + u":"_s + QString::fromLatin1(focused->metaObject()->className()).section(u'_', 0, 0);
        break;
      }
    }
    reached << where;
  }
  EXPECT_EQ(reached, QStringList({u"0:AbstractButton"_s, u"0:AbstractButton"_s, u"0:TextField"_s, u"0:AbstractButton"_s,
                                  u"0:AbstractButton"_s, u"0:AbstractButton"_s, u"0:RowMenuButton"_s, u"0:QQuickTextEdit"_s}))
      << reached.join(u' ').toStdString();
  // The line's text keeps no tab, and the next Tab reaches the next row.
  EXPECT_EQ(view().drafts()[0].text(), u"第1句"_s);
  QTest::keyClick(&fixture.window(), Qt::Key_Tab);
  settle(fixture);
  QQuickItem* next = test::findItem(row(fixture, 1), u"startField"_s)->property("input").value<QQuickItem*>();
  EXPECT_TRUE(next->hasActiveFocus());
  // Shift+Tab goes back into the first row's text.
  QTest::keyClick(&fixture.window(), Qt::Key_Backtab, Qt::ShiftModifier);
  settle(fixture);
  EXPECT_TRUE(test::findItem(row(fixture, 0), u"lineTextEdit"_s)->hasActiveFocus());
}

TEST_F(ReviewListView, ACurrentRowInBothSkinsAndTheBanner) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    makeSession();
    openLines(3);
    view().selectOnly(id(1));
    test::ViewFixture fixture(QSize(520, 300));
    show(fixture, kList);
    fixture.window().contentItem()->setFocus(false);
    settle(fixture);
    const QImage picture = fixture.grab();
    EXPECT_TRUE(test::matchesReference(picture, u"ui/editor/references/review_list_current_%1.png"_s.arg(skin.rawValue())))
        << skin.rawValue().toStdString();
    // Each row's "⋯" stands out from its row: its dots differ clearly in
    // lightness from the row at the button's corner, outside its circle.
    for (int index : {0, 1}) {
      QQuickItem* symbol = test::findItem(row(fixture, index), u"rowMenuSymbol"_s);
      ASSERT_NE(symbol, nullptr);
      const QRect face = symbol->mapRectToScene(QRectF(0, 0, symbol->width(), symbol->height())).toAlignedRect();
      const QQuickItem* button = symbol->parentItem()->parentItem();
      const QPoint beside = button->mapToScene(QPointF(0.5, 0.5)).toPoint();
      const int paper = picture.pixelColor(beside).lightness();
      int strongest = 0;
      for (int y = face.top(); y <= face.bottom(); ++y)
        for (int x = face.left(); x <= face.right(); ++x)
          strongest = std::max(strongest, std::abs(picture.pixelColor(x, y).lightness() - paper));
      EXPECT_GE(strongest, 90) << skin.rawValue().toStdString() << " row " << index;
    }
  }

  // The column's banner only with a failed automatic check, over the transport.
  SkinController::shared().setSkin(AppSkin::business);
  makeSession();
  openLines(2);
  test::ViewFixture fixture(QSize(520, 260));
  QQuickItem* root = show(fixture, kColumn);
  EXPECT_FALSE(test::findItem(root, u"reviewBanner"_s)->isVisible());
  EXPECT_TRUE(test::findItem(root, u"reviewListDivider"_s)->isVisible());
  EXPECT_FALSE(test::findItem(root, u"videoCheckPane"_s)->isVisible());  // no picture: the list alone
  PipelineQualityReport report;
  report.semanticReviewFailed = true;
  session().setReport(report);
  settle(fixture);
  EXPECT_TRUE(test::findItem(root, u"reviewBanner"_s)->isVisible());
  EXPECT_TRUE(test::matchesReference(fixture.grab(), u"ui/editor/references/review_list_banner.png"_s));
}

}  // namespace
