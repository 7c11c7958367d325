/*
 * Burns subtitles into a copy of a source video. encode opens the source, works out the frame size
 * from the track's transform, plans the subtitle layers on a canvas that may differ from that
 * size, and hands the encoder callbacks for drawing, output, progress and cancellation. For a
 * given time the Compositor's regionAt tells which pixels the visible layers cover, and draw
 * paints those layers into an image of just that region. Output goes to the temporary file that
 * replaceFileAtomically supplies, and failures to read the source become an ExportError.
 */
#include "export/subtitle_video_exporter.h"

#include "core/replace_file_atomically.h"
#include "export/burned_subtitle_layers.h"
#include "platform/media/media_failure.h"
#include "platform/media/video_export_session.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <iterator>
#include <map>

namespace vorlane {
namespace {

using ExportError = SubtitleVideoExporter::ExportError;

struct SessionNames {
  std::optional<std::string> muxer;
  std::optional<std::string> encoder;
};
SessionNames& sessionNamesForTesting() {
  static SessionNames names;
  return names;
}

Q_LOGGING_CATEGORY(lcVideoExport, "vorlane.export.video")

// What the user reads when the source video cannot be read: which file, why
// and what to do, never the decoder's own text (that goes to the log).
QString sourceFailure(const QString& source, const media::MediaErrorText& text) {
  return QStringLiteral("无法读取源视频“%1”：%2").arg(QFileInfo(source).fileName(), text.sentence());
}

int roundedAtLeastOne(double value) { return std::max(1, static_cast<int>(std::lround(value))); }

// Draws the visible layers of each frame; keeps only the pictures of lines near the frame's time.
class Compositor {
 public:
  Compositor(std::vector<BurnedSubtitleLayer> layers, QSizeF canvas, QSize render, double duration)
      : layers_(std::move(layers)), canvas_(canvas), render_(render), duration_(duration) {}

  // The frame pixels the visible layers cover at t.
  QRect regionAt(double t) const {
    // All visible layers share one bounding rectangle, including any gap between them; an empty
    // result means there is nothing to draw at t.
    QRectF covered;
    for (const BurnedSubtitleLayer& layer : layers_)
      if (BurnedSubtitleLayers::visibility(layer.start, layer.end, duration_, t) > 0) covered |= target(layer);
    if (covered.isEmpty()) return {};
    const double sx = render_.width() / canvas_.width(), sy = render_.height() / canvas_.height();
    // Scaled to frame pixels and rounded outwards, with one more pixel on each side for
    // antialiased edges: at scale 1, x 100.3 with width 50 becomes x 99 with width 53. The result
    // is not clipped to the frame.
    return QRectF(covered.x() * sx, covered.y() * sy, covered.width() * sx, covered.height() * sy)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
  }

  void draw(QImage& frame, const QRect& region, double t) {
    // A picture is dropped once its line has ended before t. If t went back, the picture would be
    // rendered again, so the order of times affects only the cost.
    for (auto it = pictures_.begin(); it != pictures_.end();)
      it = layers_[it->first].end < t ? pictures_.erase(it) : std::next(it);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image holds only the region, so the region's top left is its origin. The shift is in
    // frame pixels and must come before the scale, which turns canvas points into pixels; swapped,
    // the shift would be scaled too.
    painter.translate(-region.topLeft());
    painter.scale(render_.width() / canvas_.width(), render_.height() / canvas_.height());
    for (std::size_t i = 0; i < layers_.size(); ++i) {
      const BurnedSubtitleLayer& layer = layers_[i];
      const double opacity = BurnedSubtitleLayers::visibility(layer.start, layer.end, duration_, t);
      if (opacity <= 0) continue;
      painter.setOpacity(opacity);
      const QRectF target = this->target(layer);
      if (layer.kind == BurnedSubtitleLayer::Kind::background) {
        QPainterPath plate;
        plate.addRoundedRect(target, layer.cornerRadius, layer.cornerRadius);
        painter.fillPath(plate, layer.backgroundColor);
        continue;
      }
      if (!layer.raster) continue;
      // Only what falls inside the frame is rasterised, however long the line.
      const QRectF seen = QRectF(QPointF(0, 0), canvas_).translated(-target.topLeft());
      // seen is the canvas in the raster's own coordinates: a line starting at x -200 has its
      // visible part from 200 on. A line wholly outside is skipped before a picture is made.
      if (!seen.intersects(QRectF(QPointF(0, 0), layer.raster->size))) continue;
      auto found = pictures_.find(i);
      // Rendered on first use and kept by layer index; opacity is applied by the painter, so one
      // picture serves at every opacity.
      if (found == pictures_.end()) found = pictures_.emplace(i, layer.raster->renderPart(seen)).first;
      const TextRaster::Part& part = found->second;
      if (part.image.isNull()) {
        painter.save();
        painter.translate(target.topLeft());
        layer.raster->draw(painter, seen);
        painter.restore();
      } else if (part.whole) {
        painter.drawImage(target, part.image);
      } else {
        // A partial picture covers less than target, so it is placed by its origin, and its pixel
        // size divided by the raster's scale gives its size in points.
        painter.drawImage(QRectF(target.topLeft() + part.origin, QSizeF(part.image.size()) / layer.raster->scale),
                          part.image);
      }
    }
  }

 private:
  // Canvas points have y up from the bottom; the frame's rows go down.
  QRectF target(const BurnedSubtitleLayer& layer) const {
    // On a canvas 1080 high, a layer at y 100 and 60 high gets its top at 1080 - 100 - 60 = 920.
    return QRectF(layer.frame.x(), canvas_.height() - layer.frame.y() - layer.frame.height(), layer.frame.width(),
                  layer.frame.height());
  }

  std::vector<BurnedSubtitleLayer> layers_;
  QSizeF canvas_;
  QSize render_;
  double duration_;
  // Keyed by index into layers_, so that vector must not be reordered while pictures are held.
  std::map<std::size_t, TextRaster::Part> pictures_;
};

}  // namespace

QString SubtitleVideoExporter::fileExtension(Format format) {
  switch (format) {
    case Format::mp4: return QStringLiteral("mp4");
    case Format::mov: return QStringLiteral("mov");
    case Format::m4v: return QStringLiteral("m4v");
  }
  return QStringLiteral("mp4");
}

QString SubtitleVideoExporter::displayName(Format format) { return fileExtension(format).toUpper(); }

ExportError ExportError::unsupportedFormat(const QString& name) {
  return ExportError("SubtitleVideoExporter.ExportError", "unsupportedFormat", QStringLiteral("当前源视频不支持导出为 ") + name);
}
ExportError ExportError::exportFailed(const QString& reason) {
  return ExportError("SubtitleVideoExporter.ExportError", "exportFailed", QStringLiteral("视频导出失败：") + reason);
}
ExportError ExportError::noVideoTrack() {
  return ExportError("SubtitleVideoExporter.ExportError", "noVideoTrack", QStringLiteral("源文件没有可导出的视频画面"));
}
ExportError ExportError::cannotCreateCompositionTrack() {
  return ExportError("SubtitleVideoExporter.ExportError", "cannotCreateCompositionTrack", QStringLiteral("无法创建视频导出轨道"));
}
ExportError ExportError::cannotCreateExportSession() {
  return ExportError("SubtitleVideoExporter.ExportError", "cannotCreateExportSession",
                     QStringLiteral("当前系统无法创建视频导出任务"));
}
ExportError ExportError::invalidDuration() {
  return ExportError("SubtitleVideoExporter.ExportError", "invalidDuration", QStringLiteral("源视频时长无效"));
}

void SubtitleVideoExporter::setSessionNamesForTesting(std::optional<std::string> muxer,
                                                      std::optional<std::string> encoder) {
  sessionNamesForTesting() = SessionNames{std::move(muxer), std::move(encoder)};
}

std::vector<SubtitleItem> SubtitleVideoExporter::preparedLines(const std::vector<SubtitleItem>& items) {
  std::vector<SubtitleItem> lines = items;
  // A gap under one second is closed: a line ending at 3.2 before one starting at 4.0 now ends at
  // 4.0, while a gap of exactly 1 stays. For overlapping lines the gap is negative, so the earlier
  // one is cut back to the next start; lines with equal starts are left alone. The number of lines
  // is unchanged, which keeps them in step with the english texts in encode.
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i].start > lines[i - 1].start && lines[i].start - lines[i - 1].end < 1.0) lines[i - 1].end = lines[i].start;
  return lines;
}

void SubtitleVideoExporter::export_(const Request& request, const std::shared_ptr<CancellationToken>& cancel) {
  replaceFileAtomically(request.outputPath, [&](TemporaryFile& output) { encode(request, output, cancel); }, cancel);
}

void SubtitleVideoExporter::encode(const Request& request, TemporaryFile& output,
                                   const std::shared_ptr<CancellationToken>& cancel) {
  std::optional<media::MediaAsset> asset;
  try {
    asset.emplace(media::MediaAsset::open(request.sourcePath.toStdString()));
  } catch (const media::MediaFailure& failure) {
    qCWarning(lcVideoExport, "%s", failure.detail().c_str());
    throw ExportError::exportFailed(sourceFailure(request.sourcePath, failure.text()));
  }
  const double duration = asset->duration();
  if (!std::isfinite(duration) || !(duration > 0)) throw ExportError::invalidDuration();
  if (asset->videoTracks().empty()) throw ExportError::noVideoTrack();
  const media::VideoTrack track = asset->videoTracks().front();

  // The natural rectangle through the display transform; its bounding box is the render size.
  const media::AffineTransform& m = track.preferredTransform;
  const double w = track.naturalWidth, h = track.naturalHeight;
  // The four transformed corners; the translation is left out since it does not change the size. A
  // quarter turn with a 0, b 1, c -1, d 0 takes 1920 by 1080 to x from -1080 to 0 and y from 0 to
  // 1920, so the render is 1080 by 1920.
  const double xs[4] = {0, m.a * w, m.c * h, m.a * w + m.c * h};
  const double ys[4] = {0, m.b * w, m.d * h, m.b * w + m.d * h};
  const QSize render(roundedAtLeastOne(*std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4)),
                     roundedAtLeastOne(*std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4)));
  const double nominal = track.nominalFrameRate > 0 ? track.nominalFrameRate : 30;
  // The rate is a whole number from 1 to 120: 29.97 becomes 30, 240 becomes 120, and a missing
  // rate counts as 30.
  const int fps = std::min(120, roundedAtLeastOne(nominal));

  QSizeF canvas(render);
  // Accepted only when finite and positive, since both dimensions are divisors below; otherwise
  // the render size is the canvas and one point is one pixel.
  if (request.canvasSize && std::isfinite(request.canvasSize->width()) && std::isfinite(request.canvasSize->height()) &&
      request.canvasSize->width() > 0 && request.canvasSize->height() > 0)
    canvas = *request.canvasSize;
  std::optional<QStringList> english;
  // Texts belong to items by position, so a list of another length is dropped whole and the export
  // goes on without it.
  if (request.english && static_cast<std::size_t>(request.english->size()) == request.items.size())
    english = request.english;
  // Pictures at the video's own resolution, at least one pixel per point.
  const double pixelsPerPoint = std::max(1.0, std::max(render.width() / canvas.width(), render.height() / canvas.height()));
  // The overlay lines first: drawn under the main lines.
  std::vector<BurnedSubtitleLayer> layers =
      BurnedSubtitleLayers::planOverlays(request.overlays, request.style, english.has_value(), canvas.width(),
                                         canvas.height(), duration, pixelsPerPoint);
  std::vector<BurnedSubtitleLayer> mainLines = BurnedSubtitleLayers::plan(
      preparedLines(request.items), english, request.style, canvas.width(), canvas.height(), duration, pixelsPerPoint);
  layers.insert(layers.end(), std::make_move_iterator(mainLines.begin()), std::make_move_iterator(mainLines.end()));
  Compositor compositor(std::move(layers), canvas, render, duration);

  media::VideoExportRequest session;
  session.output.writeAt = [&output](const uint8_t* data, size_t size, int64_t offset) {
    return output.writeAt(offset, std::string_view(reinterpret_cast<const char*>(data), size));
  };
  session.output.readAt = [&output](uint8_t* data, size_t size, int64_t offset) -> int64_t {
    return output.readAt(offset, reinterpret_cast<char*>(data), static_cast<qint64>(size));
  };
  // The muxer name is not always the file extension: m4v uses the one named ipod.
  switch (request.format) {
    case Format::mp4: session.muxer = "mp4"; break;
    case Format::mov: session.muxer = "mov"; break;
    case Format::m4v: session.muxer = "ipod"; break;
  }
  session.width = render.width();
  session.height = render.height();
  session.framesPerSecond = fps;
  session.duration = duration;
  session.regionAt = [&](double t) { return compositor.regionAt(t); };
  session.draw = [&](QImage& picture, const QRect& region, double t) { compositor.draw(picture, region, t); };
  if (sessionNamesForTesting().muxer) session.muxer = *sessionNamesForTesting().muxer;
  if (sessionNamesForTesting().encoder) session.encoder = *sessionNamesForTesting().encoder;
  session.progress = request.progress;
  // Shared by the polling check and the cancel handler; both hold the box, so the control lives as
  // long as either callback does.
  const auto box = std::make_shared<ExportSessionBox>(ExportSessionBox{std::make_shared<media::VideoExportControl>()});
  session.isCancelled = [box] { return box->value->isCancelled(); };
  // Installed for the whole encode: a cancel of the caller's token stops the session.
  const CancellationToken::Callback handler = CancellationToken::onCancel(cancel, [box] { box->value->cancelExport(); });
  try {
    media::encodeVideoWithOverlay(*asset, track, session);
  } catch (const media::VideoExportFailure& failure) {
    using Kind = media::VideoExportFailure::Kind;
    // Cancellation leaves as CancellationError, not as an ExportError, so callers can tell it from
    // a failure.
    switch (failure.kind()) {
      case Kind::cancelled: throw CancellationError();
      case Kind::noEncoder: throw ExportError::cannotCreateExportSession();
      case Kind::noOutputStream: throw ExportError::cannotCreateCompositionTrack();
      case Kind::containerRefused: throw ExportError::unsupportedFormat(displayName(request.format));
      case Kind::writeFailed: output.failWrite(failure.systemError());
      case Kind::failed: {
        qCWarning(lcVideoExport, "%s", failure.what());
        if (failure.fromSource()) throw ExportError::exportFailed(sourceFailure(request.sourcePath, failure.text()));
        const QString text = failure.text().sentence();
        throw ExportError::exportFailed(text.isEmpty() ? QStringLiteral("未知错误") : text);
      }
    }
  } catch (const media::MediaFailure& failure) {
    qCWarning(lcVideoExport, "%s", failure.detail().c_str());
    throw ExportError::exportFailed(sourceFailure(request.sourcePath, failure.text()));
  }
  // The failures caught above end in a throw, so this final 1 is reported only after the encode
  // has completed.
  if (request.progress) request.progress(1);
}

}  // namespace vorlane
