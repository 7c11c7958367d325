#pragma once

#include "core/manual_scheduler.h"
#include "core/user_defaults.h"
#include "session/project_session.h"
#include "stores/remote/app_glossary.h"
#include "support/scoped_environment.h"
#include "ui/preview/emphasis_terms.h"
#include "ui/preview/preview_canvas_view.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

namespace vorlane::test {

// A canvas over a real session (signed out, glossary and defaults in a
// folder of the test's own) with a stepped scheduler and a key-term source
// over the small test dictionary that counts its extractions.
class PreviewCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ProjectSession& session() { return *session_; }
  PreviewCanvasView& canvas() { return *canvas_; }
  // A 1920 × 1080 video shown `width` points wide.
  void showLandscape(double width = 960);
  void setLines(std::vector<SubtitleItem> items);
  // Runs what the canvas queued for the next turn.
  void turn() { scheduler_.runUntilIdle(); }

  QTemporaryDir folder_;
  std::optional<ScopedEnvironment> storage_;
  std::unique_ptr<AppGlossary> glossary_;
  std::unique_ptr<UserDefaults> defaults_;
  ManualScheduler scheduler_;
  std::atomic<int> extractions_{0};
  std::unique_ptr<EmphasisTerms> emphasis_;
  std::unique_ptr<ProjectSession> session_;
  std::unique_ptr<PreviewCanvasView> canvas_;
};

}  // namespace vorlane::test
