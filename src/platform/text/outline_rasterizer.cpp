/*
 * Turns painter paths into coverage and merges it into an alpha mask through FreeType. outlines()
 * converts a path into arrays of points, tags and contour ends; fill() renders these directly,
 * while stroke() passes each contour through a stroker and renders the resulting ring. Both go
 * through render(), during which FreeType hands runs of covered pixels to spans(). Both hold the
 * shared library's lock throughout conversion and rendering.
 */
#include "platform/text/outline_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace vorlane::OutlineRasterizer {
namespace {

// One library for the process; FreeType's rasterizer and stroker calls on
// one library are serialised.
struct Library {
  FT_Library library = nullptr;
  std::mutex lock;
  Library() { FT_Init_FreeType(&library); }
  ~Library() { FT_Done_FreeType(library); }
};

Library& library() {
  static Library shared;
  return shared;
}

// FreeType's 26.6 fixed point, 64 units to the pixel: 1.5 becomes 96.
FT_Pos fixed(double value) { return static_cast<FT_Pos>(std::lround(value * 64.0)); }

// A QPainterPath as a FreeType outline, y turned up (FreeType's direction).
// Contours are split where FreeType's 16-bit counts would overflow.
struct Outline {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;

  void add(double x, double y, char tag) {
    points.push_back({fixed(x), fixed(-y)});
    tags.push_back(tag);
  }
  // Records the index of the contour's last point, so contours of 4 and 3 points give 3 and 6.
  // Closing twice, or with no points yet, adds nothing.
  void close() {
    if (!points.empty() && (contours.empty() || contours.back() != static_cast<short>(points.size() - 1)))
      contours.push_back(static_cast<short>(points.size() - 1));
  }
  // The result borrows the vectors' storage: it is valid only while this Outline lives and its
  // vectors are unchanged.
  FT_Outline view() {
    FT_Outline outline{};
    outline.n_points = static_cast<short>(points.size());
    outline.n_contours = static_cast<short>(contours.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = contours.data();
    outline.flags = FT_OUTLINE_NONE;
    return outline;
  }
};

// Each subpath becomes its own outline when a group would pass FreeType's
// limits; glyph paths stay far below them.
std::vector<Outline> outlines(const QPainterPath& path) {
  std::vector<Outline> all(1);
  constexpr std::size_t kLimit = std::numeric_limits<short>::max() - 8;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      all.back().close();
      // Tested only where a subpath starts, so a contour is never divided between groups. The
      // limit is 32759, so a group already holding more than 16379 points is left and a new one
      // begun.
      if (all.back().points.size() > kLimit / 2) all.emplace_back();
      all.back().add(e.x, e.y, FT_CURVE_TAG_ON);
    } else if (e.isLineTo()) {
      all.back().add(e.x, e.y, FT_CURVE_TAG_ON);
    } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
      const QPainterPath::Element c2 = path.elementAt(i + 1);
      const QPainterPath::Element end = path.elementAt(i + 2);
      all.back().add(e.x, e.y, FT_CURVE_TAG_CUBIC);
      all.back().add(c2.x, c2.y, FT_CURVE_TAG_CUBIC);
      all.back().add(end.x, end.y, FT_CURVE_TAG_ON);
      // A cubic takes three path elements: two control points and the end. The loop's own
      // increment passes the first, this the other two.
      i += 2;
    }
  }
  all.back().close();
  return all;
}

// Spans of coverage, max-combined into the mask; FreeType's row y is the
// mask's row -y - 1.
struct Target {
  QImage* mask;
  int width;
  int height;
};

void spans(int y, int count, const FT_Span* spans, void* user) {
  const Target& target = *static_cast<Target*>(user);
  const int row = -y - 1;
  if (row < 0 || row >= target.height) return;
  uchar* line = target.mask->scanLine(row);
  for (int i = 0; i < count; ++i) {
    // Clamping keeps the writes inside the row: a span at x = -3 of length 5 covers only pixels 0
    // and 1.
    const int start = std::max(0, static_cast<int>(spans[i].x));
    const int end = std::min(target.width, static_cast<int>(spans[i].x) + spans[i].len);
    const uchar coverage = spans[i].coverage;
    // Taking the maximum makes the order of overlapping shapes irrelevant: 120 drawn over 200, or
    // 200 over 120, leaves 200.
    for (int x = start; x < end; ++x) line[x] = std::max(line[x], coverage);
  }
}

void render(FT_Outline& outline, QImage& mask) {
  Target target{&mask, mask.width(), mask.height()};
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = spans;
  params.user = &target;
  // With y turned up, the mask lies below FreeType's zero line: a mask 100 wide and 50 high is
  // clipped to x 0 to 100 and y -50 to 0. Row -1 is then mask row 0, and row -50 is row 49.
  params.clip_box = {0, -mask.height(), mask.width(), 0};
  FT_Outline_Render(library().library, &outline, &params);
}

// spans() indexes a scan line by x, which holds only for a format of one byte per pixel.
bool usable(const QImage& mask) { return !mask.isNull() && mask.format() == QImage::Format_Alpha8; }

}  // namespace

void fill(const QPainterPath& path, QImage& mask) {
  if (!usable(mask) || path.isEmpty()) return;
  std::lock_guard lock(library().lock);
  for (Outline& part : outlines(path)) {
    if (part.points.empty()) continue;
    FT_Outline outline = part.view();
    render(outline, mask);
  }
}

void stroke(const QPainterPath& path, double width, QImage& mask) {
  // Written as a negation so that a NaN width is turned away along with zero and negative ones.
  if (!usable(mask) || path.isEmpty() || !(width > 0)) return;
  std::lock_guard lock(library().lock);
  FT_Stroker stroker = nullptr;
  if (FT_Stroker_New(library().library, &stroker) != 0) return;
  // The stroker takes a radius, hence half the width: 3 pixels give 1.5, or 96 units.
  FT_Stroker_Set(stroker, fixed(width / 2), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
  // Contour by contour: each stroked ring stays small, which keeps both
  // the stroker and the rasterizer fast.
  const std::vector<Outline> parts = outlines(path);
  for (const Outline& part : parts) {
    short first = 0;
    for (const short last : part.contours) {
      Outline contour;
      contour.points.assign(part.points.begin() + first, part.points.begin() + last + 1);
      contour.tags.assign(part.tags.begin() + first, part.tags.begin() + last + 1);
      // The copied contour is renumbered from zero: with ends 3 and 6, the second contour copies
      // points 4 to 6 and ends at index 2.
      contour.contours = {static_cast<short>(last - first)};
      // Advanced before the calls that may skip this contour, so a failure does not shift where
      // the next one starts.
      first = static_cast<short>(last + 1);
      FT_Outline source = contour.view();
      // Parsing rewinds the stroker first, so one stroker serves all contours without carrying
      // over earlier borders. The false marks the contour as closed, which gives it an inner and
      // an outer border and no caps.
      if (FT_Stroker_ParseOutline(stroker, &source, false) != 0) continue;
      FT_UInt points = 0, contours = 0;
      if (FT_Stroker_GetCounts(stroker, &points, &contours) != 0 || points == 0) continue;
      FT_Outline ring;
      if (FT_Outline_New(library().library, points, contours, &ring) != 0) continue;
      // FT_Outline_New sets the counts to the full capacity, while the export appends after the
      // current counts. Without this reset it would write past the arrays.
      ring.n_points = 0;
      ring.n_contours = 0;
      FT_Stroker_Export(stroker, &ring);
      render(ring, mask);
      FT_Outline_Done(library().library, &ring);
    }
  }
  FT_Stroker_Done(stroker);
}

}  // namespace vorlane::OutlineRasterizer
