/*
 * Turns caption gestures and slider moves into changes of the current subtitle style and of the
 * playback time. While a gesture runs, dragPreviewSubtitle(), magnifyPreviewSubtitle() and
 * resizePreviewSubtitle() change just offset_ or scale_, measured from a start value latched on
 * their first call. The two commit methods fold the result into the style of the current scope and
 * reset offset, scale and start value, so a commit has to follow each gesture before the next one
 * begins. The caption getters share captionDraft() and so agree on whether a caption exists.
 */
#include "ui/editor/video_check_pane.h"

#include "platform/text/font_catalogue.h"
#include "session/project_session.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// Pinch and resize handle work on the same scale_ but stop at different limits. The handle adds
// 0.006 per point, so 100 points of travel add 0.6.
constexpr double kPinchMinimum = 0.5;
constexpr double kPinchMaximum = 3.0;
constexpr double kHandleMinimum = 0.6;
constexpr double kHandleMaximum = 2.5;
constexpr double kHandlePerPoint = 0.006;

// Halves away from zero.
int rounded(double value) { return static_cast<int>(std::round(value)); }

}  // namespace

VideoCheckPane::VideoCheckPane(QObject* parent) : QObject(parent) {}

// Workbench, audio player and session are three separate senders, so their connections are kept in
// one list and cut one by one when the workbench changes.
void VideoCheckPane::setWorkbench(ChineseSubtitleReviewView* workbench) {
  if (workbench_ == workbench) return;
  for (const auto& connection : std::as_const(connections_)) disconnect(connection);
  connections_.clear();
  workbench_ = workbench;
  if (workbench_) {
    // The duration is wired to workbenchChanged, the notify signal of sliderMaximum and
    // durationText; the other changes affect the caption.
    connections_ << connect(workbench_, &ChineseSubtitleReviewView::selectionChanged, this,
                            &VideoCheckPane::captionChanged)
                 << connect(workbench_, &ChineseSubtitleReviewView::playheadCueIDChanged, this,
                            &VideoCheckPane::captionChanged)
                 << connect(workbench_, &ChineseSubtitleReviewView::draftsChanged, this,
                            &VideoCheckPane::captionChanged)
                 << connect(workbench_->audioPlayer(), &SubtitleReviewAudioPlayer::isPlayingChanged, this,
                            &VideoCheckPane::captionChanged)
                 << connect(workbench_->audioPlayer(), &SubtitleReviewAudioPlayer::durationChanged, this,
                            &VideoCheckPane::workbenchChanged)
                 << connect(&workbench_->session(), &ProjectSession::styleChanged, this,
                            &VideoCheckPane::captionChanged);
  }
  // Sent for a null workbench too, so that bindings fall back to the empty caption and the default
  // values.
  Q_EMIT workbenchChanged();
  Q_EMIT captionChanged();
}

// A draft with empty text counts as no draft, which keeps text, key and style consistent with each
// other.
std::optional<SubtitleReviewDraft> VideoCheckPane::captionDraft() const {
  if (!workbench_) return std::nullopt;
  std::optional<SubtitleReviewDraft> draft = workbench_->currentDraft();
  if (draft && draft->text().isEmpty()) draft.reset();
  return draft;
}

// The line's own override wins over the session's style; a default style stands in when there is
// no workbench.
FCPXMLGenerator::Style VideoCheckPane::captionStyle() const {
  const std::optional<SubtitleReviewDraft> draft = captionDraft();
  if (draft && draft->styleOverride()) return *draft->styleOverride();
  return workbench_ ? workbench_->session().style() : FCPXMLGenerator::Style();
}

QString VideoCheckPane::captionText() const {
  const std::optional<SubtitleReviewDraft> draft = captionDraft();
  return draft ? draft->text() : QString();
}

QString VideoCheckPane::captionKey() const {
  const std::optional<SubtitleReviewDraft> draft = captionDraft();
  if (!draft) return QString();
  return QStringLiteral("review-preview-") + draft->id().toString(QUuid::WithoutBraces) + u'-' + draft->text();
}

QString VideoCheckPane::captionFamily() const {
  return FontCatalogue::shared().resolve(captionStyle().zhFont).face.family;
}

// Scaled down for the pane and kept between 16 and 38: size 60 gives 25.2, 30 gives 12.6 and so
// 16, 100 gives 42 and so 38.
double VideoCheckPane::captionPointSize() const { return std::clamp(captionStyle().zhSize * 0.42, 16.0, 38.0); }

QString VideoCheckPane::durationText() const {
  return timeText(workbench_ ? workbench_->audioPlayer()->duration() : 0);
}

QString VideoCheckPane::timeText(double time) { return PreviewCanvasView::formatPreviewTime(time); }

QString VideoCheckPane::timeBadgeText(double time) const {
  return QStringLiteral("预览  ") + timeText(time) + QStringLiteral(" / ") + durationText();
}

void VideoCheckPane::setOffsetX(double x) {
  if (offset_.x() == x) return;
  offset_.setX(x);
  Q_EMIT offsetChanged();
}

void VideoCheckPane::setOffsetY(double y) {
  if (offset_.y() == y) return;
  offset_.setY(y);
  Q_EMIT offsetChanged();
}

void VideoCheckPane::setOffset(double x, double y) {
  if (offset_ == QPointF(x, y)) return;
  offset_ = QPointF(x, y);
  Q_EMIT offsetChanged();
}

void VideoCheckPane::setPreviewScale(double scale) {
  if (scale_ == scale) return;
  scale_ = scale;
  Q_EMIT scaleChanged();
}

// The floor of 0.01 keeps the slider's range from being empty while there is no workbench or no
// duration.
double VideoCheckPane::sliderMaximum() const {
  return std::max(workbench_ ? workbench_->audioPlayer()->duration() : 0.0, 0.01);
}

QSizeF VideoCheckPane::frameSize(const ProjectSession& session) {
  const auto& info = session.mediaInfo;
  return QSizeF(info && info->width ? *info->width : session.resolution().width(),
                info && info->height ? *info->height : session.resolution().height());
}

void VideoCheckPane::selectPreviewSubtitle() {
  if (selected_) return;
  selected_ = true;
  Q_EMIT selectedChanged();
}

// The translation is the total since the gesture began, not a step. From an offset of 10,
// translations of 5 and then 8 give 15 and then 18, not 23.
void VideoCheckPane::dragPreviewSubtitle(double translationX, double translationY) {
  if (!dragStart_) dragStart_ = offset_;
  const QPointF next = *dragStart_ + QPointF(translationX, translationY);
  if (next == offset_) return;
  offset_ = next;
  Q_EMIT offsetChanged();
}

// Without a caption nothing may build up in offset_, or a later commit would move a style the user
// saw no caption for.
void VideoCheckPane::dragPreviewSubtitleFromPane(double translationX, double translationY) {
  if (!workbench_) return;
  const std::optional<SubtitleReviewDraft> current = workbench_->currentDraft();
  if (!current || current->text().isEmpty()) return;
  dragPreviewSubtitle(translationX, translationY);
}

// Multiplies the scale held at the gesture's start: from 1.2, a magnification of 1.5 gives 1.8,
// and 4 stops at 3.
void VideoCheckPane::magnifyPreviewSubtitle(double magnification) {
  if (!scaleStart_) scaleStart_ = scale_;
  setPreviewScale(std::clamp(magnification * *scaleStart_, kPinchMinimum, kPinchMaximum));
}

// Both directions are summed, so 50 right and 50 down take scale 1 to 1.6, while equal moves right
// and up cancel out.
void VideoCheckPane::resizePreviewSubtitle(double translationX, double translationY) {
  if (!scaleStart_) scaleStart_ = scale_;
  setPreviewScale(
      std::clamp(*scaleStart_ + (translationX + translationY) * kHandlePerPoint, kHandleMinimum, kHandleMaximum));
}

// A zero offset writes no style; without a workbench the offset stays and just the drag's start is
// dropped.
void VideoCheckPane::commitPreviewSubtitleOffset() {
  if (offset_.isNull() || !workbench_) {
    dragStart_.reset();
    return;
  }
  ProjectSession& session = workbench_->session();
  FCPXMLGenerator::Style style = session.styleForCurrentScope();
  const QSizeF frame = frameSize(session);
  // Pane points become frame pixels: on a 1920 by 1080 frame, 76 points across are 192 pixels and
  // 43 points down are 108.
  const int dx = rounded(offset_.x() * frame.width() / kReferenceWidth);
  const int dy = rounded(offset_.y() * frame.height() / kReferenceHeight);
  // An unset vertical position starts from the session's default and an unset horizontal one from
  // 0. Both are explicit afterwards, even if the drag moved along one axis.
  const int base = style.posY.value_or(session.defaultSubtitlePosY());
  style.posX = style.posX.value_or(0) + dx;
  style.posY = session.clampedSubtitlePosY(base - dy, style);
  session.applyStyleForCurrentScope(style);
  // The style now holds the move, so an offset left in place would count it twice.
  offset_ = QPointF();
  dragStart_.reset();
  Q_EMIT offsetChanged();
}

void VideoCheckPane::commitPreviewSubtitleScale() {
  if (scale_ == 1 || !workbench_) {
    scaleStart_.reset();
    return;
  }
  ProjectSession& session = workbench_->session();
  FCPXMLGenerator::Style style = session.styleForCurrentScope();
  // Each size has its own limits, so their ratio can change there: 100 and 60 at scale 3 become
  // 200 and 160.
  style.zhSize = std::clamp(rounded(style.zhSize * scale_), 8, 200);
  style.enSize = std::clamp(rounded(style.enSize * scale_), 8, 160);
  session.applyStyleForCurrentScope(style);
  scale_ = 1;
  scaleStart_.reset();
  Q_EMIT scaleChanged();
}

void VideoCheckPane::seekSlider(double value) {
  if (!workbench_) return;
  SubtitleReviewAudioPlayer* player = workbench_->audioPlayer();
  const double target = player->clampedTime(value);
  // Moves no larger than kMoveStep skip the publishing, yet the player is still told to seek.
  if (std::abs(player->clock()->time() - target) > SubtitleReviewAudioPlayer::kMoveStep)
    player->publishClockTime(target);
  player->seek(target);
}

}  // namespace vorlane
