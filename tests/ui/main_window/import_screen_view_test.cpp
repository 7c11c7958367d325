#include "main_window_test_support.h"
#include "service/account_session.h"
#include "stores/remote/app_glossary.h"
#include "support/scoped_environment.h"
#include "support/view/view_test.h"
#include "ui/main_window/drop_zone.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using test::findNamed;
using namespace Qt::StringLiterals;

namespace {

TEST(ImportScreenView, StartButtonSlotsAndTheTargetedSurface) {
  test::ensureViewApplication();
  test::ScopedEnvironment storage("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  QTemporaryDir folder;
  AppGlossary glossary(folder.filePath(u"glossary"_s));
  test::SessionMaker maker;
  auto session = maker.make(&glossary);
  int starts = 0;
  QList<std::optional<QString>> panels;
  DropZone::Services services;
  services.importFiles = [](const QStringList&, ProjectSession&) {};
  services.presentOpenPanel = [&](ProjectSession&, const std::optional<QString>& kind,
                                  std::function<void(const QStringList&)>) { panels.append(kind); };
  services.start = [&](ProjectSession&) { ++starts; };
  services.localTestEnvironment = [] { return true; };
  DropZone zone(*session, nullptr, glossary, services);

  test::ViewFixture view(QSize(1120, 720));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.MainWindow
Rectangle {
    id: page
    required property DropZone zone
    color: Skin.pageBackground
    DropZoneView { anchors.fill: parent; zone: page.zone }
}
)",
                                  {{u"zone"_s, QVariant::fromValue(&zone)}});
  ASSERT_NE(root, nullptr);
  QQuickItem* start = findNamed(root, u"vorl.main.start"_s);
  ASSERT_NE(start, nullptr);
  EXPECT_FALSE(start->isEnabled());
  EXPECT_EQ(start->property("text").toString(), u"生成字幕"_s);
  view.advance(std::chrono::milliseconds(200));
  // The idle screen's glow follows wall time a little on a loaded machine.
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/main_window/references/import_business_idle.png"_s,
                                     {.channel = 16, .fraction = 0.03}));

  session->setMediaURL(u"/media/interview-with-a-rather-long-file-name-2026.mp4"_s);
  session->setPastedScript(u"文稿"_s);
  EXPECT_TRUE(start->isEnabled());
  const QPoint centre = start->mapToScene(QPointF(start->width() / 2, start->height() / 2)).toPoint();
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centre);
  view.advance(std::chrono::milliseconds(50));
  EXPECT_EQ(starts, 1);

  QQuickItem* slot = findNamed(root, u"vorl.main.slot.2"_s);
  ASSERT_NE(slot, nullptr);
  QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                    slot->mapToScene(QPointF(slot->width() / 2, slot->height() / 2)).toPoint());
  view.advance(std::chrono::milliseconds(150));
  ASSERT_EQ(panels.size(), 1);
  EXPECT_EQ(panels[0], u"subtitle"_s);

  zone.setTargeted(true);
  view.advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/main_window/references/import_business_targeted.png"_s));
  AccountSession::resetForTesting();
}

}  // namespace
