/*
 * Runs the preview screen around one embedded review workbench, which is rebuilt when the
 * session's review revision changes. State that must survive a rebuild, such as the find request
 * counter and whether the review is presented, is kept here and copied into the new workbench.
 * Toolbar presses are put off to the scheduler's next turn before they open an editor or a panel.
 * Replacing the reference script passes through a confirmation when the review holds edits, then
 * through the file chooser to the session.
 */
#include "ui/main_window/preview_export_view.h"

#include "appearance/skin_controller.h"
#include "session/project_session.h"
#include "stores/remote/app_glossary.h"
#include "ui/main_window/glossary_editor_sheet.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QFileInfo>

namespace vorlane {

const QStringList& PreviewExportView::scriptExtensions() {
  // Lower case and without a dot: runPanel() compares a file's lower-cased suffix with these, so
  // an entry in capitals would match nothing there.
  static const QStringList extensions{QStringLiteral("docx"), QStringLiteral("doc"), QStringLiteral("wps"),
                                      QStringLiteral("txt"), QStringLiteral("md")};
  return extensions;
}

TaskWorkspaceOpenPanelRequest PreviewExportView::scriptPanelRequest() {
  TaskWorkspaceOpenPanelRequest request;
  request.allowsMultipleSelection = false;
  request.allowedExtensions = scriptExtensions();
  request.prompt = QStringLiteral("更新字幕");
  request.message = QStringLiteral("选择一份新的参考文稿");
  return request;
}

void PreviewExportView::WorkbenchDeleter::operator()(ChineseSubtitleReviewView* view) const {
  // Deleted later: a workbench may be replaced from inside one of its own
  // session's signals; its hooks end when it goes.
  if (view != nullptr) view->deleteLater();
}

PreviewExportView::PreviewExportView(ProjectSession& session, Services services, QObject* parent)
    : QObject(parent), session_(&session), services_(std::move(services)) {
  // Must come before the connection below and before pressGlossary(), which dereferences the
  // pointer.
  if (services_.glossary == nullptr) services_.glossary = &AppGlossary::shared();
  connect(&session, &ProjectSession::itemsChanged, this, &PreviewExportView::refreshBadge);
  connect(&session, &ProjectSession::reviewDraftItemsChanged, this, &PreviewExportView::refreshBadge);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &PreviewExportView::refreshBadge);
  connect(&session, &ProjectSession::reportChanged, this, &PreviewExportView::scriptTitleChanged);
  connect(&session, &ProjectSession::reviewRevisionChanged, this, [this] {
    // A repeated signal for the revision already shown is ignored, so the workbench and what the
    // user is doing in it are kept.
    if (session_ != nullptr && session_->reviewRevision() != workbenchRevision_) buildWorkbench();
  });
  connect(services_.glossary, &AppGlossary::entriesChanged, this, &PreviewExportView::glossaryChanged);
  // Both are called directly because the connections above report only later changes.
  refreshBadge();
  buildWorkbench();
}

PreviewExportView::~PreviewExportView() {
  // A workbench that was told it appeared is also told it disappeared before it goes. release()
  // then bypasses the deleter, whose deleteLater() would leave it alive after this screen.
  if (appeared_ && workbench_ != nullptr) workbench_->disappeared();
  // The screen goes with its workbench.
  delete workbench_.release();
}

Scheduler& PreviewExportView::scheduler() const {
  return services_.scheduler != nullptr ? *services_.scheduler : Scheduler::main();
}

void PreviewExportView::refreshBadge() {
  if (session_ == nullptr) return;
  // Review draft items take precedence over the session's items, so the counts follow edits not
  // yet applied.
  SubtitleCountBadge next{session_->reviewDraftItems() ? *session_->reviewDraftItems() : session_->items(),
                          SkinController::shared().skin()};
  // The comparison spares a recount when neither items nor skin changed; a draft that merely
  // repeats the items changes nothing.
  if (badge_ && *badge_ == next) return;
  badge_ = std::move(next);
  // Read from badge_ because next has been moved from.
  counts_ = badge_->counts();
  ++countings_;
  Q_EMIT badgeChanged();
}

QString PreviewExportView::glossaryTitle() const {
  const std::size_t count = services_.glossary != nullptr ? services_.glossary->entries().size() : 0;
  return count == 0 ? QStringLiteral("词库") : QStringLiteral("词库 ") + QString::number(count);
}

QString PreviewExportView::scriptTitle() const {
  // Without a report the title speaks of replacing a script; only a report marked noScript offers
  // to add one.
  if (session_ != nullptr && session_->report() && session_->report()->noScript) return QStringLiteral("添加参考文稿");
  return QStringLiteral("更换参考文稿");
}

// Replaces the workbench in a fixed order: the old one is told it disappeared and let go, the new
// one receives the kept state, and only then is it told it appeared and announced.
void PreviewExportView::buildWorkbench() {
  if (session_ == nullptr) return;
  const bool wasShown = appeared_ && workbench_ != nullptr;
  if (wasShown) workbench_->disappeared();
  workbench_.reset();
  // Recorded before the view is made, so a reviewRevisionChanged arriving meanwhile with the same
  // number starts no second build.
  workbenchRevision_ = session_->reviewRevision();
  workbench_.reset(new ChineseSubtitleReviewView(*session_, ChineseSubtitleReviewView::Presentation::embeddedWorkbench,
                                                 services_.workbench));
  // Set before the connection below, so restoring the value does not report back here. Later
  // changes are stored and carried over to the next workbench.
  workbench_->setIsPresented(workbenchReviewPresented_);
  // The new workbench starts from the screen's counters and reacts only to
  // later changes.
  workbench_->setFindReplaceRequest(findReplaceRequest_);
  workbench_->setIssueJumpRequest(0);
  connect(workbench_.get(), &ChineseSubtitleReviewView::isPresentedChanged, this, [this] {
    if (workbench_ != nullptr) workbenchReviewPresented_ = workbench_->isPresented();
  });
  if (appeared_) workbench_->appeared();
  Q_EMIT workbenchChanged();
}

void PreviewExportView::appear() {
  // Repeated calls do nothing, so the workbench gets matching appeared() and disappeared() calls.
  if (appeared_) return;
  appeared_ = true;
  if (workbench_ != nullptr) workbench_->appeared();
}

void PreviewExportView::disappear() {
  if (!appeared_) return;
  appeared_ = false;
  if (workbench_ != nullptr) workbench_->disappeared();
}

void PreviewExportView::pressGlossary() {
  scheduler().nextTurn(
      [this] {
        // Checked inside the deferred call: of two quick presses, the second finds the flag set
        // and makes no second editor.
        if (session_ == nullptr || glossaryPresented_) return;
        // The editor's callback keeps this raw pointer, so the beeper must outlive the editor.
        Beeper* beeper = services_.workbench.beeper != nullptr ? services_.workbench.beeper : &Beeper::system();
        glossaryEditor_ = std::make_unique<GlossaryEditorSheet>(*session_, *services_.glossary,
                                                                [beeper] { beeper->beep(); });
        connect(glossaryEditor_.get(), &GlossaryEditorSheet::presentedChanged, this, [this] {
          if (glossaryEditor_ != nullptr && !glossaryEditor_->presented()) closeGlossaryEditor();
        });
        glossaryPresented_ = true;
        Q_EMIT glossaryEditorChanged();
      },
      this);
}

void PreviewExportView::closeGlossaryEditor() {
  if (!glossaryPresented_) return;
  // The flag falls before the signals, so a nested call returns at once. The first signal goes out
  // while the editor still exists, which lets bindings drop it before it is deleted.
  glossaryPresented_ = false;
  Q_EMIT glossaryEditorChanged();
  // The sheet may be closing from inside its own call.
  if (glossaryEditor_ != nullptr) glossaryEditor_.release()->deleteLater();
  Q_EMIT glossaryChanged();
}

void PreviewExportView::pressReferenceScript() {
  scheduler().nextTurn([this] { chooseNewReferenceScript(); }, this);
}

void PreviewExportView::pressFindReplace() {
  scheduler().nextTurn(
      [this] {
        // A request is a counter, not a flag, so pressing again is a new value even if the last
        // request was never reset. It counts on without a workbench, and the next one starts from
        // the current number.
        ++findReplaceRequest_;
        if (workbench_ != nullptr) workbench_->setFindReplaceRequest(findReplaceRequest_);
        Q_EMIT findReplaceRequestChanged();
      },
      this);
}

bool PreviewExportView::reviewHoldsEdits() const {
  // A draft equal to the items is not an edit: the user is asked only when there is something to
  // lose.
  return session_ != nullptr && session_->reviewDraftItems() && *session_->reviewDraftItems() != session_->items();
}

// An open confirmation blocks further presses. With edits, the method ends after asking, and
// confirmReplacement() carries on to the panel; without them the panel opens directly.
void PreviewExportView::chooseNewReferenceScript() {
  if (session_ == nullptr || confirmationPresented_) return;
  if (reviewHoldsEdits()) {
    confirmationPresented_ = true;
    Q_EMIT replacementConfirmationChanged();
    return;
  }
  runPanel();
}

void PreviewExportView::confirmReplacement() {
  if (!confirmationPresented_) return;
  confirmationPresented_ = false;
  Q_EMIT replacementConfirmationChanged();
  // The panel runs modally: not inside the alert's own button.
  scheduler().nextTurn([this] { runPanel(); }, this);
}

void PreviewExportView::cancelReplacement() {
  // Only the question is withdrawn; the draft and the current script stay as they are.
  if (!confirmationPresented_) return;
  confirmationPresented_ = false;
  Q_EMIT replacementConfirmationChanged();
}

void PreviewExportView::runPanel() {
  if (!services_.chooseFile) return;
  // The chooser may run a nested event loop or answer late, so the callback holds a guarded
  // pointer and checks both the screen and its session before use.
  QPointer<PreviewExportView> self(this);
  services_.chooseFile(scriptPanelRequest(), [self](const QStringList& files) {
    if (self == nullptr || self->session_ == nullptr || files.isEmpty()) return;
    const QString& file = files.front();
    // The panel offers only scripts; anything else a chooser hands back is
    // not one.
    if (!scriptExtensions().contains(QFileInfo(file).suffix().toLower())) return;
    self->session_->replaceReferenceScript(file, std::nullopt);
  });
}

}  // namespace vorlane
