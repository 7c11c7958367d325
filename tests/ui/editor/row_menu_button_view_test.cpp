/*
 * Opens the menu of RowMenuButton with mouse clicks and checks which signal a choice sends,
 * including those of the track submenu, and that disabled items send nothing. show() loads the
 * button with tracks 2 and 3 and sets whether split and merge are enabled. Items are reached by
 * position through the menu's itemAt, and click() lets 400 ms pass so that a menu can open or
 * close before the next step.
 */
#include "support/view/view_test.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

class RowMenuButtonView : public ::testing::Test {
 protected:
  void SetUp() override { vorlane::test::ensureViewApplication(); }

  QQuickItem* show(vorlane::test::ViewFixture& fixture, bool splitEnabled, bool mergeEnabled) {
    QQuickItem* root = fixture.loadQml(R"(
import QtQuick
import Vorlane.Editor
Item {
    property alias button: button
    RowMenuButton { id: button; x: 10; y: 10; tracks: [2, 3] }
}
)");
    QQuickItem* button = root->property("button").value<QQuickItem*>();
    button->setProperty("splitEnabled", splitEnabled);
    button->setProperty("mergeEnabled", mergeEnabled);
    return button;
  }
  void click(vorlane::test::ViewFixture& fixture, QQuickItem* target) {
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, centre.toPoint());
    fixture.advance(400ms);
  }
  // The menu's item at a position (separators count).
  QQuickItem* itemAt(QObject* menu, int index) {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
  }
  QObject* menuOf(QQuickItem* button) { return button->property("menu").value<QObject*>(); }
};

TEST_F(RowMenuButtonView, EachItemEmitsItsCommand) {
  vorlane::test::ViewFixture fixture(QSize(420, 360));
  QQuickItem* button = show(fixture, true, true);
  // The button is a QML type without a C++ class to name here, so its signals are given as strings
  // and looked up at run time.
  QSignalSpy split(button, SIGNAL(splitNearMiddle()));
  QSignalSpy merge(button, SIGNAL(mergeWithPrevious()));
  QSignalSpy move(button, SIGNAL(moveToTrack(int)));
  QSignalSpy newTrack(button, SIGNAL(moveToNewTrack()));
  QSignalSpy remove(button, SIGNAL(deleteLines()));

  const auto choose = [&](int index) {
    click(fixture, button);
    ASSERT_TRUE(button->property("menuOpened").toBool());
    click(fixture, itemAt(menuOf(button), index));
  };
  // In the menu 0 splits, 1 merges, 2 opens the tracks and 4 deletes.
  choose(0);
  EXPECT_EQ(split.count(), 1);
  choose(1);
  EXPECT_EQ(merge.count(), 1);
  choose(4);
  EXPECT_EQ(remove.count(), 1);

  // The submenu: its tracks in order, then the new track.
  QObject* tracks = button->property("trackMenu").value<QObject*>();
  // Index 0 is track 2, index 1 is track 3 and index 3 is the new track. Choosing 1 before 0 makes
  // move report 3 and then 2, so the signal must carry the track's number and not its index.
  for (int index : {1, 3, 0}) {
    click(fixture, button);
    click(fixture, itemAt(menuOf(button), 2));
    ASSERT_TRUE(tracks->property("opened").toBool());
    click(fixture, itemAt(tracks, index));
  }
  ASSERT_EQ(move.count(), 2);
  EXPECT_EQ(move[0][0].toInt(), 3);
  EXPECT_EQ(move[1][0].toInt(), 2);
  EXPECT_EQ(newTrack.count(), 1);
  EXPECT_EQ(itemAt(tracks, 0)->property("text").toString(), u"字幕轨 2"_s);
  // The sum is still 3, so the track choices sent none of the other commands.
  EXPECT_EQ(split.count() + merge.count() + remove.count(), 3);
}

TEST_F(RowMenuButtonView, DisabledItemsDoNothing) {
  vorlane::test::ViewFixture fixture(QSize(420, 360));
  QQuickItem* button = show(fixture, false, false);
  QSignalSpy split(button, SIGNAL(splitNearMiddle()));
  QSignalSpy merge(button, SIGNAL(mergeWithPrevious()));
  click(fixture, button);
  QObject* menu = menuOf(button);
  EXPECT_FALSE(itemAt(menu, 0)->isEnabled());
  EXPECT_FALSE(itemAt(menu, 1)->isEnabled());
  EXPECT_TRUE(itemAt(menu, 2)->isEnabled());
  // A click on a disabled item leaves the menu open, so the second click needs no reopening.
  click(fixture, itemAt(menu, 0));
  click(fixture, itemAt(menu, 1));
  EXPECT_EQ(split.count(), 0);
  EXPECT_EQ(merge.count(), 0);
  EXPECT_TRUE(button->property("menuOpened").toBool());
}

}  // namespace
