// Run failures, file kinds, notification names and the busy set.

#include "snapshot/busy_state.h"
#include "snapshot/file_kinds.h"
#include "snapshot/pipeline_error.h"
#include "snapshot/workspace_notifications.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vorlane {
namespace {

TEST(PipelineErrorMessages, EachCaseHasItsFixedMessageWithoutTheCarriedError) {
  // The text is distinctive so that it can be searched for: it must not turn up in what() but must
  // still be reachable through underlying().
  const auto cause = std::make_exception_ptr(std::runtime_error("HTTP 502 from the proofreading service"));
  struct Case {
    PipelineError error;
    const char* caseName;
    QString message;
  };
  // The order matters, because the checks after the loop pick entries by index: entry 0 must carry
  // the cause and entry 2 must carry none.
  const Case cases[] = {
      {PipelineError::semanticReviewFailed(cause), "semanticReviewFailed",
       QStringLiteral("完整链路未完成：语义审校失败，请检查服务后重试。")},
      {PipelineError::fullRescueFailed(cause), "fullRescueFailed",
       QStringLiteral("完整链路未完成：疑难片段复听失败，请稍后重试。")},
      {PipelineError::semanticReviewUnavailable(), "semanticReviewUnavailable",
       QStringLiteral("完整链路未完成：语义审校服务未配置或不可用，请恢复服务后重试。")},
      {PipelineError::outputVerificationFailed(), "outputVerificationFailed",
       QStringLiteral("完整链路未完成：输出文件校验失败，请重试。")},
      {PipelineError::fullRescueUnavailable(), "fullRescueUnavailable",
       QStringLiteral("完整链路未完成：疑难片段复听模型未准备好，请稍后重试。")},
      {PipelineError::restoredRecognitionCheckpointMismatch(), "restoredRecognitionCheckpointMismatch",
       QStringLiteral("验收恢复已停止：ASR 检查点与当前输入或处理参数不一致，禁止静默重新识别。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caseName);
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.caseName(), c.caseName);
    EXPECT_EQ(c.error.kind(), "PipelineError");
    EXPECT_EQ(std::string(c.error.what()).find("HTTP 502"), std::string::npos);
  }
  // The cause travels with the error for the log, not the message.
  try {
    // rethrow_exception needs a pointer that is not null, so this works only on an entry built
    // with a cause. An exception of another type would pass the handler and fail the test.
    std::rethrow_exception(cases[0].error.underlying());
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "HTTP 502 from the proofreading service");
  }
  EXPECT_FALSE(cases[2].error.underlying());
  // Thrown, it is caught as the project's error.
  try {
    // The handler names the base class and takes it by reference, so the thrown object is not
    // sliced and caseName() still gives the specific case.
    throw PipelineError::outputVerificationFailed();
  } catch (const Error& e) {
    EXPECT_EQ(e.caseName(), "outputVerificationFailed");
  }
}

TEST(FileKinds, ExtensionsDecideTheKindWhateverTheirCase) {
  struct Case {
    const char* path;
    bool media;
    bool subtitle;
  };
  // The paths with dots in folder names show that only the last part counts: /v/a.b/c.srt is a
  // subtitle, while /v.mp4/readme is neither kind although its folder ends like a video.
  for (const Case& c : {Case{"/v/INTERVIEW.MP4", true, false}, Case{"/v/talk.WebVTT", false, true},
                        Case{"/v/notes.txt", false, false}, Case{"/v/a.b/c.srt", false, true},
                        Case{"/v/clip.ts", true, false}, Case{"/v.mp4/readme", false, false},
                        Case{"/v/noextension", false, false}, Case{"/v/Song.FLAC", true, false}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileKinds::isMedia(QString::fromUtf8(c.path)), c.media);
    EXPECT_EQ(FileKinds::isSubtitle(QString::fromUtf8(c.path)), c.subtitle);
  }
  // Adding or dropping a media extension changes this count, so the number has to be updated along
  // with the set.
  EXPECT_EQ(FileKinds::mediaExtensions().size(), 20);
  EXPECT_EQ(FileKinds::subtitleExtensions(),
            (QSet<QString>{QStringLiteral("srt"), QStringLiteral("vtt"), QStringLiteral("webvtt")}));
}

TEST(WorkspaceNotificationNames, EachNameIsItsOwnString) {
  EXPECT_EQ(WorkspaceNotifications::newParallelTaskRequested, QStringLiteral("newParallelTaskRequested"));
  EXPECT_EQ(WorkspaceNotifications::workspaceBrowseRequested, QStringLiteral("workspaceBrowseRequested"));
  EXPECT_EQ(WorkspaceNotifications::workspaceExportRequested, QStringLiteral("workspaceExportRequested"));
  EXPECT_EQ(WorkspaceNotifications::workspaceRevealExportsRequested,
            QStringLiteral("workspaceRevealExportsRequested"));
  EXPECT_EQ(WorkspaceNotifications::workspaceEnterFloatingRequested,
            QStringLiteral("workspaceEnterFloatingRequested"));
  EXPECT_EQ(WorkspaceNotifications::accountCenterRequested, QStringLiteral("accountCenterRequested"));
  EXPECT_EQ(WorkspaceNotifications::workspaceSaveRequested, QStringLiteral("workspaceSaveRequested"));
}

TEST(BusyStateSet, OneSharedSetThatStartsEmpty) {
  // The set lives as long as the process and is shared by the cases in this program, so the check
  // for emptiness holds only if whatever ran before has cleaned up.
  BusyState& busy = BusyState::shared();
  EXPECT_EQ(&busy, &BusyState::shared());
  EXPECT_TRUE(busy.activeTasks.isEmpty());
  const QUuid task = QUuid::createUuid();
  busy.activeTasks.insert(task);
  EXPECT_TRUE(BusyState::shared().activeTasks.contains(task));
  // Takes out the task again so that the shared set is left as it was found.
  busy.activeTasks.remove(task);
}

// What follows the working tasks (an open question about them) hears of
// each change, and only of changes.
TEST(BusyStateSet, TellsEachChangeOfTheWorkingTasks) {
  using Work = BusyState::Work;
  BusyState& busy = BusyState::shared();
  int changes = 0;
  // The handler holds a reference to the local counter, while busy outlives this function. The
  // connection therefore has to be cut before the counter goes out of scope.
  const QMetaObject::Connection counted = QObject::connect(&busy, &BusyState::changed, [&] { ++changes; });
  const QUuid task = QUuid::createUuid();
  // The changes column is a running total, not a count per step: setting the same work again
  // leaves it at 1, switching to translation makes it 2, and ending makes it 3, once.
  const struct {
    const char* step;
    std::optional<Work> work;
    int changes;
  } steps[] = {
      {"starts exporting", Work::videoExport, 1},
      {"exports still", Work::videoExport, 1},
      {"translates instead", Work::translation, 2},
      {"ends", std::nullopt, 3},
      {"ends again", std::nullopt, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    busy.setWork(task, step.work);
    EXPECT_EQ(changes, step.changes);
    // activeTasks is not touched directly here; it must follow setWork, holding the task while
    // there is work and dropping it on nullopt. After the last step the shared set no longer has
    // it.
    EXPECT_EQ(busy.activeTasks.contains(task), step.work.has_value());
  }
  QObject::disconnect(counted);
}

}  // namespace
}  // namespace vorlane
