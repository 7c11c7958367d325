/*
 * Runs the import screen's drop zone against a live workspace and session, so a drop or a slot
 * click is followed through to the tabs and the session it ends in. The helpers write media and
 * subtitle files into the fixture's folder. Each test then acts on the zone, steps the scheduler
 * until it is idle and reads the result from the workspace; before that step the import may still
 * be queued.
 */
#include "main_window_test_support.h"

#include "session/project_session.h"
#include "support/media_fixtures.h"
#include "ui/main_window/drop_zone.h"
#include "workspace/task_workspace.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// The import screen's routing on a real workspace: real media made by
// ffmpeg, a real SRT file, the workspace's own import and open panel.
class ImportScreenOnWorkspaceTest : public test::WorkspaceViewTest {
 protected:
  std::shared_ptr<ProjectSession> current() { return workspace().currentSession(); }
  QString media(const QString& name) { return test::makeToneAac(folder_.filePath(name), 1); }
  QString subtitles(const QString& name) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Two cues, which is why the test that imports this file expects exactly two items.
    file.write("1\n00:00:00,000 --> 00:00:01,500\n大家好\n\n2\n00:00:01,600 --> 00:00:03,000\n欢迎收看\n");
    return path;
  }
};

TEST_F(ImportScreenOnWorkspaceTest, TwoDroppedMediaFilesGiveThisTaskTheFirstAndANewTabTheSecond) {
  const std::shared_ptr<ProjectSession> task = current();
  ASSERT_NE(task, nullptr);
  task->chooseSubtitleMode(ProjectSession::SubtitleMode::chinese);
  DropZone zone(*task, nullptr, *glossary_, DropZone::workspaceServices(workspace()));
  const QString first = media(u"first.m4a"_s), second = media(u"second.m4a"_s);
  // Counted before the drop, so the later check of tabs + 1 shows that the first file reused the
  // current task and just the second opened a tab.
  const size_t tabs = workspace().openSessionIDs().size();
  zone.handleDrop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  scheduler_.runUntilIdle();
  EXPECT_EQ(task->mediaURL(), first);
  ASSERT_EQ(workspace().openSessionIDs().size(), tabs + 1);
  const std::shared_ptr<ProjectSession> opened = workspace().session(workspace().openSessionIDs().back());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->mediaURL(), second);
  EXPECT_EQ(workspace().selectedID(), opened->id());
  // Media chosen, but no models ready (and not the end-to-end mode).
  EXPECT_FALSE(zone.canStart());
  EXPECT_EQ(zone.startTitle(), u"正在准备"_s);
}

TEST_F(ImportScreenOnWorkspaceTest, ASlotChoosesOneFileOfItsKindIntoThisTaskAndASubtitleFileFinishesIt) {
  // A scripted chooser: it records what it was asked for and answers `answer`.
  QList<QStringList> asked;
  // Captured by reference and still empty for the first click, which the zone takes as a cancelled
  // panel; filling it later changes what the same chooser answers.
  QStringList answer;
  TaskWorkspace::Services withChooser = services();
  withChooser.chooseFiles = [&](const TaskWorkspace::OpenPanelRequest& request,
                                std::function<void(const QStringList&)> done) {
    asked.append(request.allowedExtensions);
    EXPECT_FALSE(request.allowsMultipleSelection);
    done(answer);
  };
  // Must come before the first call of workspace(), which builds a workspace with the plain
  // services if none is there yet. From here on current() gives this workspace's session.
  workspace_ = std::make_unique<TaskWorkspace>(*store_, std::move(withChooser));
  const std::shared_ptr<ProjectSession> task = current();
  ASSERT_NE(task, nullptr);
  DropZone zone(*task, nullptr, *glossary_, DropZone::workspaceServices(workspace()));
  const size_t tasks = workspace().sessions().size();

  zone.chooseSlot(1);  // cancelled: nothing changes
  scheduler_.runUntilIdle();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(u"docx"_s));
  EXPECT_FALSE(asked[0].contains(u"srt"_s));
  EXPECT_FALSE(task->scriptURL());

  answer = {subtitles(u"existing.srt"_s)};
  zone.chooseSlot(2);
  scheduler_.runUntilIdle();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_TRUE(asked[1].contains(u"srt"_s));
  EXPECT_FALSE(asked[1].contains(u"mp4"_s));
  EXPECT_EQ(task->stage(), ProjectSession::Stage::done);
  EXPECT_EQ(task->items().size(), 2u);
  EXPECT_EQ(workspace().sessions().size(), tasks);  // never a new task
}

}  // namespace
