#pragma once

#include "core/fcpxml_style.h"

#include <QString>

#include <array>
#include <optional>

namespace vorlane {

// The frame rate a task assumes when its media reports none. The raw value
// is also the id.
class FrameRateChoice {
 public:
  enum Case { fps23_976, fps24, fps25, fps29_97, fps30, fps50, fps60 };
  static const std::array<FrameRateChoice, 7> allCases;

  constexpr FrameRateChoice(Case value = fps25) : value_(value) {}  // NOLINT: a case is a choice
  constexpr Case value() const { return value_; }

  QString rawValue() const;  // "23.976", "24", ...
  QString id() const { return rawValue(); }
  // None for a text not in the table.
  static std::optional<FrameRateChoice> fromRawValue(const QString& raw);
  double framesPerSecond() const;
  // The export's timeline rate for this choice.
  FCPXMLGenerator::FrameRate frameRate() const;
  // The closest case by absolute difference; ties keep the earlier case.
  static FrameRateChoice nearest(double fps);

  constexpr bool operator==(const FrameRateChoice&) const = default;

 private:
  Case value_;
};

// The frame size a task assumes when its media reports none. The raw value
// is also the id and the label shown.
class ResolutionChoice {
 public:
  enum Case { landscapeHD, landscape4K, portraitHD, portrait4K, square };
  static const std::array<ResolutionChoice, 5> allCases;

  constexpr ResolutionChoice(Case value = landscapeHD) : value_(value) {}  // NOLINT: a case is a choice
  constexpr Case value() const { return value_; }

  QString rawValue() const;  // "横屏 1080p", ...
  QString id() const { return rawValue(); }
  static std::optional<ResolutionChoice> fromRawValue(const QString& raw);
  int width() const;
  int height() const;
  // Closest area on a log scale, then closest aspect ratio; landscapeHD when
  // a side is missing or not positive.
  static ResolutionChoice nearest(std::optional<double> width, std::optional<double> height);

  constexpr bool operator==(const ResolutionChoice&) const = default;

 private:
  Case value_;
};

}  // namespace vorlane
