/*
 * Holds the tasks of the current account, the tabs that are open and the selected one, and keeps
 * them in step with the snapshot store. Changes to these lists go through setters that emit
 * signals; the tab and selection signals, and the Observation of a task, lead to a debounced save,
 * while deletions, account switches and save requests write at once. Before writing, tasks the
 * store kept aside are taken back and a guard stops an empty workspace from replacing stored work.
 * Loading goes through restore, which repairs tabs and selection. A new task must be passed to
 * observe, or its own changes trigger no save.
 */
#include "workspace/task_workspace.h"

#include "core/e2e_environment.h"
#include "core/notification_center.h"
#include "core/script_reader.h"
#include "service/account_client.h"
#include "service/account_session.h"
#include "snapshot/file_kinds.h"
#include "snapshot/project_snapshot_store.h"
#include "snapshot/workspace_notifications.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QPointer>

#include <algorithm>

namespace vorlane {
namespace {

Q_LOGGING_CATEGORY(lcTaskWorkspace, "vorlane.workspace")

QString tabLimitText(const char* rest) {
  return QStringLiteral("最多同时打开 ") + QString::number(TaskWorkspace::tabLimit) + QString::fromUtf8(rest);
}

bool isScriptDocument(const QString& url) {
  return ScriptReader::supportedExtensions.contains(FileKinds::extension(url));
}

QStringList sorted(const QSet<QString>& set) {
  QStringList list(set.begin(), set.end());
  list.sort();
  return list;
}

// A missing list and an empty one both count as no content.
bool notEmpty(const std::optional<std::vector<SubtitleItem>>& lines) { return lines && !lines->empty(); }

}  // namespace

// One task observed: every published change of the task moves its
// updatedAt, marks the activity, checks the signature on the next turn and
// requests a save. Ends when removed from the workspace or when either
// object goes.
class TaskWorkspace::Observation : public QObject {
  Q_OBJECT

 public:
  Observation(TaskWorkspace* workspace, ProjectSession* session)
      : workspace_(workspace), session_(session), signature_(session->workspaceSignature()) {
    const QMetaObject& meta = ProjectSession::staticMetaObject;
    // The slot is looked up by its text name at run time, so renaming sessionChanged without
    // changing this string breaks the connections without a compile error.
    const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("sessionChanged()"));
    // Starting at methodOffset leaves out inherited signals. A signal is picked up by its form
    // alone, so one with a parameter, or with a name that does not end in Changed, goes
    // unobserved.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
      const QMetaMethod method = meta.method(i);
      if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0 &&
          method.name().endsWith("Changed"))
        connect(session, method, this, slot);
    }
  }

 public Q_SLOTS:
  void sessionChanged() {
    if (session_) session_->updatedAt = workspace_ ? workspace_->now() : QDateTime::currentDateTimeUtc();
    if (!workspace_) return;
    workspace_->activity().markPending();
    if (!signatureCheck_.pending()) {
      // Several changes of one turn need one look after they have all landed.
      signatureCheck_ = workspace_->scheduler_.nextTurn(
          [this] {
            if (!workspace_ || !session_) return;
            QString signature = session_->workspaceSignature();
            // Listeners of changed() are told only when the signature differs; the new date and
            // the save request happen for every signal.
            if (signature == signature_) return;
            signature_ = std::move(signature);
            workspace_->publish();
          },
          this);
    }
    workspace_->scheduleSave(false);
  }

 private:
  QPointer<TaskWorkspace> workspace_;
  QPointer<ProjectSession> session_;
  QString signature_;
  ScheduledTask signatureCheck_;
};

// Members are initialized in the order of their declaration, and each step here uses an earlier
// one: scheduler_ reads services_, since the parameter has been moved from, and activity_ is built
// on scheduler_.
TaskWorkspace::TaskWorkspace(ProjectSnapshotStore& snapshotStore, Services services, QObject* parent)
    : QObject(parent),
      snapshotStore_(snapshotStore),
      services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : Scheduler::main()),
      activity_(std::make_unique<WorkspaceActivity>(scheduler_)),
      accountKey_(currentAccountKey()) {
  Restored restored;
  if (localE2ETest()) {
    Session first = newSession();
    restored = {{first}, {first->id()}, first->id()};
  } else {
    restored = restore(snapshotStore_.load(accountKey_));
  }
  // Assigned straight to the fields instead of through the setters, so that no signal goes out
  // during construction.
  sessions_ = std::move(restored.sessions);
  openSessionIDs_ = std::move(restored.openSessionIDs);
  selectedID_ = restored.selectedID;
  for (const Session& session : sessions_) observe(session);
  installObservers();
}

// A waiting save is dropped, not written. Changes that must reach the file need a save request
// before the workspace goes.
TaskWorkspace::~TaskWorkspace() {
  pendingSave_.cancel();
  for (const QMetaObject::Connection& connection : workspaceSubscriptions_) disconnect(connection);
  sessionSubscriptions_.clear();
}

void TaskWorkspace::installObservers() {
  // Connected after the first values were set: only later changes save.
  workspaceSubscriptions_.push_back(
      connect(this, &TaskWorkspace::selectedIDChanged, this, [this] { scheduleSave(false); }));
  workspaceSubscriptions_.push_back(
      connect(this, &TaskWorkspace::openSessionIDsChanged, this, [this] { scheduleSave(false); }));
  // Handled while the post is being made: the file is written when it returns.
  workspaceSubscriptions_.push_back(connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
                                            [this](const QString& name, const QVariant&) {
                                              if (name == WorkspaceNotifications::workspaceSaveRequested)
                                                saveNow(false);
                                              else if (name == WorkspaceNotifications::workspaceWorkAbandoned)
                                                abandonWork();
                                              else if (name == AccountClient::accountChanged)
                                                switchAccount(currentAccountKey());
                                            }));
}

QString TaskWorkspace::currentAccountKey() {
  const std::optional<AccountSession::Stored> stored = AccountSession::current();
  return stored ? stored->email : QString::fromLatin1(localAccountKey);
}

// A value given in the services wins over the environment.
bool TaskWorkspace::localE2ETest() const {
  return services_.localE2ETest ? *services_.localE2ETest : isLocalE2ETestEnvironment();
}

QDateTime TaskWorkspace::now() const { return scheduler_.clock().now(); }

void TaskWorkspace::publish() { Q_EMIT changed(); }

// No save hangs on sessionsChanged, so a caller that changes only this list has to ask for one.
// Listeners also run before the caller's next setter, when tabs may still name tasks that are
// gone; openSessions skips such ids.
void TaskWorkspace::setSessions(std::vector<Session> value) {
  sessions_ = std::move(value);
  Q_EMIT sessionsChanged();
  Q_EMIT changed();
}

void TaskWorkspace::setOpenSessionIDs(std::vector<QUuid> value) {
  openSessionIDs_ = std::move(value);
  Q_EMIT openSessionIDsChanged();
  Q_EMIT changed();
}

void TaskWorkspace::setSelectedID(QUuid value) {
  selectedID_ = value;
  Q_EMIT selectedIDChanged();
  Q_EMIT changed();
}

// Lists.

TaskWorkspace::Session TaskWorkspace::session(const QUuid& id) const {
  for (const Session& s : sessions_)
    if (s->id() == id) return s;
  return nullptr;
}

std::vector<TaskWorkspace::Session> TaskWorkspace::openSessions() const {
  std::vector<Session> open;
  for (const QUuid& id : openSessionIDs_)
    if (Session s = session(id)) open.push_back(std::move(s));
  return open;
}

// When the selected id matches no task, the first open tab stands in for it; without open tabs the
// result is null.
TaskWorkspace::Session TaskWorkspace::currentSession() const {
  if (Session s = session(selectedID_)) return s;
  std::vector<Session> open = openSessions();
  return open.empty() ? nullptr : open.front();
}

std::vector<TaskWorkspace::Session> TaskWorkspace::openSessionsWithContent() const {
  std::vector<Session> list = openSessions();
  std::erase_if(list, [](const Session& s) { return isBlank(*s); });
  return list;
}

std::vector<TaskWorkspace::Session> TaskWorkspace::savedSessions() const {
  std::vector<Session> list;
  for (const Session& s : sessions_)
    if (!s->deletedAt() && !isBlank(*s)) list.push_back(s);
  // Newest change first; tasks with equal dates keep their order in the list.
  std::stable_sort(list.begin(), list.end(),
                   [](const Session& a, const Session& b) { return a->updatedAt > b->updatedAt; });
  return list;
}

std::vector<TaskWorkspace::Session> TaskWorkspace::trashedSessions() const {
  std::vector<Session> list;
  for (const Session& s : sessions_)
    if (s->deletedAt()) list.push_back(s);
  // A missing date counts as the distant past.
  std::stable_sort(list.begin(), list.end(), [](const Session& a, const Session& b) {
    return a->deletedAt().value_or(QDateTime()) > b->deletedAt().value_or(QDateTime());
  });
  return list;
}

// Decides which tab newTask reuses, which tasks the lists hide and which one closeTab discards. A
// task beyond the two starting stages is not blank, even without media or lines.
bool TaskWorkspace::isBlank(const ProjectSession& s) {
  return !s.mediaURL() && s.items().empty() &&
         (s.stage() == ProjectSession::Stage::modeSelection || s.stage() == ProjectSession::Stage::idle);
}

bool TaskWorkspace::hasContent() const {
  return std::any_of(sessions_.begin(), sessions_.end(), [](const Session& s) { return !isBlank(*s); });
}

// Works on the stored form and looks at more than isBlank does: scripts, pasted text other than
// white space, and the lines of intermediate steps count too. The save guard relies on this wider
// test.
bool TaskWorkspace::holdsContent(const ProjectSessionSnapshot& s) {
  return s.media || s.script || !s.pastedScript.trimmed().isEmpty() || !s.items.empty() ||
         notEmpty(s.reviewDraftItems) || notEmpty(s.rawRecognitionItems) || notEmpty(s.strictReviewedItems) ||
         notEmpty(s.semanticSegmentedItems);
}

// Tasks and tabs.

TaskWorkspace::Session TaskWorkspace::makeSession(const QUuid& id, const QDateTime& createdAt) const {
  // Released from the event loop: a view may still be drawing the task. Its
  // work stops at once, also when no event loop is left to release it (the
  // program quitting).
  return Session(new ProjectSession(id, createdAt, &ProjectSession::makeDefaultTranslator, services_.session),
                 [](ProjectSession* s) {
                   // Runs when the last Session copy goes, which can be later than the removal
                   // from sessions_ if someone still holds one.
                   s->abandonWork();
                   s->deleteLater();
                 });
}

TaskWorkspace::Session TaskWorkspace::newSession() const { return makeSession(QUuid::createUuid(), now()); }

// Neither checks the tab limit nor selects the task; both are up to the caller. The list is set
// before the tabs, so the new tab's id can already be resolved when its signal goes out.
void TaskWorkspace::add(const Session& session) {
  std::vector<Session> all = sessions_;
  all.push_back(session);
  setSessions(std::move(all));
  std::vector<QUuid> tabs = openSessionIDs_;
  tabs.push_back(session->id());
  setOpenSessionIDs(std::move(tabs));
  observe(session);
}

// Leaves tabs and selection alone, so an open task has to lose its tab first, as in closeTab. The
// observation is erased along with the task.
void TaskWorkspace::removeSessions(const std::function<bool(const ProjectSession&)>& gone) {
  std::vector<Session> kept;
  for (const Session& s : sessions_) {
    if (gone(*s)) sessionSubscriptions_.erase(s->id());
    else kept.push_back(s);
  }
  setSessions(std::move(kept));
}

bool TaskWorkspace::isOpen(const QUuid& id) const {
  return std::find(openSessionIDs_.begin(), openSessionIDs_.end(), id) != openSessionIDs_.end();
}

// Takes the tab out; a selected tab passes the selection to the tab that
// moves into its place, or to the new last tab.
void TaskWorkspace::removeTab(const QUuid& id) {
  const auto it = std::find(openSessionIDs_.begin(), openSessionIDs_.end(), id);
  if (it == openSessionIDs_.end()) return;
  const size_t index = static_cast<size_t>(it - openSessionIDs_.begin());
  const bool wasSelected = selectedID_ == id;
  std::vector<QUuid> tabs = openSessionIDs_;
  tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(index));
  setOpenSessionIDs(tabs);
  // With tabs A, B, C and B selected, index 1 now holds C, which is selected; closing C instead
  // leaves index 2 past the end and selects B. Without remaining tabs the selection is left as it
  // is, so callers open a replacement beforehand.
  if (wasSelected && !tabs.empty()) setSelectedID(index < tabs.size() ? tabs[index] : tabs.back());
}

void TaskWorkspace::newTask() {
  // Looked for before the limit is tested, so a blank tab is reused even when no further tab may
  // open.
  for (const Session& s : openSessions()) {
    if (isBlank(*s)) {
      setSelectedID(s->id());
      return;
    }
  }
  if (openSessionIDs_.size() >= static_cast<size_t>(tabLimit)) {
    // No task was created that could show the message, so the current one carries it.
    if (Session current = currentSession())
      current->setErrorMessage(tabLimitText(" 个任务，请先关闭一个标签；项目不会被删除"));
    return;
  }
  Session created = newSession();
  add(created);
  setSelectedID(created->id());
  scheduleSave(false);
}

void TaskWorkspace::importFiles(const QStringList& urls, ProjectSession* into) {
  if (into == nullptr) return;
  QStringList media, scripts, subtitles;
  for (const QString& url : urls) {
    if (FileKinds::isMedia(url)) media << url;
    else if (isScriptDocument(url)) scripts << url;
    else if (FileKinds::isSubtitle(url)) subtitles << url;
  }
  // With at most one media file everything goes into the given task. With recordings A and B and a
  // script, A and the script go into it and B gets a task of its own.
  if (media.size() <= 1) {
    assign(urls, into);
    return;
  }
  // The mode the task had when the files came: an imported subtitle file of
  // the first batch sets one, but a task without a chosen mode opens no tabs.
  const std::optional<ProjectSession::SubtitleMode> chosenMode = into->subtitleMode();
  if (!assign(QStringList{media.first()} + scripts + subtitles, into)) return;
  if (!chosenMode) return;
  // Read again because the subtitle import in assign may have changed the mode; the tasks opened
  // next take over the current one.
  const ProjectSession::SubtitleMode mode = into->subtitleMode().value_or(*chosenMode);
  for (qsizetype i = 1; i < media.size(); ++i) {
    if (openSessionIDs_.size() >= static_cast<size_t>(tabLimit)) {
      into->setErrorMessage(tabLimitText(" 个任务，已导入前面的文件"));
      break;
    }
    Session created = newSession();
    created->chooseSubtitleMode(mode);
    assign(QStringList{media[i]}, created.get());
    // Added after mode and media are set, so its observation starts from the signature of the
    // prepared task.
    add(created);
  }
  if (!openSessionIDs_.empty() && openSessionIDs_.back() != into->id()) setSelectedID(openSessionIDs_.back());
  scheduleSave(false);
}

bool TaskWorkspace::assign(const QStringList& urls, ProjectSession* to) {
  if (to == nullptr) return false;
  // Only the first subtitle file counts; a refused import places nothing.
  const auto subtitle = std::find_if(urls.begin(), urls.end(), &FileKinds::isSubtitle);
  // Runs before media and script are set, so that a refusal leaves both untouched.
  if (subtitle != urls.end() && !to->importSubtitleFile(*subtitle)) return false;
  for (const QString& url : urls) {
    if (FileKinds::isSubtitle(url)) continue;
    if (FileKinds::isMedia(url)) to->setMediaURL(url);
    else if (isScriptDocument(url)) to->setScriptURL(url);
  }
  // Looks at the task and not at the given files: a script added to a task that already has media
  // causes that media to be probed again. The probe waits for the next turn, when the task may be
  // gone, hence the weak pointer.
  if (const std::optional<QString> media = to->mediaURL()) {
    QPointer<ProjectSession> weak(to);
    scheduler_.nextTurn(
        [weak, url = *media] {
          if (weak) weak->probeMedia(url);
        },
        to);
  }
  return true;
}

void TaskWorkspace::presentOpenPanel(const std::optional<QString>& kind, ProjectSession* forSession,
                                     std::function<void(const QStringList&)> completion) {
  // An unknown kind offers all extensions, just as no kind does, but still allows a single file,
  // because multiple selection depends only on whether a kind was given.
  const bool mediaKind = kind == u"media", scriptKind = kind == u"script", subtitleKind = kind == u"subtitle";
  const bool all = !mediaKind && !scriptKind && !subtitleKind;
  OpenPanelRequest request;
  request.allowsMultipleSelection = !kind;
  if (all || mediaKind) request.allowedExtensions += sorted(FileKinds::mediaExtensions());
  if (all || scriptKind) request.allowedExtensions += ScriptReader::supportedExtensions;
  if (all || subtitleKind) request.allowedExtensions += sorted(FileKinds::subtitleExtensions());
  request.prompt = QStringLiteral("选择");
  request.message = subtitleKind ? QStringLiteral("选择已有字幕文件") : QStringLiteral("选择音频/视频、逐字稿或已有字幕");
  // Without a file chooser the completion is not called; the same holds when the user picks
  // nothing.
  if (!services_.chooseFiles) return;
  QPointer<TaskWorkspace> self(this);
  QPointer<ProjectSession> target(forSession);
  services_.chooseFiles(request, [self, target, completion = std::move(completion)](const QStringList& urls) {
    if (urls.isEmpty()) return;
    if (completion) return completion(urls);
    // Straight into the task: several media files end as its last one.
    if (self && target) self->assign(urls, target);
  });
}

// A task that already has a tab is just selected, which works at the tab limit too. False means
// the task is null, in the trash or found no room. Saving is left to the signals of the setters.
bool TaskWorkspace::open(ProjectSession* s) {
  if (s == nullptr || s->deletedAt()) return false;
  if (isOpen(s->id())) {
    setSelectedID(s->id());
    return true;
  }
  if (openSessionIDs_.size() < static_cast<size_t>(tabLimit)) {
    std::vector<QUuid> tabs = openSessionIDs_;
    tabs.push_back(s->id());
    setOpenSessionIDs(std::move(tabs));
    setSelectedID(s->id());
    return true;
  }
  if (Session current = currentSession()) current->setErrorMessage(tabLimitText(" 个任务，请先关闭一个标签"));
  return false;
}

void TaskWorkspace::closeTab(ProjectSession* s) {
  if (s == nullptr || !isOpen(s->id())) return;
  // The workspace keeps at least one tab, so a new blank task takes the place of the last one
  // closed.
  if (openSessionIDs_.size() == 1) {
    // The closed task stays, even blank.
    Session created = newSession();
    std::vector<Session> all = sessions_;
    all.push_back(created);
    setSessions(std::move(all));
    observe(created);
    setOpenSessionIDs({created->id()});
    setSelectedID(created->id());
    scheduleSave(false);
    return;
  }
  const QUuid id = s->id();
  // Id and blankness are read before anything is removed, since removeSessions may release the
  // last hold on the task. A closed task with content stays in the list and can be opened again.
  const bool blank = isBlank(*s);
  removeTab(id);
  if (blank) removeSessions([&](const ProjectSession& x) { return x.id() == id; });
  scheduleSave(false);
}

void TaskWorkspace::rename(ProjectSession* s, const QString& name) {
  if (s == nullptr) return;
  s->setProjectName(name.trimmed());
  s->updatedAt = now();
  scheduleSave(false);
}

void TaskWorkspace::moveToTrash(ProjectSession* s) {
  if (s == nullptr) return;
  s->cancel(true);
  // The replacement is opened first. With A as the single tab, the tabs become A and N with N
  // selected, and taking out A then leaves the selection alone.
  if (openSessionIDs_.size() == 1 && openSessionIDs_.front() == s->id()) {
    Session created = newSession();
    add(created);
    setSelectedID(created->id());
  }
  removeTab(s->id());
  // Starts the retention period: restoredSession drops the task once this date lies before the
  // cutoff.
  s->setDeletedAt(now());
  s->updatedAt = now();
  publish();
  saveNow(false);
  scheduleSave(false);
}

bool TaskWorkspace::restoreFromTrash(ProjectSession* s) {
  if (s == nullptr) return false;
  if (s->stage() == ProjectSession::Stage::idle && !s->items().empty()) {
    s->setStage(ProjectSession::Stage::done);
    s->updateBusyState();
  }
  // Has to be cleared before open, which refuses tasks with a deletion date. If the tabs are full,
  // the result is false although the task has left the trash.
  s->setDeletedAt(std::nullopt);
  s->updatedAt = now();
  publish();
  const bool opened = open(s);
  scheduleSave(false);
  return opened;
}

void TaskWorkspace::emptyTrash() {
  if (std::none_of(sessions_.begin(), sessions_.end(), [](const Session& s) { return s->deletedAt().has_value(); }))
    return;
  removeSessions([](const ProjectSession& s) { return s.deletedAt().has_value(); });
  // Written at once: a debounced save would be replaced by the next guarded
  // request (a selection change, the quit), and the guard would keep the
  // deleted tasks in the file when none with content is left.
  saveNow(true);
}

void TaskWorkspace::deletePermanently(ProjectSession* s) {
  if (s == nullptr || !s->deletedAt()) return;
  // Copied because removeSessions may release the task s points to while the comparison still
  // needs the id.
  const QUuid id = s->id();
  removeSessions([&](const ProjectSession& x) { return x.id() == id; });
  publish();
  saveNow(true);  // as emptyTrash: never left to a debounced save
}

void TaskWorkspace::removeAllTasks() {
  for (const Session& s : sessions_) s->cancel(false);
  sessionSubscriptions_.clear();
  Session created = newSession();
  setSessions({created});
  setOpenSessionIDs({created->id()});
  setSelectedID(created->id());
  observe(created);
  // The setters above have already requested guarded saves; this call cancels them and writes the
  // empty workspace past the guard.
  saveNow(true);
}

// Saving and rebuilding.

void TaskWorkspace::observe(const Session& session) {
  // Replaces an earlier observation of the same id and takes the current signature as its starting
  // point.
  sessionSubscriptions_[session->id()] = std::make_unique<Observation>(this, session.get());
}

void TaskWorkspace::scheduleSave(bool allowEmptyOverwrite) {
  if (localE2ETest() || isReplacingWorkspace_) return;
  // The newest request replaces the waiting one together with its overwrite flag, so permission to
  // write an empty workspace does not carry over.
  pendingSave_.cancel();
  const std::chrono::milliseconds now = scheduler_.clock().monotonic();
  if (!firstUnsavedChange_) firstUnsavedChange_ = now;
  // Each change restarts the debounce, but the wait ends at a fixed time after the first unsaved
  // change. If the debounce were 2 s and the maximum 10 s, a change at 9 s would wait 1 s and one
  // at 12 s would be saved without delay.
  const std::chrono::milliseconds delay =
      std::max(std::chrono::milliseconds(0), std::min(saveDebounce, *firstUnsavedChange_ + saveMaximumWait - now));
  pendingSave_ = scheduler_.after(
      delay,
      [this, allowEmptyOverwrite] {
        // Cleared first, so changes made while kept tasks are taken back start a new waiting
        // period. The snapshot is made after that step to include them.
        firstUnsavedChange_.reset();
        takeBackKeptTasks();
        ProjectWorkspaceSnapshot snapshot = makeSnapshot();
        if (shouldWrite(snapshot, accountKey_, allowEmptyOverwrite))
          snapshotStore_.save(std::move(snapshot), accountKey_);
      },
      this);
}

void TaskWorkspace::abandonWork() {
  for (const Session& s : sessions_) s->abandonWork();
}

void TaskWorkspace::saveNow(bool allowEmptyOverwrite) {
  if (localE2ETest()) return;
  pendingSave_.cancel();
  firstUnsavedChange_.reset();
  takeBackKeptTasks();
  ProjectWorkspaceSnapshot snapshot = makeSnapshot();
  if (shouldWrite(snapshot, accountKey_, allowEmptyOverwrite))
    snapshotStore_.saveSynchronously(std::move(snapshot), accountKey_);
  // Work of accounts switched away from whose saves failed is in the store:
  // tried again with every save made at once (quitting among them).
  snapshotStore_.saveUnsaved();
}

// Blank and trashed tasks are included; expired ones are sorted out on loading.
ProjectWorkspaceSnapshot TaskWorkspace::makeSnapshot() const {
  ProjectWorkspaceSnapshot snapshot;
  snapshot.version = ProjectWorkspaceSnapshot::currentVersion;
  snapshot.selectedID = selectedID_;
  snapshot.openSessionIDs = openSessionIDs_;
  snapshot.sessions.reserve(sessions_.size());
  for (const Session& s : sessions_) snapshot.sessions.push_back(s->makeSnapshot());
  return snapshot;
}

// The stored file is read only if the new snapshot has no content, so an ordinary save skips that
// load. An empty workspace may replace a stored one that is empty as well.
bool TaskWorkspace::shouldWrite(const ProjectWorkspaceSnapshot& snapshot, const QString& accountKey,
                                bool allowEmptyOverwrite) {
  if (allowEmptyOverwrite) return true;
  if (std::any_of(snapshot.sessions.begin(), snapshot.sessions.end(), &holdsContent)) return true;
  const std::optional<ProjectWorkspaceSnapshot> stored = snapshotStore_.load(accountKey, ProjectSnapshotStore::Use::look);
  // A file that could not be read is kept, and blank tasks are nothing to
  // save: no write is tried, so no failure is shown for it.
  if (!stored) return !snapshotStore_.keptUnreadable(accountKey);
  if (std::none_of(stored->sessions.begin(), stored->sessions.end(), &holdsContent)) return true;
  qCWarning(lcTaskWorkspace).noquote() << QStringLiteral("Vorlane 已阻止空工作区覆盖含真实任务的快照: %1").arg(accountKey);
  return false;
}

TaskWorkspace::Restored TaskWorkspace::restore(const std::optional<ProjectWorkspaceSnapshot>& snapshot) const {
  Restored result;
  if (!snapshot || snapshot->sessions.empty()) {
    Session first = newSession();
    return {{first}, {first->id()}, first->id()};
  }
  const QDateTime cutoff = now().addSecs(-trashRetentionSeconds);
  std::vector<QUuid> live;
  for (const ProjectSessionSnapshot& stored : snapshot->sessions) {
    Session s = restoredSession(stored, cutoff);
    if (!s) continue;
    if (!s->deletedAt()) live.push_back(s->id());
    result.sessions.push_back(std::move(s));
  }
  // When only trashed tasks are left, a blank one is put in front as the single tab: two trashed
  // tasks load as three, with the new one selected.
  if (live.empty()) {
    Session first = newSession();
    result.sessions.insert(result.sessions.begin(), first);
    result.openSessionIDs = {first->id()};
    result.selectedID = first->id();
    return result;
  }
  std::vector<QUuid> wanted;
  if (snapshot->openSessionIDs) {
    wanted = *snapshot->openSessionIDs;
  } else {
    // A snapshot without a tab list opens its tasks in stored order, as far as the limit allows.
    for (const ProjectSessionSnapshot& stored : snapshot->sessions) wanted.push_back(stored.id);
  }
  // Drops tabs whose task is in the trash, has expired or does not exist in the snapshot.
  for (const QUuid& id : wanted)
    if (std::find(live.begin(), live.end(), id) != live.end()) result.openSessionIDs.push_back(id);
  if (result.openSessionIDs.size() > static_cast<size_t>(tabLimit)) result.openSessionIDs.resize(tabLimit);
  if (result.openSessionIDs.empty()) result.openSessionIDs = {live.front()};
  const bool selectedIsOpen = std::find(result.openSessionIDs.begin(), result.openSessionIDs.end(),
                                        snapshot->selectedID) != result.openSessionIDs.end();
  // The stored selection may have lost its tab to the filter or the limit above; the first tab
  // then takes over.
  result.selectedID = selectedIsOpen ? snapshot->selectedID : result.openSessionIDs.front();
  return result;
}

TaskWorkspace::Session TaskWorkspace::restoredSession(const ProjectSessionSnapshot& stored,
                                                     const QDateTime& cutoff) const {
  if (stored.deletedAt && *stored.deletedAt < cutoff) return nullptr;  // out of the trash for good
  Session s = makeSession(stored.id, stored.createdAt.value_or(stored.updatedAt));
  // The task is not observed yet, so filling it neither moves its date nor requests a save;
  // callers observe it afterwards.
  s->restore(stored);
  return s;
}

void TaskWorkspace::takeBackKeptTasks() {
  if (!snapshotStore_.hasKeptFile(accountKey_)) return;
  const std::optional<KeptWorkspaceJoin> join = snapshotStore_.bringBackKept(makeSnapshot(), accountKey_);
  if (!join || join->returning.empty()) return;
  const QDateTime cutoff = now().addSecs(-trashRetentionSeconds);
  std::vector<Session> sessions = sessions_;
  std::vector<Session> returning;
  for (const ProjectSessionSnapshot& stored : join->returning) {
    if (Session s = restoredSession(stored, cutoff)) returning.push_back(std::move(s));
  }
  // Leaves before any setter runs, so a save that brings nothing back does not request another
  // one.
  if (returning.empty()) return;
  sessions.insert(sessions.end(), returning.begin(), returning.end());
  // Their tabs open after this run's, as far as the tab limit allows; the
  // selection stays on what the user works on.
  std::vector<QUuid> tabs = openSessionIDs_;
  for (const QUuid& id : join->returningTabs) {
    if (tabs.size() >= static_cast<size_t>(tabLimit)) break;
    // A tab opens only for a task that did come back, is not in the trash and has no tab yet.
    const auto found = std::find_if(returning.begin(), returning.end(), [&](const Session& s) { return s->id() == id; });
    if (found != returning.end() && !(*found)->deletedAt() && std::find(tabs.begin(), tabs.end(), id) == tabs.end())
      tabs.push_back(id);
  }
  setSessions(std::move(sessions));
  setOpenSessionIDs(std::move(tabs));
  for (const Session& s : returning) observe(s);
  publish();
}

void TaskWorkspace::replaceWorkspace(const std::optional<ProjectWorkspaceSnapshot>& snapshot) {
  pendingSave_.cancel();
  firstUnsavedChange_.reset();
  // The setters below emit signals that would schedule a save of what was just loaded;
  // scheduleSave returns early while this is set.
  isReplacingWorkspace_ = true;
  // Observations end before the old tasks are cancelled, so signals from the cancelling do not
  // change their dates.
  sessionSubscriptions_.clear();
  for (const Session& s : sessions_) s->cancel(true);
  Restored restored = restore(snapshot);
  setSessions(std::move(restored.sessions));
  setOpenSessionIDs(std::move(restored.openSessionIDs));
  setSelectedID(restored.selectedID);
  for (const Session& s : sessions_) observe(s);
  isReplacingWorkspace_ = false;
  publish();
}

void TaskWorkspace::switchAccount(const QString& key) {
  if (key == accountKey_) {
    // For the same account the stored workspace is taken over only when it has content and the
    // current one has none; work in progress is not replaced.
    if (hasContent()) return;
    const std::optional<ProjectWorkspaceSnapshot> stored = snapshotStore_.load(key);
    if (!stored || std::none_of(stored->sessions.begin(), stored->sessions.end(), &holdsContent)) return;
    replaceWorkspace(stored);
    return;
  }
  // A save of the outgoing account that fails keeps its work in the store
  // (shown as failed, tried again, and what a later load of that account
  // gives): nothing of it is dropped here.
  saveNow(false);
  // Changed only after the save, because saveNow writes under the key held here and would
  // otherwise store the old tasks under the new account.
  accountKey_ = key;
  replaceWorkspace(snapshotStore_.load(key));
}

}  // namespace vorlane

#include "task_workspace.moc"
