#pragma once

#include "platform/text/text_measurer.h"

#include <QFont>

#include <memory>

namespace vorlane {

// Text measured with Qt's font engine over the face FontCatalogue resolves a
// stored name to; glyphs the face lacks come from Qt's fallback fonts.
// Fonts and metrics are cached per name, size and spacing; thread-safe.
class FontTextMeasurer : public TextMeasurer {
 public:
  FontTextMeasurer();
  ~FontTextMeasurer() override;

  double width(const QString& line, const QString& fontName, int pixelSize, double letterSpacing) const override;
  FontLineMetrics lineMetrics(const QString& fontName, int pixelSize) const override;
  double assFontSize(const QString& fontName, double emPixels) const override;

  // The Qt font that a stored name is set in at a pixel size.
  static QFont font(const QString& fontName, int pixelSize, double letterSpacing = 0);

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

}  // namespace vorlane
