// The style panel's template gallery: the 17 cards' data and each card's
// sample "自由创作" rendered cold at 2 pixels a point over its gradient and
// scrim, as a freshly opened gallery draws them. Aim: under 30 ms.

#include "support/gui_application.h"
#include "ui/preview/style_panel_model.h"
#include "ui/preview/subtitle_style_preset.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace vorlane;

void BM_BuildTemplateGallery(benchmark::State& state) {
  test::ensureGuiApplication();
  StylePanelModel panel;
  constexpr double kScale = 2;
  for (auto _ : state) {
    const QVariantList cards = panel.templates();
    int drawn = 0;
    for (const SubtitleStylePreset& preset : SubtitleStylePreset::all()) {
      QImage card(int(170 * kScale), int(88 * kScale), QImage::Format_ARGB32_Premultiplied);
      QPainter painter(&card);
      QLinearGradient backdrop(0, 0, card.width(), card.height());
      backdrop.setColorAt(0, panel.cardTop());
      backdrop.setColorAt(1, panel.cardBottom());
      painter.fillRect(card.rect(), backdrop);
      QLinearGradient scrim(0, 0, 0, card.height());
      scrim.setColorAt(0, QColor(0, 0, 0, 46));
      scrim.setColorAt(1, QColor(0, 0, 0, 143));
      painter.fillRect(card.rect(), scrim);
      const QImage sample =
          subtitlePreviewRaster(templateCardPreview(preset, panel.templateChineseFont(preset)), 158, kScale).render();
      painter.drawImage(QPointF((card.width() - sample.width()) / 2.0, (card.height() - sample.height()) / 2.0),
                        sample);
      ++drawn;
    }
    benchmark::DoNotOptimize(drawn + cards.size());
  }
}
BENCHMARK(BM_BuildTemplateGallery)->Unit(benchmark::kMillisecond);

}  // namespace
