#include "session_test_support.h"

#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "service/account_client.h"
#include "support/idle_glossary_sync.h"
#include "support/private_test_home.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QFile>

namespace vorlane::test {
namespace {

const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new PrivateTestHomeEnvironment("vorlane-session-test"));

}  // namespace

void SessionTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting([] { return kNow; });
  glossary_ = std::make_unique<AppGlossary>(folder_.filePath(QStringLiteral("glossary")),
                                            std::make_unique<IdleGlossarySync>());
  defaults_ = std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.ini")));
}

void SessionTest::TearDown() {
  settle();
  glossary_.reset();
  AccountSession::clear();
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting(nullptr);
  storage_.reset();
}

void SessionTest::signIn(const QString& email, const QString& token) {
  AccountSession::save(AccountSession::Stored{email, token, kNow + 3600, std::nullopt});
}

void SessionTest::announceAccountChange() {
  NotificationCenter::shared().post(AccountClient::accountChanged);
  settle();
}

void SessionTest::settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

SessionServices SessionTest::services() {
  SessionServices services;
  services.glossary = glossary_.get();
  services.defaults = defaults_.get();
  services.fontLoadable = [](const QString&) { return true; };
  return services;
}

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
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

SubtitleItem line(const QString& text, double start, double end) { return SubtitleItem(text, start, end); }

}  // namespace vorlane::test
