/*
 * Works out the footer's titles and flags on demand from the workbench and its session, keeping no
 * copy of their state. A single changed signal serves all the derived properties, so a binding
 * re-reads them whenever one of the sources moves. Commands run the other way, to the session or
 * to the workbench's commitDrafts, and do nothing while no workbench is set.
 */
#include "ui/workbench/workbench_footer_actions.h"

#include "core/cancellation_token.h"
#include "core/save_failures.h"
#include "session/project_session.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

namespace vorlane {

// This connection does not depend on a workbench, so it stays outside connections_ and survives
// every setWorkbench.
WorkbenchFooterActions::WorkbenchFooterActions(QObject* parent) : QObject(parent) {
  // Told from the store's thread; queued here.
  connect(&SaveFailures::shared(), &SaveFailures::changed, this, &WorkbenchFooterActions::changed);
}

WorkbenchFooterActions::WorkbenchFooterActions(ChineseSubtitleReviewView* workbench, QObject* parent)
    : WorkbenchFooterActions(parent) {
  setWorkbench(workbench);
}

void WorkbenchFooterActions::setWorkbench(ChineseSubtitleReviewView* workbench) {
  if (workbench_ == workbench) return;
  // The old connections go first, or the previous workbench would keep raising changed here. On
  // the first call the entries are empty connections, which disconnect ignores.
  for (QMetaObject::Connection& c : connections_) disconnect(c);
  workbench_ = workbench;
  if (workbench) {
    ProjectSession* session = &workbench->session();
    const auto notify = [this] { Q_EMIT changed(); };
    connections_[0] = connect(workbench, &ChineseSubtitleReviewView::hasUnsavedChangesChanged, this, notify);
    connections_[1] = connect(session, &ProjectSession::videoExportProgressChanged, this, notify);
    connections_[2] = connect(session, &ProjectSession::translatingChanged, this, notify);
    connections_[3] = connect(session, &ProjectSession::subtitleModeChanged, this, notify);
    connections_[4] = connect(session, &ProjectSession::targetLanguageChanged, this, notify);
    // Qt clears a QPointer before it emits destroyed, so the getters already see null when this
    // notification comes.
    connections_[5] = connect(workbench, &QObject::destroyed, this, notify);
  }
  Q_EMIT workbenchChanged();
  Q_EMIT changed();
}

bool WorkbenchFooterActions::embedded() const {
  return workbench_ && workbench_->presentation() == ChineseSubtitleReviewView::Presentation::embeddedWorkbench;
}

bool WorkbenchFooterActions::exportRunning() const {
  return workbench_ && workbench_->session().videoExportProgress().has_value();
}

bool WorkbenchFooterActions::showsStagedStatus() const {
  // While the tasks cannot be saved the edits are held in memory only, and
  // the window's notice says so: the note would say the opposite.
  return workbench_ && !exportRunning() && workbench_->hasUnsavedChanges() &&
         !SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace);
}

QString WorkbenchFooterActions::exportTitle() const {
  return workbench_ ? workbench_->session().exportButtonTitle() : QString();
}

bool WorkbenchFooterActions::exportEnabled() const {
  return workbench_ && !exportRunning() && !workbench_->session().translating();
}

bool WorkbenchFooterActions::showsSaveOnly() const {
  return workbench_ && workbench_->session().subtitleMode() == ProjectSession::SubtitleMode::bilingual;
}

QString WorkbenchFooterActions::mainButtonTitle() const {
  // showsSaveOnly is also false without a workbench, so this return guards the dereference below
  // as well as choosing the plain title.
  if (!showsSaveOnly()) return QStringLiteral("保存修改");
  return QStringLiteral("确认并生成") + Translator::displayName(workbench_->session().targetLanguage());
}

void WorkbenchFooterActions::requestExport() {
  // Asked again at the moment of the call, as an export or a translation may have begun since the
  // button was drawn.
  if (exportEnabled()) workbench_->session().requestExport();
}

void WorkbenchFooterActions::cancelExport() {
  if (!workbench_) return;
  if (const std::shared_ptr<CancellationToken>& task = workbench_->session().exportTask) task->cancel();
}

void WorkbenchFooterActions::saveOnly() {
  if (workbench_) workbench_->commitDrafts(false);
}

void WorkbenchFooterActions::confirm() {
  if (workbench_) workbench_->commitDrafts(true);
}

}  // namespace vorlane
