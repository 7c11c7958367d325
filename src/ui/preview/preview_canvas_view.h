#pragma once

// The preview canvas of one task: the picture (the review player's video, a
// still frame or a dropped picture), the subtitles over it exactly as they
// will be exported, the block's selection and its drag, pinch and resize
// edits (written through the session's scope rules), the position presets,
// the tap latch, the player bar's show and hide, and the warning badges.
// The QML face (PreviewCanvas.qml) lays out and forwards; it reads the
// geometry from here. Timers run on the injected scheduler. Main thread.

#include "core/scheduler.h"
#include "session/project_session.h"
#include "ui/preview/preview_subtitle_overlay.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class EmphasisTerms;

class PreviewCanvasView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vorlane::ProjectSession* session READ session WRITE setSession NOTIFY sessionChanged)
  // The same session as a plain object, for the QML pieces that take one.
  Q_PROPERTY(QObject* sessionObject READ sessionObject NOTIFY sessionChanged)
  Q_PROPERTY(ContentMode contentMode READ contentMode WRITE setContentMode NOTIFY contentModeChanged)
  // "combined", "previewOnly" or "styleOnly", for QML.
  Q_PROPERTY(QString contentModeName READ contentModeName WRITE setContentModeName NOTIFY contentModeChanged)
  Q_PROPERTY(bool showsActions READ showsActions WRITE setShowsActions NOTIFY showsActionsChanged)
  // The review player while there is live playback, else null; `videoSource`
  // is what the video surface shows.
  Q_PROPERTY(QObject* livePlayer READ livePlayer WRITE setLivePlayer NOTIFY livePlayerChanged)
  Q_PROPERTY(QObject* videoSource READ videoSource WRITE setVideoSource NOTIFY videoSourceChanged)
  // Texts being edited (undefined: none).
  Q_PROPERTY(QVariant editableSubtitle READ editableSubtitleValue WRITE setEditableSubtitleValue NOTIFY inputsChanged)
  Q_PROPERTY(QVariant editableSecondLanguage READ editableSecondLanguageValue WRITE setEditableSecondLanguageValue
                 NOTIFY inputsChanged)
  Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY inputsChanged)
  Q_PROPERTY(bool isScrubbing READ isScrubbing WRITE setIsScrubbing NOTIFY inputsChanged)
  Q_PROPERTY(double currentTime READ currentTime WRITE setCurrentTime NOTIFY inputsChanged)
  Q_PROPERTY(double mediaDuration READ mediaDuration WRITE setMediaDuration NOTIFY inputsChanged)
  Q_PROPERTY(bool emphasizesKeyTerms READ emphasizesKeyTerms WRITE setEmphasizesKeyTerms NOTIFY inputsChanged)

  Q_PROPERTY(bool subtitleOverlaySelected READ subtitleOverlaySelected WRITE setSubtitleOverlaySelected NOTIFY
                 subtitleOverlaySelectedChanged)
  Q_PROPERTY(bool subtitleTapConsumed READ subtitleTapConsumed NOTIFY subtitleTapConsumedChanged)
  Q_PROPERTY(int emphasisRevision READ emphasisRevision NOTIFY emphasisRevisionChanged)
  Q_PROPERTY(bool playerControlsVisible READ playerControlsVisible NOTIFY playerControlsVisibleChanged)
  Q_PROPERTY(QString stylePanelMode READ stylePanelMode WRITE setStylePanelMode NOTIFY stylePanelModeChanged)
  Q_PROPERTY(QString selectedPresetID READ selectedPresetID WRITE setSelectedPresetID NOTIFY selectedPresetIDChanged)

  // Geometry for the face, in canvas points.
  // The export size has a signal of its own: layouts bound to it resize the
  // canvas, and that must not tell them again.
  Q_PROPERTY(QSize exportCanvasSize READ exportCanvasSize NOTIFY exportSizeChanged)
  Q_PROPERTY(int exportWidth READ exportWidth NOTIFY exportSizeChanged)
  Q_PROPERTY(int exportHeight READ exportHeight NOTIFY exportSizeChanged)
  Q_PROPERTY(bool isPortraitCanvas READ isPortraitCanvas NOTIFY exportSizeChanged)
  // The player bar lies under the picture, never over the subtitles: the
  // room kept for it below the picture (0 without a live player).
  Q_PROPERTY(double playerBarBand READ playerBarBand NOTIFY livePlayerChanged)
  Q_PROPERTY(double playerBarHeight READ playerBarHeight CONSTANT)
  Q_PROPERTY(double playerBarGap READ playerBarGap CONSTANT)
  Q_PROPERTY(double canvasScale READ canvasScale NOTIFY overlayChanged)
  Q_PROPERTY(double blockX READ blockX NOTIFY overlayChanged)
  Q_PROPERTY(double blockY READ blockY NOTIFY overlayChanged)
  Q_PROPERTY(double blockWidth READ blockWidth NOTIFY overlayChanged)
  Q_PROPERTY(double blockHeight READ blockHeight NOTIFY overlayChanged)
  Q_PROPERTY(bool blockVisible READ blockVisible NOTIFY overlayChanged)
  Q_PROPERTY(bool showsDropHint READ showsDropHint NOTIFY overlayChanged)
  Q_PROPERTY(bool centredPresetSelected READ centredPresetSelected NOTIFY overlayChanged)
  Q_PROPERTY(QString translationBadgeText READ translationBadgeText NOTIFY overlayChanged)
  Q_PROPERTY(bool showsWrapBadge READ showsWrapBadge NOTIFY overlayChanged)
  Q_PROPERTY(double sliderMaximum READ sliderMaximum NOTIFY inputsChanged)
  Q_PROPERTY(double sliderValue READ sliderValue NOTIFY inputsChanged)
  Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY inputsChanged)
  Q_PROPERTY(QString durationText READ durationText NOTIFY inputsChanged)

 public:
  enum class ContentMode { combined, previewOnly, styleOnly };
  Q_ENUM(ContentMode)

  static constexpr std::chrono::milliseconds kPlayerControlsHideDelay{2500};
  // The player bar: its 28-point button with 7 points above and below, and
  // the gap between it and the picture above it.
  static constexpr double kPlayerBarHeight = 42;
  static constexpr double kPlayerBarGap = 8;

  explicit PreviewCanvasView(QObject* parent = nullptr);
  // With the scheduler and key-term source tests step (null: the program's).
  PreviewCanvasView(Scheduler* scheduler, EmphasisTerms* emphasis, QObject* parent = nullptr);
  ~PreviewCanvasView() override;

  ProjectSession* session() const { return session_; }
  QObject* sessionObject() const;
  void setSession(ProjectSession* session);
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);
  QString contentModeName() const;
  void setContentModeName(const QString& name);
  bool showsActions() const { return showsActions_; }
  void setShowsActions(bool shows);
  QObject* livePlayer() const { return livePlayer_; }
  void setLivePlayer(QObject* player);
  QObject* videoSource() const { return videoSource_; }
  void setVideoSource(QObject* source);
  bool hasLivePlayer() const { return livePlayer_ != nullptr; }

  const std::optional<QString>& editableSubtitle() const { return editableSubtitle_; }
  void setEditableSubtitle(std::optional<QString> text);
  const std::optional<QString>& editableSecondLanguage() const { return editableSecondLanguage_; }
  void setEditableSecondLanguage(std::optional<QString> text);
  QVariant editableSubtitleValue() const;
  void setEditableSubtitleValue(const QVariant& value);
  QVariant editableSecondLanguageValue() const;
  void setEditableSecondLanguageValue(const QVariant& value);
  bool isPlaying() const { return isPlaying_; }
  void setIsPlaying(bool playing);
  bool isScrubbing() const { return isScrubbing_; }
  void setIsScrubbing(bool scrubbing);
  double currentTime() const { return currentTime_; }
  void setCurrentTime(double time);
  double mediaDuration() const { return mediaDuration_; }
  void setMediaDuration(double duration);
  bool emphasizesKeyTerms() const { return emphasizesKeyTerms_; }
  void setEmphasizesKeyTerms(bool emphasizes);
  // The lines as currently edited (null: the session's items). Shared, so
  // handing the same lines again costs nothing.
  void setLiveSubtitleItems(std::shared_ptr<const std::vector<SubtitleItem>> items);
  void setLiveOverlayItems(std::vector<SubtitleItem> items);

  bool subtitleOverlaySelected() const { return subtitleOverlaySelected_; }
  void setSubtitleOverlaySelected(bool selected);
  bool subtitleTapConsumed() const { return subtitleTapConsumed_; }
  int emphasisRevision() const { return emphasisRevision_; }
  bool playerControlsVisible() const { return playerControlsVisible_; }
  QString stylePanelMode() const { return stylePanelMode_; }
  void setStylePanelMode(const QString& mode);
  QString selectedPresetID() const { return selectedPresetID_; }
  void setSelectedPresetID(const QString& id);

  // --- geometry ---
  // The pixel size subtitles are laid out in: the media's size, each side
  // falling back on its own to the resolution choice's.
  static QSize exportCanvasSize(const ProjectSession& session);
  static QSize exportCanvasSize(const std::optional<MediaProbe::Info>& mediaInfo, const ResolutionChoice& resolution);
  QSize exportCanvasSize() const;
  int exportWidth() const { return exportCanvasSize().width(); }
  int exportHeight() const { return exportCanvasSize().height(); }
  bool isPortraitCanvas() const;
  // The preview-only canvas in an offered area: as large as fits at the
  // export's aspect ratio (at least 0.1), against the leading edge,
  // centred vertically.
  static QRectF fittedCanvas(QSize exportSize, double width, double height);
  // The same for this canvas, with the player bar's band kept free below
  // it; the canvas and the band together are centred vertically.
  QRectF fittedCanvas(double width, double height) const;
  double playerBarBand() const { return hasLivePlayer() ? kPlayerBarHeight + kPlayerBarGap : 0; }
  double playerBarHeight() const { return kPlayerBarHeight; }
  double playerBarGap() const { return kPlayerBarGap; }
  // The same, as a list [x, y, width, height] for QML, which passes the
  // band (playerBarBand) so that its binding follows it.
  Q_INVOKABLE QVariantList fittedCanvasBox(double width, double height, double playerBarBand) const;
  // The canvas as the face laid it out; the scale follows its width.
  Q_INVOKABLE void setCanvasSize(double width, double height);
  double canvasScale() const;
  const PreviewSubtitleBlock& block() const;
  const std::vector<PreviewOverlayLine>& overlayLines() const;
  // The block as the drag view covers it: on the canvas and a little past its
  // edges, however tall its text (a view of a longer line would be a picture
  // of thousands of lines that nobody sees).
  QRectF blockRect() const;
  double blockX() const { return blockRect().x(); }
  double blockY() const { return blockRect().y(); }
  double blockWidth() const { return blockRect().width(); }
  double blockHeight() const { return blockRect().height(); }
  bool blockVisible() const { return block().visible; }
  bool showsDropHint() const;
  bool centredPresetSelected() const;
  QString translationBadgeText() const;
  bool showsWrapBadge() const;
  double sliderMaximum() const;
  double sliderValue() const;
  // The key terms of a text: the cached ones, else none for now (and the
  // text is queued once).
  QStringList emphasisTerms(const QString& text) const;

  // --- the block's gestures (the drag view's handlers) ---
  Q_INVOKABLE void selectSubtitle();
  // Canvas points, y up.
  Q_INVOKABLE void moveSubtitle(double dx, double dy);
  Q_INVOKABLE void magnifySubtitle(double factor);
  // Press and release (or pinch begin and end): one undo step in between.
  Q_INVOKABLE void beginSubtitleGesture();
  Q_INVOKABLE void endSubtitleGesture();

  // --- taps on the canvas ---
  // The canvas's own single and double tap; a click on the block or a
  // control sets the latch first, so the single tap only clears it.
  Q_INVOKABLE void canvasSingleTapped();
  Q_INVOKABLE void canvasDoubleTapped();
  // A click on a control of the canvas.
  Q_INVOKABLE void consumeTap();
  // The delay that lets a double tap win over a single one.
  void setSingleTapDelay(std::chrono::milliseconds delay) { singleTapDelay_ = delay; }
  Q_INVOKABLE void togglePlayback();

  // --- player bar ---
  Q_INVOKABLE void showPlayerControls();
  Q_INVOKABLE void schedulePlayerControlsHide();
  Q_INVOKABLE void scrub(double seconds);
  Q_INVOKABLE void setScrubbingFromSlider(bool scrubbing);
  // The one clock of the window's playheads: minutes (at least two digits,
  // never wrapped into hours), seconds and tenths, "01:05.4". The tenths are
  // cut, never rounded up, so a time shows the whole second it is in (5.97
  // reads "00:05.9", 59.97 "00:59.9"); a negative or non-finite time is 0.
  static QString formatPreviewTime(double seconds);
  QString elapsedText() const { return formatPreviewTime(currentTime_); }
  QString durationText() const { return formatPreviewTime(mediaDuration_); }

  // --- presets and drops ---
  // 0 "左右居中", 1 "画面正中", 2 "顶部", 3 "底部默认".
  Q_INVOKABLE void applyPositionPreset(int index);
  // Each PNG or JPEG file in turn becomes the still frame; others are skipped.
  Q_INVOKABLE void loadDroppedBackground(const QList<QUrl>& urls);

 Q_SIGNALS:
  void sessionChanged();
  void contentModeChanged();
  void showsActionsChanged();
  void livePlayerChanged();
  void videoSourceChanged();
  void inputsChanged();
  void subtitleOverlaySelectedChanged();
  void subtitleTapConsumedChanged();
  void emphasisRevisionChanged();
  void playerControlsVisibleChanged();
  void stylePanelModeChanged();
  void selectedPresetIDChanged();
  // Anything drawn over the picture may have changed.
  void overlayChanged();
  void exportSizeChanged();
  // The handlers the owner connects.
  void togglePlaybackRequested();
  void scrubRequested(double seconds);
  void scrubbingChangeRequested(bool scrubbing);
  void gestureBegan();
  void gestureEnded();

 private:
  void invalidate();
  void setTapConsumed(bool consumed);
  void setPlayerControlsVisible(bool visible);
  PreviewOverlayInputs inputs() const;
  void emphasisReady(const QString& name);
  Scheduler& scheduler() const;

  Scheduler* scheduler_ = nullptr;
  EmphasisTerms* emphasis_ = nullptr;
  QPointer<ProjectSession> session_;
  QMetaObject::Connection sessionConnections_[16];
  ContentMode contentMode_ = ContentMode::previewOnly;
  bool showsActions_ = false;
  QPointer<QObject> livePlayer_;
  QPointer<QObject> videoSource_;
  std::optional<QString> editableSubtitle_;
  std::optional<QString> editableSecondLanguage_;
  bool isPlaying_ = false;
  bool isScrubbing_ = false;
  double currentTime_ = 0;
  double mediaDuration_ = 0;
  bool emphasizesKeyTerms_ = false;
  std::shared_ptr<const std::vector<SubtitleItem>> liveSubtitleItems_;
  std::vector<SubtitleItem> liveOverlayItems_;

  bool subtitleOverlaySelected_ = false;
  bool subtitleTapConsumed_ = false;
  int emphasisRevision_ = 0;
  bool playerControlsVisible_ = true;
  ScheduledTask playerControlsHideWorkItem_;
  ScheduledTask pendingSingleTap_;
  std::chrono::milliseconds singleTapDelay_;
  QString stylePanelMode_ = QStringLiteral("模板");
  QString selectedPresetID_ = QStringLiteral("clean");
  QSizeF canvasSize_;
  QSize lastExportSize_;

  mutable std::optional<PreviewSubtitleBlock> block_;
  mutable std::optional<std::vector<PreviewOverlayLine>> overlayLines_;
};

}  // namespace vorlane
