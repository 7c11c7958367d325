/*
 * Filters the workspace's saved or trashed tasks into a row model and carries the user's row and
 * bulk actions back to the workspace. The row list holds the sessions and asks the view's describe
 * callback for each value when it is read, so selection and rename state live in the view and not
 * in the rows. A change of tasks, search text or trash mode rebuilds the rows; a change of
 * selection, rename or activity just tells the existing rows to read their values again.
 * Destructive actions take two calls: one records what is being asked, and the answer clears that
 * record before acting. Row actions look the task up by id on every call, so a task that has gone
 * is ignored.
 */
#include "ui/main_window/task_center_view.h"

#include "core/clock.h"
#include "platform/files/file_revealer.h"
#include "session/project_session.h"
#include "ui/main_window/task_center_row.h"

#include <QFileInfo>

namespace vorlane {

// The row list.

int TaskCenterRowList::rowCount(const QModelIndex& parent) const {
  // A valid parent means a row is being asked for its children; this list is flat, so the answer
  // is 0.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TaskCenterRowList::data(const QModelIndex& index, int role) const {
  // An unset describe callback is treated like a bad index and yields an empty value.
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || !describe) return {};
  return describe(*rows_[static_cast<std::size_t>(index.row())], role);
}

QHash<int, QByteArray> TaskCenterRowList::roleNames() const {
  return {{IdRole, "taskID"},           {TitleRole, "title"},     {FactsRole, "facts"},
          {OpenTitleRole, "openTitle"}, {HasMediaRole, "hasMedia"}, {SelectedRole, "selected"},
          {RenamingRole, "renaming"}};
}

void TaskCenterRowList::reset(std::vector<Row> rows) {
  beginResetModel();
  // The swap must sit between the begin and end calls, or attached views would keep indexes into
  // the old rows.
  rows_ = std::move(rows);
  endResetModel();
}

void TaskCenterRowList::refreshAll() {
  // No roles are named, which tells views that every role may have changed. An empty list is
  // skipped because it has no first or last index to report.
  if (!rows_.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

// The centre.

std::vector<TaskWorkspace::Session> TaskCenterView::filteredSessions(
    const std::vector<TaskWorkspace::Session>& sessions, const QString& searchText) {
  const QString query = searchText.trimmed();
  // The query is trimmed first, so a search of spaces alone also returns the whole list.
  if (query.isEmpty()) return sessions;
  std::vector<TaskWorkspace::Session> out;
  for (const TaskWorkspace::Session& session : sessions) {
    bool found = session->displayTitle().contains(query, Qt::CaseInsensitive);
    // The file name is consulted when the title did not match, and just the last path component
    // counts, so folder names give no hits.
    if (!found && session->mediaURL())
      found = QFileInfo(*session->mediaURL()).fileName().contains(query, Qt::CaseInsensitive);
    if (found) out.push_back(session);
  }
  return out;
}

TaskCenterView::TaskCenterView(TaskWorkspace& workspace, Services services, QObject* parent)
    : QObject(parent), workspace_(&workspace), services_(std::move(services)) {
  // The callback is set before the first refresh fills the list, so views that read the new rows
  // get values.
  rows_.describe = [this](const ProjectSession& session, int role) { return describe(session, role); };
  for (auto signal : {&TaskWorkspace::changed, &TaskWorkspace::sessionsChanged, &TaskWorkspace::openSessionIDsChanged})
    connect(&workspace, signal, this, &TaskCenterView::refresh);
  // Activity changes what rows say and not which rows exist, so the rows are re-read in place
  // without a model reset.
  connect(&workspace.activity(), &WorkspaceActivity::changed, this, [this] { rows_.refreshAll(); });
  refresh();
}

QDateTime TaskCenterView::now() const {
  return services_.clock != nullptr ? services_.clock->now() : QDateTime::currentDateTimeUtc();
}

QVariant TaskCenterView::describe(const ProjectSession& session, int role) const {
  switch (role) {
    case TaskCenterRowList::IdRole:
      return session.id().toString(QUuid::WithoutBraces);
    case TaskCenterRowList::TitleRole:
      return session.displayTitle();
    case TaskCenterRowList::FactsRole:
      return TaskCenterRow::facts(session, now());
    case TaskCenterRowList::OpenTitleRole: {
      const auto& open = workspace_->openSessionIDs();
      return std::find(open.begin(), open.end(), session.id()) != open.end() ? QStringLiteral("切换到任务")
                                                                              : QStringLiteral("打开");
    }
    case TaskCenterRowList::HasMediaRole:
      return session.mediaURL().has_value();
    case TaskCenterRowList::SelectedRole:
      return selected_.contains(session.id());
    case TaskCenterRowList::RenamingRole:
      // Compares with the one id being renamed, so at most one task's row is in rename state.
      return session.id() == renaming_;
    default:
      return {};
  }
}

std::vector<TaskWorkspace::Session> TaskCenterView::filteredSessions() const {
  if (workspace_ == nullptr) return {};
  return filteredSessions(showsTrash_ ? workspace_->trashedSessions() : workspace_->savedSessions(), searchText_);
}

void TaskCenterView::refresh() {
  // Rows are replaced before the signal goes out, because the row count bound to it is read from
  // the model.
  rows_.reset(filteredSessions());
  Q_EMIT listChanged();
}

void TaskCenterView::setSearchText(const QString& text) {
  if (text == searchText_) return;
  searchText_ = text;
  refresh();
}

void TaskCenterView::setShowsTrash(bool on) {
  if (on == showsTrash_) return;
  showsTrash_ = on;
  refresh();
  // The confirmation's title, message and button depend on the trash mode, so their bindings need
  // this signal besides the list's own.
  Q_EMIT alertChanged();
}

QString TaskCenterView::subtitle() const {
  return showsTrash_ ? QStringLiteral("项目将在移入废纸篓 30 天后自动删除，不会删除原始媒体文件。")
                     : QStringLiteral("任务自动保存在这台电脑，关闭顶部标签不会删除项目。");
}

QString TaskCenterView::emptyMessage() const {
  if (!searchText_.isEmpty()) return QStringLiteral("没有找到匹配的任务");
  return showsTrash_ ? QStringLiteral("废纸篓是空的") : QStringLiteral("还没有保存的任务");
}

QString TaskCenterView::trashChipTitle() const {
  return QStringLiteral("废纸篓 ") + QString::number(workspace_ ? workspace_->trashedSessions().size() : 0);
}

bool TaskCenterView::canEmptyTrash() const { return workspace_ != nullptr && !workspace_->trashedSessions().empty(); }

bool TaskCenterView::canCreateTask() const {
  // With 9 tasks open a tenth may still be made; with 10 open this is false.
  return workspace_ != nullptr && workspace_->openSessionIDs().size() <= 9;
}

QString TaskCenterView::alertTitle() const {
  if (showsTrash_) return QStringLiteral("清空废纸篓？");
  return selected_.isEmpty() ? QStringLiteral("清空任务？") : QStringLiteral("移入废纸篓？");
}

QString TaskCenterView::alertMessage() const {
  if (showsTrash_) return QStringLiteral("废纸篓中的任务记录将永久删除，原始媒体文件不会被删除。");
  return selected_.isEmpty()
             ? QStringLiteral("所有已保存任务、字幕、校对、翻译和样式记录将被清空。原始媒体文件不会被删除。")
             : QStringLiteral("选中的任务将移入废纸篓，原始媒体文件不会被删除。");
}

QString TaskCenterView::alertButton() const {
  if (showsTrash_) return QStringLiteral("永久删除");
  return selected_.isEmpty() ? QStringLiteral("清空") : QStringLiteral("移入废纸篓");
}

void TaskCenterView::close() {
  if (services_.dismiss) services_.dismiss();
}

void TaskCenterView::newTask() {
  if (workspace_ == nullptr || !canCreateTask()) return;
  workspace_->newTask();
  close();
}

// One button with three outcomes: outside selection mode it enters it, with nothing selected it
// leaves it, and with a selection it raises the confirmation. Nothing is removed here.
void TaskCenterView::pressSelection() {
  if (!selectionMode_) {
    selectionMode_ = true;
    Q_EMIT selectionChanged();
    rows_.refreshAll();
  } else if (selected_.isEmpty()) {
    selectionMode_ = false;
    Q_EMIT selectionChanged();
    rows_.refreshAll();
  } else {
    confirmsClearAll_ = true;
    Q_EMIT alertChanged();
  }
}

void TaskCenterView::selectAll() {
  selectionMode_ = true;
  // Clearing first makes the selection exactly the rows that pass the current search: if A was
  // picked and the search now shows B and C, the result is B and C.
  selected_.clear();
  for (const TaskWorkspace::Session& session : filteredSessions()) selected_.insert(session->id());
  Q_EMIT selectionChanged();
  Q_EMIT alertChanged();
  rows_.refreshAll();
}

void TaskCenterView::pressClear() {
  confirmsClearAll_ = true;
  Q_EMIT alertChanged();
}

void TaskCenterView::cancelClearAll() {
  if (!confirmsClearAll_) return;
  confirmsClearAll_ = false;
  Q_EMIT alertChanged();
}

void TaskCenterView::confirmClearAll() {
  if (!confirmsClearAll_) return;
  // The flag drops before the work starts, so a second confirm returns at the guard above and the
  // clearing runs once.
  confirmsClearAll_ = false;
  Q_EMIT alertChanged();
  performClearAll();
}

// Trash mode takes precedence over any selection, and an empty selection outside the trash means
// all tasks. The order of these branches must match the one in the alert texts, or the user would
// confirm something other than what happens. Selected tasks are matched against the full saved
// list, so those hidden by a search are moved too.
void TaskCenterView::performClearAll() {
  if (workspace_ != nullptr) {
    if (showsTrash_) {
      workspace_->emptyTrash();
    } else if (!selected_.isEmpty()) {
      // The tasks still saved now, in list order; vanished ids are ignored.
      for (const TaskWorkspace::Session& session : workspace_->savedSessions())
        if (selected_.contains(session->id())) workspace_->moveToTrash(session.get());
    } else {
      workspace_->removeAllTasks();
    }
  }
  // Runs in every case, even when the workspace is gone, so the bulk action ends outside selection
  // mode.
  clearSelection();
}

void TaskCenterView::clearSelection() {
  selectionMode_ = false;
  selected_.clear();
  Q_EMIT selectionChanged();
  Q_EMIT alertChanged();
  rows_.refreshAll();
}

TaskWorkspace::Session TaskCenterView::find(const QString& id) const {
  // The workspace pointer turns null when the workspace is destroyed, so callers that get a
  // session back may use the workspace directly.
  return workspace_ != nullptr ? workspace_->session(QUuid(id)) : nullptr;
}

void TaskCenterView::toggleSelection(const QString& id) {
  const TaskWorkspace::Session session = find(id);
  if (session == nullptr || showsTrash_ || !selectionMode_) return;
  // The set's remove reports whether the id was there, so one call both tests and deselects; the
  // insert runs just for an id that was not selected.
  if (!selected_.remove(session->id())) selected_.insert(session->id());
  Q_EMIT selectionChanged();
  rows_.refreshAll();
}

void TaskCenterView::open(const QString& id) {
  const TaskWorkspace::Session session = find(id);
  if (session == nullptr || session->deletedAt()) return;
  // The sheet closes when the workspace reports success; otherwise it stays up.
  if (workspace_->open(session.get())) close();
}

void TaskCenterView::doubleClicked(const QString& id) {
  if (!showsTrash_) open(id);
}

void TaskCenterView::restore(const QString& id) {
  const TaskWorkspace::Session session = find(id);
  if (session == nullptr || !session->deletedAt()) return;
  if (workspace_->restoreFromTrash(session.get())) close();
}

void TaskCenterView::revealMedia(const QString& id) {
  const TaskWorkspace::Session session = find(id);
  // There is no check for the trash here, so a trashed task's media can be revealed as well.
  if (session == nullptr || !session->mediaURL()) return;
  (services_.revealer != nullptr ? *services_.revealer : FileRevealer::system()).reveal({*session->mediaURL()});
}

void TaskCenterView::askMoveToTrash(const QString& id) {
  const TaskWorkspace::Session session = find(id);
  if (session == nullptr || session->deletedAt()) return;
  // Just the id is kept, not the session, so an open question does not keep the task alive.
  confirmsTrash_ = session->id();
  Q_EMIT rowAlertChanged();
}

void TaskCenterView::askDeletePermanently(const QString& id) {
  const TaskWorkspace::Session session = find(id);
  if (session == nullptr || !session->deletedAt()) return;
  confirmsDelete_ = session->id();
  Q_EMIT rowAlertChanged();
}

void TaskCenterView::answerRowAlert(bool confirmed) {
  // Both pending ids are taken and cleared before the signal, so listeners see the question closed
  // whatever the answer was. The tasks are then looked up afresh, since they may have gone while
  // the question was open.
  const QUuid trash = std::exchange(confirmsTrash_, QUuid());
  const QUuid gone = std::exchange(confirmsDelete_, QUuid());
  Q_EMIT rowAlertChanged();
  if (!confirmed || workspace_ == nullptr) return;
  if (const TaskWorkspace::Session session = workspace_->session(trash)) workspace_->moveToTrash(session.get());
  if (const TaskWorkspace::Session session = workspace_->session(gone)) workspace_->deletePermanently(session.get());
}

void TaskCenterView::startRenaming(const QString& id) {
  const TaskWorkspace::Session session = find(id);
  if (session == nullptr || showsTrash_ || session->deletedAt()) return;
  renaming_ = session->id();
  // The id and start text are in place before the signals, and the focus request comes last, once
  // the row has been told to show its field.
  renameText_ = TaskCenterRow::renameStartText(*session);
  Q_EMIT renameChanged();
  rows_.refreshAll();
  Q_EMIT renameFocusRequested();
}

void TaskCenterView::setRenameText(const QString& text) {
  if (text == renameText_) return;
  renameText_ = text;
  Q_EMIT renameChanged();
}

void TaskCenterView::commitRename() {
  if (renaming_.isNull()) return;  // Return and the focus loss after it commit once
  // Clearing the id before renaming means a commit triggered by the signals below finds nothing
  // left to do.
  const QUuid id = std::exchange(renaming_, QUuid());
  const QString name = renameText_.trimmed();
  const TaskWorkspace::Session session = workspace_ != nullptr ? workspace_->session(id) : nullptr;
  if (session != nullptr && !name.isEmpty()) workspace_->rename(session.get(), name);
  // The text is read back from the task, so a blank entry, which is not applied, falls back to the
  // title it had.
  renameText_ = session != nullptr ? session->displayTitle() : QString();
  Q_EMIT renameChanged();
  rows_.refreshAll();
}

void TaskCenterView::presentRenameAlert(const QString& id) {
  const TaskWorkspace::Session session = find(id);
  if (session == nullptr || session->deletedAt()) return;
  renameDialog_ = session->id();
  renameDialogText_ = TaskCenterRow::renameStartText(*session);
  Q_EMIT rowAlertChanged();
}

// The typed text arrives as an argument and the stored start text stays untouched. The dialog id
// is cleared first, so cancelling or a blank name also closes the dialog and leaves the title
// alone.
void TaskCenterView::answerRenameAlert(bool save, const QString& text) {
  const QUuid id = std::exchange(renameDialog_, QUuid());
  Q_EMIT rowAlertChanged();
  if (!save || workspace_ == nullptr) return;
  const QString name = text.trimmed();
  if (name.isEmpty()) return;
  if (const TaskWorkspace::Session session = workspace_->session(id)) workspace_->rename(session.get(), name);
}

}  // namespace vorlane
