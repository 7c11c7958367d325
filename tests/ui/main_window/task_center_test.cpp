/*
 * Drives a TaskCenterView over a workspace filled with a few sample tasks, then reads the result
 * back from the view, the workspace and the store. The fixture builds the view on first use and
 * gives it a scheduler-driven clock, a revealer that records its calls and a callback that counts
 * dismissals. Tests seed tasks and let the scheduler run idle before they look at rows, because
 * row numbers are turned into task ids from the current list. The last two tests load the QML
 * sheet around the same view object, one to compare pictures per skin and one to click through the
 * row menus.
 */
#include "appearance/animation_clock.h"
#include "appearance/skin_controller.h"
#include "main_window_test_support.h"
#include "platform/files/file_revealer.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"
#include "ui/main_window/task_center_row.h"
#include "ui/main_window/task_center_view.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// Keeps one entry per call, so a test can check both how often files were revealed and which files
// each call named.
class RecordingRevealer final : public FileRevealer {
 public:
  void reveal(const QStringList& files) override { revealed.push_back(files); }
  std::vector<QStringList> revealed;
};

// Follows the order of the filtered list, so comparing the result checks order as well as content.
QStringList titles(const TaskCenterView& centre) {
  QStringList out;
  for (const auto& s : centre.filteredSessions()) out << s->displayTitle();
  return out;
}

class TaskCenterTest : public test::WorkspaceViewTest {
 protected:
  // The view goes before the base class teardown because it was built on the workspace and holds
  // pointers into this fixture. The skin belongs to a shared controller, so a test that chose
  // forest would otherwise pass it on to the next one.
  void TearDown() override {
    centre_.reset();
    SkinController::shared().setSkin(AppSkin::business);
    WorkspaceViewTest::TearDown();
  }
  // Built lazily, so a test can seed tasks first. After centre_.reset() the next call makes a
  // fresh view on the same workspace, and references taken earlier are no longer valid.
  TaskCenterView& centre() {
    if (!centre_) {
      TaskCenterView::Services s;
      s.clock = &scheduler_.clock();
      s.revealer = &revealer_;
      s.dismiss = [this] { ++dismissals_; };
      centre_ = std::make_unique<TaskCenterView>(workspace(), s);
    }
    return *centre_;
  }
  // Three saved tasks: two with media, one named without media but with lines.
  void threeTasks() {
    addTaskWithMedia(u"采访 A.mp4"_s);
    addTaskWithMedia(u"发布会.MOV"_s);
    workspace().newTask();
    ProjectSession& named = *workspace().currentSession();
    named.setItems({SubtitleItem(u"你好"_s, 0, 1)});
    workspace().rename(&named, u"Vlog 第三期"_s);
    scheduler_.runUntilIdle();
  }
  // The row counts in the list as it is shown now, so id(0) can name another task after a search,
  // a move to the trash or a change of face. A row out of range throws from at().
  QString id(int row) { return centre().filteredSessions().at(std::size_t(row))->id().toString(QUuid::WithoutBraces); }

  RecordingRevealer revealer_;
  int dismissals_ = 0;
  std::unique_ptr<TaskCenterView> centre_;
};

TEST_F(TaskCenterTest, SearchMatchesTitlesAndMediaFileNames) {
  threeTasks();
  EXPECT_EQ(centre().rowCount(), 3);
  centre().setSearchText(u"  \n "_s);
  EXPECT_EQ(centre().rowCount(), 3) << "blank search: the whole list";
  EXPECT_EQ(centre().emptyMessage(), u"没有找到匹配的任务"_s) << "the text itself is not empty";
  // The display title is 发布会 without its extension, so this match has to come from the media file
  // name 发布会.MOV, compared without regard to case.
  centre().setSearchText(u"mov"_s);
  EXPECT_EQ(titles(centre()), QStringList{u"发布会"_s}) << "the extension is in the file name, any case";
  centre().setSearchText(u"vlog"_s);
  EXPECT_EQ(titles(centre()), QStringList{u"Vlog 第三期"_s});
  centre().setSearchText(u"不存在"_s);
  EXPECT_EQ(centre().rowCount(), 0);

  // A task without name or media is found by its display title.
  ProjectSession& blank = *workspace().currentSession();
  workspace().newTask();
  // This task has lines but neither name nor media, so its display title is the fallback 未命名任务,
  // which the search below finds by its first part.
  workspace().currentSession()->setItems({SubtitleItem(u"甲"_s, 0, 1)});
  scheduler_.runUntilIdle();
  Q_UNUSED(blank);
  centre().setSearchText(u"未命名"_s);
  EXPECT_EQ(titles(centre()), QStringList{u"未命名任务"_s});
}

// pressSelection acts by state: it enters the mode, leaves it when nothing is selected, and asks
// for confirmation when something is. pressClear likewise asks about the selected tasks, or about
// everything when none is selected.
TEST_F(TaskCenterTest, SelectionAndTheBulkAlert) {
  threeTasks();
  TaskCenterView& c = centre();
  c.pressSelection();
  EXPECT_TRUE(c.selectionMode());
  EXPECT_EQ(c.selectionTitle(), u"删除"_s);
  c.pressSelection();
  EXPECT_FALSE(c.selectionMode()) << "nothing selected: the mode ends";
  EXPECT_FALSE(c.confirmsClearAll());

  // "全选" during a search selects only what is shown.
  c.setSearchText(u"a"_s);  // "采访 A" only (case-insensitive)
  c.selectAll();
  EXPECT_EQ(c.selectedCount(), 1);
  // Under the search, row 0 is 采访 A. Toggling it off leaves the mode on with nothing selected, and
  // the second toggle brings it back for the alert.
  c.toggleSelection(id(0));
  EXPECT_EQ(c.selectedCount(), 0);
  c.toggleSelection(id(0));
  EXPECT_EQ(c.selectedCount(), 1);
  c.pressClear();
  EXPECT_EQ(c.alertTitle(), u"移入废纸篓？"_s);
  EXPECT_EQ(c.alertButton(), u"移入废纸篓"_s);
  c.cancelClearAll();
  EXPECT_TRUE(c.selectionMode()) << "取消 changes nothing";
  EXPECT_EQ(c.selectedCount(), 1);
  c.pressSelection();  // "删除" with a selection asks
  ASSERT_TRUE(c.confirmsClearAll());
  c.confirmClearAll();
  // The other two tasks were hidden by the search when everything was selected, so one task moves
  // to the trash and two stay saved.
  EXPECT_EQ(workspace().trashedSessions().size(), 1u);
  EXPECT_EQ(workspace().trashedSessions()[0]->displayTitle(), u"采访 A"_s);
  EXPECT_FALSE(c.selectionMode());
  EXPECT_EQ(c.selectedCount(), 0);

  // Nothing selected: everything goes, the trash included.
  c.setSearchText(QString());
  c.pressClear();
  EXPECT_EQ(c.alertTitle(), u"清空任务？"_s);
  EXPECT_EQ(c.alertMessage(), u"所有已保存任务、字幕、校对、翻译和样式记录将被清空。原始媒体文件不会被删除。"_s);
  c.confirmClearAll();
  EXPECT_TRUE(workspace().savedSessions().empty());
  EXPECT_TRUE(workspace().trashedSessions().empty());
  // This message needs the search text cleared earlier; with text in the search field an empty
  // list says that nothing matched.
  EXPECT_EQ(c.emptyMessage(), u"还没有保存的任务"_s);
}

TEST_F(TaskCenterTest, TheTrashFace) {
  threeTasks();
  TaskCenterView& c = centre();
  EXPECT_EQ(c.trashChipTitle(), u"废纸篓 0"_s);
  c.setShowsTrash(true);
  EXPECT_EQ(c.title(), u"废纸篓"_s);
  EXPECT_FALSE(c.canEmptyTrash());
  EXPECT_EQ(c.emptyMessage(), u"废纸篓是空的"_s);
  EXPECT_TRUE(c.showsTrashNote());
  c.setShowsTrash(false);

  // Row alerts work in two steps: the ask call remembers the task, and answerRowAlert carries the
  // move out or drops it.
  c.askMoveToTrash(id(0));
  c.answerRowAlert(false);
  EXPECT_TRUE(workspace().trashedSessions().empty()) << "取消";
  c.askMoveToTrash(id(0));
  c.answerRowAlert(true);
  // The first move shortened the list, so id(0) now names the next task. Two of the three end up
  // in the trash.
  c.askMoveToTrash(id(0));
  c.answerRowAlert(true);
  EXPECT_EQ(c.trashChipTitle(), u"废纸篓 2"_s);
  c.setShowsTrash(true);
  EXPECT_TRUE(c.canEmptyTrash());
  c.toggleSelection(id(0));
  EXPECT_EQ(c.selectedCount(), 0) << "no toggles on the trash face";
  c.startRenaming(id(0));
  EXPECT_TRUE(c.renamingID().isEmpty()) << "no rename in the trash";
  c.doubleClicked(id(0));
  EXPECT_EQ(dismissals_, 0) << "a double click opens nothing";
  // On the trash face the same button has a third wording, since confirming here deletes for good
  // instead of moving tasks.
  c.pressClear();
  EXPECT_EQ(c.alertTitle(), u"清空废纸篓？"_s);
  EXPECT_EQ(c.alertButton(), u"永久删除"_s);
  c.cancelClearAll();

  // Restore reopens and closes the sheet.
  c.restore(id(0));
  // The earlier double click added nothing, so this one dismissal comes from the restore.
  EXPECT_EQ(dismissals_, 1);
  EXPECT_EQ(workspace().trashedSessions().size(), 1u);

  // Deleting the last trashed task for good: gone from the next snapshot,
  // even with nothing else holding content.
  workspace().removeAllTasks();
  scheduler_.runUntilIdle();
  // Removing all tasks still leaves a current session, which becomes the one task of this part
  // once it has media.
  ProjectSession& only = *workspace().currentSession();
  giveMedia(only, u"last.mp4"_s);
  workspace().moveToTrash(&only);
  scheduler_.runUntilIdle();
  // The trash face is still showing from above, so the single row is the trashed task.
  ASSERT_EQ(c.rowCount(), 1);
  c.askDeletePermanently(id(0));
  c.answerRowAlert(true);
  EXPECT_EQ(c.rowCount(), 0);
  EXPECT_EQ(c.emptyMessage(), u"废纸篓是空的"_s);
  const QUuid gone = only.id();
  // Moves the scheduler's time on so that work due within the next second runs. The write itself
  // takes real time, hence the polling below.
  scheduler_.advance(std::chrono::seconds(1));
  // The store writes on its own thread: wait (at most ten seconds) for it.
  bool written = false;
  // 500 rounds of 20 ms make the ten seconds. A load that returns nothing counts as not written
  // yet, while a snapshot with no sessions at all passes, since none_of is true for an empty
  // range.
  for (int i = 0; i < 500 && !written; ++i) {
    const auto stored = store_->load(workspace().accountKey());
    written = stored && std::none_of(stored->sessions.begin(), stored->sessions.end(),
                                     [&](const auto& task) { return task.id == gone; });
    if (!written) QThread::msleep(20);
  }
  EXPECT_TRUE(written);
}

TEST_F(TaskCenterTest, OpeningRespectsTheTabLimitAndNewTaskClosesTheSheet) {
  threeTasks();
  TaskCenterView& c = centre();
  EXPECT_EQ(titles(c).size(), 3);
  // Closed tab: "打开"; open: "切换到任务".
  const auto first = c.filteredSessions().back();
  // Closing the tab does not remove the task from the list, so it is still the last row below. The
  // copied pointer in first keeps the session reachable however the list changes later.
  workspace().closeTab(first.get());
  const QModelIndex last = c.rows()->index(c.rowCount() - 1);
  EXPECT_EQ(c.rows()->data(last, TaskCenterRowList::OpenTitleRole).toString(), u"打开"_s);
  EXPECT_EQ(c.rows()->data(c.rows()->index(0), TaskCenterRowList::OpenTitleRole).toString(), u"切换到任务"_s);

  // Ten open tabs: open fails, the sheet stays, the limit message shows.
  while (workspace().openSessionIDs().size() < 10) {
    workspace().newTask();
    // Media goes only to a blank task; if the current one already has content the loop tries
    // again. The file name uses the number of open tabs, so the tenth tab gets 10.mp4.
    if (!TaskWorkspace::isBlank(*workspace().currentSession())) continue;
    giveMedia(*workspace().currentSession(), QString::number(workspace().openSessionIDs().size()) + u".mp4"_s);
  }
  EXPECT_FALSE(c.canCreateTask());
  // The id comes from first and not from a row number, since the loop has added tasks to the list.
  c.open(first->id().toString(QUuid::WithoutBraces));
  EXPECT_EQ(dismissals_, 0);
  // The message is put on the current session, not on the task that failed to open.
  EXPECT_EQ(workspace().currentSession()->errorMessage(), u"最多同时打开 10 个任务，请先关闭一个标签"_s);
  // Restore at the limit still leaves the trash.
  workspace().moveToTrash(first.get());
  c.setShowsTrash(true);
  c.restore(first->id().toString(QUuid::WithoutBraces));
  // An empty deletedAt means the task has left the trash. The sheet stays because no tab was free
  // to open it in.
  EXPECT_FALSE(first->deletedAt());
  EXPECT_EQ(dismissals_, 0);

  // Closing one tab brings the count below ten, so a new task can be made again.
  workspace().closeTab(workspace().currentSession().get());
  c.setShowsTrash(false);
  ASSERT_TRUE(c.canCreateTask());
  c.newTask();
  EXPECT_EQ(dismissals_, 1);
}

TEST_F(TaskCenterTest, RenamingInPlaceAndByTheDialog) {
  workspace().newTask();
  ProjectSession& unnamed = *workspace().currentSession();
  unnamed.setItems({SubtitleItem(u"一"_s, 0, 1)});
  scheduler_.runUntilIdle();
  TaskCenterView& c = centre();
  const QString uid = unnamed.id().toString(QUuid::WithoutBraces);
  QSignalSpy focus(&c, &TaskCenterView::renameFocusRequested);
  c.startRenaming(uid);
  EXPECT_EQ(c.renamingID(), uid);
  EXPECT_EQ(c.renameText(), QString()) << "未命名任务 starts empty";
  EXPECT_EQ(focus.count(), 1);
  c.commitRename();
  EXPECT_EQ(unnamed.displayTitle(), u"未命名任务"_s) << "an empty save keeps it";

  c.startRenaming(uid);
  c.setRenameText(u"  \n新名字\t "_s);
  // The spy starts after the text is set, so it counts name changes made by the two commits. The
  // second commit finds no rename in progress and must not signal again.
  QSignalSpy renamed(&unnamed, &ProjectSession::projectNameChanged);
  c.commitRename();  // Return
  c.commitRename();  // and the focus loss after it
  EXPECT_EQ(renamed.count(), 1);
  EXPECT_EQ(unnamed.projectName(), u"新名字"_s);
  EXPECT_EQ(c.renameText(), u"新名字"_s);

  // The dialog takes its text with the answer instead of through setRenameText. An accepted answer
  // is trimmed, and one that is blank after trimming leaves the old name.
  c.presentRenameAlert(uid);
  EXPECT_EQ(c.renameDialogID(), uid);
  EXPECT_EQ(c.renameDialogText(), u"新名字"_s);
  c.answerRenameAlert(true, u"   "_s);
  EXPECT_EQ(unnamed.projectName(), u"新名字"_s);
  c.presentRenameAlert(uid);
  c.answerRenameAlert(true, u" 第二个名字 "_s);
  EXPECT_EQ(unnamed.projectName(), u"第二个名字"_s);
  EXPECT_TRUE(c.renameDialogID().isEmpty());
}

TEST_F(TaskCenterTest, TheFactLine) {
  // Seconds are rounded: 3725.6 becomes 3726, which is 62 minutes and 6 seconds. Minutes are not
  // carried into hours.
  EXPECT_EQ(TaskCenterRow::durationText(3600 + 120 + 5.6), u"62:06"_s);
  // A positive length that rounds to zero still gets a text, whereas exactly zero and NaN give
  // none.
  EXPECT_EQ(TaskCenterRow::durationText(0.3), u"00:00"_s);
  EXPECT_EQ(TaskCenterRow::durationText(0), std::nullopt);
  EXPECT_EQ(TaskCenterRow::durationText(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
  EXPECT_EQ(TaskCenterRow::durationText(6000 * 60 + 1), u"6000:01"_s);

  const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
  // Each pair holds an age in seconds and its wording. Neighbours sit on both sides of a step:
  // 3599 is still 59 minutes because the division drops the rest, and 3600 is one hour. A negative
  // age lies in the future, so -120 reads as two minutes from now.
  const std::pair<qint64, QString> table[] = {
      {0, u"刚刚"_s},         {59, u"刚刚"_s},          {60, u"1 分钟前"_s},     {3599, u"59 分钟前"_s},
      {3600, u"1 小时前"_s},  {86400 * 2, u"2 天前"_s}, {86400 * 7, u"1 周前"_s}, {86400 * 45, u"1 个月前"_s},
      {86400 * 400, u"1 年前"_s}, {-120, u"2 分钟后"_s},
  };
  for (const auto& [ago, text] : table)
    EXPECT_EQ(TaskCenterRow::relativeTime(now.addSecs(-ago), now), text) << ago;

  ProjectSession& task = addTaskWithMedia(u"a.mp4"_s);
  task.mediaInfo = MediaProbe::Info(65.4);
  task.updatedAt = scheduler_.clock().now().addSecs(-180);
  // The checks use mid(1), which leaves the first fact out. The length 65.4 rounds to 65 seconds,
  // shown as 01:05, and the age of 180 seconds gives three minutes.
  QStringList facts = TaskCenterRow::facts(task, scheduler_.clock().now());
  EXPECT_EQ(facts.mid(1), (QStringList{u"01:05"_s, u"3 分钟前"_s})) << "no lines, no count";
  task.setItems({SubtitleItem(u"一"_s, 0, 1), SubtitleItem(u"二"_s, 1, 2)});
  // Set again after setItems, so the age is 180 seconds whatever the edit did to the time stamp.
  task.updatedAt = scheduler_.clock().now().addSecs(-180);
  task.mediaInfo.reset();
  facts = TaskCenterRow::facts(task, scheduler_.clock().now());
  EXPECT_EQ(facts.mid(1), (QStringList{u"2 条字幕"_s, u"3 分钟前"_s})) << "no media information, no duration";
}

TEST_F(TaskCenterTest, RevealingMediaGoesToTheFileManager) {
  ProjectSession& task = addTaskWithMedia(u"采访 一.mp4"_s);
  centre().revealMedia(task.id().toString(QUuid::WithoutBraces));
  ASSERT_EQ(revealer_.revealed.size(), 1u);
  EXPECT_EQ(revealer_.revealed[0], QStringList{*task.mediaURL()});

  // The desktop revealer: ShowItems with the file's URI, else the folder.
  QStringList shown;
  QList<QUrl> opened;
  bool serviceAnswers = true;
  // The first callback gets the file URIs and returns whether the service took them; the second
  // opens a folder and is used when the first returns false.
  DesktopFileRevealer desktop({[&](const QStringList& uris) {
                                 shown = uris;
                                 return serviceAnswers;
                               },
                               [&](const QUrl& folder) { opened << folder; }});
  desktop.reveal({*task.mediaURL()});
  EXPECT_EQ(shown, QStringList{QUrl::fromLocalFile(*task.mediaURL()).toString(QUrl::FullyEncoded)});
  EXPECT_TRUE(shown[0].startsWith(u"file:///"_s));
  EXPECT_TRUE(shown[0].contains(u"%20"_s));
  EXPECT_TRUE(opened.isEmpty());
  serviceAnswers = false;
  desktop.reveal({*task.mediaURL()});
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder_.path()));
  // The service still answers false here, so an empty list must stop before the fallback; the
  // count stays at one.
  desktop.reveal({});
  EXPECT_EQ(opened.size(), 1);
}

// Views.

TEST_F(TaskCenterTest, BothFacesSelectionAndRenamingInEachSkin) {
  // The clock is shared and would keep running between grabs, so it is held at one moment to make
  // the pictures repeatable, and released at the end for later tests.
  AnimationClock::shared().freeze(800000000.3);
  threeTasks();
  // Fixes the age shown in the rows: 300 seconds reads as five minutes ago.
  for (const auto& s : workspace().sessions()) s->updatedAt = scheduler_.clock().now().addSecs(-300);
  for (const AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    const QString skinName = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    SCOPED_TRACE(skinName.toStdString());
    SkinController::shared().setSkin(skin);
    // Each skin starts with a new view, free of the selection and face of the round before. The
    // previous fixture window has already gone out of scope, so no QML still refers to the old
    // object.
    centre_.reset();
    test::ViewFixture view(QSize(800, 600));
    // The alias passes the initial centre property from the root item on to the sheet inside it.
    QQuickItem* root = view.loadQml(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\nimport Vorlane.MainWindow\n"
                                                      "Item { property alias centre: sheet.centre\n"
                                                      "  TaskCenterSheet { id: sheet } }"),
                                    {{u"centre"_s, QVariant::fromValue(&centre())}});
    ASSERT_NE(root, nullptr);
    // The title block lies inside the header: 20 below the card's top edge
    // and 20 above the divider under it, its note wrapped whole.
    const auto expectHeaderHoldsTitleBlock = [&] {
      QQuickItem* title = test::findItem(view.window().contentItem(), u"vorl.taskCenter.title"_s, true);
      QQuickItem* note = test::findItem(view.window().contentItem(), u"vorl.taskCenter.subtitle"_s, true);
      QQuickItem* divider = test::findItem(view.window().contentItem(), u"vorl.taskCenter.headerDivider"_s, true);
      // A failed ASSERT returns from this lambda, not from the test, so the picture comparisons
      // still run.
      ASSERT_TRUE(title && note && divider);
      const auto rect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
      // The card is 560 high and centred in a window of 600, so its top edge is at 20 and the
      // title may start no higher than 40, less half a pixel for rounding.
      const double cardTop = (600 - 560) / 2.0;
      EXPECT_GE(rect(title).top(), cardTop + 20 - 0.5);
      EXPECT_LE(rect(note).bottom(), rect(divider).top() - 20 + 0.5);
      EXPECT_LE(rect(title).bottom() + 4, rect(note).top() + 0.5);
      EXPECT_EQ(note->property("truncated").toBool(), false);
    };
    // Gives transitions time to finish, so the positions and the picture are those of the settled
    // sheet.
    view.advance(std::chrono::milliseconds(400));
    expectHeaderHoldsTitleBlock();
    EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/main_window/references/task_center_list_"_s + skinName + u".png"_s,
                                       {10, 0.02}));
    centre().selectAll();
    // Selecting all and toggling the middle row leaves rows 0 and 2 selected, so the picture shows
    // both row states.
    centre().toggleSelection(id(1));
    view.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(test::matchesReference(view.grab(),
                                       u"ui/main_window/references/task_center_selection_"_s + skinName + u".png"_s,
                                       {10, 0.02}));
    // Returns to the plain list by way of the view's own rules. The alert is raised and cancelled,
    // which keeps the selection; then all three rows are selected and toggled off, and the last
    // press ends the mode because nothing is selected.
    centre().pressSelection();
    centre().cancelClearAll();
    centre().selectAll();
    centre().toggleSelection(id(0));
    centre().toggleSelection(id(1));
    centre().toggleSelection(id(2));
    centre().pressSelection();
    centre().startRenaming(id(0));
    view.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(test::matchesReference(view.grab(),
                                       u"ui/main_window/references/task_center_rename_"_s + skinName + u".png"_s,
                                       {10, 0.02}));
    // Closes the editor with its text untouched, as the next skin draws the same tasks.
    centre().commitRename();
    // Nothing was moved to the trash in this test, so the picture shows the empty trash face.
    centre().setShowsTrash(true);
    view.advance(std::chrono::milliseconds(400));
    expectHeaderHoldsTitleBlock();
    EXPECT_TRUE(test::matchesReference(view.grab(),
                                       u"ui/main_window/references/task_center_trash_"_s + skinName + u".png"_s,
                                       {10, 0.02}));
    centre().setShowsTrash(false);
  }
  AnimationClock::shared().unfreeze();
}

// The menu buttons of the shown rows, each with its row's task.
std::vector<std::pair<QQuickItem*, QString>> rowMenus(QQuickItem* item) {
  // Walks the item tree depth first. From each visible button it climbs to the nearest item with a
  // taskID property; without such an ancestor the button is listed with an empty id.
  std::vector<std::pair<QQuickItem*, QString>> found;
  if (item->objectName() == u"vorl.taskRow.menu"_s && item->isVisible()) {
    QQuickItem* row = item;
    while (row != nullptr && !row->property("taskID").isValid()) row = row->parentItem();
    found.emplace_back(item, row != nullptr ? row->property("taskID").toString() : QString());
  }
  for (QQuickItem* child : item->childItems())
    for (auto& menu : rowMenus(child)) found.push_back(menu);
  return found;
}

TEST_F(TaskCenterTest, ARowsMenuRevealsItsMediaOrMovesItToTheTrash) {
  threeTasks();
  // The window is local to the test, so it is destroyed before TearDown releases the view it
  // shows.
  test::ViewFixture view(QSize(800, 600));
  QQuickItem* root = view.loadQml(QByteArrayLiteral("import QtQuick\nimport Vorlane.MainWindow\n"
                                                    "Item { property alias centre: sheet.centre\n"
                                                    "  TaskCenterSheet { id: sheet } }"),
                                  {{u"centre"_s, QVariant::fromValue(&centre())}});
  ASSERT_NE(root, nullptr);
  view.advance(std::chrono::milliseconds(400));
  auto menus = rowMenus(view.window().contentItem());
  ASSERT_EQ(menus.size(), 3u);
  // Gives no value both for an unknown id and for a task without media. Both returns must have the
  // same type, since the lambda's return type is deduced.
  const auto mediaOf = [this](const QString& id) {
    for (const auto& s : workspace().savedSessions())
      if (s->id().toString(QUuid::WithoutBraces) == id) return s->mediaURL();
    return std::optional<QString>();
  };
  // Rows with media first: choosing the reveal item closes the menu.
  std::stable_sort(menus.begin(), menus.end(),
                   [&](const auto& a, const auto& b) { return mediaOf(a.second) && !mediaOf(b.second); });
  // The two media rows come first and close their menus again. The row without media comes last
  // because its click leaves a confirmation open.
  for (const auto& [button, taskID] : menus) {
    const std::optional<QString> media = mediaOf(taskID);
    SCOPED_TRACE(media.value_or(u"no media"_s).toStdString());
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, test::centreOf(button));
    view.advance(std::chrono::milliseconds(400));
    // Finding the rename item proves that the menu is open; otherwise a missing reveal item would
    // say nothing about the task.
    ASSERT_NE(test::findItem(view.window().contentItem(), u"vorl.taskRow.rename"_s, true), nullptr);
    QQuickItem* reveal = test::findItem(view.window().contentItem(), u"vorl.taskRow.reveal"_s, true);
    if (media) {
      ASSERT_NE(reveal, nullptr);
      const std::size_t before = revealer_.revealed.size();
      QTest::mouseClick(&view.window(), Qt::LeftButton, {}, test::centreOf(reveal));
      view.advance(std::chrono::milliseconds(400));
      ASSERT_EQ(revealer_.revealed.size(), before + 1);
      EXPECT_EQ(revealer_.revealed.back(), QStringList{*media});
    } else {
      EXPECT_EQ(reveal, nullptr);
      QQuickItem* trash = test::findItem(view.window().contentItem(), u"vorl.taskRow.trash"_s, true);
      ASSERT_NE(trash, nullptr);
      QTest::mouseClick(&view.window(), Qt::LeftButton, {}, test::centreOf(trash));
      view.advance(std::chrono::milliseconds(400));
      // The click only asks: the view remembers which task awaits confirmation, and this must be
      // the task of the clicked row.
      EXPECT_EQ(centre().confirmsTrashID(), taskID);
    }
  }
  // Two of the three tasks have media, so the round without media must not have added a reveal.
  EXPECT_EQ(revealer_.revealed.size(), 2u);
}

}  // namespace
