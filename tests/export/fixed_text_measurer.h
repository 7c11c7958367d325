#pragma once

#include "platform/text/text_measurer.h"

#include "platform/transform/characters.h"

namespace vorlane::test {

// A measurer with fixed advances, so layout rules are tested without fonts:
// `scale` × the width estimate's advances (ideographs 1 em, spaces 0.3 em,
// other scalars 0.55 em) plus the letter spacing after every scalar; ascent
// 0.9 em, descent 0.3 em, leading 0.1 em, each × `metricsScale`.
class FixedTextMeasurer : public TextMeasurer {
 public:
  explicit FixedTextMeasurer(double scale = 1.0, double metricsScale = 1.0)
      : scale_(scale), metricsScale_(metricsScale) {}

  double width(const QString& line, const QString&, int pixelSize, double letterSpacing) const override {
    double w = 0;
    forEachScalar(line, [&](char32_t s) {
      const double em = s == U' ' ? 0.3 : s >= 0x2E81 ? 1.0 : 0.55;
      w += scale_ * em * pixelSize + letterSpacing;
    });
    return w;
  }
  FontLineMetrics lineMetrics(const QString&, int pixelSize) const override {
    return {0.9 * pixelSize * metricsScale_, 0.3 * pixelSize * metricsScale_, 0.1 * pixelSize * metricsScale_};
  }

 private:
  double scale_;
  double metricsScale_;
};

}  // namespace vorlane::test
