#pragma once

#include "core/manual_scheduler.h"
#include "core/user_defaults.h"
#include "session/project_session.h"
#include "stores/remote/app_glossary.h"
#include "support/fake_media_backend.h"
#include "support/scoped_environment.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vorlane::test {

// Counts beeps instead of making them.
class CountingBeeper final : public Beeper {
 public:
  void beep() override { ++beeps; }
  int beeps = 0;
};

// A workbench test: the view application (so QML can be loaded), volatile
// login storage (signed out), an application glossary and user defaults in
// a folder of the test's own, a stepped scheduler, a fake media backend and
// a counting beeper. Sessions are real.
class WorkbenchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ProjectSession& session() { return *session_; }
  // A fresh session (replacing the previous one and any workbench).
  ProjectSession& makeSession();
  // A workbench over the session as it is now.
  ChineseSubtitleReviewView& open(ChineseSubtitleReviewView::Presentation presentation =
                                      ChineseSubtitleReviewView::Presentation::embeddedWorkbench);
  ChineseSubtitleReviewView& view() { return *view_; }
  WorkbenchServices services();

  QTemporaryDir folder_;
  std::optional<ScopedEnvironment> storage_;
  std::unique_ptr<AppGlossary> glossary_;
  std::unique_ptr<UserDefaults> defaults_;
  ManualScheduler scheduler_;
  FakeMediaBackend backend_;
  CountingBeeper beeper_;
  std::unique_ptr<ProjectSession> session_;
  std::unique_ptr<ChineseSubtitleReviewView> view_;
};

// A line of text from start to end seconds.
SubtitleItem line(const QString& text, double start, double end);
SubtitleItem overlayLine(const QString& text, double start, double end, int track);

}  // namespace vorlane::test
