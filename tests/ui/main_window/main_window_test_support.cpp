/*
 * Builds the sessions and workspaces which the main window's tests run on, with their files in
 * temporary folders. SetUp prepares the account storage, glossary, defaults and snapshot store;
 * the workspace itself is built on the first call of workspace(), so a test may put in its own
 * before that. Work queued by a session moves when the fixture's scheduler is stepped, and
 * settle() handles what Qt has queued. TearDown takes the parts down in dependency order.
 */
#include "main_window_test_support.h"

namespace vorlane::test {

SessionMaker::SessionMaker()
    : defaults_(std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.ini")))) {}

std::unique_ptr<ProjectSession> SessionMaker::make(AppGlossary* glossary) {
  SessionServices services;
  services.glossary = glossary;
  return make(std::move(services));
}

std::unique_ptr<ProjectSession> SessionMaker::make(SessionServices services) {
  // Overwrites whatever defaults and font check the caller passed; the other services are kept.
  // The defaults belong to this maker, so it has to outlive its sessions.
  services.defaults = defaults_.get();
  services.fontLoadable = [](const QString&) { return true; };
  return std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                          [] { return std::optional<Translator>(); }, services);
}

}  // namespace vorlane::test

#include "service/account_session.h"
#include "support/idle_glossary_sync.h"
#include "support/view/view_test.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickItem>

namespace vorlane::test {

QQuickItem* findNamed(QQuickItem* root, const QString& name) {
  // Depth first, with the root itself tested before its children; if a name occurs twice, the
  // first in child order wins. The root must not be null.
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findNamed(child, name)) return found;
  return nullptr;
}

QPoint centreOf(QQuickItem* item) {
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void WorkspaceViewTest::SetUp() {
  ensureViewApplication();
  ASSERT_TRUE(folder_.isValid());
  // Set before the account session is reset, so that a session made afterwards finds this value.
  storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  glossary_ = std::make_unique<AppGlossary>(folder_.filePath(QStringLiteral("glossary")),
                                            std::make_unique<IdleGlossarySync>());
  defaults_ = std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.ini")));
  store_ = std::make_unique<ProjectSnapshotStore>(folder_.filePath(QStringLiteral("projects")));
}

void WorkspaceViewTest::TearDown() {
  // The workspace goes first because it was built over the store and glossary below; settling then
  // runs its deferred deletions while both still exist.
  workspace_.reset();
  settle();
  store_.reset();
  glossary_.reset();
  AccountSession::resetForTesting();
  storage_.reset();
}

TaskWorkspace::Services WorkspaceViewTest::services() {
  TaskWorkspace::Services services;
  services.scheduler = &scheduler_;
  services.session.glossary = glossary_.get();
  services.session.defaults = defaults_.get();
  services.session.fontLoadable = [](const QString&) { return true; };
  services.localE2ETest = false;
  return services;
}

TaskWorkspace& WorkspaceViewTest::workspace() {
  if (!workspace_) workspace_ = std::make_unique<TaskWorkspace>(*store_, services());
  return *workspace_;
}

ProjectSession& WorkspaceViewTest::giveMedia(ProjectSession& session, const QString& name) {
  const QString path = folder_.filePath(name);
  // Opening for writing creates an empty file, so the path exists but holds no media data.
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  session.setMediaURL(path);
  scheduler_.runUntilIdle();
  return session;
}

ProjectSession& WorkspaceViewTest::addTaskWithMedia(const QString& name) {
  TaskWorkspace& w = workspace();
  ProjectSession* current = w.currentSession().get();
  // A blank current task is reused, so the first call on a fresh workspace need not add a second
  // task.
  if (current == nullptr || !TaskWorkspace::isBlank(*current)) {
    w.newTask();
    current = w.currentSession().get();
  }
  return giveMedia(*current, name);
}

void WorkspaceViewTest::settle() {
  // Several rounds, because a handled event or a deletion can post more. Deferred deletions are
  // sent explicitly since processEvents alone may leave them queued.
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace vorlane::test
