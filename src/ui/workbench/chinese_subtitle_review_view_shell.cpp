// The workbench's toolbar actions (summary, gap filling, closing with its
// prompt), the discard of a review, and the choice of the embedded layout.

#include "session/project_session.h"
#include "ui/workbench/chinese_subtitle_review_view.h"
#include "ui/workbench/workbench_fine_tune_panel.h"
#include "ui/workbench/workbench_timeline.h"
#include "ui/workbench/workbench_transport.h"

#include <cmath>

namespace vorlane {

namespace {

// Neighbours further apart than this have a gap to fill.
constexpr double kGapThreshold = 0.001;
// Ends closer than this to their filled value stay: no step is recorded.
constexpr double kEndTolerance = 0.0005;

constexpr int kSaveAndClose = 1000;
constexpr int kDiscard = 1001;

}  // namespace

void SubtitleReviewDiscardState::restore(ProjectSession& session) const {
  session.setReviewDraftItems(draftItems);
  session.setReviewDraftSourceIndices(sourceIndices);
  session.setReviewDraftTranslationSources(translationSources);
  session.setEnglish(translations);
  session.setChineseConfirmed(chineseConfirmed);
  session.setOverlayItems(overlayItems);
}

QString ChineseSubtitleReviewView::reviewSummary() const {
  const QString count = QStringLiteral("共 ") + QString::number(drafts_.size()) + QStringLiteral(" 条，");
  // The list shows every line in order and has no filter to speak of.
  if (session_.report() && session_.report()->semanticReviewFailed)
    return count + QStringLiteral("自动检查未完成；请逐条核对全部字幕");
  qsizetype risky = 0;
  for (const SubtitleReviewDraft& draft : drafts_) risky += isRiskDraft(draft) ? 1 : 0;
  return count + QStringLiteral("发现 ") + QString::number(risky) + QStringLiteral(" 处待确认；请逐条核对");
}

bool ChineseSubtitleReviewView::canFillAllGaps() const {
  for (qsizetype i = 0; i + 1 < drafts_.size(); ++i)
    if (drafts_[i + 1].start() - drafts_[i].end() > kGapThreshold) return true;
  return false;
}

void ChineseSubtitleReviewView::fillAllGaps() {
  // Staging converts a line's times unchanged, so the ends are worked out
  // on the times alone.
  std::vector<double> ends;
  ends.reserve(static_cast<std::size_t>(drafts_.size()));
  for (const SubtitleReviewDraft& draft : drafts_) ends.push_back(draft.end());
  for (qsizetype i = 1; i < drafts_.size(); ++i)
    if (drafts_[i].start() > drafts_[i - 1].start()) ends[static_cast<std::size_t>(i - 1)] = drafts_[i].start();

  bool moves = false;
  for (qsizetype i = 0; i < drafts_.size() && !moves; ++i)
    moves = std::abs(drafts_[i].end() - ends[static_cast<std::size_t>(i)]) > kEndTolerance;
  if (!moves) return;

  // Unsaved and un-confirmed; the lines are staged once, after the change.
  pushUndoSnapshot(true, false);
  SubtitleReviewDrafts filled = drafts_;
  for (qsizetype i = 0; i < filled.size(); ++i) {
    const double end = ends[static_cast<std::size_t>(i)];
    if (filled[i].end() != end) filled[i].setEnd(end);
  }
  setDrafts(std::move(filled));
  stageDraftsToSession();
}

void ChineseSubtitleReviewView::requestClose() {
  if (!hasUnsavedChanges_) {
    setIsPresented(false);
    return;
  }
  if (closePromptShown_) return;
  closePromptShown_ = true;
  Q_EMIT closePromptShownChanged();
}

void ChineseSubtitleReviewView::answerClosePrompt(int response) {
  if (!closePromptShown_) return;
  closePromptShown_ = false;
  Q_EMIT closePromptShownChanged();
  if (response == kSaveAndClose) {
    // The commit closes a sheet on success and leaves its refusal in the session.
    commitDrafts(false);
  } else if (response == kDiscard) {
    discardState_.restore(session_);
    setIsPresented(false);
  }
}

bool ChineseSubtitleReviewView::isPortraitFrame(const std::optional<MediaProbe::Info>& mediaInfo,
                                                const ResolutionChoice& resolution) {
  const QSize frame = PreviewCanvasView::exportCanvasSize(mediaInfo, resolution);
  return frame.width() < frame.height();
}

bool ChineseSubtitleReviewView::usesPortraitStack() const {
  return isPortraitFrame(session_.mediaInfo, session_.resolution());
}

QObject* ChineseSubtitleReviewView::sessionObject() const { return &session_; }

WorkbenchTimeline* ChineseSubtitleReviewView::timeline() {
  if (!timeline_) timeline_ = new WorkbenchTimeline(*this, this);
  return timeline_;
}

WorkbenchTransport* ChineseSubtitleReviewView::transport() {
  if (!transport_) transport_ = new WorkbenchTransport(*this, this);
  return transport_;
}

WorkbenchFineTunePanel* ChineseSubtitleReviewView::fineTune() {
  if (!fineTune_) fineTune_ = new WorkbenchFineTunePanel(*this, *transport(), this);
  return fineTune_;
}

}  // namespace vorlane
