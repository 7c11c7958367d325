#pragma once

#include "core/user_defaults.h"
#include "service/account_session.h"
#include "session/session_prompter.h"
#include "session/project_session.h"
#include "stores/remote/app_glossary.h"
#include "support/scoped_environment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane::test {

// A session test: an offscreen application object, volatile login storage on a fixed
// clock, an application glossary in a folder of its own (never synchronised)
// and user defaults in a file of their own.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static constexpr double kNow = 1'800'000'000;
  static void signIn(const QString& email, const QString& token);
  // Posts accountChanged and lets the queued handlers run.
  static void announceAccountChange();
  // Runs queued work (the handlers are queued on the main thread).
  static void settle();

  // A session over this test's services; fonts: every built-in one loads.
  std::unique_ptr<ProjectSession> makeSession(SessionServices services = {});
  SessionServices services();

  QTemporaryDir folder_;
  std::optional<ScopedEnvironment> storage_;
  std::unique_ptr<AppGlossary> glossary_;
  std::unique_ptr<UserDefaults> defaults_;
};

// A prompter that records every request and answers from scripts, one
// answer per request in order; an empty script answers as if cancelled.
class ScriptedPrompter : public SessionPrompter {
 public:
  std::optional<int> alert(const Alert& alert) override;
  std::optional<FormatAnswer> chooseExportFormat(const FormatChoice& choice) override;
  std::optional<QString> chooseSaveLocation(const SaveLocation& location) override;

  std::deque<std::optional<int>> alertAnswers;
  std::deque<std::optional<FormatAnswer>> formatAnswers;
  std::deque<std::optional<QString>> saveAnswers;
  std::function<void()> onAlert;  // runs while an alert is up, before it answers

  std::vector<Alert> alerts;
  std::vector<FormatChoice> formatChoices;
  std::vector<SaveLocation> saveLocations;
};
// Runs the main thread's events until the condition holds (work on workers
// comes back as queued calls); false when the limit passes first.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));

// A line of text from start to end seconds.
SubtitleItem line(const QString& text, double start, double end);

}  // namespace vorlane::test
