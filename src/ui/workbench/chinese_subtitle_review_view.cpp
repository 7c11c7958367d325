/*
 * Keeps the review workbench's editable line drafts and moves them between the session, the undo
 * history and the list models. The constructor copies the session's lines into drafts, and an edit
 * then calls pushUndoSnapshot before it changes them and stages the result back as the session's
 * review fields. Undo and redo swap whole snapshots and stage again, while commitDrafts hands the
 * non-blank lines to the session and rebuilds the drafts from what it accepted. Main-track lines
 * and overlay lines live in separate lists with separate selections, and the session's style
 * target is derived from whichever is selected.
 */
#include "ui/workbench/chinese_subtitle_review_view.h"

#include "core/scheduler.h"
#include "core/text_util.h"
#include "session/project_session.h"
#include "ui/timeline/qt_media_backend.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "ui/workbench/workbench_fine_tune_panel.h"
#include "ui/workbench/workbench_timeline.h"
#include "ui/workbench/workbench_transport.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// Lines closer than this are joined when the workbench opens.
constexpr double kSmallGap = 0.1;

// Fills the services the caller left null with the shared instances and keeps the ones it passed.
// It runs in the constructor's initializer list because the constructor body dereferences the
// scheduler and media backend straight away.
WorkbenchServices withDefaults(WorkbenchServices services) {
  if (!services.scheduler) services.scheduler = &Scheduler::main();
  if (!services.beeper) services.beeper = &Beeper::system();
  if (!services.mediaBackend) services.mediaBackend = &QtMediaBackend::shared();
  return services;
}

std::optional<QUrl> mediaFileURL(const ProjectSession& session) {
  if (!session.mediaURL()) return std::nullopt;
  // A local file is stored as its absolute path.
  const QString& location = *session.mediaURL();
  // A leading slash decides the case: "/clips/a#1.mp4" goes through fromLocalFile, which keeps the
  // # as part of the file name, where QUrl's own parser would take it as the start of a fragment.
  // Other text is parsed as a URL.
  return location.startsWith(u'/') ? QUrl::fromLocalFile(location) : QUrl(location);
}

}  // namespace

QString ChineseSubtitleReviewView::rawValue(WorkbenchPanel panel) {
  return panel == WorkbenchPanel::recognition ? QStringLiteral("字幕识别") : QStringLiteral("字幕样式");
}

// Compares against rawValue instead of repeating the strings, so the two directions cannot
// disagree.
std::optional<ChineseSubtitleReviewView::WorkbenchPanel> ChineseSubtitleReviewView::workbenchPanelFromRaw(
    const QString& raw) {
  // A panel added to the enum has to be added to this list too, or its raw value yields nullopt.
  for (WorkbenchPanel panel : {WorkbenchPanel::recognition, WorkbenchPanel::style})
    if (rawValue(panel) == raw) return panel;
  return std::nullopt;
}

ChineseSubtitleReviewView::ChineseSubtitleReviewView(ProjectSession& session, Presentation presentation,
                                                     WorkbenchServices services, QObject* parent)
    : QObject(parent),
      session_(session),
      liveSession_(&session),
      presentation_(presentation),
      services_(withDefaults(services)) {
  // Without probed media info the player starts with a duration of 0.
  const double duration = session.mediaInfo ? session.mediaInfo->duration : 0.0;
  audioPlayer_ = new SubtitleReviewAudioPlayer(mediaFileURL(session), duration, *services_.scheduler,
                                               *services_.mediaBackend, this);
  // Both list models must exist before loadFromSession, which fills them.
  draftList_ = new SubtitleReviewDraftListModel(this);
  overlayList_ = new SubtitleReviewDraftListModel(this);
  loadFromSession();
  // The risky line indices are derived from the report, so a new report drops them and they are
  // built again when next needed.
  connect(&session_, &ProjectSession::reportChanged, this, [this] {
    riskIndices_.reset();
    Q_EMIT toolbarChanged();
  });
  connect(this, &ChineseSubtitleReviewView::draftsChanged, this, &ChineseSubtitleReviewView::toolbarChanged);
  connect(&session_, &ProjectSession::resolutionChanged, this, &ChineseSubtitleReviewView::layoutChanged);
}

ChineseSubtitleReviewView::~ChineseSubtitleReviewView() {
  // They watch this workbench: gone before its members are (the panel
  // watches the transport too, so it goes first).
  delete fineTune_;
  // These models are made on first use, so a pointer may still be null here, which delete accepts.
  delete transport_;
  delete timeline_;
  cancelPendingCharStyleStage();
  releaseItemStyleHook();
}

// Lines staged earlier win over the session's committed items, so reopening the workbench
// continues unfinished edits.
void ChineseSubtitleReviewView::loadFromSession() {
  const ProjectSession& s = session_;
  std::vector<SubtitleItem> source = s.reviewDraftItems() ? *s.reviewDraftItems() : s.items();
  for (std::size_t i = 0; i + 1 < source.size(); ++i) {
    // Only a small positive gap closes: a line ending at 2.00 before one starting at 2.08 now ends
    // at 2.08, a pause of 0.5 s stays, and an overlap, whose gap is negative, is left alone.
    const double gap = source[i + 1].start - source[i].end;
    if (gap > 0 && gap <= kSmallGap) source[i].end = source[i + 1].start;
  }

  SubtitleReviewDrafts drafts;
  drafts.reserve(static_cast<qsizetype>(source.size()));
  const auto& sourceIndices = s.reviewDraftSourceIndices();
  const auto& translationSources = s.reviewDraftTranslationSources();
  for (std::size_t i = 0; i < source.size(); ++i) {
    const SubtitleItem& item = source[i];
    const int index = static_cast<int>(i);
    SubtitleReviewDraft draft(item.text, item.start, item.end,
                              sourceIndices && i < sourceIndices->size() ? (*sourceIndices)[i] : index);
    // A staged entry is taken as it is, even when it is empty. Without one, a session that has
    // translations counts the line's present text as the text that was translated.
    if (translationSources && i < translationSources->size())
      draft.setTranslationSourceText((*translationSources)[i]);
    else if (s.english())
      draft.setTranslationSourceText(item.text);
    draft.setStyleOverride(item.styleOverride);
    draft.setCharStyles(item.charStyles);
    drafts.append(std::move(draft));
  }

  // Loading writes nothing to the session, so this baseline is the session as it was found,
  // without the gaps joined above.
  captureDiscardState();

  SubtitleReviewDrafts overlays;
  int highestTrack = SubtitleReviewDraft::kMainTrack;
  bool first = true;
  for (const SubtitleItem& item : s.overlayItems()) {
    // Overlay lines have no source item, which the index -1 records.
    SubtitleReviewDraft overlay(item.text, item.start, item.end, -1);
    overlay.setStyleOverride(item.styleOverride);
    overlay.setCharStyles(item.charStyles);
    overlay.setTrack(std::max(item.track, SubtitleReviewDraft::kMainTrack));
    overlays.append(std::move(overlay));
    highestTrack = first ? item.track : std::max(highestTrack, item.track);
    first = false;
  }
  // There are at least two extra tracks: a highest track of 3 or less gives 2, and a highest track
  // of 4 gives 3.
  extraTrackCount_ = std::max(2, highestTrack - 1);

  // Assigned directly instead of through setDrafts and setOverlayDrafts, so loading emits no
  // change signals.
  drafts_ = std::move(drafts);
  overlayDrafts_ = std::move(overlays);
  draftList_->setDrafts(drafts_);
  overlayList_->setDrafts(overlayDrafts_);
}

// Taken on load and again after a successful commit, so discarding goes back to the later of the
// two.
void ChineseSubtitleReviewView::captureDiscardState() {
  const ProjectSession& s = session_;
  discardState_ = SubtitleReviewDiscardState{s.reviewDraftItems(), s.reviewDraftSourceIndices(),
                                             s.reviewDraftTranslationSources(), s.english(),
                                             s.chineseConfirmed(), s.overlayItems()};
}

// Like the setters below that compare first, it signals only a real change, so a binding that
// writes the same value back ends here.
void ChineseSubtitleReviewView::setIsPresented(bool presented) {
  if (isPresented_ == presented) return;
  isPresented_ = presented;
  Q_EMIT isPresentedChanged();
}

// What counts is that the number differs: going from 4 to 5 signals a request, writing 5 again
// does not.
void ChineseSubtitleReviewView::setFindReplaceRequest(int request) {
  if (findReplaceRequest_ == request) return;
  findReplaceRequest_ = request;
  Q_EMIT findReplaceRequestChanged();
}

void ChineseSubtitleReviewView::setIssueJumpRequest(int request) {
  if (issueJumpRequest_ == request) return;
  issueJumpRequest_ = request;
  Q_EMIT issueJumpRequestChanged();
}

// Replaces the lines without comparing, recording an undo step or staging; those are the caller's
// part. The list model is updated before the signal, so listeners find it and drafts() in
// agreement.
void ChineseSubtitleReviewView::setDrafts(SubtitleReviewDrafts drafts) {
  drafts_ = std::move(drafts);
  draftList_->setDrafts(drafts_);
  Q_EMIT draftsChanged();
}

void ChineseSubtitleReviewView::setOverlayDrafts(SubtitleReviewDrafts overlays) {
  overlayDrafts_ = std::move(overlays);
  overlayList_->setDrafts(overlayDrafts_);
  Q_EMIT overlayDraftsChanged();
}

void ChineseSubtitleReviewView::setExtraTrackCount(int count) {
  if (extraTrackCount_ == count) return;
  extraTrackCount_ = count;
  Q_EMIT extraTrackCountChanged();
}

void ChineseSubtitleReviewView::setActiveTrack(int track) {
  if (activeTrack_ == track) return;
  activeTrack_ = track;
  Q_EMIT activeTrackChanged();
}

// The set and the focused line change under one signal, so listeners do not see one without the
// other. The overlay selection is untouched.
void ChineseSubtitleReviewView::setSelection(QSet<QUuid> ids, std::optional<QUuid> focused) {
  if (selectedSubtitleIDs_ == ids && selectedSubtitleID_ == focused) return;
  selectedSubtitleIDs_ = std::move(ids);
  selectedSubtitleID_ = focused;
  Q_EMIT selectionChanged();
}

void ChineseSubtitleReviewView::setSelectedOverlayID(std::optional<QUuid> id) {
  if (selectedOverlayID_ == id) return;
  selectedOverlayID_ = id;
  Q_EMIT selectedOverlayIDChanged();
}

void ChineseSubtitleReviewView::setHasUnsavedChanges(bool unsaved) {
  if (hasUnsavedChanges_ == unsaved) return;
  hasUnsavedChanges_ = unsaved;
  Q_EMIT hasUnsavedChangesChanged();
}

// The three review lists run parallel: entry i of each belongs to the same line, which is how
// loadFromSession reads them back.
void ChineseSubtitleReviewView::stageDraftsToSession() {
  syncOverlayDraftsToSession();
  std::vector<SubtitleItem> items = SubtitleReviewDraft::mainTrackItems(drafts_);
  std::vector<int> sourceIndices;
  std::vector<std::optional<QString>> translationSources;
  sourceIndices.reserve(items.size());
  translationSources.reserve(items.size());
  for (const SubtitleReviewDraft& draft : std::as_const(drafts_)) {
    sourceIndices.push_back(draft.sourceIndex());
    translationSources.push_back(draft.translationSourceText());
  }
  session_.setReviewDraftItems(std::move(items));
  session_.setReviewDraftSourceIndices(std::move(sourceIndices));
  session_.setReviewDraftTranslationSources(std::move(translationSources));
}

void ChineseSubtitleReviewView::syncOverlayDraftsToSession() {
  std::vector<SubtitleItem> items;
  items.reserve(static_cast<std::size_t>(overlayDrafts_.size()));
  for (const SubtitleReviewDraft& overlay : overlayDrafts_) items.push_back(overlay.item(true));
  // A stable sort keeps overlays with equal starts in their list order, so staging unchanged lines
  // gives the same sequence and compares equal below.
  std::stable_sort(items.begin(), items.end(),
                   [](const SubtitleItem& a, const SubtitleItem& b) { return a.start < b.start; });
  const std::vector<SubtitleItem>& current = session_.overlayItems();
  // The sizes go first because std::equal takes its length from items alone and would read past
  // the end of a shorter current list.
  const bool same = current.size() == items.size() &&
                    std::equal(items.begin(), items.end(), current.begin(), sameStagedItem);
  if (!same) session_.setOverlayItems(std::move(items));
}

void ChineseSubtitleReviewView::syncOverlayStyleSelection() {
  // Stays null also when the selected id is no longer in the list; the main-track branch then
  // applies.
  const SubtitleReviewDraft* overlay = nullptr;
  if (selectedOverlayID_) {
    for (const SubtitleReviewDraft& candidate : overlayDrafts_) {
      if (candidate.id() == *selectedOverlayID_) {
        overlay = &candidate;
        break;
      }
    }
  }
  if (overlay) {
    // -1 is no valid line position, so it marks an overlay target. Here and below the session is
    // written only where its value differs.
    if (session_.styleSelection() != std::vector<int>{-1}) session_.setStyleSelection({-1});
    const FCPXMLGenerator::Style style = overlay->styleOverride().value_or(session_.style());
    if (!session_.selectedOverlayStyle() || !(*session_.selectedOverlayStyle() == style))
      session_.setSelectedOverlayStyle(style);
    SubtitleItem item = overlay->item(true);
    const auto& shown = session_.selectedOverlayItem();
    if (!shown || shown->text != item.text || shown->styleOverride != item.styleOverride ||
        shown->start != item.start || shown->end != item.end)
      session_.setSelectedOverlayItem(std::move(item));
    return;
  }
  if (session_.selectedOverlayStyle()) session_.setSelectedOverlayStyle(std::nullopt);
  if (session_.selectedOverlayItem()) session_.setSelectedOverlayItem(std::nullopt);
  std::vector<int> positions;
  // Walking the lines instead of the id set gives ascending positions, such as {1, 3}, so the
  // comparison below does not depend on the set's order.
  for (qsizetype position = 0; position < drafts_.size(); ++position)
    if (selectedSubtitleIDs_.contains(std::as_const(drafts_)[position].id()))
      positions.push_back(static_cast<int>(position));
  if (session_.styleSelection() != positions) session_.setStyleSelection(std::move(positions));
}

void ChineseSubtitleReviewView::selectOverlayDraft(const QUuid& id) {
  setSelection({}, std::nullopt);
  setSelectedOverlayID(id);
  // Editing one overlay must not restyle every line, so the scope narrows; the flag remembers that
  // this selection caused it.
  if (session_.styleScope() == ProjectSession::StyleScope::all) {
    session_.setStyleScope(ProjectSession::StyleScope::selected);
    overlayChangedStyleScope_ = true;
  }
  syncOverlayStyleSelection();
  for (const SubtitleReviewDraft& overlay : std::as_const(overlayDrafts_)) {
    if (overlay.id() != id) continue;
    seekToLineStart(overlay.start());
    break;
  }
}

void ChineseSubtitleReviewView::seekToLineStart(double start) {
  const double clock = audioPlayer_->clock()->time();
  // With the clock at 10.00, a line starting at 10.03 leaves the playhead where it is, and one
  // starting at 10.50 moves it.
  if (std::abs(clock - start) <= kSeekDistance) return;
  const double target = audioPlayer_->clampedTime(start);
  // A start beyond the media is clamped, possibly to the time the clock already shows. Publishing
  // is then skipped, but the seek is still sent.
  if (std::abs(clock - target) > SubtitleReviewAudioPlayer::kMoveStep) audioPlayer_->publishClockTime(target);
  audioPlayer_->seek(target);
}

void ChineseSubtitleReviewView::dropStaleOverlaySelection() {
  if (!selectedOverlayID_) return;
  for (const SubtitleReviewDraft& overlay : std::as_const(overlayDrafts_))
    if (overlay.id() == *selectedOverlayID_) return;
  setSelectedOverlayID(std::nullopt);
}

// Selection, active track and extra track count are not part of a snapshot, so undo does not bring
// them back.
SubtitleReviewWorkbenchSnapshot ChineseSubtitleReviewView::snapshot() const {
  return SubtitleReviewWorkbenchSnapshot{drafts_, session_.english(), session_.chineseConfirmed(), overlayDrafts_};
}

void ChineseSubtitleReviewView::pushUndoSnapshot(bool unconfirmChinese, bool stage,
                                                 const std::optional<QString>& mergeKey) {
  // The monotonic clock keeps the merge window independent of changes to the system time.
  if (editHistory_.notePush(mergeKey, services_.scheduler->clock().monotonic())) {
    editHistory_.record(snapshot());
    Q_EMIT historyChanged();
  }
  setHasUnsavedChanges(true);
  // Comes after the snapshot, which still holds the confirmed state, so undoing the edit restores
  // the confirmation as well.
  if (unconfirmChinese && session_.chineseConfirmed()) session_.setChineseConfirmed(false);
  if (stage) stageDraftsToSession();
}

void ChineseSubtitleReviewView::restore(SubtitleReviewWorkbenchSnapshot restored) {
  setDrafts(std::move(restored.drafts));
  setOverlayDrafts(std::move(restored.overlays));
  // Has to follow setOverlayDrafts, since it looks for the selected id in the restored list.
  dropStaleOverlaySelection();
  if (session_.english() != restored.translations) session_.setEnglish(std::move(restored.translations));
  if (session_.chineseConfirmed() != restored.chineseConfirmed)
    session_.setChineseConfirmed(restored.chineseConfirmed);
  // Set even when undo arrives back at the committed lines, because nothing is compared with the
  // baseline.
  setHasUnsavedChanges(true);
  stageDraftsToSession();
}

void ChineseSubtitleReviewView::undo() {
  if (editHistory_.undoStack.empty()) return;
  // Ends the merging run, so the next edit starts its own step even under the same key.
  editHistory_.breakGrouping();
  // Taken before anything is restored. With A and B on the undo stack and C on screen, C goes to
  // the redo stack and B is shown, leaving A to undo.
  SubtitleReviewWorkbenchSnapshot current = snapshot();
  SubtitleReviewWorkbenchSnapshot restored = std::move(editHistory_.undoStack.back());
  editHistory_.undoStack.pop_back();
  editHistory_.redoStack.push_back(std::move(current));
  // The stacks are final at this point, but the lines are still the old ones until restore runs.
  Q_EMIT historyChanged();
  restore(std::move(restored));
}

// The mirror of undo: continuing its example, C comes back on screen and B returns to the undo
// stack.
void ChineseSubtitleReviewView::redo() {
  if (editHistory_.redoStack.empty()) return;
  editHistory_.breakGrouping();
  SubtitleReviewWorkbenchSnapshot current = snapshot();
  SubtitleReviewWorkbenchSnapshot restored = std::move(editHistory_.redoStack.back());
  editHistory_.redoStack.pop_back();
  editHistory_.undoStack.push_back(std::move(current));
  Q_EMIT historyChanged();
  restore(std::move(restored));
}

void ChineseSubtitleReviewView::commitDrafts(bool confirmChinese) {
  // Brings forward a delayed character-style staging, which would otherwise run after the commit.
  flushPendingCharStyleStage();
  // A message present after the commit is read as a refusal, so an old one has to go first.
  session_.setErrorMessage(std::nullopt);
  QSet<QUuid> blank;
  for (const SubtitleReviewDraft& draft : std::as_const(drafts_))
    if (!TextUtil::containsSubtitleContent(draft.text())) blank.insert(draft.id());
  // Lines and translations are filtered together to keep their rows aligned.
  RemovedDrafts kept = removingDrafts(blank, drafts_, session_.english());

  std::vector<SubtitleItem> items = SubtitleReviewDraft::mainTrackItems(kept.drafts);
  std::vector<int> sourceIndices;
  std::vector<std::optional<QString>> translationSources;
  for (const SubtitleReviewDraft& draft : std::as_const(kept.drafts)) {
    sourceIndices.push_back(draft.sourceIndex());
    translationSources.push_back(draft.translationSourceText());
  }
  // Copied, not moved: items and sourceIndices are needed again by applyReviewedItems.
  session_.setReviewDraftItems(items);
  session_.setReviewDraftSourceIndices(sourceIndices);
  session_.setReviewDraftTranslationSources(std::move(translationSources));
  if (session_.english() != kept.translations) session_.setEnglish(kept.translations);

  // Line for line: the commit keeps each translation its line's Chinese
  // still answers to, and drops only the others.
  const bool handOn = kept.translations && kept.translations->size() == kept.drafts.size();
  // If 4 lines remain but there are 3 translations, rows cannot be paired, and none are handed
  // over.
  session_.applyReviewedItems(items, sourceIndices, confirmChinese,
                              handOn ? kept.translations : std::optional<QStringList>());
  // Comes before the error check, so after a refusal the workbench shows the same lines that were
  // staged, without the blank ones. The unsaved flag then keeps its value.
  setDrafts(std::move(kept.drafts));
  if (session_.errorMessage()) return;

  setHasUnsavedChanges(false);
  // The new drafts come from the session's own items, and each takes its position there as its
  // source index.
  const std::vector<SubtitleItem>& committed = session_.items();
  std::vector<int> positions;
  std::vector<std::optional<QString>> ownTexts;
  SubtitleReviewDrafts rebased;
  rebased.reserve(static_cast<qsizetype>(committed.size()));
  // Asked again after the commit, which may have dropped the translations.
  const bool translated = session_.english().has_value();
  for (std::size_t i = 0; i < committed.size(); ++i) {
    const SubtitleItem& item = committed[i];
    positions.push_back(static_cast<int>(i));
    ownTexts.emplace_back(item.text);
    SubtitleReviewDraft draft(item.text, item.start, item.end, static_cast<int>(i));
    draft.setStyleOverride(item.styleOverride);
    draft.setCharStyles(item.charStyles);
    if (translated) draft.setTranslationSourceText(item.text);
    rebased.append(std::move(draft));
  }
  session_.setReviewDraftItems(committed);
  session_.setReviewDraftSourceIndices(std::move(positions));
  session_.setReviewDraftTranslationSources(std::move(ownTexts));
  setDrafts(std::move(rebased));
  // Follows the staging, so the new baseline includes the review fields just written. The undo
  // stacks are not cleared here.
  captureDiscardState();
  if (presentation_ == Presentation::sheet) setIsPresented(false);
}

// Opening a gesture takes no snapshot; the step comes with the first pushUndoSnapshot, so a press
// without a change adds nothing to undo.
void ChineseSubtitleReviewView::beginGesture() { editHistory_.beginGesture(); }

void ChineseSubtitleReviewView::endGesture() { editHistory_.endGesture(); }

}  // namespace vorlane
