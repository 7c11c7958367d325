#pragma once

#include "core/manual_scheduler.h"
#include "platform/notifications/system_notifier.h"
#include "session_test_support.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace vorlane::test {

// The notices a run posts, as "identifier|title|body", from any thread.
class RecordingNotifier : public Notifier {
 public:
  void post(const QString& identifier, const QString& title, const QString& body) override {
    std::lock_guard lock(mutex_);
    posts_.push_back(identifier + "|" + title + "|" + body);
  }
  QStringList posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
  }

 private:
  mutable std::mutex mutex_;
  QStringList posts_;
};

// A gate a test holds a worker at: the worker calls pass(), the test
// release()s it.
class HeldStep {
 public:
  void pass();
  bool waitUntilReached(std::chrono::milliseconds limit = std::chrono::seconds(10));
  void release();
  bool reached() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool released_ = false;
};

// A session test with everything a recognition run reaches for: a resources
// folder with the fake recognisers and the two base models, a WAV file as
// the media, a manual clock, a private environment snapshot (no PATH), the
// diagnostic lines collected, and a recognition driver that answers with
// `recognition_` (optionally running the fake voice-activity tool first).
class RunTest : public SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  SessionServices runServices();
  // A session over runServices() with the media assigned.
  ProjectSession& runSession();
  // Starts and waits until the run has published its first results (the
  // raw-recognition track) or failed. Paused at once unless told otherwise,
  // so the run then waits at its first pause point.
  bool startAndWaitForPublication(ProjectSession& session, bool pause = true);
  bool waitForIdle(ProjectSession& session);
  void addModel(const QString& name);
  // Cancels the current session, waits for every run worker and drops it.
  void retireSession();

  QString resources_;
  QString media_;
  EnvironmentSnapshot environment_;
  QStringList diagnostics_;
  ManualScheduler scheduler_;
  PipelineProcessResult recognition_;
  std::atomic<int> recognitions_{0};
  std::mutex callsMutex_;
  std::vector<RecognitionCall> calls_;
  // When set, the driver runs the voice-activity tool (held by its scenario)
  // before answering; pausing the session must stop that process.
  bool runVadTool_ = false;

  std::unique_ptr<ProjectSession> session_;
};

// Lines and words as comparable text: "text@start-end" each.
QStringList described(const std::vector<SubtitleItem>& items);
QStringList described(const std::vector<TimedWord>& words);

// Two recognised lines with their words.
PipelineProcessResult twoLineRecognition();

}  // namespace vorlane::test
