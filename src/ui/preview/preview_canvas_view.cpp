/*
 * Holds the inputs of the subtitle preview, lays the subtitles out on demand, and turns drags,
 * pinches, taps and presets into style edits or requests. A changed input or a connected session
 * signal ends in invalidate(), which drops both cached layouts and emits overlayChanged; the next
 * read of block() or overlayLines() builds its layout again from inputs(). Edits run the other
 * way: they take the session's style for the current scope, clamp it and hand it back. Delayed
 * work, such as a single tap or hiding the player bar, sits in cancellable tasks on the scheduler,
 * while playback and scrubbing are only requested through signals.
 */
#include "ui/preview/preview_canvas_view.h"

#include "core/notification_center.h"
#include "export/subtitle_horizontal_layout.h"
#include "ui/preview/emphasis_terms.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace vorlane {

QObject* PreviewCanvasView::sessionObject() const { return session_.data(); }
namespace {

// Share of the export width that the estimated line may fill before the badge shows: at 1920
// pixels, anything above 1651.2.
constexpr double kWrapBadgeShare = 0.86;

// Halves go away from zero (2.5 gives 3, -2.5 gives -3), so equal drags to the left and right move
// the block equally far.
int roundedAway(double value) { return int(std::lround(value)); }

// Without a GUI application there are no style hints to ask; the zero returned then makes a single
// tap run on the scheduler's next turn.
std::chrono::milliseconds doubleClickInterval() {
  if (!qGuiApp) return std::chrono::milliseconds(0);
  return std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

}  // namespace

PreviewCanvasView::PreviewCanvasView(QObject* parent) : PreviewCanvasView(nullptr, nullptr, parent) {}

PreviewCanvasView::PreviewCanvasView(Scheduler* scheduler, EmphasisTerms* emphasis, QObject* parent)
    : QObject(parent), scheduler_(scheduler), emphasis_(emphasis), singleTapDelay_(doubleClickInterval()) {
  connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
          [this](const QString& name, const QVariant&) { emphasisReady(name); });
  // Every change that may move the export size passes through overlayChanged.
  lastExportSize_ = exportCanvasSize();
  // Layouts that follow the export size call setCanvasSize(), which may come back here through
  // invalidate(). The new size is stored before the signal goes out, so that nested call finds it
  // equal and the round ends.
  connect(this, &PreviewCanvasView::overlayChanged, this, [this] {
    const QSize size = exportCanvasSize();
    if (size == lastExportSize_) return;
    lastExportSize_ = size;
    Q_EMIT exportSizeChanged();
  });
}

// Both tasks run lambdas that use this object, so neither may stay pending once it is gone.
PreviewCanvasView::~PreviewCanvasView() {
  playerControlsHideWorkItem_.cancel();
  pendingSingleTap_.cancel();
}

// The fallback is looked up on each use, so a null scheduler_ is a normal state and callers should
// come through here.
Scheduler& PreviewCanvasView::scheduler() const { return scheduler_ ? *scheduler_ : Scheduler::main(); }

// The old session's connections go first; otherwise its signals would still discard layouts made
// for the new one. Disconnecting an unused, default-made slot does nothing, so the first call
// needs no special case.
void PreviewCanvasView::setSession(ProjectSession* session) {
  if (session == session_) return;
  for (auto& connection : sessionConnections_) disconnect(connection);
  session_ = session;
  if (session) {
    int i = 0;
    // These signals must share one member-pointer type for the list to compile. The list fills 15
    // of the 16 places in sessionConnections_, so adding more than one signal means enlarging that
    // array.
    for (auto signal : {&ProjectSession::styleChanged, &ProjectSession::itemsChanged,
                        &ProjectSession::previewIndexChanged, &ProjectSession::englishChanged,
                        &ProjectSession::subtitleModeChanged, &ProjectSession::resolutionChanged,
                        &ProjectSession::selectedOverlayItemChanged, &ProjectSession::reviewDraftItemsChanged,
                        &ProjectSession::reviewDraftSourceIndicesChanged, &ProjectSession::previewFrameChanged,
                        &ProjectSession::targetLanguageChanged, &ProjectSession::styleScopeChanged,
                        &ProjectSession::styleSelectionChanged, &ProjectSession::selectedOverlayStyleChanged,
                        &ProjectSession::chineseConfirmedChanged})
      sessionConnections_[i++] = connect(session, signal, this, &PreviewCanvasView::invalidate);
  }
  Q_EMIT sessionChanged();
  invalidate();
}

void PreviewCanvasView::setContentMode(ContentMode mode) {
  if (mode == contentMode_) return;
  contentMode_ = mode;
  Q_EMIT contentModeChanged();
}

QString PreviewCanvasView::contentModeName() const {
  switch (contentMode_) {
    case ContentMode::combined:
      return QStringLiteral("combined");
    case ContentMode::styleOnly:
      return QStringLiteral("styleOnly");
    case ContentMode::previewOnly:
      break;
  }
  return QStringLiteral("previewOnly");
}

// An unknown name matches no branch and leaves the mode as it was.
void PreviewCanvasView::setContentModeName(const QString& name) {
  if (name == u"combined") setContentMode(ContentMode::combined);
  if (name == u"previewOnly") setContentMode(ContentMode::previewOnly);
  if (name == u"styleOnly") setContentMode(ContentMode::styleOnly);
}

void PreviewCanvasView::setShowsActions(bool shows) {
  if (shows == showsActions_) return;
  showsActions_ = shows;
  Q_EMIT showsActionsChanged();
}

// The layout inputs and the drop hint depend on whether a player exists, so this setter
// invalidates; setVideoSource() need not, as nothing laid out here reads the source.
void PreviewCanvasView::setLivePlayer(QObject* player) {
  if (player == livePlayer_) return;
  livePlayer_ = player;
  Q_EMIT livePlayerChanged();
  invalidate();
}

void PreviewCanvasView::setVideoSource(QObject* source) {
  if (source == videoSource_) return;
  videoSource_ = source;
  Q_EMIT videoSourceChanged();
}

// Holds a bare return, so it must be the whole body of a void method, and the caller supplies the
// last semicolon. Setting an equal value emits nothing and keeps the cached layouts.
#define VORL_SET_INPUT(member, value) \
  if ((member) == (value)) return;    \
  (member) = (value);                 \
  Q_EMIT inputsChanged();             \
  invalidate()

void PreviewCanvasView::setEditableSubtitle(std::optional<QString> text) { VORL_SET_INPUT(editableSubtitle_, text); }
void PreviewCanvasView::setEditableSecondLanguage(std::optional<QString> text) {
  VORL_SET_INPUT(editableSecondLanguage_, text);
}
void PreviewCanvasView::setIsPlaying(bool playing) { VORL_SET_INPUT(isPlaying_, playing); }
void PreviewCanvasView::setIsScrubbing(bool scrubbing) { VORL_SET_INPUT(isScrubbing_, scrubbing); }
void PreviewCanvasView::setCurrentTime(double time) { VORL_SET_INPUT(currentTime_, time); }
void PreviewCanvasView::setMediaDuration(double duration) { VORL_SET_INPUT(mediaDuration_, duration); }
void PreviewCanvasView::setEmphasizesKeyTerms(bool emphasizes) { VORL_SET_INPUT(emphasizesKeyTerms_, emphasizes); }
void PreviewCanvasView::setLiveSubtitleItems(std::shared_ptr<const std::vector<SubtitleItem>> items) {
  // Equal lines in another list change nothing either.
  const bool same = items == liveSubtitleItems_ || (items && liveSubtitleItems_ && *items == *liveSubtitleItems_);
  if (same) return;
  liveSubtitleItems_ = std::move(items);
  Q_EMIT inputsChanged();
  invalidate();
}
void PreviewCanvasView::setLiveOverlayItems(std::vector<SubtitleItem> items) {
  VORL_SET_INPUT(liveOverlayItems_, items);
}

#undef VORL_SET_INPUT

QVariant PreviewCanvasView::editableSubtitleValue() const {
  return editableSubtitle_ ? QVariant(*editableSubtitle_) : QVariant();
}
void PreviewCanvasView::setEditableSubtitleValue(const QVariant& value) {
  // Undefined and null both mean that no text is being edited. An empty but non-null string is
  // still a text being edited, which differs from having none.
  setEditableSubtitle(value.isValid() && !value.isNull() ? std::optional(value.toString()) : std::nullopt);
}
QVariant PreviewCanvasView::editableSecondLanguageValue() const {
  return editableSecondLanguage_ ? QVariant(*editableSecondLanguage_) : QVariant();
}
void PreviewCanvasView::setEditableSecondLanguageValue(const QVariant& value) {
  setEditableSecondLanguage(value.isValid() && !value.isNull() ? std::optional(value.toString()) : std::nullopt);
}

void PreviewCanvasView::setSubtitleOverlaySelected(bool selected) {
  if (selected == subtitleOverlaySelected_) return;
  subtitleOverlaySelected_ = selected;
  Q_EMIT subtitleOverlaySelectedChanged();
}

void PreviewCanvasView::setTapConsumed(bool consumed) {
  if (consumed == subtitleTapConsumed_) return;
  subtitleTapConsumed_ = consumed;
  Q_EMIT subtitleTapConsumedChanged();
}

void PreviewCanvasView::setStylePanelMode(const QString& mode) {
  if (mode == stylePanelMode_) return;
  stylePanelMode_ = mode;
  Q_EMIT stylePanelModeChanged();
}

void PreviewCanvasView::setSelectedPresetID(const QString& id) {
  if (id == selectedPresetID_) return;
  selectedPresetID_ = id;
  Q_EMIT selectedPresetIDChanged();
}

// The caches are emptied before the signal, so a handler that reads the geometry gets a fresh
// layout. Several changes in a row cost one layout if nobody reads in between.
void PreviewCanvasView::invalidate() {
  block_.reset();
  overlayLines_.reset();
  Q_EMIT overlayChanged();
}

// --- geometry ---

QSize PreviewCanvasView::exportCanvasSize(const ProjectSession& session) {
  return exportCanvasSize(session.mediaInfo, session.resolution());
}

// With a media width of 1280, no media height and a 1920 by 1080 choice, the result is 1280 by
// 1080. A side that is present but 0 is kept, so code dividing by a side has to check it.
QSize PreviewCanvasView::exportCanvasSize(const std::optional<MediaProbe::Info>& info,
                                          const ResolutionChoice& resolution) {
  const int width = info && info->width ? *info->width : resolution.width();
  const int height = info && info->height ? *info->height : resolution.height();
  return {width, height};
}

QSize PreviewCanvasView::exportCanvasSize() const {
  return session_ ? exportCanvasSize(*session_) : QSize(1920, 1080);
}

bool PreviewCanvasView::isPortraitCanvas() const {
  const QSize size = exportCanvasSize();
  return size.width() < size.height();
}

// For a 1920 by 1080 export in an area of 800 by 600, the aspect is about 1.778, the width
// min(1066.7, 800) = 800, the height 450 and the top (600 - 450) / 2 = 75. The floor of 0.1 also
// covers an export height of 0 and keeps the second division away from zero.
QRectF PreviewCanvasView::fittedCanvas(QSize exportSize, double width, double height) {
  const double aspect =
      std::max(exportSize.height() > 0 ? double(exportSize.width()) / exportSize.height() : 0.0, 0.1);
  const double w = std::max(width, 0.0);
  const double h = std::max(height, 0.0);
  const double canvasWidth = std::min(aspect * h, w);
  const double canvasHeight = std::min(canvasWidth / aspect, h);
  return {0, (h - canvasHeight) / 2, canvasWidth, canvasHeight};
}

QRectF PreviewCanvasView::fittedCanvas(double width, double height) const {
  // In the same 800 by 600 area with a live player, the 50-point band leaves 550, so the picture
  // starts at 50 and ends at 500; the band ends at 550, leaving 50 free above and below.
  return fittedCanvas(exportCanvasSize(), width, height - playerBarBand());
}

QVariantList PreviewCanvasView::fittedCanvasBox(double width, double height, double playerBarBand) const {
  const QRectF box = fittedCanvas(exportCanvasSize(), width, height - playerBarBand);
  return {box.x(), box.y(), box.width(), box.height()};
}

void PreviewCanvasView::setCanvasSize(double width, double height) {
  const QSizeF size(std::max(width, 0.0), std::max(height, 0.0));
  // QSizeF compares approximately, so a tiny layout jitter does not discard the layouts.
  if (size == canvasSize_) return;
  canvasSize_ = size;
  invalidate();
}

// Canvas points per export pixel: a canvas 960 points wide showing a 1920-pixel export gives 0.5.
// It is 0 before the face has set a size.
double PreviewCanvasView::canvasScale() const {
  const int width = exportCanvasSize().width();
  return width > 0 ? canvasSize_.width() / width : 0;
}

// The result borrows from this object: two raw pointers to the live lists and a lambda holding
// this. Use it at once and don't keep it past a setter call.
PreviewOverlayInputs PreviewCanvasView::inputs() const {
  PreviewOverlayInputs in;
  in.session = session_;
  in.hasLivePlayer = hasLivePlayer();
  in.editableSubtitle = editableSubtitle_;
  in.editableSecondLanguage = editableSecondLanguage_;
  in.isPlaying = isPlaying_;
  in.currentTime = currentTime_;
  in.liveSubtitleItems = liveSubtitleItems_.get();
  in.liveOverlayItems = &liveOverlayItems_;
  if (emphasizesKeyTerms_) in.emphasisTerms = [this](const QString& text) { return emphasisTerms(text); };
  in.exportSize = exportCanvasSize();
  in.scale = canvasScale();
  return in;
}

// Built on the first read after invalidate(). The reference points into the cache, so it must not
// be held across anything that may invalidate.
const PreviewSubtitleBlock& PreviewCanvasView::block() const {
  if (!block_) block_ = session_ ? layOutPreviewSubtitleBlock(inputs()) : PreviewSubtitleBlock{};
  return *block_;
}

QRectF PreviewCanvasView::blockRect() const {
  const QRectF padded = block().padded;
  if (canvasSize_.isEmpty()) return padded;
  // Past the edges by more than a handle's reach: what is cut off never shows.
  constexpr double beyond = 24;
  const QRectF reach = QRectF(QPointF(0, 0), canvasSize_).adjusted(-beyond, -beyond, beyond, beyond);
  // On a canvas 450 points high, a block from -1000 to 1000 is cut to -24 to 474. A block wholly
  // outside is returned uncut, since the intersection would be empty and lose its position.
  return padded.intersects(reach) ? padded & reach : padded;
}

const std::vector<PreviewOverlayLine>& PreviewCanvasView::overlayLines() const {
  if (!overlayLines_) overlayLines_ = session_ ? layOutPreviewOverlayLines(inputs()) : std::vector<PreviewOverlayLine>{};
  return *overlayLines_;
}

bool PreviewCanvasView::showsDropHint() const { return !hasLivePlayer() && (!session_ || session_->previewFrame().isNull()); }

// A horizontal position that was never set counts as centred, just like 0.
bool PreviewCanvasView::centredPresetSelected() const {
  if (!session_) return false;
  const auto posX = session_->styleForCurrentScope().posX;
  return !posX || *posX == 0;
}

QString PreviewCanvasView::translationBadgeText() const {
  if (!session_ || !session_->previewTranslationIsMissing()) return {};
  // The reminder to confirm only while there is Chinese left to confirm: a
  // confirmed task is missing only its translation.
  const QString missing = QStringLiteral("尚未生成") + Translator::displayName(session_->targetLanguage());
  return session_->chineseConfirmed() ? missing : missing + QStringLiteral(" · 请先确认中文");
}

// Compares an estimate in export pixels, so resizing the canvas doesn't change the answer. Only
// the item's own text at zhSize is measured, not the second language.
bool PreviewCanvasView::showsWrapBadge() const {
  if (!session_) return false;
  const auto item = session_->previewItem();
  if (!item || item->text.isEmpty()) return false;
  const FCPXMLGenerator::Style style = session_->styleForCurrentScope();
  return FCPXMLGenerator::estimatedTextWidth(item->text, style.zhSize, style.fontSpacing) >
         kWrapBadgeShare * exportCanvasSize().width();
}

// The small floor keeps the slider's range from being empty while the duration is still 0.
double PreviewCanvasView::sliderMaximum() const { return std::max(mediaDuration_, 0.01); }

double PreviewCanvasView::sliderValue() const { return std::min(std::max(currentTime_, 0.0), sliderMaximum()); }

QStringList PreviewCanvasView::emphasisTerms(const QString& text) const {
  return (emphasis_ ? *emphasis_ : EmphasisTerms::shared()).emphasisTerms(text);
}

void PreviewCanvasView::emphasisReady(const QString& name) {
  // With emphasis off, inputs() passes no term lookup, so newly ready terms cannot change the
  // layout and need no new revision.
  if (name != kEmphasisTermsReady || !emphasizesKeyTerms_) return;
  ++emphasisRevision_;
  Q_EMIT emphasisRevisionChanged();
  invalidate();
}

// --- gestures ---

void PreviewCanvasView::selectSubtitle() {
  // The latch makes a canvas tap from the same click stop at clearing it; without it,
  // canvasSingleTapped() would find the block selected and deselect it again.
  setTapConsumed(true);
  setSubtitleOverlaySelected(true);
}

// Turns canvas points into export pixels: at a scale of 0.5, a dx of 50 moves the block by 100.
// The shift is added to the position the session holds now, so callers pass the step since the
// last call, not the whole distance.
void PreviewCanvasView::moveSubtitle(double dx, double dy) {
  if (!session_) return;
  const double s = std::max(canvasScale(), 0.001);
  FCPXMLGenerator::Style style = session_->styleForCurrentScope();
  // The two scales cancel out unless the canvas scale is below 0.001; on a canvas of no width the
  // block counts as 0 wide.
  const double blockWidth = block().blockWidth * canvasScale() / s;
  const int x = style.posX.value_or(0) + roundedAway(dx / s);
  style.posX = SubtitleHorizontalLayout::clampedPosition(x, exportCanvasSize().width(), blockWidth);
  const int y = style.posY.value_or(session_->defaultSubtitlePosY()) + roundedAway(dy / s);
  style.posY = session_->clampedSubtitlePosY(y, style);
  session_->applyStyleForCurrentScope(style);
}

void PreviewCanvasView::magnifySubtitle(double factor) {
  if (!session_) return;
  FCPXMLGenerator::Style style = session_->styleForCurrentScope();
  // 8 is the smallest size the style controls store; the preview never draws smaller.
  style.zhSize = std::clamp(roundedAway(style.zhSize * factor), 8, 200);
  style.enSize = std::clamp(roundedAway(style.enSize * factor), 8, 160);
  // Clamped after the sizes are set, because the style passed in must already carry the new ones.
  // A position that was unset starts from the session's default and is stored from here on.
  style.posY = session_->clampedSubtitlePosY(style.posY.value_or(session_->defaultSubtitlePosY()), style);
  session_->applyStyleForCurrentScope(style);
}

void PreviewCanvasView::beginSubtitleGesture() { Q_EMIT gestureBegan(); }

void PreviewCanvasView::endSubtitleGesture() { Q_EMIT gestureEnded(); }

// --- taps ---

void PreviewCanvasView::canvasSingleTapped() {
  // A further tap replaces the one still waiting, so at most one is pending.
  pendingSingleTap_.cancel();
  // The state is read when the task fires, not when the tap came, so a latch set in the meantime
  // still counts. One tap does one thing: clear the latch, else drop the selection, else ask for
  // playback to toggle.
  const auto run = [this] {
    if (subtitleTapConsumed_) {
      setTapConsumed(false);
      return;
    }
    if (subtitleOverlaySelected_) {
      setSubtitleOverlaySelected(false);
      return;
    }
    if (hasLivePlayer()) Q_EMIT togglePlaybackRequested();
  };
  pendingSingleTap_ = singleTapDelay_.count() > 0 ? scheduler().after(singleTapDelay_, run, this)
                                                  : scheduler().nextTurn(run, this);
}

void PreviewCanvasView::canvasDoubleTapped() {
  // Without this, the first tap of the pair would still fire and could drop the selection or
  // toggle playback.
  pendingSingleTap_.cancel();
  setSubtitleOverlaySelected(true);
  // The cancelled single tap would have cleared the latch, so it is cleared here, one turn later,
  // after handlers of the current turn may have set it. Left up, it would swallow the next single
  // tap.
  scheduler().nextTurn([this] { setTapConsumed(false); }, this);
}

void PreviewCanvasView::consumeTap() { setTapConsumed(true); }

void PreviewCanvasView::togglePlayback() {
  if (hasLivePlayer()) Q_EMIT togglePlaybackRequested();
}

// --- player bar ---

void PreviewCanvasView::setPlayerControlsVisible(bool visible) {
  if (visible == playerControlsVisible_) return;
  playerControlsVisible_ = visible;
  Q_EMIT playerControlsVisibleChanged();
}

// Each call restarts the 2.5-second wait. Without a live player nothing is scheduled and the
// controls stay visible.
void PreviewCanvasView::showPlayerControls() {
  playerControlsHideWorkItem_.cancel();
  setPlayerControlsVisible(true);
  schedulePlayerControlsHide();
}

void PreviewCanvasView::schedulePlayerControlsHide() {
  if (!hasLivePlayer()) return;
  playerControlsHideWorkItem_.cancel();
  playerControlsHideWorkItem_ =
      scheduler().after(kPlayerControlsHideDelay, [this] { setPlayerControlsVisible(false); }, this);
}

// Only asks for the new time; currentTime_ stays as it is until setCurrentTime() is called.
void PreviewCanvasView::scrub(double seconds) {
  setTapConsumed(true);
  Q_EMIT scrubRequested(seconds);
}

void PreviewCanvasView::setScrubbingFromSlider(bool scrubbing) {
  setTapConsumed(true);
  Q_EMIT scrubbingChangeRequested(scrubbing);
}

QString PreviewCanvasView::formatPreviewTime(double seconds) {
  // Held below any count of tenths a long long cannot hold.
  const double t = std::isfinite(seconds) && seconds > 0 ? std::min(seconds, 1e15) : 0.0;
  // A tenth written as a decimal (65.4) may be stored a hair below itself.
  const auto tenths = static_cast<long long>(std::floor(t * 10 + 1e-6));
  // 3725.25 seconds make 37252 tenths: 37252 / 600 = 62 minutes, the remaining 52 tenths give 5
  // seconds and 2 tenths, so the text is "62:05.2".
  return QString::asprintf("%02lld:%02lld.%lld", tenths / 600, tenths % 600 / 10, tenths % 10);
}

// --- presets and drops ---

void PreviewCanvasView::applyPositionPreset(int index) {
  if (!session_ || index < 0 || index > 3) return;
  FCPXMLGenerator::Style style = session_->styleForCurrentScope();
  // Every preset centres the block horizontally; preset 0 does no more and keeps the vertical
  // position.
  style.posX = 0;
  const int frameHeight = session_->mediaInfo && session_->mediaInfo->height ? *session_->mediaInfo->height
                                                                             : session_->resolution().height();
  switch (index) {
    case 0:
      break;
    case 1:
      style.posY = session_->clampedSubtitlePosY(0, style);
      break;
    case 2:
      // Positions count upwards from the middle of the frame, so half the height is the top edge:
      // 540 for 1080. The session's clamp then decides how near to it the block may come.
      style.posY = session_->clampedSubtitlePosY(frameHeight / 2, style);
      break;
    case 3:
      style.posY = session_->clampedSubtitlePosY(session_->defaultSubtitlePosY(), style);
      break;
  }
  session_->applyStyleForCurrentScope(style);
}

// Each readable picture replaces the one before, so the last one in the list stays.
void PreviewCanvasView::loadDroppedBackground(const QList<QUrl>& urls) {
  if (!session_) return;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    const QString extension = path.section(QLatin1Char('.'), -1).toLower();
    if (!path.contains(QLatin1Char('.')) ||
        (extension != u"png" && extension != u"jpg" && extension != u"jpeg"))
      continue;
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways appears upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // A file that has the right extension but can't be decoded is passed over, and the current
    // frame stays.
    if (image.isNull()) continue;
    session_->setPreviewFrame(std::move(image));
  }
}

}  // namespace vorlane
