// The review workbench driven through the window as a user drives it: a
// recording dropped onto the import screen from another program, the lines
// edited by typing, undone and redone by keys and buttons, blocks dragged,
// trimmed, copied and moved between tracks, ranges and marquees selected,
// the playhead dragged along the ruler, the fine-tune view, the zoom
// buttons, blocks copied and deleted by their menu, the overlap badge, lines
// split, merged and deleted by keys and the row menu, styles
// for a few characters, the script changed, the Chinese confirmed and
// translated, the fine-tune view's handles, the preview's caption moved and
// resized, and a new script aligned to a recognised task.

#include "support/program/program_under_test.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::button;
using test::named;
using test::ProgramUnderTest;

class WindowReview : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(program_.signIn());
  }

  void TearDown() override {
    if (dragSource_.state() != QProcess::NotRunning) {
      dragSource_.kill();
      dragSource_.waitForFinished();
    }
  }

  AccessibleTree& tree() { return program_.tree(); }

  QList<AccessibleTree::Node> rows(const AccessibleTree::Query& query) { return program_.findAllTopToBottom(query); }

  // The texts of the lines' editors (or of their translations).
  QStringList texts(const QString& editorName) {
    QStringList found;
    for (const auto& node : rows(named(editorName))) found.append(tree().text(node));
    return found;
  }

  QStringList times() {
    QStringList found;
    for (const QString& name : {QStringLiteral("开始时间"), QStringLiteral("结束时间")}) {
      const auto fields = rows(named(name, AccessibleRole::text));
      for (int i = 0; i < fields.size(); ++i) found.append(name.left(2) + QString::number(i) + "=" + tree().text(fields[i]));
    }
    found.sort();
    return found;
  }

  bool becomes(const std::function<bool()>& condition) { return program_.waitUntil(condition, 10s); }

  // The texts of the overlay tracks' lines in the saved task.
  QStringList savedOverlayTexts() {
    QStringList found;
    for (const auto& item : program_.savedTask()["overlayItems"].toArray()) found << item.toObject()["text"].toString();
    return found;
  }

  // Starts the drag source beside the window with the file, presses it and
  // releases over the target, as a file dragged from a file manager;
  // `whileOver` looks at the window while the drag hovers there.
  ::testing::AssertionResult dropFile(const QString& path, const AccessibleTree::Node& target,
                                      const std::function<::testing::AssertionResult()>& whileOver = {}) {
    // Beside the program's window, where the screen has room.
    const auto frame = tree().find(*program_.application(), named("Vorlane", AccessibleRole::frame));
    if (!frame) return program_.notFound("the program's window");
    const QPoint at(tree().extents(*frame).right() + 20, tree().extents(*frame).top() + 200);
    dragSource_.start(QStringLiteral(VORLANE_DRAG_SOURCE), {"--at", QStringLiteral("%1,%2").arg(at.x()).arg(at.y()), path});
    QByteArray said;
    if (!program_.waitUntil([&] { return (said += dragSource_.readAllStandardOutput()).contains("ready"); }, 10s))
      return ::testing::AssertionFailure() << "the drag source did not start: "
                                           << dragSource_.readAllStandardError().toStdString();
    // Its window is placed by the window manager; wait until it is mapped.
    program_.waitUntil([] { return false; }, 1500ms);
    // The source's window is 120 × 80; the window manager's title bar may push it down a little.
    const QPoint from = at + QPoint(60, 50);
    program_.input().press(from);
    program_.input().glide(from, tree().extents(target).center(), 40);
    const ::testing::AssertionResult seen = whileOver ? whileOver() : ::testing::AssertionSuccess();
    program_.input().release();
    if (!seen) return seen;
    said.clear();
    if (!program_.waitUntil([&] { return (said += dragSource_.readAllStandardOutput()).contains("dropped"); }, 5s))
      return ::testing::AssertionFailure() << "the drop was not accepted: " << said.toStdString();
    return ::testing::AssertionSuccess();
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6},
                              {"我们", 3.0, 3.4}, {"讨论", 3.4, 3.9}, {"预算", 3.9, 4.5}}, {}}};
  QProcess dragSource_;
};

TEST_F(WindowReview, ImportsADroppedRecordingAndEditsItsLines) {
  const QString media = program_.makeCodedMedia("talk", 5.0, true);
  ASSERT_FALSE(media.isEmpty());
  const auto dropZone = program_.waitFor(button("拖入音频、视频或逐字稿"));
  ASSERT_TRUE(dropZone) << program_.notFound("the drop zone").message();
  // A click on it opens the file dialog for every kind; Escape leaves it.
  program_.input().click(tree().extents(*dropZone).center());
  AccessibleTree::Query chooser;
  chooser.role = AccessibleRole::dialog;
  chooser.nameContains = "选择音频/视频、逐字稿或已有字幕";
  ASSERT_TRUE(program_.waitFor(chooser)) << program_.notFound("the file dialog").message();
  program_.input().key("Escape");
  ASSERT_TRUE(program_.gone(chooser));
  // While the file hovers over the drop zone its prompt says to let go.
  ASSERT_TRUE(dropFile(media, *dropZone, [&]() -> ::testing::AssertionResult {
    if (!program_.waitFor(button("松开即可导入"), 10s)) return program_.notFound("the prompt while a file hovers");
    return ::testing::AssertionSuccess();
  }));
  ASSERT_TRUE(program_.waitFor(button("任务 1，talk"))) << program_.notFound("the dropped file's task").message();
  EXPECT_TRUE(program_.waitFor(button("拖入音频、视频或逐字稿"), 10s)) << "the prompt after the drop";
  ASSERT_TRUE(program_.clickButton("知道了"));
  ASSERT_TRUE(program_.clickButton("生成字幕"));
  ASSERT_TRUE(program_.waitFor(button("导出"), 120s)) << program_.notFound("the result screen").message();
  ASSERT_TRUE(becomes([&] { return texts("中文字幕") == QStringList({"大家好今天开会", "我们讨论预算"}); }))
      << texts("中文字幕").join('|').toStdString();

  // Typing into a line changes it; undo and redo go by the keys.
  const auto firstLine = rows(named("中文字幕")).first();
  program_.input().click(tree().extents(firstLine).center());
  program_.input().key("End");
  program_.input().type("OK");
  EXPECT_TRUE(becomes([&] { return texts("中文字幕").value(0) == "大家好今天开会OK"; })) << texts("中文字幕").join('|').toStdString();
  program_.input().key("ctrl+z");
  EXPECT_TRUE(becomes([&] { return texts("中文字幕").value(0) == "大家好今天开会"; })) << texts("中文字幕").join('|').toStdString();
  program_.input().key("ctrl+shift+z");
  EXPECT_TRUE(becomes([&] { return texts("中文字幕").value(0) == "大家好今天开会OK"; })) << texts("中文字幕").join('|').toStdString();
  program_.input().key("ctrl+z");
  ASSERT_TRUE(becomes([&] { return texts("中文字幕").value(0) == "大家好今天开会"; }));

  // Return splits the line at the caret; Backspace at its start joins it back.
  program_.input().key("Home");
  for (int i = 0; i < 3; ++i) program_.input().key("Right");
  program_.input().key("Return");
  EXPECT_TRUE(becomes([&] { return texts("中文字幕") == QStringList({"大家好", "今天开会", "我们讨论预算"}); }))
      << texts("中文字幕").join('|').toStdString();
  program_.input().key("Home");
  program_.input().key("BackSpace");
  ASSERT_TRUE(becomes([&] { return texts("中文字幕") == QStringList({"大家好今天开会", "我们讨论预算"}); }))
      << texts("中文字幕").join('|').toStdString();

  // Dragging the second block later on the timeline moves both its times;
  // undo puts it back.
  const QStringList before = times();
  ASSERT_EQ(before, QStringList({"开始0=00:00.5", "开始1=00:03.0", "结束0=00:03.0", "结束1=00:04.3"}));
  const auto lanes = program_.waitFor(named("时间轴"));
  ASSERT_TRUE(lanes) << program_.notFound("the timeline").message();
  const QRect area = tree().extents(*lanes);
  // The clip is 5 s and the lanes fit the window; the main track lies under
  // the 24-point ruler. The point is well inside the block of 3.0–4.35 s.
  const QPoint grip(area.left() + area.width() * 3.7 / 5.0, area.top() + 24 + 13);
  program_.input().click(grip);
  program_.input().drag(grip, grip + QPoint(area.width() / 25, 0), 20);
  EXPECT_TRUE(becomes([&] {
    const QStringList now = times();
    return now.value(0) == "开始0=00:00.5" && now.value(1) > "开始1=00:03.0" && now.value(3) > "结束1=00:04.3";
  })) << times().join(' ').toStdString();
  program_.input().key("ctrl+z");
  EXPECT_TRUE(becomes([&] { return times() == before; })) << times().join(' ').toStdString();
  // The selected block's trailing edge (4.3 s, within its 7-point grip) trims only the end.
  program_.input().click(grip);
  const QPoint edge(area.left() + area.width() * 4.3 / 5.0 - 3, grip.y());
  program_.input().drag(edge, edge - QPoint(area.width() / 25, 0), 20);
  EXPECT_TRUE(becomes([&] {
    const QStringList now = times();
    return now.value(1) == "开始1=00:03.0" && now.value(3) < "结束1=00:04.3";
  })) << times().join(' ').toStdString();
  program_.input().key("ctrl+z");
  EXPECT_TRUE(becomes([&] { return times() == before; })) << times().join(' ').toStdString();

  // The row menu splits a line near its middle and, on the second half's
  // row, merges it back (the rows near the top, which the list shows).
  const auto menus = rows(button("拆分、合并或删除"));
  ASSERT_EQ(menus.size(), 2) << program_.dump().toStdString();
  program_.input().click(tree().extents(menus[0]).center());
  ASSERT_TRUE(program_.click(named("从中间拆分", AccessibleRole::menuItem)));
  ASSERT_TRUE(becomes([&] { return texts("中文字幕").size() == 3; })) << texts("中文字幕").join('|').toStdString();
  EXPECT_EQ(texts("中文字幕").mid(0, 2).join(""), "大家好今天开会");
  program_.input().click(tree().extents(rows(button("拆分、合并或删除")).value(1)).center());
  ASSERT_TRUE(program_.click(named("与上一条合并", AccessibleRole::menuItem)));
  EXPECT_TRUE(becomes([&] { return texts("中文字幕") == QStringList({"大家好今天开会", "我们讨论预算"}); }))
      << texts("中文字幕").join('|').toStdString();
  EXPECT_TRUE(becomes([&] { return times() == before; })) << times().join(' ').toStdString();
}

TEST_F(WindowReview, CtrlAltDragCopiesABlockToAnOverlayTrackAPlainDragMovesItAndTheButtonsUndoAndRedo) {
  const QString media = program_.makeCodedMedia("talk", 5.0, true);
  ASSERT_TRUE(program_.recognise(media));
  const auto lanes = program_.waitFor(named("时间轴"));
  ASSERT_TRUE(lanes) << program_.notFound("the timeline").message();
  const QRect area = tree().extents(*lanes);
  // The block of 3.0–4.35 s on the main track (under the 24-point ruler) and
  // the first overlay track below it (track 2: 79–106 points from the top).
  const QPoint grip(area.left() + area.width() * 3.7 / 5.0, area.top() + 24 + 13);
  const QPoint overlay(grip.x(), area.top() + 92);
  program_.input().click(grip);
  // Alt-drag is the window manager's, so Ctrl+Alt stands in for it.
  program_.input().drag(grip, overlay, 20, "ctrl+alt");
  EXPECT_TRUE(program_.waitUntil([&] { return savedOverlayTexts() == QStringList({"我们讨论预算"}); }, 20s))
      << savedOverlayTexts().join('|').toStdString();
  EXPECT_EQ(texts("中文字幕"), QStringList({"大家好今天开会", "我们讨论预算"})) << "a copy keeps the line";
  // A plain drag of the first block moves it there: the list loses it.
  const QPoint first(area.left() + area.width() * 1.5 / 5.0, grip.y());
  program_.input().click(first);
  program_.input().drag(first, QPoint(first.x(), overlay.y()), 20);
  EXPECT_TRUE(becomes([&] { return texts("中文字幕") == QStringList({"我们讨论预算"}); }))
      << texts("中文字幕").join('|').toStdString();
  // The transport's undo and redo buttons take the move back and again.
  ASSERT_TRUE(program_.clickButton("撤回上次操作  Ctrl+Z"));
  EXPECT_TRUE(becomes([&] { return texts("中文字幕").size() == 2; })) << texts("中文字幕").join('|').toStdString();
  ASSERT_TRUE(program_.clickButton("重做上次操作  Shift+Ctrl+Z"));
  EXPECT_TRUE(becomes([&] { return texts("中文字幕") == QStringList({"我们讨论预算"}); }))
      << texts("中文字幕").join('|').toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  QStringList overlays = savedOverlayTexts();
  overlays.sort();
  EXPECT_EQ(overlays, QStringList({"大家好今天开会", "我们讨论预算"})) << program_.savedTask()["overlayItems"].toArray().size();
}

TEST_F(WindowReview, RangesTheMarqueeTheFineTuneViewTheZoomButtonsAndTheRowAndBlockMenus) {
  const QString media = program_.makeCodedMedia("talk", 5.0, true);
  ASSERT_TRUE(program_.recognise(media));
  const auto lanes = program_.waitFor(named("时间轴"));
  ASSERT_TRUE(lanes) << program_.notFound("the timeline").message();
  const QRect area = tree().extents(*lanes);
  // Lines at 0.5–3.0 s and 3.0–4.35 s of the 5 s clip, on the main track.
  const auto at = [&](double seconds) { return QPoint(area.left() + area.width() * seconds / 5.0, area.top() + 24 + 13); };
  const auto selected = [&](int count) { return program_.waitFor(button(QString("已选 %1").arg(count)), 5s).has_value(); };

  // From the first line to the end, then from the last to the start.
  program_.input().click(at(1.5));
  ASSERT_TRUE(selected(1));
  program_.input().key("shift+ctrl+Down");
  EXPECT_TRUE(selected(2)) << "Shift+Ctrl+Down";
  program_.input().click(at(3.7));
  ASSERT_TRUE(selected(1));
  program_.input().key("shift+ctrl+Up");
  EXPECT_TRUE(selected(2)) << "Shift+Ctrl+Up";
  // A marquee over empty lane space clears; one from right to left takes both.
  program_.input().drag(at(4.6), at(4.9), 10);
  ASSERT_TRUE(program_.waitFor(button("选择"), 5s)) << program_.notFound("the cleared selection").message();
  // A user's drag is never quite level; a rectangle without height meets nothing.
  program_.input().drag(at(4.8) + QPoint(0, -8), at(0.2) + QPoint(0, 8), 20);
  EXPECT_TRUE(selected(2)) << "the marquee";

  // A drag along the ruler moves the playhead, and the transport follows.
  AccessibleTree::Query seekSlider = named("播放进度", AccessibleRole::slider);
  const auto position = [&] { return tree().value(program_.findAllTopToBottom(seekSlider).value(0)).value_or(-1); };
  const double before = position();
  program_.input().drag(QPoint(at(0.5).x(), area.top() + 10), QPoint(at(3.5).x(), area.top() + 10), 15);
  EXPECT_TRUE(becomes([&] { return position() > before; })) << before << " → " << position();

  // The transport's fine-tune view opens for the current line and closes.
  program_.input().drag(at(4.6), at(4.9), 10);
  ASSERT_TRUE(program_.waitFor(button("选择"), 5s));
  program_.input().click(at(1.5));
  ASSERT_TRUE(selected(1));
  ASSERT_TRUE(program_.clickButton("精调入出点"));
  ASSERT_TRUE(program_.clickButton("关闭精调")) << program_.notFound("the fine-tune view").message();
  ASSERT_TRUE(program_.waitFor(button("精调入出点"), 5s));

  // The row menu's delete removes the line; undo brings it back.
  program_.input().click(tree().extents(rows(button("拆分、合并或删除")).value(1)).center());
  ASSERT_TRUE(program_.click(named("删除字幕（Delete）", AccessibleRole::menuItem)));
  EXPECT_TRUE(becomes([&] { return texts("中文字幕") == QStringList({"大家好今天开会"}); }))
      << texts("中文字幕").join('|').toStdString();
  program_.input().key("ctrl+z");
  EXPECT_TRUE(becomes([&] { return texts("中文字幕").size() == 2; })) << texts("中文字幕").join('|').toStdString();

  // The magnifiers step the zoom by a quarter down to a half, where the one
  // that zooms out does nothing more; "适合窗口" fits the clip, and the next
  // step starts from the zoom last set. The label says which.
  const auto zoomReads = [&](const QString& text) {
    return program_.waitFor(named("时间轴缩放 " + text), 5s).has_value();
  };
  ASSERT_TRUE(program_.clickButton("放大时间轴"));
  EXPECT_TRUE(zoomReads("125%")) << program_.notFound("the zoom after zooming in").message();
  for (const char* expected : {"100%", "75%", "50%", "50%"}) {
    ASSERT_TRUE(program_.clickButton("缩小时间轴"));
    EXPECT_TRUE(zoomReads(expected)) << program_.notFound(QString("the zoom at ") + expected).message();
  }
  ASSERT_TRUE(program_.clickButton("适合窗口"));
  EXPECT_TRUE(zoomReads("全览")) << program_.notFound("the fitted zoom").message();
  ASSERT_TRUE(program_.clickButton("放大时间轴"));
  EXPECT_TRUE(zoomReads("75%")) << program_.notFound("the zoom a step above the last one").message();
  ASSERT_TRUE(program_.clickButton("适合窗口"));
  ASSERT_TRUE(zoomReads("全览"));

  // A block's menu (nothing selected, so it acts on the block clicked)
  // copies the first line onto overlay track 2 and the second onto the main
  // track beside itself; "删除" takes the main-track copy and then the
  // overlay line away again.
  const auto fromBlockMenu = [&](QPoint block, const QString& item) {
    program_.input().drag(at(4.6), at(4.9), 10);
    if (!program_.waitFor(button("选择"), 5s)) return program_.notFound("the cleared selection");
    program_.input().click(block, 3);
    return program_.click(named(item, AccessibleRole::menuItem), 5s);
  };
  const QPoint overlayBlock(at(1.5).x(), area.top() + 92);
  ASSERT_TRUE(fromBlockMenu(at(1.5), "复制到字幕轨 2"));
  EXPECT_TRUE(becomes([&] { return savedOverlayTexts() == QStringList({"大家好今天开会"}); })) << savedOverlayTexts().join('|').toStdString();
  EXPECT_EQ(texts("中文字幕"), QStringList({"大家好今天开会", "我们讨论预算"})) << "a copy keeps the line";
  ASSERT_TRUE(fromBlockMenu(at(3.7), "复制到主字幕轨"));
  EXPECT_TRUE(becomes([&] { return texts("中文字幕") == QStringList({"大家好今天开会", "我们讨论预算", "我们讨论预算"}); }))
      << texts("中文字幕").join('|').toStdString();
  ASSERT_TRUE(fromBlockMenu(at(3.7), "删除"));
  EXPECT_TRUE(becomes([&] { return texts("中文字幕") == QStringList({"大家好今天开会", "我们讨论预算"}); }))
      << texts("中文字幕").join('|').toStdString();
  ASSERT_TRUE(fromBlockMenu(overlayBlock, "删除"));
  EXPECT_TRUE(becomes([&] { return savedOverlayTexts().isEmpty(); })) << savedOverlayTexts().join('|').toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  EXPECT_EQ(program_.savedTask()["reviewDraftItems"].toArray().size(), 2)
      << QJsonDocument(program_.savedTask()["reviewDraftItems"].toArray()).toJson().toStdString();
  EXPECT_TRUE(program_.savedTask()["overlayItems"].toArray().isEmpty());
}

TEST_F(WindowReview, TheFineTuneHandlesRetimeTheLineAndThePreviewsCaptionIsMovedAndResized) {
  const QString media = program_.makeCodedMedia("talk", 5.0, true);
  ASSERT_TRUE(program_.recognise(media));
  const auto lanes = program_.waitFor(named("时间轴"));
  ASSERT_TRUE(lanes) << program_.notFound("the timeline").message();
  const QRect area = tree().extents(*lanes);
  const auto at = [&](double seconds) { return QPoint(area.left() + area.width() * seconds / 5.0, area.top() + 24 + 13); };

  // The first line (0.5–3.0 s) in the fine-tune view, whose window is the
  // whole 5 s clip: its start handle is dragged to 1.0 s, its end to 2.5 s
  // (the times kept are checked once the program has saved them).
  program_.input().click(at(1.5));
  ASSERT_TRUE(program_.waitFor(button("已选 1"), 5s));
  ASSERT_TRUE(program_.clickButton("精调入出点"));
  const auto strip = program_.waitFor(named("当前字幕波形"));
  ASSERT_TRUE(strip) << program_.notFound("the fine-tune view's waveform").message();
  const QRect wave = tree().extents(*strip);
  const auto onWave = [&](double seconds) { return QPoint(wave.left() + wave.width() * seconds / 5.0, wave.center().y()); };
  program_.input().drag(onWave(0.5), onWave(1.0), 20);
  EXPECT_TRUE(becomes([&] { return !times().contains("开始0=00:00.5"); })) << times().join(' ').toStdString();
  program_.input().drag(onWave(3.0), onWave(2.5), 20);
  EXPECT_TRUE(becomes([&] { return !times().contains("结束0=00:03.0"); })) << times().join(' ').toStdString();
  ASSERT_TRUE(program_.clickButton("关闭精调"));

  // The playhead into the first line, so the preview shows its caption.
  program_.input().drag(QPoint(at(1.4).x(), area.top() + 10), QPoint(at(1.6).x(), area.top() + 10), 5);
  const auto caption = program_.waitFor(named("预览字幕"));
  ASSERT_TRUE(caption) << program_.notFound("the preview's caption").message();
  const QRect placed = tree().extents(*caption);
  // Dragged up and to the right, it moves there.
  program_.input().drag(placed.center(), placed.center() + QPoint(60, -40), 20);
  ASSERT_TRUE(becomes([&] {
    const QRect now = tree().extents(*caption);
    return now.center().x() > placed.center().x() + 30 && now.center().y() < placed.center().y() - 20;
  })) << "the caption stayed where it was";
  // Its bottom right corner, dragged outwards, makes it larger.
  const QRect moved = tree().extents(*caption);
  const QPoint corner = moved.bottomRight() - QPoint(4, 4);
  program_.input().drag(corner, corner + QPoint(50, 0), 20);
  EXPECT_TRUE(becomes([&] { return tree().extents(*caption).width() > moved.width() + 20; })) << "the caption kept its size";

  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  const QJsonObject task = program_.savedTask();
  const QJsonObject first = task["reviewDraftItems"].toArray().at(0).toObject();
  EXPECT_NEAR(first["start"].toDouble(), 1.0, 0.1) << QJsonDocument(first).toJson().toStdString();
  EXPECT_NEAR(first["end"].toDouble(), 2.5, 0.1) << QJsonDocument(first).toJson().toStdString();
  const QJsonObject style = task["style"].toObject();
  EXPECT_GT(style["posX"].toInt(0), 0) << QJsonDocument(style).toJson().toStdString();
  EXPECT_GT(style["zhSize"].toInt(), 55) << QJsonDocument(style).toJson().toStdString();
}

TEST_F(WindowReview, ANewScriptForARecognisedTaskAlignsItsLinesAgainAndSaysSo) {
  const auto writeScript = [&](const QString& name, const QByteArray& text) {
    QFile file(program_.files(name));
    if (!file.open(QIODevice::WriteOnly)) return QString();
    file.write(text);
    return file.fileName();
  };
  const QString media = program_.makeCodedMedia("talk", 5.0, true);
  const QString script = writeScript("script.txt", "大家好，今天开会。我们讨论预算。");
  const QString revised = writeScript("revised.txt", "大家好，今天开大会。我们讨论经费。");
  ASSERT_FALSE(media.isEmpty() || script.isEmpty() || revised.isEmpty());
  ASSERT_TRUE(program_.clickButton("音频 / 视频"));
  ASSERT_TRUE(program_.answerFileDialog(media));
  if (program_.waitFor(button("知道了"), 5s)) ASSERT_TRUE(program_.clickButton("知道了"));
  ASSERT_TRUE(program_.clickButton("逐字稿"));
  ASSERT_TRUE(program_.answerFileDialog(script));
  ASSERT_TRUE(program_.clickButton("生成字幕"));
  ASSERT_TRUE(program_.waitFor(button("导出"), 240s)) << program_.notFound("the result screen").message();
  ASSERT_TRUE(becomes([&] { return texts("中文字幕").join("").contains("预算"); })) << texts("中文字幕").join('|').toStdString();

  // A line edited in the review, so the replacement asks before it drops the edit.
  program_.input().click(tree().extents(rows(named("中文字幕")).first()).center());
  program_.input().key("End");
  program_.input().type("OK");
  ASSERT_TRUE(becomes([&] { return texts("中文字幕").value(0).endsWith("OK"); })) << texts("中文字幕").join('|').toStdString();
  ASSERT_TRUE(program_.clickButton("更换参考文稿"));
  ASSERT_TRUE(program_.answerAlert("更换参考文稿？", "更换"));
  ASSERT_TRUE(program_.answerFileDialog(revised));

  // The lines follow the new script, and the notice says how many there are.
  const auto notice = program_.waitFor(named("文稿更新完成", AccessibleRole::alert), 30s);
  ASSERT_TRUE(notice) << program_.notFound("the notice").message();
  const QStringList lines = texts("中文字幕");
  EXPECT_EQ(tree().description(*notice), QString("已按新文稿更新 %1 条字幕。").arg(lines.size()));
  EXPECT_TRUE(lines.join("").contains("大会") && lines.join("").contains("经费")) << lines.join('|').toStdString();
  EXPECT_FALSE(lines.join("").contains("OK")) << lines.join('|').toStdString();
  const auto understood = program_.waitFor(button("知道了"), 5s, notice);
  ASSERT_TRUE(understood);
  program_.input().click(tree().extents(*understood).center());
  ASSERT_TRUE(program_.gone(named("文稿更新完成", AccessibleRole::alert)));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  const QJsonObject task = program_.savedTask();
  const QString items = QString::fromUtf8(QJsonDocument(task["items"].toArray()).toJson(QJsonDocument::Compact));
  EXPECT_TRUE(items.contains("经费")) << items.toStdString();
  const QJsonValue kept = task["script"];
  const QString keptScript = kept.isString() ? kept.toString() : QString::fromUtf8(QJsonDocument(kept.toObject()).toJson());
  EXPECT_TRUE(keptScript.contains("revised.txt")) << keptScript.toStdString();
}

TEST_F(WindowReview, TheOverlapBadgeOfAnImportedFileGoesToTheFirstOverlap) {
  QFile file(program_.files("overlapping.srt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("1\n00:00:01,000 --> 00:00:03,500\n第一句\n\n2\n00:00:03,000 --> 00:00:05,000\n第二句\n\n"
             "3\n00:00:06,000 --> 00:00:07,000\n第三句\n\n");
  file.close();
  ASSERT_TRUE(program_.clickButton("已有字幕"));
  ASSERT_TRUE(program_.answerFileDialog(file.fileName()));
  ASSERT_TRUE(program_.waitFor(button("导出"), 60s)) << program_.notFound("the result screen").message();
  ASSERT_TRUE(program_.waitFor(button("有 2 条字幕时间重叠"), 10s)) << program_.notFound("the overlap badge").message();
  ASSERT_TRUE(program_.click(button("选择")));
  ASSERT_TRUE(program_.click(named("取消选择", AccessibleRole::menuItem)));
  ASSERT_TRUE(program_.clickButton("有 2 条字幕时间重叠"));
  EXPECT_TRUE(program_.waitFor(button("已选 1"), 5s)) << "the first overlapping line is selected";
}

TEST_F(WindowReview, ATaskOfSubtitlesAloneHasNothingToPlay) {
  ASSERT_TRUE(program_.openSubtitles("1\n00:00:01,000 --> 00:00:03,000\n第一句\n\n2\n00:00:04,000 --> 00:00:06,000\n第二句\n\n"));
  const auto play = program_.waitFor(button("播放音频"));
  ASSERT_TRUE(play) << program_.notFound("the transport's play button").message();
  // Drawn dimmed: its blue disc (lightness 125 at full strength) shows pale,
  // below the symbol in its middle.
  const std::optional<QRect> place = program_.restingPlace(*play);
  ASSERT_TRUE(place);
  const auto discLightness = [&] { return program_.grabScreen().pixelColor(place->center() + QPoint(0, 15)).lightness(); };
  EXPECT_TRUE(program_.waitUntil([&] { return discLightness() > 160; }, 10s)) << discLightness();
  program_.input().click(place->center());
  EXPECT_FALSE(program_.waitFor(button("暂停播放音频"), 2s)) << "it started playing nothing";
}

TEST_F(WindowReview, SelectedCharactersTakeTheirOwnColourSizeAndFont) {
  const QString media = program_.makeCodedMedia("talk", 5.0, true);
  ASSERT_TRUE(program_.recognise(media));
  // The last two characters of the first line.
  program_.input().click(tree().extents(rows(named("中文字幕")).first()).center());
  program_.input().key("End");
  program_.input().key("shift+Left");
  program_.input().key("shift+Left");
  ASSERT_TRUE(program_.clickButton("颜色 暖黄")) << program_.notFound("the characters' style panel").message();
  // With no characters selected the row notes the styled ones; "清除" takes
  // their styles away.
  program_.input().click(tree().extents(rows(named("中文字幕")).first()).center());
  program_.input().key("End");
  ASSERT_TRUE(program_.clickButton("清除")) << program_.notFound("the row's clear button").message();
  ASSERT_TRUE(program_.gone(button("清除")));
  program_.input().click(tree().extents(rows(named("中文字幕")).first()).center());
  program_.input().key("End");
  program_.input().key("shift+Left");
  program_.input().key("shift+Left");
  ASSERT_TRUE(program_.clickButton("颜色 暖黄"));
  ASSERT_TRUE(program_.clickButton("增大字号"));
  // The panel's font menu names the font the characters draw with.
  AccessibleTree::Query panel;
  panel.role = AccessibleRole::dialog;
  const auto popover = program_.waitFor(panel);
  ASSERT_TRUE(popover);
  const auto fonts = program_.waitFor(named("苹方 · 中黑选项", AccessibleRole::comboBox), 10s, popover);
  ASSERT_TRUE(fonts) << program_.notFound("the characters' font menu").message();
  program_.input().click(tree().extents(*fonts).center());
  ASSERT_TRUE(program_.click(named("楷体 · 粗体", AccessibleRole::menuItem)));
  // The workspace is written once the edits stop.
  EXPECT_TRUE(program_.waitUntil([&] {
    return QJsonDocument(program_.savedTask()["reviewDraftItems"].toArray()).toJson().contains("STKaitiSC-Bold");
  }, 20s)) << "the characters' font was never saved";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  const QJsonArray drafts = program_.savedTask()["reviewDraftItems"].toArray();
  const QJsonArray spans = drafts.at(0).toObject()["charStyles"].toArray();
  ASSERT_FALSE(spans.isEmpty()) << QJsonDocument(drafts).toJson().toStdString();
  const QString written = QString::fromUtf8(QJsonDocument(spans).toJson(QJsonDocument::Compact));
  for (const char* expected : {"STKaitiSC-Bold", "\"offset\":5", "\"length\":2", "sizeScale", "\"color\""})
    EXPECT_TRUE(written.contains(expected)) << expected << " in " << written.toStdString();
}

TEST_F(WindowReview, ConfirmsTheChineseAndTranslatesIt) {
  const QString media = program_.makeCodedMedia("talk", 5.0, true);
  ASSERT_TRUE(program_.recognise(media));

  // Confirming swaps the button for the badge with "修改中文"; that button
  // turns the Chinese back to editable, and so does a change of script.
  ASSERT_TRUE(program_.clickButton("确认中文"));
  ASSERT_TRUE(program_.clickButton("修改中文"));
  ASSERT_TRUE(program_.waitFor(button("确认中文"))) << program_.notFound("the confirm button again").message();
  ASSERT_TRUE(program_.clickButton("确认中文"));
  ASSERT_TRUE(program_.click(named("简体选项", AccessibleRole::comboBox)));
  ASSERT_TRUE(program_.click(named("繁体中文", AccessibleRole::menuItem)));
  EXPECT_TRUE(program_.waitUntil([&] { return texts("中文字幕") == QStringList({"大家好今天開會", "我們討論預算"}); }, 10s))
      << texts("中文字幕").join('|').toStdString();
  ASSERT_TRUE(program_.waitFor(named("繁体选项", AccessibleRole::comboBox)));
  ASSERT_TRUE(program_.clickButton("确认中文"));
  ASSERT_TRUE(program_.waitFor(button("修改中文")));

  // The translation switch, then the generate button: the stand-in service
  // answers with the Chinese, which lands in each line's translation.
  ASSERT_TRUE(program_.click(named("翻译", AccessibleRole::checkBox)));
  ASSERT_TRUE(program_.clickButton("生成译文"));
  EXPECT_TRUE(program_.waitUntil([&] { return texts("译文") == QStringList({"大家好今天開會", "我們討論預算"}); }, 20s))
      << texts("译文").join('|').toStdString() << program_.errors().toStdString();
  EXPECT_TRUE(program_.waitFor(button("重新生成")));
  EXPECT_FALSE(program_.service().requests("/v1/translate").empty());
  // A translation is edited by typing into it.
  program_.input().click(tree().extents(rows(named("译文")).first()).center());
  program_.input().key("End");
  program_.input().type(" OK");
  EXPECT_TRUE(becomes([&] { return texts("译文").value(0) == "大家好今天開會 OK"; })) << texts("译文").join('|').toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
