/*
 * Wraps libass for tests: the constructor sets up library and renderer, read parses text into a
 * track that frees itself, and render blends the pictures of one moment over a copy of the
 * background. Both work through the handles made in the constructor, so the object has to outlive
 * their use.
 */
#include "libass_reader.h"

#include <QColor>

#include <algorithm>

namespace vorlane::test {

Libass::Libass(int width, int height) : library(ass_library_init()) {
  // The empty callback silences libass's log output.
  ass_set_message_cb(library, [](int, const char*, va_list, void*) {}, nullptr);
  renderer = ass_renderer_init(library);
  ass_set_frame_size(renderer, width, height);
  ass_set_fonts(renderer, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
}

Libass::~Libass() {
  // The renderer was made from the library and has to go first.
  ass_renderer_done(renderer);
  ass_library_done(library);
}

Libass::Track Libass::read(const QString& text) const {
  // A local copy, because ass_read_memory takes a writable buffer.
  QByteArray bytes = text.toUtf8();
  return Track(ass_read_memory(library, bytes.data(), static_cast<size_t>(bytes.size()), nullptr), &ass_free_track);
}

QImage Libass::render(ASS_Track* track, long long ms, const QImage& background) const {
  QImage frame = background.convertToFormat(QImage::Format_ARGB32);
  int changed = 0;
  for (ASS_Image* image = ass_render_frame(renderer, track, ms, &changed); image; image = image->next) {
    // Colour RRGGBBAA with AA the transparency; each bitmap byte the coverage.
    const int r = (image->color >> 24) & 0xFF, g = (image->color >> 16) & 0xFF, b = (image->color >> 8) & 0xFF;
    const int opacity = 255 - (image->color & 0xFF);
    for (int y = 0; y < image->h; ++y) {
      const int fy = image->dst_y + y;
      // Parts of a picture outside the frame are skipped.
      if (fy < 0 || fy >= frame.height()) continue;
      QRgb* row = reinterpret_cast<QRgb*>(frame.scanLine(fy));
      const unsigned char* coverage = image->bitmap + static_cast<std::ptrdiff_t>(y) * image->stride;
      for (int x = 0; x < image->w; ++x) {
        const int fx = image->dst_x + x;
        if (fx < 0 || fx >= frame.width()) continue;
        const int k = coverage[x] * opacity / 255;
        if (k == 0) continue;
        const QRgb under = row[fx];
        // Adding 127 rounds to the nearest value: white over black with k = 128 gives 128.
        const auto mix = [k](int top, int bottom) { return (top * k + bottom * (255 - k) + 127) / 255; };
        row[fx] = qRgba(mix(r, qRed(under)), mix(g, qGreen(under)), mix(b, qBlue(under)), 255);
      }
    }
  }
  return frame;
}

}  // namespace vorlane::test
