// Drawing a screen of 40 styled buttons (primary, secondary, green action and
// confirm, on the window backdrop) after a skin switch: every button body
// repainted in the new skin, the frosted material and the shadows served from
// their caches once each skin has been seen. Aim: under 8 ms.

#include "appearance/app_skin.h"
#include "appearance/skin_controller.h"
#include "support/gui_application.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void collectPainted(QQuickItem* item, std::vector<QQuickPaintedItem*>& out) {
  for (QQuickItem* child : item->childItems()) {
    if (auto* painted = qobject_cast<QQuickPaintedItem*>(child)) out.push_back(painted);
    collectPainted(child, out);
  }
}

void BM_FortyStyledButtonsAfterASkinSwitch(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  vorlane::SkinController& controller = vorlane::SkinController::shared();
  controller.setSkin(vorlane::AppSkin::business);
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import Vorlane.Appearance
Item {
    width: 1000; height: 640
    MatteGradientBackground { anchors.fill: parent; dark: Skin.dark; business: Skin.business }
    Grid {
        x: 30; y: 30
        columns: 5
        columnSpacing: 30
        rowSpacing: 30
        Repeater {
            model: 10
            delegate: PrimaryButtonStyle { text: "开始"; fixedWidth: 150; fixedHeight: 46; strongLabel: index % 2 == 0 }
        }
        Repeater {
            model: 10
            delegate: SecondaryButtonStyle { text: "取消"; prominent: index % 2 == 0 }
        }
        Repeater {
            model: 10
            delegate: GreenActionButtonStyle { text: "继续"; prominent: index % 2 == 0; translucent: index % 4 == 0 }
        }
        Repeater {
            model: 10
            delegate: ConfirmChineseButtonStyle { text: "确认中文" }
        }
    }
}
)", QUrl(QStringLiteral("qrc:/bench/Buttons.qml")));
  std::unique_ptr<QObject> object(component.create());
  auto* root = qobject_cast<QQuickItem*>(object.get());
  if (root == nullptr) {
    state.SkipWithError(component.errorString().toUtf8().constData());
    return;
  }
  QQuickWindow window;
  window.resize(1000, 640);
  root->setParentItem(window.contentItem());
  std::vector<QQuickPaintedItem*> painted;
  collectPainted(root, painted);
  // Each surface into its own picture, as the scene graph gives every painted
  // item its own texture.
  std::vector<QImage> targets;
  for (QQuickPaintedItem* item : painted) {
    QImage image(item->size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    targets.push_back(image);
  }
  auto drawAll = [&] {
    for (std::size_t i = 0; i < painted.size(); ++i) {
      targets[i].fill(Qt::transparent);
      QPainter painter(&targets[i]);
      painted[i]->paint(&painter);
    }
  };
  // Both skins once, so what is cached is warm.
  controller.setSkin(vorlane::AppSkin::forest);
  drawAll();
  controller.setSkin(vorlane::AppSkin::business);
  drawAll();
  bool forest = false;
  for (auto _ : state) {
    forest = !forest;
    controller.setSkin(forest ? vorlane::AppSkin::forest : vorlane::AppSkin::business);
    drawAll();
  }
  state.counters["surfaces"] = double(painted.size());
  controller.setSkin(vorlane::AppSkin::business);
}
BENCHMARK(BM_FortyStyledButtonsAfterASkinSwitch)->Unit(benchmark::kMillisecond);

}  // namespace
