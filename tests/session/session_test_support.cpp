/*
 * Sets up the surroundings of the session tests and scripts the answers to their dialogs. One
 * environment is registered for the whole program; the fixture then gives each test its own
 * glossary, defaults and login state, which makeSession hands to the session. Handlers run only
 * when the event loop is spun, through settle for work already queued or waitUntil for work still
 * on its way.
 */
#include "session_test_support.h"

#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "service/account_client.h"
#include "support/gui_application.h"
#include "support/idle_glossary_sync.h"
#include "support/private_test_home.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QFile>

namespace vorlane::test {
namespace {

// Offscreen: the burned-in video export paints its subtitles, so the
// application object is a GUI one, made before the home.
class SessionEnvironment : public PrivateTestHomeEnvironment {
 public:
  SessionEnvironment() : PrivateTestHomeEnvironment("vorlane-session-test") {}
  void SetUp() override {
    ensureGuiApplication();
    PrivateTestHomeEnvironment::SetUp();
  }
};

// The variable exists so that the call runs during static initialisation, before the tests start.
// GoogleTest owns the environment and deletes it.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new SessionEnvironment);

}  // namespace

void SessionTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  // Set before the account session is reset, so whatever it reads afterwards sees the volatile
  // setting.
  storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting([] { return kNow; });
  glossary_ = std::make_unique<AppGlossary>(folder_.filePath(QStringLiteral("glossary")),
                                            std::make_unique<IdleGlossarySync>());
  defaults_ = std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.ini")));
}

void SessionTest::TearDown() {
  // Queued handlers run first, while the glossary still exists. The login is cleared before
  // storage_ is reset, so that clearing still happens under the volatile setting.
  settle();
  glossary_.reset();
  AccountSession::clear();
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting(nullptr);
  storage_.reset();
}

void SessionTest::signIn(const QString& email, const QString& token) {
  // Expires an hour after the fixed clock, at 1,800,003,600, so the login stays valid whatever the
  // real date.
  AccountSession::save(AccountSession::Stored{email, token, kNow + 3600, std::nullopt});
}

void SessionTest::announceAccountChange() {
  NotificationCenter::shared().post(AccountClient::accountChanged);
  settle();
}

void SessionTest::settle() {
  // A handler may queue further work, so several passes are made. This does not wait for workers;
  // use waitUntil for those.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The pointers are borrowed from the fixture, so a session must be gone before TearDown releases
// the glossary.
SessionServices SessionTest::services() {
  SessionServices services;
  services.glossary = glossary_.get();
  services.defaults = defaults_.get();
  services.fontLoadable = [](const QString&) { return true; };
  return services;
}

// Fills only the three services left empty, so a test can replace one, such as the font check, and
// keep the rest.
std::unique_ptr<ProjectSession> SessionTest::makeSession(SessionServices given) {
  SessionServices all = std::move(given);
  const SessionServices own = services();
  if (!all.glossary) all.glossary = own.glossary;
  if (!all.defaults) all.defaults = own.defaults;
  if (!all.fontLoadable) all.fontLoadable = own.fontLoadable;
  return std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                          &ProjectSession::makeDefaultTranslator, all);
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so one that already holds succeeds even with a limit
  // of zero.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

SubtitleItem line(const QString& text, double start, double end) { return SubtitleItem(text, start, end); }

namespace {
template <class T>
T next(std::deque<T>& answers) {
  // T is an optional in the calls below, so T() is the empty answer that stands for cancelling.
  if (answers.empty()) return T();
  T answer = answers.front();
  answers.pop_front();
  return answer;
}
}  // namespace

std::optional<int> ScriptedPrompter::alert(const Alert& alert) {
  alerts.push_back(alert);
  // The alert is recorded before the hook and the answer taken after it, so the hook can inspect
  // the alert or still push its answer.
  if (onAlert) onAlert();
  return next(alertAnswers);
}

std::optional<SessionPrompter::FormatAnswer> ScriptedPrompter::chooseExportFormat(const FormatChoice& choice) {
  formatChoices.push_back(choice);
  return next(formatAnswers);
}

std::optional<QString> ScriptedPrompter::chooseSaveLocation(const SaveLocation& location) {
  saveLocations.push_back(location);
  return next(saveAnswers);
}

}  // namespace vorlane::test
