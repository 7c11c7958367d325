/*
 * This test loads the export options form over a real options model and follows both directions
 * between them. Choosing a format in the model shows or hides rows in the form, and an answer
 * given in the timecode dialog comes back as the model's time offset. The dialog runs modally
 * inside the button's click, so the test has to arrange its answer beforehand.
 */
#include "core/user_defaults.h"
#include "snapshot/subtitle_export_options_accessory.h"
#include "support/view/view_test.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// A missing item is reported but doesn't stop the test, and null is returned. Callers that use the
// item further have to check it first.
QQuickItem* child(QQuickItem* root, const QString& name) {
  auto* item = root->findChild<QQuickItem*>(name);
  EXPECT_NE(item, nullptr) << name.toStdString();
  return item;
}

TEST(ExportOptionsFormView, ControlsFollowTheModelAndTheDialogRunsModally) {
  QTemporaryDir dir;
  UserDefaults defaults(dir.filePath(u"defaults.json"_s));
  SubtitleExportOptionsAccessory options(
      {u"带字幕视频（MP4 / MOV / M4V）"_s, u"SRT（剪映 / 通用）"_s, u"FCPXML（Final Cut Pro）"_s}, true, true, defaults);

  test::ViewFixture view(QSize(420, 260));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Preview
ExportOptionsForm {}
)");
  ASSERT_NE(root, nullptr);
  // The model is handed over after loading, as a plain QObject pointer that QML can bind to.
  root->setProperty("options", QVariant::fromValue(static_cast<QObject*>(&options)));

  QQuickItem* row = child(root, u"timePositionRow"_s);
  QQuickItem* checkbox = child(root, u"embedMediaCheckbox"_s);
  ASSERT_TRUE(row && checkbox);
  EXPECT_FALSE(row->isVisible());
  EXPECT_FALSE(checkbox->isVisible());
  // Index 2 is the FCPXML title. The first title, the video, shows neither of the two rows.
  options.setSelectedIndex(2);
  EXPECT_TRUE(row->isVisible());
  EXPECT_TRUE(checkbox->isVisible());
  EXPECT_TRUE(checkbox->property("checked").toBool());

  // The dialog shows the prompt; an answer from the view's side ends the
  // modal run with the typed timecode.
  QObject* dialog = root->findChild<QObject*>(u"timecodeDialog"_s);
  ASSERT_NE(dialog, nullptr);
  bool shown = false;
  // Queued before the click because the click doesn't return until the dialog is answered. The
  // timer fires inside the modal event loop and is what ends it.
  QTimer::singleShot(0, [&] {
    shown = dialog->property("visible").toBool();
    QObject* prompt = nullptr;
    // The prompt is recognised by its answer(int,QString) method, not by an object name.
    for (QObject* o : root->children())
      if (o->metaObject()->indexOfMethod("answer(int,QString)") >= 0) prompt = o;
    ASSERT_NE(prompt, nullptr);
    QMetaObject::invokeMethod(prompt, "answer", Q_ARG(int, 0), Q_ARG(QString, u"00:00:02:05"_s));
  });
  QMetaObject::invokeMethod(child(root, u"modifyButton"_s), "clicked");
  EXPECT_TRUE(shown);
  // Two seconds and five frames: at 25 frames a second, 2 + 5 / 25 = 2.2.
  EXPECT_DOUBLE_EQ(options.selectedTimeOffset(), 2.2);
  EXPECT_EQ(child(root, u"timePositionLabel"_s)->property("text").toString(), u"从 00:00:02:05 开始"_s);
  EXPECT_FALSE(dialog->property("visible").toBool());
}

}  // namespace
