// A skin switch with 500 items bound to the palette (a busy workbench): how
// long the bindings take to follow. Aim: under 16 ms (one frame).

#include "appearance/app_skin.h"
#include "appearance/skin_controller.h"
#include "core/manual_scheduler.h"
#include "core/user_defaults.h"
#include "support/gui_application.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_SkinSwitchWith500BoundItems(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  QTemporaryDir config;
  // Set before the controller is first reached here, so that settings looked up through this
  // variable land in the temporary folder and not in the user's own.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  vorlane::SkinController& controller = vorlane::SkinController::shared();
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import Vorlane.Appearance
Item {
    Repeater {
        model: 500
        delegate: Rectangle {
            width: 10; height: 10
            color: Skin.panelFill
            border.color: Skin.hairline
            Text { text: "字"; color: Skin.bodyInk; font: Skin.font(13, 400) }
        }
    }
}
)", QUrl(QStringLiteral("qrc:/bench/Items.qml")));
  std::unique_ptr<QObject> root(component.create());
  if (!root) {
    state.SkipWithError(component.errorString().toUtf8().constData());
    return;
  }
  bool forest = false;
  for (auto _ : state) {
    // Flipped before use, so passes alternate forest, business, forest. Two passes in a row never
    // ask for the same skin, which would leave the bindings nothing to follow.
    forest = !forest;
    controller.setSkin(forest ? vorlane::AppSkin::forest : vorlane::AppSkin::business);
  }
  // Counts delegates, not bindings. Each has four that read Skin: fill, border, text colour and
  // font, so 2,000 in all.
  state.counters["items"] = 500;
}
BENCHMARK(BM_SkinSwitchWith500BoundItems)->Unit(benchmark::kMillisecond);

}  // namespace
