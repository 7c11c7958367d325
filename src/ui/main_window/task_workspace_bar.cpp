/*
 * Mirrors the workspace's open tasks as a list of tab descriptions and sends tab clicks back to
 * the workspace. Clicks do not edit the list: the workspace's signals trigger a rebuild, which is
 * published when it differs from the last one. Tab width is derived from the measured strip width
 * and the number of tabs, so a change of either announces a new layout. The coachmark's one-time
 * flag is kept in the user defaults.
 */
#include "ui/main_window/task_workspace_bar.h"

#include "core/user_defaults.h"
#include "workspace/task_workspace.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

TaskWorkspaceBar::TaskWorkspaceBar(TaskWorkspace& workspace, UserDefaults* defaults, QObject* parent)
    : QObject(parent), workspace_(&workspace), defaults_(defaults != nullptr ? *defaults : UserDefaults::standard()) {
  // A missing value counts as not yet shown, so the coachmark appears on first use.
  didShowCoachmark_ = defaults_.boolValue(QString::fromLatin1(coachmarkKey)).value_or(false);
  connect(&workspace, &TaskWorkspace::changed, this, &TaskWorkspaceBar::refresh);
  connect(&workspace, &TaskWorkspace::sessionsChanged, this, &TaskWorkspaceBar::refresh);
  connect(&workspace, &TaskWorkspace::openSessionIDsChanged, this, &TaskWorkspaceBar::refresh);
  connect(&workspace, &TaskWorkspace::selectedIDChanged, this, &TaskWorkspaceBar::refresh);
  refresh();
}

int TaskWorkspaceBar::tabWidthFor(double measuredWidth, int tabCount) {
  // With 1000 measured, 954 remain beside the add button: 6 tabs get 159 each, while 4 would get
  // 238 and are capped at 210. A strip narrower than the button gives 0, and no tabs divides by 1.
  const double available = std::max(0.0, measuredWidth - addButtonWidth);
  const int width = static_cast<int>(std::floor(available / std::max(tabCount, 1)));
  return std::min(width, maximumTabWidth);
}

QString TaskWorkspaceBar::closeLabel(int taskNumber) {
  return QStringLiteral("关闭任务 ") + QString::number(taskNumber) + QStringLiteral("标签，项目不会删除");
}

void TaskWorkspaceBar::setMeasuredWidth(double width) {
  if (width == measuredWidth_) return;
  measuredWidth_ = width;
  Q_EMIT layoutChanged();
}

bool TaskWorkspaceBar::atLimit() const {
  // Counts all open ids, not the tabs drawn, so open tasks left out of the strip still use up the
  // limit.
  return workspace_ != nullptr && static_cast<int>(workspace_->openSessionIDs().size()) >= TaskWorkspace::tabLimit;
}

QString TaskWorkspaceBar::addTooltip() const {
  return atLimit() ? QStringLiteral("最多同时打开 10 个任务，请先关闭一个标签") : QStringLiteral("新建任务");
}

QString TaskWorkspaceBar::addAccessibleName() const {
  return atLimit() ? QStringLiteral("已打开 10 个任务") : QStringLiteral("新建任务");
}

void TaskWorkspaceBar::refresh() {
  QVariantList tabs;
  if (workspace_ != nullptr) {
    const QUuid& selected = workspace_->selectedID();
    // Numbers are positions counted from 1 on each rebuild, so closing tab 2 turns tab 3 into tab
    // 2.
    int number = 0;
    for (const TaskWorkspace::Session& session : workspace_->openSessionsWithContent()) {
      ++number;
      const QString title = session->displayTitle();
      tabs.append(QVariantMap{
          {QStringLiteral("id"), session->id().toString(QUuid::WithoutBraces)},
          {QStringLiteral("number"), number},
          {QStringLiteral("numberText"), QStringLiteral("任务 ") + QString::number(number)},
          {QStringLiteral("title"), title},
          {QStringLiteral("selected"), session->id() == selected},
          {QStringLiteral("closeLabel"), closeLabel(number)},
          {QStringLiteral("accessibleName"), QStringLiteral("任务 ") + QString::number(number) + QStringLiteral("，") + title},
      });
    }
  }
  // Must be worked out before the move below replaces the old list.
  const bool countChanged = tabs.size() != tabs_.size();
  // Several workspace signals lead here, and an identical list stops at this point so the tabs are
  // not redrawn for nothing.
  if (tabs == tabs_) return;
  tabs_ = std::move(tabs);
  Q_EMIT tabsChanged();
  if (countChanged) Q_EMIT layoutChanged();
}

void TaskWorkspaceBar::select(const QString& id) {
  if (workspace_ == nullptr) return;
  const QUuid uuid(id);
  // An id the workspace does not know is ignored, so a click on a tab whose task has just gone
  // leaves the selection as it is.
  if (workspace_->session(uuid) != nullptr) workspace_->setSelectedID(uuid);
}

void TaskWorkspaceBar::close(const QString& id) {
  if (workspace_ == nullptr) return;
  if (const TaskWorkspace::Session session = workspace_->session(QUuid(id))) workspace_->closeTab(session.get());
}

void TaskWorkspaceBar::newTask() {
  if (workspace_ != nullptr) workspace_->newTask();
}

void TaskWorkspaceBar::dismissCoachmark() {
  if (didShowCoachmark_) return;
  // The flag is set before saving and signalling, so a repeated dismissal returns above without a
  // second write.
  didShowCoachmark_ = true;
  defaults_.set(QString::fromLatin1(coachmarkKey), true, SaveFailures::Changes::programs);
  Q_EMIT coachmarkChanged();
}

}  // namespace vorlane
