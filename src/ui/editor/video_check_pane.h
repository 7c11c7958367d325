#pragma once

#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

// The video check pane's caption gestures: during a drag, pinch or handle
// drag only the pane's offset and scale change; at the end the position or
// size is written once into the style the style panel edits, and the
// caption returns to offset zero and scale 1. The offset's height grows
// downward for pane drags (the style's vertical position grows upward).
class VideoCheckPane : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vorlane::ChineseSubtitleReviewView* workbench READ workbench WRITE setWorkbench NOTIFY workbenchChanged)
  Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY offsetChanged)
  Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY offsetChanged)
  Q_PROPERTY(double scale READ previewScale WRITE setPreviewScale NOTIFY scaleChanged)
  Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)
  Q_PROPERTY(double sliderMaximum READ sliderMaximum NOTIFY workbenchChanged)
  // The caption: the current line's text (empty: no caption), its identity
  // (a different line or text starts fresh gestures) and its font.
  Q_PROPERTY(QString captionText READ captionText NOTIFY captionChanged)
  Q_PROPERTY(QString captionKey READ captionKey NOTIFY captionChanged)
  Q_PROPERTY(QString captionFamily READ captionFamily NOTIFY captionChanged)
  Q_PROPERTY(double captionPointSize READ captionPointSize NOTIFY captionChanged)
  Q_PROPERTY(QString durationText READ durationText NOTIFY workbenchChanged)

 public:
  // Pane points to video pixels as if the video were shown this large.
  static constexpr double kReferenceWidth = 760;
  static constexpr double kReferenceHeight = 430;

  explicit VideoCheckPane(QObject* parent = nullptr);

  ChineseSubtitleReviewView* workbench() const { return workbench_; }
  void setWorkbench(ChineseSubtitleReviewView* workbench);
  double offsetX() const { return offset_.x(); }
  void setOffsetX(double x);
  double offsetY() const { return offset_.y(); }
  void setOffsetY(double y);
  double previewScale() const { return scale_; }
  void setPreviewScale(double scale);
  bool selected() const { return selected_; }
  double sliderMaximum() const;
  QString captionText() const;
  QString captionKey() const;
  QString captionFamily() const;
  double captionPointSize() const;
  QString durationText() const;
  // The badge and the bar's time for a clock time.
  Q_INVOKABLE QString timeBadgeText(double time) const;
  Q_INVOKABLE static QString timeText(double time);

  // The task's frame size: the media's sides, each else the resolution's.
  static QSizeF frameSize(const ProjectSession& session);

  // Both components of the uncommitted offset at once (one change).
  Q_INVOKABLE void setOffset(double x, double y);
  Q_INVOKABLE void selectPreviewSubtitle();
  Q_INVOKABLE void dragPreviewSubtitle(double translationX, double translationY);
  Q_INVOKABLE void dragPreviewSubtitleFromPane(double translationX, double translationY);
  Q_INVOKABLE void magnifyPreviewSubtitle(double magnification);
  Q_INVOKABLE void resizePreviewSubtitle(double translationX, double translationY);
  Q_INVOKABLE void commitPreviewSubtitleOffset();
  Q_INVOKABLE void commitPreviewSubtitleScale();
  // The seek slider's write: clamped to the media, published, sought.
  Q_INVOKABLE void seekSlider(double value);

 Q_SIGNALS:
  void workbenchChanged();
  void offsetChanged();
  void scaleChanged();
  void selectedChanged();
  void captionChanged();

 private:
  std::optional<SubtitleReviewDraft> captionDraft() const;
  FCPXMLGenerator::Style captionStyle() const;

  QPointer<ChineseSubtitleReviewView> workbench_;
  QList<QMetaObject::Connection> connections_;
  QPointF offset_;
  double scale_ = 1;
  bool selected_ = true;
  std::optional<QPointF> dragStart_;
  std::optional<double> scaleStart_;
};

}  // namespace vorlane
