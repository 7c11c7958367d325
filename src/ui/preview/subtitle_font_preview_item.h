#pragma once

// One styled subtitle line as a Qt Quick item: the picture of
// subtitlePreviewRaster(), wrapped within `maxWidth`, at the window's pixel
// ratio. The item is as large as the picture, whose text area starts
// `textInset` points in from its top-left corner. It takes no input, so
// clicks and drags reach the canvas beneath. Pictures are cached per (line,
// width, scale).

#include "export/subtitle_font_preview.h"

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <list>
#include <optional>

namespace vorlane {

class SubtitleLineCache {
 public:
  // The process's cache (main thread).
  static SubtitleLineCache& shared();

  const QImage& picture(const SubtitleFontPreview& line, double maxWidth, double scale);

  // What is seen of the line's picture inside `visible`, a rectangle in
  // points from the corner of its text area (a canvas the line is drawn on):
  // only that much is rasterised, however long the line. The image's corner
  // lies `origin` points from the text area's corner.
  struct Seen {
    QImage image;
    QPointF origin;
  };
  const Seen& picture(const SubtitleFontPreview& line, double maxWidth, double scale, const QRectF& visible);
  int renderCount() const { return renderCount_; }

 private:
  struct Entry {
    SubtitleFontPreview line;
    double maxWidth = 0;
    double scale = 1;
    // The picture's own rectangle from its text area's corner; for a part,
    // the visible rectangle it was made for.
    QRectF area;
    bool whole = true;
    Seen seen;
  };
  Entry& entry(const SubtitleFontPreview& line, double maxWidth, double scale, const std::optional<QRectF>& visible);
  static constexpr std::size_t capacity = 96;
  std::list<Entry> entries_;  // most recent first
  int renderCount_ = 0;
};

class SubtitleFontPreviewItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(SubtitleFontPreview)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY lineChanged)
  Q_PROPERTY(QString fontName READ fontName WRITE setFontName NOTIFY lineChanged)
  Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY lineChanged)
  Q_PROPERTY(double fontSpacing READ fontSpacing WRITE setFontSpacing NOTIFY lineChanged)
  Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor NOTIFY lineChanged)
  Q_PROPERTY(bool fillEnabled READ fillEnabled WRITE setFillEnabled NOTIFY lineChanged)
  Q_PROPERTY(bool strokeEnabled READ strokeEnabled WRITE setStrokeEnabled NOTIFY lineChanged)
  Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY lineChanged)
  Q_PROPERTY(int strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY lineChanged)
  Q_PROPERTY(bool glowEnabled READ glowEnabled WRITE setGlowEnabled NOTIFY lineChanged)
  Q_PROPERTY(QColor glowColor READ glowColor WRITE setGlowColor NOTIFY lineChanged)
  Q_PROPERTY(int glowRadius READ glowRadius WRITE setGlowRadius NOTIFY lineChanged)
  Q_PROPERTY(double shadowOpacity READ shadowOpacity WRITE setShadowOpacity NOTIFY lineChanged)
  Q_PROPERTY(bool addsDefaultOutline READ addsDefaultOutline WRITE setAddsDefaultOutline NOTIFY lineChanged)
  Q_PROPERTY(QStringList emphasisTerms READ emphasisTerms WRITE setEmphasisTerms NOTIFY lineChanged)
  Q_PROPERTY(double maxWidth READ maxWidth WRITE setMaxWidth NOTIFY lineChanged)
  Q_PROPERTY(double textInset READ textInset NOTIFY lineChanged)

 public:
  explicit SubtitleFontPreviewItem(QQuickItem* parent = nullptr);

  // The whole line at once, spans and their stored text included (the canvas sets it from C++).
  const SubtitleFontPreview& line() const { return line_; }
  void setLine(const SubtitleFontPreview& line);

  QString text() const { return line_.text; }
  void setText(const QString& v) { edit([&] { line_.text = v; }); }
  QString fontName() const { return line_.fontName; }
  void setFontName(const QString& v) { edit([&] { line_.fontName = v; }); }
  double fontSize() const { return line_.fontSize; }
  void setFontSize(double v) { edit([&] { line_.fontSize = v; }); }
  double fontSpacing() const { return line_.fontSpacing; }
  void setFontSpacing(double v) { edit([&] { line_.fontSpacing = v; }); }
  QColor fontColor() const;
  void setFontColor(const QColor& v);
  bool fillEnabled() const { return line_.fillEnabled; }
  void setFillEnabled(bool v) { edit([&] { line_.fillEnabled = v; }); }
  bool strokeEnabled() const { return line_.strokeEnabled; }
  void setStrokeEnabled(bool v) { edit([&] { line_.strokeEnabled = v; }); }
  QColor strokeColor() const;
  void setStrokeColor(const QColor& v);
  int strokeWidth() const { return line_.strokeWidth; }
  void setStrokeWidth(int v) { edit([&] { line_.strokeWidth = v; }); }
  bool glowEnabled() const { return line_.glowEnabled; }
  void setGlowEnabled(bool v) { edit([&] { line_.glowEnabled = v; }); }
  QColor glowColor() const;
  void setGlowColor(const QColor& v);
  int glowRadius() const { return line_.glowRadius; }
  void setGlowRadius(int v) { edit([&] { line_.glowRadius = v; }); }
  double shadowOpacity() const { return line_.shadowOpacity; }
  void setShadowOpacity(double v) { edit([&] { line_.shadowOpacity = v; }); }
  bool addsDefaultOutline() const { return line_.addsDefaultOutline; }
  void setAddsDefaultOutline(bool v) { edit([&] { line_.addsDefaultOutline = v; }); }
  QStringList emphasisTerms() const;
  void setEmphasisTerms(const QStringList& terms);
  double maxWidth() const { return maxWidth_; }
  void setMaxWidth(double v);
  double textInset() const;

  void paint(QPainter* painter) override;

 protected:
  void componentComplete() override;

 Q_SIGNALS:
  void lineChanged();

 private:
  template <class F>
  void edit(F&& change) {
    const SubtitleFontPreview previous = line_;
    change();
    if (line_ == previous) return;
    relayOut();
  }
  void relayOut();
  double scale() const;

  SubtitleFontPreview line_;
  double maxWidth_ = 600;
};

}  // namespace vorlane
