/*
 * Builds and dismantles the world a workbench test runs in. The view refers to the session, which
 * is given raw pointers to the glossary and defaults, so creation goes from the services up to the
 * view and teardown runs the other way. Tests may replace session or view midway.
 */
#include "workbench_test_support.h"

#include "core/user_defaults.h"
#include "service/account_session.h"
#include "support/view/view_test.h"

#include <QCoreApplication>

namespace vorlane::test {
namespace {

// The glossary never synchronises: these tests are about the workbench.
class IdleSyncTimer final : public GlossarySyncTimer {
 public:
  void start(std::chrono::milliseconds, std::function<void()>) override {}
  void stop() override {}
};

}  // namespace

void WorkbenchTest::SetUp() {
  ensureViewApplication();
  // A failure here returns at once; gtest then skips the test body but still runs TearDown, whose
  // resets accept empty members.
  ASSERT_TRUE(folder_.isValid());
  storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  glossary_ = std::make_unique<AppGlossary>(folder_.filePath(QStringLiteral("glossary")),
                                            std::make_unique<IdleSyncTimer>());
  defaults_ = std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.ini")));
  makeSession();
}

void WorkbenchTest::TearDown() {
  view_.reset();
  session_.reset();
  // Events still queued run while the glossary exists.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  glossary_.reset();
  // Runs before the environment override ends, as the reset in SetUp runs after it begins.
  AccountSession::resetForTesting();
  storage_.reset();
}

ProjectSession& WorkbenchTest::makeSession() {
  // The view holds a reference to the old session, so it must go first.
  view_.reset();
  SessionServices services;
  services.glossary = glossary_.get();
  services.defaults = defaults_.get();
  services.fontLoadable = [](const QString&) { return true; };
  session_ = std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                              &ProjectSession::makeDefaultTranslator, services);
  return *session_;
}

WorkbenchServices WorkbenchTest::services() { return WorkbenchServices{&scheduler_, &beeper_, &backend_}; }

ChineseSubtitleReviewView& WorkbenchTest::open(ChineseSubtitleReviewView::Presentation presentation) {
  // Without this, the assignment would destroy the old view only after constructing the new one,
  // leaving two on one session.
  view_.reset();
  view_ = std::make_unique<ChineseSubtitleReviewView>(*session_, presentation, services());
  return *view_;
}

SubtitleItem line(const QString& text, double start, double end) { return SubtitleItem(text, start, end); }

SubtitleItem overlayLine(const QString& text, double start, double end, int track) {
  return SubtitleItem(text, start, end, std::nullopt, true, track);
}

}  // namespace vorlane::test
