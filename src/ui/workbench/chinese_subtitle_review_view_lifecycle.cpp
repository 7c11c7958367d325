// The workbench's reactions while it is shown: to the clock and the player,
// to its own lines and selection, to the session and to its host.

#include "core/notification_center.h"
#include "core/scheduler.h"
#include "session/project_session.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// Compared in appeared() with the names of posted notifications, so whoever posts the jump must
// use exactly this string.
const QString kSubtitleSearchJump = QStringLiteral("vorl.subtitleSearchJump");

// Which workbench installed each session's style hook.
QHash<const ProjectSession*, QPointer<ChineseSubtitleReviewView>>& hookOwners() {
  // One map for all workbenches, created on first use. Its keys are bare session addresses, so
  // entries must be removed when a session goes; its values turn null by themselves when a
  // workbench is destroyed.
  static QHash<const ProjectSession*, QPointer<ChineseSubtitleReviewView>> owners;
  return owners;
}

// Infinity and NaN give 0, since llround has no defined result for them. 1.2346 s becomes 1235.
long long wholeMilliseconds(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  return std::llround(seconds * 1000.0);
}

// Order counts: the running seed is shifted into each step, so the same values in another order
// generally give another result.
void combine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// Whether the preview keys of `lines` differ from those of `seen`, in order.
// A line still sharing its fields with the one seen has its key.
bool previewKeysDiffer(const SubtitleReviewDrafts& lines, const SubtitleReviewDrafts& seen) {
  if (lines.size() != seen.size()) return true;
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (!lines[i].sharesFieldsWith(seen[i]) && lines[i].previewKey() != seen[i].previewKey()) return true;
  return false;
}

}  // namespace

// Covers the number of lines, their order, ids and times, but neither text nor style. Times are
// rounded to milliseconds, so a start moving from 1.0001 s to 1.0004 s leaves the signature as it
// was.
std::size_t ChineseSubtitleReviewView::timingSignature(const SubtitleReviewDrafts& drafts) {
  std::size_t seed = static_cast<std::size_t>(drafts.size());
  for (const SubtitleReviewDraft& draft : drafts) {
    combine(seed, qHash(draft.id()));
    combine(seed, std::hash<long long>()(wholeMilliseconds(draft.start())));
    combine(seed, std::hash<long long>()(wholeMilliseconds(draft.end())));
  }
  return seed;
}

// Sweeps the lines by start time, keeping those that have not ended yet. With A 0–2, B 1–3 and C
// 3–4, B finds A active and both are marked; at C both have ended, so C stays unmarked.
QSet<QUuid> ChineseSubtitleReviewView::overlappingSubtitleIDs() const {
  SubtitleReviewDrafts sorted = drafts_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SubtitleReviewDraft& a, const SubtitleReviewDraft& b) { return a.start() < b.start(); });
  std::vector<std::pair<QUuid, double>> active;
  QSet<QUuid> overlapping;
  for (const SubtitleReviewDraft& draft : std::as_const(sorted)) {
    // An end equal to the next start counts as ended: lines that merely touch do not overlap.
    std::erase_if(active, [&](const auto& entry) { return entry.second <= draft.start(); });
    if (!active.empty()) {
      for (const auto& entry : active) overlapping.insert(entry.first);
      overlapping.insert(draft.id());
    }
    active.emplace_back(draft.id(), draft.end());
  }
  return overlapping;
}

// Runs on each clock change, so it returns early while the playhead stays on the same line or in
// the same gap.
void ChineseSubtitleReviewView::updatePlayheadCue(double time) {
  const std::optional<QUuid> id = draftID(time);
  if (id == playheadCueID_) return;
  setPlayheadCueID(id);
  // During playback the selection stays put; the handler for stopping in appeared() catches up.
  // Moving into a gap while paused does not touch the selection from here.
  if (id && !audioPlayer_->isPlaying()) followPlayheadSelection();
}

void ChineseSubtitleReviewView::followPlayheadSelection() {
  const double time = audioPlayer_->clock()->time();
  std::optional<QUuid> target = playheadCueID_;
  if (!target) {
    // In a gap the last line in list order that has started is taken: with lines at 1–2 and 5–6
    // and the playhead at 3, the first one. Ahead of all starts there is no target.
    for (qsizetype i = drafts_.size(); i-- > 0;) {
      if (drafts_[i].start() <= time) {
        target = drafts_[i].id();
        break;
      }
    }
  }
  // A selected overlay or a selection of two or more lines is the user's and is not replaced.
  if (!target || selectedOverlayID_ || selectedSubtitleIDs_.size() >= 2 || selectedSubtitleID_ == target) return;
  if (focusedSubtitleEditorID_ && focusedSubtitleEditorID_ != target) {
    // The editor of another line gives up the focus without selecting it.
    suppressFocusSelection_ = true;
    // The flag has to be up before this call, because the id's change signal is connected to
    // focusedEditorChanged.
    setFocusedSubtitleEditorID(std::nullopt);
  }
  selectOnly(*target);
}

void ChineseSubtitleReviewView::refreshLiveCaches() {
  std::vector<SubtitleItem> items = SubtitleReviewDraft::mainTrackItems(drafts_);
  std::vector<SubtitleItem> overlays;
  overlays.reserve(static_cast<std::size_t>(overlayDrafts_.size()));
  for (const SubtitleReviewDraft& overlay : std::as_const(overlayDrafts_)) overlays.push_back(overlay.item(true));
  // The shared list is const and gets replaced, not altered, so a holder of the earlier pointer
  // keeps a consistent snapshot.
  cachedLiveItems_ = std::make_shared<const std::vector<SubtitleItem>>(std::move(items));
  cachedLiveOverlays_ = std::move(overlays);
  Q_EMIT liveCachesChanged();
}

void ChineseSubtitleReviewView::installItemStyleHook() {
  auto& owners = hookOwners();
  // Only the first installation saves the hook it replaces. Showing the workbench again would
  // otherwise save its own hook as the one to hand back.
  if (!ownsHook_) {
    replacedHook_ = session_.applyItemStyle;
    replacedHookOwner_ = owners.value(&session_);
  }
  owners.insert(&session_, this);
  ownsHook_ = true;
  // The session may outlive this workbench, so the hook holds a guarded pointer and does nothing
  // once the workbench is gone.
  QPointer<ChineseSubtitleReviewView> self(this);
  session_.applyItemStyle = [self](const std::vector<int>& positions, const std::optional<FCPXMLGenerator::Style>& style) {
    if (self) self->applyStyleOverride(positions, style);
  };
  syncOverlayStyleSelection();
}

void ChineseSubtitleReviewView::releaseItemStyleHook() {
  if (!ownsHook_) return;
  auto& owners = hookOwners();
  // Until this check has passed, session_ may serve only for its address, as a map key.
  if (!liveSession_) {
    // The task went first: there is no hook left to hand back, only the
    // record, whose address a later task may reuse.
    if (owners.value(&session_) == this) owners.remove(&session_);
    return;
  }
  if (owners.value(&session_) != this) return;  // another workbench installed its own since
  // The saved hook goes back only together with a workbench to own it; otherwise the session is
  // left without a hook and without a record.
  if (replacedHookOwner_) {
    session_.applyItemStyle = replacedHook_;
    owners.insert(&session_, replacedHookOwner_);
  } else {
    session_.applyItemStyle = nullptr;
    owners.remove(&session_);
  }
}

// Lines and an overlay are not selected together: choosing lines drops the overlay. An emptied
// line selection leaves the overlay alone.
void ChineseSubtitleReviewView::selectedLinesChanged(const QSet<QUuid>& ids) {
  if (!ids.isEmpty() && selectedOverlayID_) setSelectedOverlayID(std::nullopt);
  syncOverlayStyleSelection();
}

void ChineseSubtitleReviewView::adoptTranslationSources(
    const std::optional<std::vector<std::optional<QString>>>& sources) {
  // Sources are paired with lines by position, so a list of another length cannot be matched and
  // is dropped whole.
  if (!sources || drafts_.isEmpty() || sources->size() != static_cast<std::size_t>(drafts_.size())) return;
  // Copied only once a line differs: staging hands back the lines' own sources.
  std::optional<SubtitleReviewDrafts> drafts;
  for (qsizetype i = 0; i < drafts_.size(); ++i) {
    const std::optional<QString>& source = (*sources)[static_cast<std::size_t>(i)];
    if (std::as_const(drafts_)[i].translationSourceText() == source) continue;
    if (!drafts) drafts = drafts_;
    (*drafts)[i].setTranslationSourceText(source);
  }
  if (drafts) setDrafts(std::move(*drafts));
}

void ChineseSubtitleReviewView::startReadiness() {
  // The second flag covers the time between the call and the first turn, when nothing is ready yet
  // but the work is already scheduled.
  if (workbenchContentReady_ || readinessStarted_) return;
  readinessStarted_ = true;
  QPointer<ChineseSubtitleReviewView> self(this);
  services_.scheduler->nextTurn(
      [self] {
        if (!self) return;
        self->workbenchContentReady_ = true;
        Q_EMIT self->readinessChanged();
        // The player becomes ready one turn after the content, so listeners get two separate
        // readinessChanged signals in that order.
        self->services_.scheduler->nextTurn(
            [self] {
              if (!self) return;
              self->workbenchPlayerReady_ = true;
              Q_EMIT self->readinessChanged();
            },
            self.data());
      },
      this);
}

// Records the state that the change handlers compare against. It must run after the state has
// settled, or the next signal would report an old difference.
void ChineseSubtitleReviewView::noteWatched() {
  watched_.currentDraftID = currentDraftID();
  watched_.selectedOverlayID = selectedOverlayID_;
  watched_.selectedSubtitleIDs = selectedSubtitleIDs_;
  watched_.timingSignature = timingSignature(drafts_);
  watched_.drafts = drafts_;
  watched_.overlayPreviewKeys.clear();
  watched_.overlayStyles.clear();
  watched_.overlayTexts.clear();
  for (const SubtitleReviewDraft& overlay : std::as_const(overlayDrafts_)) {
    watched_.overlayPreviewKeys.push_back(overlay.item(true).previewKey());
    watched_.overlayStyles.push_back(overlay.styleOverride());
    watched_.overlayTexts.append(overlay.text());
  }
}

// Connected to several signals that may move the current line; the comparison lets only a real
// move reach syncPreviewIndex.
void ChineseSubtitleReviewView::currentDraftMayHaveChanged() {
  const std::optional<QUuid> current = currentDraftID();
  if (current == watched_.currentDraftID) return;
  watched_.currentDraftID = current;
  syncPreviewIndex(current);
}

// Two separate tests decide what is redone. A change that leaves order, ids and times alone skips
// the overlap sweep and the cue; one that leaves the preview keys alone skips the caches.
void ChineseSubtitleReviewView::draftsDidChange() {
  const std::size_t signature = timingSignature(drafts_);
  const bool timingChanged = signature != watched_.timingSignature;
  const bool keysChanged = previewKeysDiffer(drafts_, watched_.drafts);
  // Stored after the comparisons and before the reactions, so that a reaction which changes the
  // lines again is measured against this state.
  watched_.timingSignature = signature;
  watched_.drafts = drafts_;
  if (timingChanged) syncOverlayStyleSelection();
  if (keysChanged) refreshLiveCaches();
  if (timingChanged) {
    updatePlayheadCue(audioPlayer_->clock()->time());
    cachedOverlappingSubtitleIDs_ = overlappingSubtitleIDs();
  }
  currentDraftMayHaveChanged();
}

void ChineseSubtitleReviewView::overlaysDidChange() {
  std::vector<std::uint64_t> keys;
  std::vector<std::optional<FCPXMLGenerator::Style>> styles;
  QStringList texts;
  for (const SubtitleReviewDraft& overlay : std::as_const(overlayDrafts_)) {
    keys.push_back(overlay.item(true).previewKey());
    styles.push_back(overlay.styleOverride());
    texts.append(overlay.text());
  }
  // The comparisons have to come before the moves below, which overwrite the old values and empty
  // the new ones.
  const bool stylesChanged = styles != watched_.overlayStyles;
  const bool textsChanged = texts != watched_.overlayTexts;
  const bool keysChanged = keys != watched_.overlayPreviewKeys;
  watched_.overlayStyles = std::move(styles);
  watched_.overlayTexts = std::move(texts);
  watched_.overlayPreviewKeys = std::move(keys);
  if (stylesChanged) syncOverlayStyleSelection();
  if (textsChanged) syncOverlayStyleSelection();
  if (keysChanged) refreshLiveCaches();
}

void ChineseSubtitleReviewView::appeared() {
  // The connections are made once, however often the workbench is shown; doubled ones would run
  // each reaction twice. The part after this block runs at each showing.
  if (!appeared_) {
    appeared_ = true;
    // 1, 2: the host's requests, one turn later and only when embedded.
    connect(this, &ChineseSubtitleReviewView::findReplaceRequestChanged, this,
            [this] { performWhenEmbedded([this] { presentBatchReplace(); }); });
    connect(this, &ChineseSubtitleReviewView::issueJumpRequestChanged, this,
            [this] { performWhenEmbedded([this] { jumpToFirstIssue(); }); });
    // 3: the preview follows the current line.
    connect(this, &ChineseSubtitleReviewView::playheadCueIDChanged, this,
            &ChineseSubtitleReviewView::currentDraftMayHaveChanged);
    connect(audioPlayer_, &SubtitleReviewAudioPlayer::isPlayingChanged, this,
            &ChineseSubtitleReviewView::currentDraftMayHaveChanged);
    // 4
    connect(this, &ChineseSubtitleReviewView::focusedSubtitleEditorIDChanged, this,
            [this] { focusedEditorChanged(focusedSubtitleEditorID_); });
    // 5: a search jump with a time plays from it.
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
            [this](const QString& name, const QVariant& object) {
              if (name == kSubtitleSearchJump && object.metaType() == QMetaType::fromType<double>())
                audioPlayer_->play(object.toDouble(), false);
            });
    // 8: the clock drives the cue.
    connect(audioPlayer_->clock(), &PlaybackClock::timeChanged, this,
            [this] { updatePlayheadCue(audioPlayer_->clock()->time()); });
    // 10, 11
    connect(this, &ChineseSubtitleReviewView::selectionChanged, this, [this] {
      // The signal may come without a change in the set of lines, so the set is compared before
      // the overlay is touched.
      if (selectedSubtitleIDs_ != watched_.selectedSubtitleIDs) {
        watched_.selectedSubtitleIDs = selectedSubtitleIDs_;
        selectedLinesChanged(selectedSubtitleIDs_);
      }
      currentDraftMayHaveChanged();
    });
    connect(this, &ChineseSubtitleReviewView::selectedOverlayIDChanged, this, [this] {
      if (selectedOverlayID_ == watched_.selectedOverlayID) return;
      watched_.selectedOverlayID = selectedOverlayID_;
      // The style scope returns to all lines only if the flag says an overlay selection had
      // changed it; otherwise it stays as it is.
      if (!selectedOverlayID_ && overlayChangedStyleScope_) {
        overlayChangedStyleScope_ = false;
        session_.setStyleScope(ProjectSession::StyleScope::all);
      }
      syncOverlayStyleSelection();
    });
    // 12, 13, 14, 16, 17, 19
    connect(this, &ChineseSubtitleReviewView::draftsChanged, this, &ChineseSubtitleReviewView::draftsDidChange);
    connect(this, &ChineseSubtitleReviewView::overlayDraftsChanged, this,
            &ChineseSubtitleReviewView::overlaysDidChange);
    // 18: stopping brings the selection to the line under the playhead.
    connect(audioPlayer_, &SubtitleReviewAudioPlayer::isPlayingChanged, this, [this] {
      if (audioPlayer_->isPlaying()) return;
      updatePlayheadCue(audioPlayer_->clock()->time());
      // Called on its own as well, since updatePlayheadCue returns early when the cue is already
      // right, although the selection has not followed during playback.
      followPlayheadSelection();
    });
    // 20
    connect(&session_, &ProjectSession::reviewDraftTranslationSourcesChanged, this,
            [this] { adoptTranslationSources(session_.reviewDraftTranslationSources()); });
  }
  // The baseline is needed before the calls below, whose signals already reach the handlers
  // connected above. It is taken again at the end because those calls can change what is watched.
  noteWatched();
  // 7, 9, 15
  cachedOverlappingSubtitleIDs_ = overlappingSubtitleIDs();
  updatePlayheadCue(audioPlayer_->clock()->time());
  installItemStyleHook();
  refreshLiveCaches();
  noteWatched();
}

void ChineseSubtitleReviewView::disappeared() {
  // The task may have gone first (its workspace closed at a sign-out) with
  // its window going after it: the sound stops unheard (the workbench's
  // reactions to the player would reach the session), and there is no
  // selection left to withdraw.
  if (!liveSession_) {
    // Both connections go before pause(), since the player's change signal would otherwise still
    // arrive here.
    audioPlayer_->disconnect(this);
    audioPlayer_->clock()->disconnect(this);
    audioPlayer_->pause();
    return;
  }
  // Pausing comes first: its handler may still select a line and sync the style selection, which
  // the calls below then withdraw.
  audioPlayer_->pause();
  session_.setSelectedOverlayStyle(std::nullopt);
  session_.setSelectedOverlayItem(std::nullopt);
  // Only a selection of exactly {-1} is cleared; one such as {3} stays.
  if (session_.styleSelection() == std::vector<int>{-1}) session_.setStyleSelection({});
}

}  // namespace vorlane
