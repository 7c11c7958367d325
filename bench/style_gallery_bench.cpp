// The style panel's template gallery: the 17 cards' data and each card's
// sample "自由创作" rendered cold at 2 pixels a point over its backdrop and
// scrim, as a freshly opened gallery draws them: once over the skin's
// gradient, once over a 1024 × 1024 backdrop picture decoded and treated
// afresh. Aim: under 30 ms.

#include "appearance/resource_image.h"
#include "support/gui_application.h"
#include "ui/preview/style_panel_model.h"
#include "ui/preview/style_template_backdrop.h"
#include "ui/preview/subtitle_style_preset.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace vorlane;

// Fetches the cards' data and paints every preset on a new card, so the cost of both falls within
// each measured pass.
int drawGallery(const StylePanelModel& panel) {
  constexpr double kScale = 2;
  const QSizeF size(170, 88);
  const StyleTemplateBackdrop backdrop{panel.cardTop(), panel.cardBottom()};
  const QVariantList cards = panel.templates();
  int drawn = 0;
  for (const SubtitleStylePreset& preset : SubtitleStylePreset::all()) {
    // The card is sized in pixels: 170 × 88 points at scale 2 give 340 × 176.
    QImage card((size * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.scale(kScale, kScale);
    backdrop.paint(painter, size, kScale);
    QLinearGradient scrim(0, 0, 0, size.height());
    scrim.setColorAt(0, QColor(0, 0, 0, 46));
    // The scrim darkens from about 18% black at the top (46 of 255) to about 56% at the bottom
    // (143 of 255). Its height is in points, as the painter is still scaled here.
    scrim.setColorAt(1, QColor(0, 0, 0, 143));
    painter.fillRect(QRectF(QPointF(), size), scrim);
    // The sample is rendered at kScale already and is placed in pixels. With the scale left on, it
    // would be enlarged a second time and land off centre. A sample 300 pixels wide on the
    // 340-pixel card starts at x = 20.
    painter.resetTransform();
    const QImage sample =
        subtitlePreviewRaster(templateCardPreview(preset, panel.templateChineseFont(preset)), 158, kScale).render();
    painter.drawImage(QPointF((card.width() - sample.width()) / 2.0, (card.height() - sample.height()) / 2.0),
                      sample);
    ++drawn;
  }
  // The result depends on both the drawn cards and the card data, so neither can be dropped as
  // unused.
  return drawn + int(cards.size());
}

void BM_BuildTemplateGallery(benchmark::State& state) {
  test::ensureGuiApplication();
  QTemporaryDir resources;
  ResourceImages::setSharedDirectoryForTesting(resources.path());
  StylePanelModel panel;
  for (auto _ : state) benchmark::DoNotOptimize(drawGallery(panel));
  // The directory setting is shared and outlives this function, while the temporary folder is
  // removed on return, so the setting is changed first.
  ResourceImages::setSharedDirectoryForTesting(QString());
}
BENCHMARK(BM_BuildTemplateGallery)->Unit(benchmark::kMillisecond);

void BM_BuildTemplateGalleryOverThePicture(benchmark::State& state) {
  test::ensureGuiApplication();
  QTemporaryDir resources;
  QImage picture(1024, 1024, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient colours(0, 0, 1024, 1024);
  colours.setColorAt(0, QColor(240, 180, 200));
  colours.setColorAt(1, QColor(40, 90, 160));
  painter.fillRect(picture.rect(), colours);
  // Ends the painting before the picture is saved, so that the file holds the finished gradient.
  painter.end();
  picture.save(resources.filePath(QStringLiteral("bubble-figure-clean.png")));
  StylePanelModel panel;
  for (auto _ : state) {
    ResourceImages::setSharedDirectoryForTesting(resources.path());  // decoded and treated again
    benchmark::DoNotOptimize(drawGallery(panel));
  }
  ResourceImages::setSharedDirectoryForTesting(QString());
}
BENCHMARK(BM_BuildTemplateGalleryOverThePicture)->Unit(benchmark::kMillisecond);

}  // namespace
