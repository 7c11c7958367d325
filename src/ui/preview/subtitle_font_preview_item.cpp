/*
 * Draws one preview line of subtitle text through a shared cache of rendered pictures. The cache
 * is a list with the most recently used entry first: a hit moves to the front, a miss renders and
 * may drop the last one. The item takes its implicit size, its text inset and its painting from
 * the same cached picture, so the three agree while line, width and scale stay the same.
 */
#include "ui/preview/subtitle_font_preview_item.h"

#include <QPainter>
#include <QQuickWindow>

namespace vorlane {
namespace {

FCPXMLGenerator::FontColor fontColorOf(const QColor& colour) {
  const QColor c = colour.toRgb();
  return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

}  // namespace

SubtitleLineCache& SubtitleLineCache::shared() {
  static SubtitleLineCache cache;
  return cache;
}

const QImage& SubtitleLineCache::picture(const SubtitleFontPreview& line, double maxWidth, double scale) {
  return entry(line, maxWidth, scale, std::nullopt).seen.image;
}

const SubtitleLineCache::Seen& SubtitleLineCache::picture(const SubtitleFontPreview& line, double maxWidth,
                                                          double scale, const QRectF& visible) {
  return entry(line, maxWidth, scale, visible).seen;
}

SubtitleLineCache::Entry& SubtitleLineCache::entry(const SubtitleFontPreview& line, double maxWidth, double scale,
                                                   const std::optional<QRectF>& visible) {
  // A whole picture serves every view that holds it; a part, the view it was made for.
  const auto serves = [&](const Entry& e) {
    // A part answers only a request for exactly its own view, never one for the whole picture.
    return e.whole ? !visible || visible->contains(e.area) : visible && *visible == e.area;
  };
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    // The line is compared last, after the cheaper tests have ruled out most mismatches.
    if (it->maxWidth == maxWidth && it->scale == scale && serves(*it) && it->line == line) {
      // Relinks the node without copying its image, so references to entries stay valid.
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front();
    }
  }
  ++renderCount_;
  // Drops the least recently used entry. A reference returned by an earlier call may end here, so
  // use it before asking for another picture.
  if (entries_.size() >= capacity) entries_.pop_back();
  const TextRaster raster = subtitlePreviewRaster(line, maxWidth, scale);
  const QPointF corner = raster.drawingRect.topLeft();
  // Areas are measured from the drawing rect's top-left corner, not the raster's: with the corner
  // at (6, 4) and a raster of 212 x 48, the whole area is (-6, -4, 212, 48).
  const QRectF all = QRectF(QPointF(0, 0), raster.size).translated(-corner);
  Entry made{line, maxWidth, scale, all, true, {}};
  if (!visible || visible->contains(all)) {
    made.seen = {raster.render(), -corner};
  } else {
    // The view goes back to raster coordinates for rendering, and the origin of the part returns
    // to the drawing rect's below.
    const TextRaster::Part part = raster.renderPart(visible->translated(corner));
    // Stores the view as requested, since a later lookup compares against it for equality.
    made.area = *visible;
    made.whole = false;
    made.seen = {part.image, part.origin - corner};
  }
  entries_.push_front(std::move(made));
  return entries_.front();
}

SubtitleFontPreviewItem::SubtitleFontPreviewItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
  relayOut();
}

void SubtitleFontPreviewItem::setLine(const SubtitleFontPreview& line) {
  if (line == line_) return;
  line_ = line;
  relayOut();
}

QColor SubtitleFontPreviewItem::fontColor() const { return TextRaster::colour(line_.fontColor); }
void SubtitleFontPreviewItem::setFontColor(const QColor& v) { edit([&] { line_.fontColor = fontColorOf(v); }); }
QColor SubtitleFontPreviewItem::strokeColor() const { return TextRaster::colour(line_.strokeColor); }
void SubtitleFontPreviewItem::setStrokeColor(const QColor& v) { edit([&] { line_.strokeColor = fontColorOf(v); }); }
QColor SubtitleFontPreviewItem::glowColor() const { return TextRaster::colour(line_.glowColor); }
void SubtitleFontPreviewItem::setGlowColor(const QColor& v) { edit([&] { line_.glowColor = fontColorOf(v); }); }

QStringList SubtitleFontPreviewItem::emphasisTerms() const {
  return QStringList(line_.emphasisTerms.begin(), line_.emphasisTerms.end());
}

void SubtitleFontPreviewItem::setEmphasisTerms(const QStringList& terms) {
  edit([&] { line_.emphasisTerms.assign(terms.begin(), terms.end()); });
}

void SubtitleFontPreviewItem::setMaxWidth(double v) {
  if (v == maxWidth_) return;
  maxWidth_ = v;
  relayOut();
}

double SubtitleFontPreviewItem::scale() const { return window() ? window()->effectiveDevicePixelRatio() : 1.0; }

double SubtitleFontPreviewItem::textInset() const {
  const QImage& picture = SubtitleLineCache::shared().picture(line_, maxWidth_, scale());
  const double width = picture.width() / picture.devicePixelRatio();
  // Half of what the picture has beyond maxWidth_: 424 pixels at ratio 2 are 212 points, so a
  // maxWidth_ of 200 gives 6. A picture narrower than maxWidth_ gives a negative inset.
  return (width - maxWidth_) / 2;
}

void SubtitleFontPreviewItem::componentComplete() {
  // The base call must come first: it marks the item complete, and relayOut() returns early until
  // then.
  QQuickPaintedItem::componentComplete();
  relayOut();
}

void SubtitleFontPreviewItem::relayOut() {
  // QML sets the properties one by one: the line is drawn once they all are.
  if (!isComponentComplete()) return;
  const QImage& picture = SubtitleLineCache::shared().picture(line_, maxWidth_, scale());
  setImplicitSize(picture.width() / picture.devicePixelRatio(), picture.height() / picture.devicePixelRatio());
  Q_EMIT lineChanged();
  update();
}

void SubtitleFontPreviewItem::paint(QPainter* painter) {
  // Asks with the same key as relayOut(), so this is a lookup unless the entry was dropped or the
  // window's ratio changed.
  const QImage& picture = SubtitleLineCache::shared().picture(line_, maxWidth_, scale());
  painter->drawImage(QPointF(0, 0), picture);
}

}  // namespace vorlane
