/*
 * Binds a small QML item to the workbench's undo and redo flags and its draft count, then checks
 * from the QML side that a snapshot, an undo and a redo each reach those bindings through change
 * notification.
 */
#include "workbench_test_support.h"

#include "support/view/view_test.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

class WorkbenchHistoryView : public test::WorkbenchTest {};

TEST_F(WorkbenchHistoryView, UndoAndRedoAvailabilityFollowTheHistoryInQml) {
  session().setItems({test::line(u"一"_s, 0, 1)});
  auto& workbench = open();
  test::ViewFixture view(QSize(80, 20));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Workbench
Item {
    property ChineseSubtitleReviewView workbench: null
    readonly property bool undoable: workbench ? workbench.canUndo : false
    readonly property bool redoable: workbench ? workbench.canRedo : false
    readonly property int lines: workbench ? workbench.draftList.count : -1
}
)");
  ASSERT_NE(root, nullptr);
  root->setProperty("workbench", QVariant::fromValue(&workbench));
  EXPECT_FALSE(root->property("undoable").toBool());
  EXPECT_EQ(root->property("lines").toInt(), 1);

  // The snapshot comes before the drafts are emptied, so it holds the one line that undo brings
  // back: the count goes 1, 0, 1.
  workbench.pushUndoSnapshot(true, true);
  workbench.setDrafts({});
  EXPECT_TRUE(root->property("undoable").toBool());
  EXPECT_FALSE(root->property("redoable").toBool());
  EXPECT_EQ(root->property("lines").toInt(), 0);

  // Called by name, which works only while undo and redo stay invokable through the meta-object.
  QMetaObject::invokeMethod(&workbench, "undo");
  EXPECT_FALSE(root->property("undoable").toBool());
  EXPECT_TRUE(root->property("redoable").toBool());
  EXPECT_EQ(root->property("lines").toInt(), 1);

  QMetaObject::invokeMethod(&workbench, "redo");
  EXPECT_TRUE(root->property("undoable").toBool());
  EXPECT_FALSE(root->property("redoable").toBool());
}

}  // namespace
