/*
 * Turns the session's frame-rate and resolution choices into text, sizes and export rates, and
 * finds the choice closest to measured media. A choice holds just its enum value, which is also
 * the index of its row in a constant table, so enum order and row order must stay in step. The
 * text lookups and nearest searches walk allCases and read the tables through the same accessors.
 */
#include "session/session_choices.h"

#include <cmath>

namespace vorlane {
namespace {

struct RateRow {
  const char* raw;
  // numerator over denominator is the length of one frame in seconds, the inverse of fps: 100/2500
  // = 0.04 s for 25 fps.
  std::int64_t numerator;
  std::int64_t denominator;
  double fps;
  const char* label;
};

constexpr std::array<RateRow, 7> rateRows = {{
    {"23.976", 1001, 24000, 24000.0 / 1001.0, "2398"},
    {"24", 100, 2400, 24, "24"},
    {"25", 100, 2500, 25, "25"},
    {"29.97", 1001, 30000, 30000.0 / 1001.0, "2997"},
    {"30", 100, 3000, 30, "30"},
    {"50", 100, 5000, 50, "50"},
    {"60", 100, 6000, 60, "60"},
}};

struct SizeRow {
  const char* raw;
  int width;
  int height;
};

constexpr std::array<SizeRow, 5> sizeRows = {{
    {"横屏 1080p", 1920, 1080},
    {"横屏 4K", 3840, 2160},
    {"竖屏 1080p", 1080, 1920},
    {"竖屏 4K", 2160, 3840},
    {"方形 1080", 1080, 1080},
}};

}  // namespace

const std::array<FrameRateChoice, 7> FrameRateChoice::allCases = {fps23_976, fps24, fps25, fps29_97,
                                                                  fps30,     fps50, fps60};

QString FrameRateChoice::rawValue() const { return QString::fromUtf8(rateRows[value_].raw); }

std::optional<FrameRateChoice> FrameRateChoice::fromRawValue(const QString& raw) {
  for (const FrameRateChoice choice : allCases)
    if (choice.rawValue() == raw) return choice;
  return std::nullopt;
}

double FrameRateChoice::framesPerSecond() const { return rateRows[value_].fps; }

FCPXMLGenerator::FrameRate FrameRateChoice::frameRate() const {
  const RateRow& row = rateRows[value_];
  return FCPXMLGenerator::FrameRate(row.numerator, row.denominator, row.fps, QString::fromUtf8(row.label));
}

// A fps of 40 is 10 away from both 30 and 50 and gives fps30. NaN fails each comparison, so
// fps23_976 stays.
FrameRateChoice FrameRateChoice::nearest(double fps) {
  FrameRateChoice best = fps23_976;
  for (const FrameRateChoice choice : allCases)
    if (std::abs(choice.framesPerSecond() - fps) < std::abs(best.framesPerSecond() - fps)) best = choice;
  return best;
}

const std::array<ResolutionChoice, 5> ResolutionChoice::allCases = {landscapeHD, landscape4K, portraitHD, portrait4K,
                                                                    square};

QString ResolutionChoice::rawValue() const { return QString::fromUtf8(sizeRows[value_].raw); }

std::optional<ResolutionChoice> ResolutionChoice::fromRawValue(const QString& raw) {
  for (const ResolutionChoice choice : allCases)
    if (choice.rawValue() == raw) return choice;
  return std::nullopt;
}

int ResolutionChoice::width() const { return sizeRows[value_].width; }
int ResolutionChoice::height() const { return sizeRows[value_].height; }

ResolutionChoice ResolutionChoice::nearest(std::optional<double> width, std::optional<double> height) {
  // Written as negated tests so that NaN is turned away along with zero and negative sides.
  if (!width || !height || !(*width > 0) || !(*height > 0)) return landscapeHD;
  const double area = std::max(*width * *height, 1.0);
  const double aspect = *width / *height;
  const auto areaDistance = [&](ResolutionChoice c) { return std::abs(std::log(double(c.width()) * c.height() / area)); };
  const auto aspectDistance = [&](ResolutionChoice c) { return std::abs(double(c.width()) / c.height() - aspect); };
  ResolutionChoice best = landscapeHD;
  for (const ResolutionChoice candidate : allCases) {
    const double a = areaDistance(candidate);
    const double b = areaDistance(best);
    // Landscape and portrait of one size have equal areas, so the aspect ratio decides: 1080 x
    // 1920 ties landscapeHD and portraitHD at distance 0, and 0.5625 picks portraitHD.
    if (a < b || (a == b && aspectDistance(candidate) < aspectDistance(best))) best = candidate;
  }
  return best;
}

}  // namespace vorlane
