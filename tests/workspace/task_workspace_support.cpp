/*
 * Gives workspace tests a fresh world and takes it down again. SetUp() switches the account code
 * to volatile storage and a fixed clock before building the glossary, defaults and snapshot store
 * in the temporary folder. services() lends these objects to a workspace as plain pointers, so a
 * workspace must be gone before TearDown() resets them. The tests move the account with signIn(),
 * signOut() and announceAccountChange(), and turn the main loop with settle() or pause().
 */
#include "task_workspace_support.h"

#include "core/notification_center.h"
#include "service/account_client.h"
#include "service/account_session.h"
#include "support/idle_glossary_sync.h"
#include "support/private_test_home.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

namespace vorlane::test {
namespace {

// Initialised before main(), so the environment is registered before the tests run; GoogleTest
// owns and deletes it.
const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new PrivateTestHomeEnvironment("vorlane-workspace"));

}  // namespace

void WorkspaceTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting([] { return kNow; });
  glossary_ = std::make_unique<AppGlossary>(folder_.filePath(QStringLiteral("glossary")),
                                            std::make_unique<IdleGlossarySync>());
  defaults_ = std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.ini")));
  store_ = std::make_unique<ProjectSnapshotStore>(folder_.filePath(QStringLiteral("projects")));
}

void WorkspaceTest::TearDown() {
  // Comes first so that queued work and deferred deletions run while the store and glossary still
  // exist.
  settle();
  store_.reset();
  glossary_.reset();
  AccountSession::clear();
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting(nullptr);
  storage_.reset();
}

TaskWorkspace::Services WorkspaceTest::services() {
  TaskWorkspace::Services services;
  services.scheduler = &scheduler_;
  services.session.glossary = glossary_.get();
  services.session.defaults = defaults_.get();
  services.session.fontLoadable = [](const QString&) { return true; };
  services.localE2ETest = false;
  return services;
}

std::unique_ptr<TaskWorkspace> WorkspaceTest::makeWorkspace(TaskWorkspace::Services given) {
  return std::make_unique<TaskWorkspace>(*store_, std::move(given));
}

void WorkspaceTest::signIn(const QString& email) {
  AccountSession::save(AccountSession::Stored{email, QStringLiteral("token-") + email, kNow + 3600, std::nullopt});
}

void WorkspaceTest::signOut() { AccountSession::clear(); }

void WorkspaceTest::announceAccountChange() { NotificationCenter::shared().post(AccountClient::accountChanged); }

void WorkspaceTest::settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    // processEvents() alone does not deliver deferred deletions outside a running event loop, so
    // they are sent by hand. The passes repeat because a deletion can queue more work.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

bool WorkspaceTest::fileExists(const QString& accountKey) const {
  return QFile::exists(store_->workspaceURL(accountKey));
}

void WorkspaceTest::pause(int ms) {
  QThread::msleep(static_cast<unsigned long>(ms));
  QCoreApplication::processEvents();
}

}  // namespace vorlane::test
