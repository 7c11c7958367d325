#include "platform/ocr/caption_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vorlane {
namespace {

int luma(QRgb p) { return (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000; }

bool isOutline(QRgb p) {
  return std::max({qRed(p), qGreen(p), qBlue(p)}) <= CaptionLines::kOutlineLevel;
}

// Distances (capped at 255) from every pixel of the region to the nearest
// outline pixel on its left, right, top and bottom.
struct OutlineDistances {
  int width = 0, height = 0;
  std::vector<uint8_t> left, right, up, down;

  size_t at(int x, int y) const { return size_t(y) * size_t(width) + size_t(x); }
};

OutlineDistances outlineDistances(const QImage& rgb, const QRect& region) {
  OutlineDistances d;
  d.width = region.width();
  d.height = region.height();
  const size_t n = size_t(d.width) * size_t(d.height);
  d.left.assign(n, 255);
  d.right.assign(n, 255);
  d.up.assign(n, 255);
  d.down.assign(n, 255);
  auto step = [](uint8_t v) { return uint8_t(v == 255 ? 255 : v + 1); };
  for (int y = 0; y < d.height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(region.top() + y)) + region.left();
    uint8_t run = 255;
    for (int x = 0; x < d.width; ++x) {
      run = isOutline(row[x]) ? 0 : step(run);
      d.left[d.at(x, y)] = run;
      if (y > 0) d.up[d.at(x, y)] = run == 0 ? 0 : step(d.up[d.at(x, y - 1)]);
      else d.up[d.at(x, y)] = run == 0 ? 0 : 255;
    }
    run = 255;
    for (int x = d.width - 1; x >= 0; --x) {
      run = d.left[d.at(x, y)] == 0 ? 0 : step(run);
      d.right[d.at(x, y)] = run;
    }
  }
  for (int y = d.height - 1; y >= 0; --y)
    for (int x = 0; x < d.width; ++x) {
      const size_t i = d.at(x, y);
      d.down[i] = d.left[i] == 0 ? 0 : (y + 1 < d.height ? step(d.down[d.at(x, y + 1)]) : 255);
    }
  return d;
}

struct Span {
  int begin, end;  // end exclusive
  long weight;
};

// Runs of indices whose count reaches `threshold`, joined across gaps of at most `gap`.
std::vector<Span> runsOf(const std::vector<int>& counts, int threshold, int gap) {
  std::vector<Span> runs;
  for (int i = 0; i < int(counts.size()); ++i) {
    if (counts[size_t(i)] < threshold) continue;
    if (!runs.empty() && i - runs.back().end <= gap) {
      runs.back().end = i + 1;
    } else {
      runs.push_back({i, i + 1, 0});
    }
    runs.back().weight += counts[size_t(i)];
  }
  return runs;
}

int median(const std::array<int, 256>& histogram, long count) {
  long seen = 0;
  for (int v = 0; v < 256; ++v) {
    seen += histogram[size_t(v)];
    if (2 * seen >= count) return v;
  }
  return 255;
}

}  // namespace

std::vector<CaptionLines::Line> CaptionLines::find(const QImage& image, const QRect& wanted, int minimumHeight) {
  const QRect region = wanted & image.rect();
  if (image.isNull() || region.isEmpty()) return {};
  const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                         ? image
                         : image.convertToFormat(QImage::Format_RGB32);
  const OutlineDistances distance = outlineDistances(rgb, region);
  // A stroke is a few pixels wide, more in a larger picture; its outline lies
  // within that reach on both sides.
  const int reach = std::clamp(minimumHeight / 2, kOutlineReach, 16);
  // Light pixels in 2×2 blocks: a stroke has a body, a speck of noise not.
  std::vector<uint8_t> light(size_t(region.width()) * size_t(region.height()), 0);
  for (int y = 0; y < region.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(region.top() + y)) + region.left();
    for (int x = 0; x < region.width(); ++x) light[distance.at(x, y)] = luma(row[x]) >= kStrokeLevel;
  }
  auto isLight = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < region.width() && y < region.height() && light[distance.at(x, y)];
  };
  auto inBlock = [&](int x, int y) {
    for (const int dx : {-1, 0})
      for (const int dy : {-1, 0})
        if (isLight(x + dx, y + dy) && isLight(x + dx + 1, y + dy) && isLight(x + dx, y + dy + 1) &&
            isLight(x + dx + 1, y + dy + 1))
          return true;
    return false;
  };
  // Outlined on both sides, across or along: inside a letter, not beside its outline.
  auto enclosed = [&](int x, int y) {
    const size_t i = distance.at(x, y);
    return (distance.left[i] <= reach && distance.right[i] <= reach) ||
           (distance.up[i] <= reach && distance.down[i] <= reach);
  };
  auto isStroke = [&](int x, int y) { return light[distance.at(x, y)] && enclosed(x, y) && inBlock(x, y); };

  std::vector<int> rowCounts(size_t(region.height()), 0);
  for (int y = 0; y < region.height(); ++y)
    for (int x = 0; x < region.width(); ++x) rowCounts[size_t(y)] += isStroke(x, y);
  const int most = *std::max_element(rowCounts.begin(), rowCounts.end());
  if (most < 3) return {};

  struct Band {
    QRect pixels;  // in region coordinates
    long weight;
  };
  std::vector<Band> bands;
  for (const Span& rows : runsOf(rowCounts, std::max(3, most / 5), 2)) {
    const int height = rows.end - rows.begin;
    // The line's own extent: the widest-weighing cluster of columns with
    // strokes, letters closer together than the line is high.
    std::vector<int> columnCounts(size_t(region.width()), 0);
    for (int y = rows.begin; y < rows.end; ++y)
      for (int x = 0; x < region.width(); ++x) columnCounts[size_t(x)] += isStroke(x, y);
    const std::vector<Span> clusters = runsOf(columnCounts, 1, std::max(height, 2));
    if (clusters.empty()) continue;
    const Span columns =
        *std::max_element(clusters.begin(), clusters.end(), [](const Span& a, const Span& b) { return a.weight < b.weight; });
    if (columns.end - columns.begin < height) continue;  // not even one letter wide
    const int padY = height / 4 + 2;
    const int padX = height / 2 + 2;
    const QRect pixels = QRect(QPoint(columns.begin - padX, rows.begin - padY),
                               QPoint(columns.end - 1 + padX, rows.end - 1 + padY)) &
                         QRect(0, 0, region.width(), region.height());
    if (pixels.height() < minimumHeight) continue;
    bands.push_back({pixels, columns.weight});
  }
  if (bands.empty()) return {};
  const long heaviest =
      std::max_element(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.weight < b.weight; })
          ->weight;

  std::vector<Line> lines;
  for (const Band& band : bands) {
    if (4 * band.weight < heaviest) continue;  // a stray outlined shape beside the caption
    // The stroke colour: each channel's median over the line's stroke pixels.
    std::array<std::array<int, 256>, 3> histograms{};
    long strokes = 0;
    for (int y = band.pixels.top(); y <= band.pixels.bottom(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(region.top() + y)) + region.left();
      for (int x = band.pixels.left(); x <= band.pixels.right(); ++x) {
        if (!isStroke(x, y)) continue;
        ++histograms[0][size_t(qRed(row[x]))];
        ++histograms[1][size_t(qGreen(row[x]))];
        ++histograms[2][size_t(qBlue(row[x]))];
        ++strokes;
      }
    }
    if (strokes == 0) continue;
    const int stroke[3] = {median(histograms[0], strokes), median(histograms[1], strokes),
                           median(histograms[2], strokes)};

    // Ink where a pixel of the stroke colour lies within reach of an outline
    // and of a stroke pixel, fading out over the anti-aliased edge; paper
    // everywhere else, with a margin. Thin strokes inside a letter keep their
    // ink; specks of the picture away from the letters lose it.
    const QRect& box = band.pixels;
    std::vector<int> strokeSums(size_t(box.width() + 1) * size_t(box.height() + 1), 0);  // 2-D prefix sums
    auto sumAt = [&](int x, int y) -> int& { return strokeSums[size_t(y) * size_t(box.width() + 1) + size_t(x)]; };
    for (int y = 0; y < box.height(); ++y)
      for (int x = 0; x < box.width(); ++x)
        sumAt(x + 1, y + 1) = sumAt(x, y + 1) + sumAt(x + 1, y) - sumAt(x, y) + isStroke(box.left() + x, box.top() + y);
    auto nearStroke = [&](int x, int y) {  // in box coordinates
      const int x0 = std::max(0, x - reach), y0 = std::max(0, y - reach);
      const int x1 = std::min(box.width(), x + reach + 1), y1 = std::min(box.height(), y + reach + 1);
      return sumAt(x1, y1) - sumAt(x0, y1) - sumAt(x1, y0) + sumAt(x0, y0) > 0;
    };
    const int margin = band.pixels.height() / 3 + 4;
    QImage ink(band.pixels.width() + 2 * margin, band.pixels.height() + 2 * margin, QImage::Format_Grayscale8);
    ink.fill(255);
    for (int y = band.pixels.top(); y <= band.pixels.bottom(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(region.top() + y)) + region.left();
      uchar* out = ink.scanLine(y - band.pixels.top() + margin) + margin - band.pixels.left();
      for (int x = band.pixels.left(); x <= band.pixels.right(); ++x) {
        const size_t i = distance.at(x, y);
        const bool nearOutline =
            std::min({distance.left[i], distance.right[i], distance.up[i], distance.down[i]}) <= reach;
        if (!nearOutline || !nearStroke(x - box.left(), y - box.top())) continue;
        const QRgb p = row[x];
        const int away = std::max({std::abs(qRed(p) - stroke[0]), std::abs(qGreen(p) - stroke[1]),
                                    std::abs(qBlue(p) - stroke[2])});
        out[x] = uchar(std::clamp((away - 32) * 255 / 64, 0, 255));
      }
    }
    // A recogniser misreads small letters more often: a low line is read enlarged.
    if (ink.height() < kLowLine) ink = ink.scaled(ink.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    lines.push_back({band.pixels.translated(region.topLeft()), std::move(ink)});
  }
  return lines;
}

}  // namespace vorlane
