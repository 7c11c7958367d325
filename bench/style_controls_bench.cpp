// The selection menu's layout: label and menu widths and the rows of a menu
// of 40 font options (each measured in its own font). The first layout
// measures every text; later ones are served by the width cache.
// Aim: under 2 ms the second time.

#include "appearance/app_skin.h"
#include "support/gui_application.h"
#include "ui/controls/selection_menu.h"

#include <QFontMetricsF>

#include <benchmark/benchmark.h>

namespace {

struct Menu {
  QStringList options;
  QHash<QString, QString> fonts;
};

Menu fortyFontOptions() {
  const QStringList families = {u"PingFangSC-Regular"_qs, u"Songti SC"_qs, u"Kaiti SC"_qs, u"Helvetica Neue"_qs,
                                u"Noto Sans CJK SC"_qs};
  Menu menu;
  for (int i = 0; i < 40; ++i) {
    const QString option = QStringLiteral("字体样式%1").arg(i);
    menu.options << option;
    menu.fonts.insert(option, families[i % families.size()]);
  }
  return menu;
}

void layOut(vorlane::MenuTextWidthCache& cache, const Menu& menu) {
  const double label = vorlane::selectionMenuLabelWidth(cache, menu.options[3], 240, false, 13);
  benchmark::DoNotOptimize(vorlane::selectionMenuWidth(cache, menu.options, menu.fonts, label));
  benchmark::DoNotOptimize(vorlane::selectionMenuRows(menu.options[3], menu.options, menu.fonts,
                                                      vorlane::AppSkin::business));
}

vorlane::MenuTextWidthCache::Measure fontEngine() {
  return [](const QString& text, const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); };
}

void BM_MenuOf40FontOptionsFirstLayout(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  const Menu menu = fortyFontOptions();
  for (auto _ : state) {
    vorlane::MenuTextWidthCache cache(fontEngine());
    layOut(cache, menu);
  }
}
BENCHMARK(BM_MenuOf40FontOptionsFirstLayout)->Unit(benchmark::kMillisecond);

void BM_MenuOf40FontOptionsFromCache(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  const Menu menu = fortyFontOptions();
  vorlane::MenuTextWidthCache cache(fontEngine());
  layOut(cache, menu);
  for (auto _ : state) layOut(cache, menu);
}
BENCHMARK(BM_MenuOf40FontOptionsFromCache)->Unit(benchmark::kMillisecond);

}  // namespace
