// The workbench's timeline in the whole program, driven by its window: a
// line added right after a block click, the task confirmed and exported
// with the notice over the export button, and the lanes scrolled and zoomed
// by the mouse wheel.

#include "export/subtitle_file_importer.h"
#include "support/program/program_under_test.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::button;
using test::named;
using test::ProgramUnderTest;

// The lanes' geometry in points from the top of their content: the main
// track under the 24-point ruler, the translation lane, then the overlay
// tracks (27 points each, 5 apart).
constexpr int kMainLaneMiddle = 24 + 13;
constexpr int kBilingualTrack3Top = 29 + 50 + 50 + 32;
constexpr int kOverlayLaneHeight = 27;

class WindowTimeline : public ::testing::Test {
 protected:
  AccessibleTree& tree() { return program_.tree(); }

  QStringList texts(const QString& editorName) {
    QStringList found;
    for (const auto& node : program_.findAllTopToBottom(named(editorName))) found.append(tree().text(node));
    return found;
  }

  // The lines' times as the rows show them ("00:03.0"), top to bottom, in seconds.
  QList<std::pair<double, double>> spans() {
    const auto seconds = [](const QString& text) {
      const QRegularExpressionMatch m = QRegularExpression("^(\\d+):(\\d+(?:\\.\\d+)?)$").match(text);
      return m.hasMatch() ? m.captured(1).toDouble() * 60 + m.captured(2).toDouble() : -1.0;
    };
    const auto starts = program_.findAllTopToBottom(named("开始时间", AccessibleRole::text));
    const auto ends = program_.findAllTopToBottom(named("结束时间", AccessibleRole::text));
    QList<std::pair<double, double>> found;
    for (int i = 0; i < std::min(starts.size(), ends.size()); ++i)
      found.append({seconds(tree().text(starts[i])), seconds(tree().text(ends[i]))});
    return found;
  }

  static QString describe(const QList<std::pair<double, double>>& spans) {
    QStringList parts;
    for (const auto& [start, end] : spans) parts << QString("%1–%2").arg(start).arg(end);
    return parts.join(", ");
  }

  std::optional<QRect> lanes() {
    const auto found = program_.waitFor(named("时间轴"));
    if (!found) return std::nullopt;
    return tree().extents(*found);
  }

  bool zoomReads(const QString& text, std::chrono::milliseconds limit = 5s) {
    return program_.waitFor(named("时间轴缩放 " + text), limit).has_value();
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6},
                              {"我们", 3.0, 3.4}, {"讨论", 3.4, 3.9}, {"预算", 3.9, 4.5}}, {}}};
};

TEST_F(WindowTimeline, AddingALineAfterABlockClickKeepsEveryLineAndTheTaskConfirmsAndExportsWithANotice) {
  ASSERT_TRUE(program_.startOnAFinishedTask(5.0));
  ASSERT_TRUE(program_.waitUntil([&] { return texts("中文字幕").size() == 2; }, 20s)) << program_.dump().toStdString();
  const auto area = lanes();
  ASSERT_TRUE(area) << program_.notFound("the timeline").message();
  // Lines at 0.5–3.0 s and 3.0–4.35 s of the 5 s clip. A click on the second
  // block puts the playhead at its start.
  program_.input().click(QPoint(area->left() + area->width() * 3.7 / 5.0, area->top() + kMainLaneMiddle));
  ASSERT_TRUE(program_.waitFor(button("已选 1"), 5s)) << program_.notFound("the clicked block").message();
  ASSERT_TRUE(program_.clickButton("新增字幕"));
  ASSERT_TRUE(program_.waitUntil([&] { return texts("中文字幕").size() == 3; }, 10s))
      << texts("中文字幕").join('|').toStdString();
  // The new line goes before the clicked one, which gives way from its start.
  EXPECT_EQ(texts("中文字幕"), QStringList({"大家好今天开会", "新字幕", "我们讨论预算"}));
  ASSERT_TRUE(program_.waitUntil([&] { return spans().size() == 3; }, 5s));
  for (const auto& [start, end] : spans()) EXPECT_GT(end, start) << describe(spans()).toStdString();
  EXPECT_NEAR(spans().value(1).first, 3.0, 0.05) << describe(spans()).toStdString();
  EXPECT_NEAR(spans().value(2).second, 4.3, 0.05) << describe(spans()).toStdString();

  ASSERT_TRUE(program_.clickButton("确认中文"));
  ASSERT_TRUE(program_.waitFor(button("修改中文"), 10s)) << program_.notFound("the confirmed Chinese").message();

  ASSERT_TRUE(program_.chooseExportFormat("SRT（剪映 / 通用）"));
  ASSERT_TRUE(program_.clickButton("继续"));
  ASSERT_TRUE(program_.answerFileDialog("clip"));
  // The notice shows over the export button, then goes by itself.
  AccessibleTree::Query notice;
  notice.nameContains = "字幕导出成功";
  const auto shown = program_.waitFor(notice, 30s);
  ASSERT_TRUE(shown) << program_.notFound("the export notice").message();
  const auto exportButton = program_.find(button("导出"));
  ASSERT_TRUE(exportButton);
  const QRect noticeBox = tree().extents(*shown);
  const QRect buttonBox = tree().extents(*exportButton);
  EXPECT_LE(noticeBox.bottom(), buttonBox.top()) << "the notice stands above the button";
  EXPECT_GT(noticeBox.right(), buttonBox.left()) << "and over it, not elsewhere in the window";
  EXPECT_TRUE(program_.gone(notice, 15s)) << "the notice stays";

  QFile srt(program_.files("clip_中文.srt"));
  ASSERT_TRUE(srt.open(QIODevice::ReadOnly)) << QDir(program_.files()).entryList(QDir::Files).join(", ").toStdString();
  const SubtitleFileImporter::Result read = SubtitleFileImporter::parse(QString::fromUtf8(srt.readAll()));
  ASSERT_EQ(read.items.size(), 3u);
  for (const SubtitleItem& item : read.items) EXPECT_GT(item.end, item.start) << item.text.toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowTimeline, TheWheelScrollsTheLanesBothWaysAndCtrlWheelZoomsByItsSteps) {
  // A minute, so that the zoomed lanes are wider than the window.
  ASSERT_TRUE(program_.startOnAFinishedTask(60.0));
  const auto area = lanes();
  ASSERT_TRUE(area) << program_.notFound("the timeline").message();
  const QPoint over(area->left() + area->width() / 2, area->top() + kMainLaneMiddle);

  // Ctrl+wheel: one step of 12 % per turn, either way.
  program_.input().wheel(over, -1, "ctrl");
  ASSERT_TRUE(zoomReads("112%")) << program_.notFound("the zoom after Ctrl+wheel up").message();
  program_.input().wheel(over, -1, "ctrl");
  ASSERT_TRUE(zoomReads("124%"));
  program_.input().wheel(over, 1, "ctrl");
  ASSERT_TRUE(zoomReads("112%"));
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(program_.clickButton("放大时间轴"));
  ASSERT_TRUE(zoomReads("400%"));
  program_.input().wheel(over, -1, "ctrl");

  // A sideways wheel scrolls the lanes, with Ctrl too: a seek at the same
  // place of the ruler lands later, and the zoom stays.
  AccessibleTree::Query seekSlider = named("播放进度", AccessibleRole::slider);
  const auto position = [&] { return tree().value(program_.findAllTopToBottom(seekSlider).value(0)).value_or(-1); };
  const QPoint ruler(area->left() + 60, area->top() + 10);
  const auto seekAtRuler = [&] {
    const double before = position();
    program_.input().drag(ruler, ruler + QPoint(2, 0), 3);
    program_.waitUntil([&] { return position() != before; }, 3s);
    return position();
  };
  const double atStart = seekAtRuler();
  program_.input().wheel(over, 5, "ctrl", true);
  EXPECT_TRUE(zoomReads("400%")) << "Ctrl with a sideways wheel does not zoom";
  double scrolled = atStart;
  EXPECT_TRUE(program_.waitUntil([&] { return (scrolled = seekAtRuler()) > atStart; }, 10s))
      << atStart << " → " << scrolled;
  program_.input().wheel(over, -5, {}, true);
  double back = scrolled;
  EXPECT_TRUE(program_.waitUntil([&] { return (back = seekAtRuler()) < scrolled; }, 10s)) << scrolled << " → " << back;

  // At 400 % and fitted to the window, Ctrl+wheel up changes nothing; down
  // leaves the fit a step below.
  ASSERT_TRUE(program_.clickButton("适合窗口"));
  ASSERT_TRUE(zoomReads("全览"));
  program_.input().wheel(over, -1, "ctrl");
  program_.waitUntil([] { return false; }, 1s);
  EXPECT_TRUE(zoomReads("全览", 1s));
  EXPECT_FALSE(zoomReads("400%", 1s));
  program_.input().wheel(over, 1, "ctrl");
  EXPECT_TRUE(zoomReads("388%")) << program_.notFound("the zoom a step below 400 %").message();
  ASSERT_TRUE(program_.clickButton("适合窗口"));

  // With the translation lane shown the overlay tracks reach below the
  // lanes; the plain wheel scrolls "字幕轨 3" into view, where a click makes
  // it the track that the header's add button fills.
  ASSERT_TRUE(program_.clickButton("确认中文"));
  ASSERT_TRUE(program_.waitFor(button("修改中文"), 10s));
  ASSERT_TRUE(program_.click(named("翻译", AccessibleRole::checkBox)));
  const auto lanesNode = program_.waitFor(named("时间轴"));
  ASSERT_TRUE(lanesNode);
  const int visibleTop = area->top();
  const auto contentTop = [&] { return tree().extents(*lanesNode).top(); };
  ASSERT_TRUE(program_.waitUntil([&] { return tree().extents(*lanesNode).height() > kBilingualTrack3Top + kOverlayLaneHeight; }, 10s))
      << "the lanes did not grow for the translation lane";
  program_.input().wheel(over, 3);
  ASSERT_TRUE(program_.waitUntil([&] { return contentTop() < visibleTop - 40; }, 10s))
      << "the lanes stay at " << contentTop() << ", their view starts at " << visibleTop;
  program_.waitUntil([] { return false; }, 500ms);
  const int track3Middle = contentTop() + kBilingualTrack3Top + kOverlayLaneHeight / 2;
  program_.input().click(QPoint(area->left() + area->width() * 9 / 10, track3Middle));
  const auto adders = program_.findAllTopToBottom(button("新增字幕"));
  ASSERT_FALSE(adders.isEmpty());
  // The header's button is the timeline's, the lowest of the two.
  program_.input().click(tree().extents(adders.back()).center());
  const auto onTrack3 = [&] {
    for (const auto& item : program_.savedTask()["overlayItems"].toArray())
      if (item.toObject()["track"].toInt() == 3) return true;
    return false;
  };
  EXPECT_TRUE(program_.waitUntil(onTrack3, 20s)) << "no line on 字幕轨 3: "
                                                 << QJsonDocument(program_.savedTask()["overlayItems"].toArray())
                                                        .toJson()
                                                        .toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
