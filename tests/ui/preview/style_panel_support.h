#pragma once

#include "core/user_defaults.h"
#include "session/project_session.h"
#include "support/scoped_environment.h"
#include "ui/preview/style_panel_model.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace vorlane::test {

// A real session over user defaults of the test's own, whose fonts load
// only when named in `fonts`, with a style panel on it; `hookCalls` records
// what the panel sends to the selected lines.
class StylePanelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ProjectSession& session() { return *session_; }
  StylePanelModel& panel() { return *panel_; }
  // Two staged lines, the first with its own style, both selected, scope selected.
  void selectTwoLines(const FCPXMLGenerator::Style& firstOwn);

  struct HookCall {
    std::vector<int> selection;
    std::optional<FCPXMLGenerator::Style> style;
  };
  std::vector<HookCall> hookCalls;
  QSet<QString> fonts;

  QTemporaryDir folder_;
  std::optional<ScopedEnvironment> storage_;
  std::unique_ptr<UserDefaults> defaults_;
  std::unique_ptr<ProjectSession> session_;
  std::unique_ptr<StylePanelModel> panel_;
};

}  // namespace vorlane::test
