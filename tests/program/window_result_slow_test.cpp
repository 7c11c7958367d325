// The result screen's tools and the account centre in the whole program,
// driven through its window: the account button and signing out, find and
// replace, the glossary sheet, a position preset, the font menu, the custom
// page's colours, effects, sliders and size buttons, a personal style
// applied again, the order of the two languages, and the workbench fitting
// the window at the sizes users run it at.

#include "support/program/program_under_test.h"
#include "support/test_paths.h"

#include <QColor>
#include <QImage>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::ProgramUnderTest;
using test::named;

class WindowResult : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program_.startOnAFinishedTask(4.0)); }

  std::optional<AccessibleTree::Node> find(const AccessibleTree::Query& query) { return program_.find(query); }

  // Seeks into the line through the transport's slider, so the preview draws
  // it; the preview's box on the screen.
  // The preview with the playhead inside the first line: the frame and the
  // picture it settles on, which shows the line the start of the clip did not.
  struct Preview {
    QRect frame;
    QImage picture;
  };
  std::optional<Preview> previewInTheLine() {
    AccessibleTree::Query slider;
    slider.role = AccessibleRole::slider;
    slider.name = "播放进度";
    const auto seek = program_.waitFor(slider);
    const auto preview = program_.waitFor(ProgramUnderTest::button("播放"));
    if (!seek || !preview) return std::nullopt;
    const QRect frame = program_.tree().extents(*preview);
    const std::optional<QImage> start = program_.steadyPicture(frame);
    if (!start) return std::nullopt;
    const QRect track = program_.tree().extents(*seek);
    program_.input().click(QPoint(track.left() + track.width() * 3 / 16, track.center().y()));
    if (!program_.waitUntil([&] { return program_.grabScreen().copy(frame) != *start; }, 10s)) return std::nullopt;
    const std::optional<QImage> inTheLine = program_.steadyPicture(frame);
    if (!inTheLine) return std::nullopt;
    return Preview{frame, *inTheLine};
  }

  // Opens the style's custom page. Under a heavy load a click on the mode was
  // now and then lost and the template page stayed: it is made again then.
  ::testing::AssertionResult openCustomPage() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (auto clicked = program_.clickButton("自定义"); !clicked) return clicked;
      if (program_.waitFor(ProgramUnderTest::button("画面正中"), 10s)) return ::testing::AssertionSuccess();
    }
    return program_.notFound("the custom page");
  }

  ProgramUnderTest program_{{{{"大家", 0.4, 0.8}, {"好", 0.8, 1.1}, {"Alpha", 2.0, 2.6}, {"开会", 2.6, 3.2}}, {}}};
};

TEST_F(WindowResult, TheAccountButtonOpensTheCentreWhoseLogoutReturnsToSignIn) {
  ASSERT_TRUE(program_.clickButton("账号中心"));
  ASSERT_TRUE(program_.clickButton("关闭个人中心"));
  ASSERT_TRUE(program_.gone(ProgramUnderTest::button("退出登录")));
  // The menu reaches it too.
  AccessibleTree::Query menu = named("Vorlane");
  menu.role = AccessibleRole::menuBar;
  ASSERT_TRUE(program_.click(menu));
  ASSERT_TRUE(program_.click(named("个人中心…")));
  ASSERT_TRUE(program_.clickButton("退出登录"));
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("登录"), 20s)) << program_.notFound("the sign-in screen").message();
  EXPECT_TRUE(program_.waitUntil([&] { return !program_.service().requests("/v1/auth/logout").empty(); }, 10s));
  // Signing in again opens the workspace with the task kept.
  ASSERT_TRUE(program_.signIn());
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("导出"), 30s));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowResult, FindAndReplaceReplacesAndOpensAgain) {
  AccessibleTree::Query findField = named("查找内容");
  AccessibleTree::Query replacementField = named("替换为");
  ASSERT_TRUE(program_.clickButton("查找/替换"));
  ASSERT_TRUE(program_.typeInto(findField, "Alpha"));
  ASSERT_TRUE(program_.typeInto(replacementField, "Beta"));
  ASSERT_TRUE(program_.clickButton("全部替换"));
  ASSERT_TRUE(program_.gone(findField));
  // Open again, and leave it by cancelling.
  ASSERT_TRUE(program_.clickButton("查找/替换"));
  ASSERT_TRUE(program_.waitFor(findField)) << program_.notFound("the dialog a second time").message();
  ASSERT_TRUE(program_.clickButton("取消"));
  ASSERT_TRUE(program_.gone(findField));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  // The replacement is staged into the task as its unconfirmed lines.
  const QJsonObject task = program_.savedTask();
  const QString drafts = QString::fromUtf8(QJsonDocument(task["reviewDraftItems"].toArray()).toJson());
  EXPECT_TRUE(drafts.contains("大家好Beta开会")) << drafts.toStdString();
}

// A translated bilingual task whose Chinese then changes by "全部替换": the
// switch stays on (dimmed until the Chinese is confirmed again), and the
// translation lane and the preview both say the translation is still to be
// made; the same after the task goes to the trash and back, and after a
// relaunch.
TEST_F(WindowResult, AfterReplacingInATranslatedTaskSwitchLaneAndPreviewAgreeAlsoAfterTrashAndRelaunch) {
  const auto translationSwitch = named("翻译", AccessibleRole::checkBox);
  // What the translation lane's block says when the pointer rests on it.
  const auto laneSays = [&](const QString& text) -> ::testing::AssertionResult {
    const auto lanes = program_.waitFor(named("时间轴"));
    if (!lanes) return program_.notFound("the timeline");
    const QRect area = program_.tree().extents(*lanes);
    // The line of 0.4–3.2 s of the 4 s clip; the translation lane lies
    // under the ruler and the main lane, 79–124 points from the top.
    program_.input().moveTo(QPoint(area.left() + 10, area.top() + 8));
    program_.input().moveTo(QPoint(area.left() + area.width() * 1.8 / 4.0, area.top() + 101));
    // The hover text ends with the block's label, after two blanks.
    AccessibleTree::Query tip;
    tip.nameContains = "  " + text;
    if (!program_.waitFor(tip, 10s)) return program_.notFound("the translation lane saying " + text);
    return ::testing::AssertionSuccess();
  };
  const auto agree = [&]() -> ::testing::AssertionResult {
    const auto shown = program_.waitFor(translationSwitch);
    if (!shown) return program_.notFound("the translation switch");
    const auto on = [&] {
      const auto node = program_.find(translationSwitch);
      return node && program_.tree().hasState(*node, test::AccessibleState::checked);
    };
    if (!program_.waitUntil(on, 10s)) return ::testing::AssertionFailure() << "the switch is off";
    // Drawn on: its track holds the skin's blue, not a disabled grey.
    const auto tinted = [&] {
      const QImage shot = program_.grabScreen().copy(program_.tree().extents(*shown));
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
          if (shot.pixelColor(x, y).hsvSaturation() > 80) return true;
      return false;
    };
    if (!program_.waitUntil(tinted, 10s)) return ::testing::AssertionFailure() << "the switch is drawn off";
    // Dimmed: a click does not turn it off.
    program_.input().click(program_.tree().extents(*shown).center());
    if (program_.waitUntil([&] { return !on(); }, 2s)) return ::testing::AssertionFailure() << "the switch took the click";
    if (!program_.waitFor(named("尚未生成英语 · 请先确认中文"), 10s)) return program_.notFound("the preview's badge");
    return laneSays("待生成译文");
  };

  ASSERT_TRUE(program_.clickButton("确认中文"));
  ASSERT_TRUE(program_.waitFor(ProgramUnderTest::button("修改中文")));
  ASSERT_TRUE(program_.click(translationSwitch));
  // Confirmed and not translated yet: the badge names the missing language only.
  EXPECT_TRUE(program_.waitFor(named("尚未生成英语"), 10s)) << program_.notFound("the badge without the reminder").message();
  ASSERT_TRUE(program_.clickButton("生成译文"));
  ASSERT_TRUE(program_.waitFor(ProgramUnderTest::button("重新生成"), 20s)) << program_.notFound("the translation").message();
  // The stand-in translates into the Chinese itself.
  EXPECT_TRUE(laneSays("大家好Alpha开会"));

  ASSERT_TRUE(program_.clickButton("查找/替换"));
  ASSERT_TRUE(program_.typeInto(named("查找内容"), "Alpha"));
  ASSERT_TRUE(program_.typeInto(named("替换为"), "Beta"));
  ASSERT_TRUE(program_.clickButton("全部替换"));
  ASSERT_TRUE(program_.gone(named("查找内容")));
  ASSERT_TRUE(program_.waitFor(ProgramUnderTest::button("确认中文"))) << "the Chinese stays confirmed";
  EXPECT_TRUE(agree()) << "after the replacement";

  ASSERT_TRUE(program_.clickButton("任务中心"));
  ASSERT_TRUE(program_.clickButton("任务操作"));
  ASSERT_TRUE(program_.click(named("移至废纸篓", AccessibleRole::menuItem)));
  ASSERT_TRUE(program_.clickButton("移至废纸篓"));
  ASSERT_TRUE(program_.clickButton("废纸篓 1"));
  ASSERT_TRUE(program_.clickButton("恢复"));
  ASSERT_TRUE(program_.waitFor(ProgramUnderTest::button("导出"), 20s)) << program_.notFound("the restored task").message();
  EXPECT_TRUE(agree()) << "after trash and restore";

  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.waitFor(ProgramUnderTest::button("导出"), 30s)) << program_.notFound("the task after a relaunch").message();
  EXPECT_TRUE(agree()) << "after a relaunch";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

// The row's "⋯" on the business skin's light rows stands out as it does on
// the forest skin's dark ones; the transport plays the task's media.
TEST_F(WindowResult, TheRowMenuButtonStandsOutAndTheMediaCanBePlayed) {
  // The transport's play button at full strength: its blue disc below the symbol.
  const auto play = program_.waitFor(ProgramUnderTest::button("播放音频"));
  ASSERT_TRUE(play);
  const std::optional<QRect> disc = program_.restingPlace(*play);
  ASSERT_TRUE(disc);
  EXPECT_LT(program_.grabScreen().pixelColor(disc->center() + QPoint(0, 15)).lightness(), 140);
  const QString pictures = test::binaryDir() + "/program_pictures";
  QDir().mkpath(pictures);
  std::map<QString, int> contrast;
  for (const QString& skin : {QStringLiteral("灰白玻璃"), QStringLiteral("墨绿色")}) {
    SCOPED_TRACE(skin.toStdString());
    if (skin != "灰白玻璃") {
      AccessibleTree::Query view = named("显示");
      view.role = AccessibleRole::menuBar;
      ASSERT_TRUE(program_.click(view));
      ASSERT_TRUE(program_.click(named("界面主题", AccessibleRole::menuItem)));
      ASSERT_TRUE(program_.click(named(skin, AccessibleRole::menuItem)));
    }
    const auto menu = program_.waitFor(ProgramUnderTest::button("拆分、合并或删除"));
    ASSERT_TRUE(menu) << program_.notFound("the row's menu button").message();
    const std::optional<QRect> place = program_.restingPlace(*menu);
    ASSERT_TRUE(place);
    // Lightness of the dots against the row at the button's corner, outside its circle.
    const auto strongest = [&] {
      const QImage shot = program_.grabScreen().copy(*place);
      const int paper = shot.pixelColor(1, 1).lightness();
      int found = 0;
      for (int y = shot.height() / 3; y < shot.height() * 2 / 3; ++y)
        for (int x = shot.width() / 4; x < shot.width() * 3 / 4; ++x)
          found = std::max(found, std::abs(shot.pixelColor(x, y).lightness() - paper));
      return found;
    };
    // Measured once the skin's rows are drawn (the corner's lightness settles).
    program_.steadyPicture(*place);
    contrast[skin] = strongest();
    program_.grabScreen().copy(place->adjusted(-120, -20, 20, 20)).save(
        QString("%1/row_menu_button_%2.png").arg(pictures, skin == "墨绿色" ? "forest" : "business"));
  }
  // As plain on the light rows as on the dark ones.
  EXPECT_GE(contrast["灰白玻璃"], contrast["墨绿色"] - 8) << "business " << contrast["灰白玻璃"] << ", forest " << contrast["墨绿色"];
  EXPECT_GE(contrast["灰白玻璃"], 60);
}

TEST_F(WindowResult, TheGlossaryToolShowsTheGlossarySheet) {
  ASSERT_TRUE(program_.clickButton("词库"));
  ASSERT_TRUE(program_.waitFor(ProgramUnderTest::button("完成"))) << program_.notFound("the glossary sheet").message();
  // A term typed into the field and added gets its own row.
  ASSERT_TRUE(program_.typeInto(named("每行一个词，例如：黄浦江"), "Vorlane"));
  ASSERT_TRUE(program_.clickButton("添加"));
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("删除 Vorlane"), 10s)) << program_.notFound("the added term").message();
  ASSERT_TRUE(program_.clickButton("完成"));
  ASSERT_TRUE(program_.gone(ProgramUnderTest::button("完成")));
  // The tool counts the terms.
  ASSERT_TRUE(program_.clickButton("词库 1"));
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("完成"))) << "it opens again";
}

TEST_F(WindowResult, APositionPresetMovesTheLineInThePreviewAndIsKept) {
  const auto preview = previewInTheLine();
  ASSERT_TRUE(preview) << program_.notFound("the preview showing the first line").message();
  const QRect frame = preview->frame;
  const QImage before = preview->picture;

  ASSERT_TRUE(program_.clickButton("字幕样式"));
  ASSERT_TRUE(openCustomPage());
  ASSERT_TRUE(program_.scrollToAndClick(ProgramUnderTest::button("画面正中")));
  // Under a heavy load the click once left the style as it was (the saved
  // place stayed the bottom one); it is made again then, and the preset must
  // still take effect.
  const auto centred = [&] { return program_.savedTask()["style"].toObject()["posY"].toInt(-1) == 0; };
  if (!program_.waitUntil(centred, 20s)) ASSERT_TRUE(program_.scrollToAndClick(ProgramUnderTest::button("画面正中")));
  EXPECT_TRUE(program_.waitUntil([&] { return program_.grabScreen().copy(frame) != before; }, 10s))
      << "the previewed line did not move";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  // The task's style keeps the middle of the frame.
  const QJsonObject task = program_.savedTask();
  EXPECT_EQ(task["style"].toObject()["posY"].toInt(-1), 0)
      << QJsonDocument(task["style"].toObject()).toJson().toStdString();
}

TEST_F(WindowResult, TheChineseFontMenuOffersTheBuiltInFontsThatDrawHere) {
  const auto preview = previewInTheLine();
  ASSERT_TRUE(preview) << program_.notFound("the preview showing the first line").message();
  const QRect frame = preview->frame;

  ASSERT_TRUE(program_.clickButton("字幕样式"));
  ASSERT_TRUE(openCustomPage());
  // The task's font is a built-in one, so the menu names it by its label.
  AccessibleTree::Query menu = named("苹方 · 中黑选项");
  menu.role = AccessibleRole::comboBox;
  ASSERT_TRUE(program_.waitFor(menu)) << program_.notFound("the Chinese font menu").message();
  const std::optional<QImage> before = program_.steadyPicture(frame);
  ASSERT_TRUE(before) << "the preview never settled";
  ASSERT_TRUE(program_.scrollToAndClick(menu));
  AccessibleTree::Query serif = named("宋体 · 粗体");
  serif.role = AccessibleRole::menuItem;
  ASSERT_TRUE(program_.click(serif));
  menu.name = "宋体 · 粗体选项";
  ASSERT_TRUE(program_.waitFor(menu)) << program_.notFound("the menu showing the chosen font").message();
  EXPECT_TRUE(program_.waitUntil([&] { return program_.grabScreen().copy(frame) != *before; }, 10s))
      << "the previewed line kept its font";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  const QJsonObject task = program_.savedTask();
  EXPECT_EQ(task["style"].toObject()["zhFont"].toString(), "STSongti-SC-Bold")
      << QJsonDocument(task["style"].toObject()).toJson().toStdString();
}

TEST_F(WindowResult, TheCustomPagesColoursEffectsSpacingAndSizeAreKept) {
  ASSERT_TRUE(program_.clickButton("字幕样式"));
  ASSERT_TRUE(openCustomPage());
  ASSERT_TRUE(program_.scrollToAndClick(ProgramUnderTest::button("选择描边颜色")));
  ASSERT_TRUE(program_.clickButton("暖黄"));
  ASSERT_TRUE(program_.gone(ProgramUnderTest::button("暖黄")));
  ASSERT_TRUE(program_.scrollToAndClick(ProgramUnderTest::button("选择填充颜色")));
  ASSERT_TRUE(program_.clickButton("打开色轮，自由选色"));
  // The colour panel follows each change of its value.
  ASSERT_TRUE(program_.typeInto(named("HTML(H)：", AccessibleRole::text), "#ff0000"));
  ASSERT_TRUE(program_.clickButton("确定"));
  ASSERT_TRUE(program_.gone(named("选择颜色", AccessibleRole::dialog)));

  // A slider takes the value under the pointer where a drag lets go; it
  // tells its value (a whole number) to the screen reader.
  auto& tree = program_.tree();
  const auto slider = [&](const QString& name) { return named(name, AccessibleRole::slider); };
  const auto dragTo = [&](const QString& name, double fraction) -> ::testing::AssertionResult {
    QRect box;
    if (auto shown = program_.scrollIntoView(slider(name), &box); !shown) return shown;
    const QPoint from(box.left() + box.width() / 2, box.center().y());
    program_.input().drag(from, QPoint(box.left() + int(box.width() * fraction), box.center().y()), 12);
    return ::testing::AssertionSuccess();
  };
  const auto told = [&](const QString& name) {
    const auto node = program_.find(slider(name));
    return node ? tree.description(*node) : QString();
  };
  // The size: the slider, then its buttons, which step by 2.
  ASSERT_TRUE(dragTo("字号", 0.4));
  ASSERT_TRUE(program_.waitUntil([&] { return told("字号") != "55"; }, 10s)) << "the size slider kept 55";
  const int dragged = told("字号").toInt();
  EXPECT_NEAR(dragged, 8 + 192 * 0.4, 3);
  ASSERT_TRUE(program_.clickButton("增大字号"));
  EXPECT_TRUE(program_.waitUntil([&] { return told("字号").toInt() == dragged + 2; }, 10s)) << told("字号").toStdString();
  ASSERT_TRUE(program_.clickButton("减小字号"));
  ASSERT_TRUE(program_.waitUntil([&] { return told("字号").toInt() == dragged; }, 10s)) << told("字号").toStdString();
  ASSERT_TRUE(program_.clickButton("减小字号"));
  EXPECT_TRUE(program_.waitUntil([&] { return told("字号").toInt() == dragged - 2; }, 10s)) << told("字号").toStdString();
  // The letter spacing.
  ASSERT_TRUE(dragTo("字体间距", 0.5));
  ASSERT_TRUE(program_.waitUntil([&] { return told("字体间距") != "0"; }, 10s)) << "the spacing slider kept 0";
  const int spacing = told("字体间距").toInt();
  // The background: switched on, its opacity dragged to a quarter; switched
  // off, its slider takes no drag; switched on again, it has the quarter.
  const auto background = named("字幕背景", AccessibleRole::checkBox);
  const auto ticked = [&] {
    const auto box = program_.find(background);
    return box && tree.hasState(*box, test::AccessibleState::checked);
  };
  ASSERT_TRUE(program_.scrollToAndClick(background));
  EXPECT_TRUE(program_.waitUntil(ticked, 10s)) << "the background stayed off";
  ASSERT_TRUE(dragTo("字幕背景透明度", 0.25));
  ASSERT_TRUE(program_.scrollToAndClick(background));
  EXPECT_TRUE(program_.waitUntil([&] { return !ticked(); }, 10s)) << "the background stayed on";
  ASSERT_TRUE(dragTo("字幕背景透明度", 0.9));
  ASSERT_TRUE(program_.scrollToAndClick(background));
  // The glow: switched on, its strength dragged.
  ASSERT_TRUE(program_.scrollToAndClick(named("荧光效果", AccessibleRole::checkBox)));
  ASSERT_TRUE(dragTo("荧光强度", 0.75));
  ASSERT_TRUE(program_.waitUntil([&] { return told("荧光强度") != "8"; }, 10s)) << "the glow slider kept 8";
  const int glow = told("荧光强度").toInt();
  EXPECT_NEAR(glow, 2 + 18 * 0.75, 2);
  // The workspace is written once the edits stop.
  EXPECT_TRUE(program_.waitUntil([&] { return program_.savedTask()["style"].toObject()["glowRadius"].toInt() == glow; }, 20s))
      << "the glow strength was never saved";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();

  const QJsonObject style = program_.savedTask()["style"].toObject();
  const QString written = QString::fromUtf8(QJsonDocument(style).toJson(QJsonDocument::Compact));
  const auto rgb = [&](const char* key) {
    const QJsonArray c = style[key].toArray();
    return QColor::fromRgbF(c.at(0).toDouble(), c.at(1).toDouble(), c.at(2).toDouble()).name();
  };
  EXPECT_EQ(rgb("zhStrokeColor"), QColor::fromRgbF(1.0, 0.78, 0.22).name());  // 暖黄
  EXPECT_EQ(rgb("zhColor"), "#ff0000");
  EXPECT_EQ(style["zhSize"].toInt(), dragged - 2) << written.toStdString();
  EXPECT_EQ(style["fontSpacing"].toInt(), spacing) << written.toStdString();
  EXPECT_NEAR(spacing, 10, 2);
  EXPECT_TRUE(style["backgroundEnabled"].toBool()) << written.toStdString();
  EXPECT_EQ(rgb("backgroundColor"), "#000000") << written.toStdString();
  EXPECT_NEAR(style["backgroundColor"].toArray().at(3).toDouble(), 0.25, 0.03) << written.toStdString();
  EXPECT_TRUE(style["glowEnabled"].toBool()) << written.toStdString();
  EXPECT_EQ(style["glowRadius"].toInt(), glow) << written.toStdString();
}

TEST_F(WindowResult, APersonalStyleComesBackFromItsMenuAndTheLineOrderChipsPutTheTranslationOnTop) {
  // A bilingual task (the translation switch takes the confirmed Chinese):
  // its custom page has the line-order chips.
  ASSERT_TRUE(program_.clickButton("确认中文"));
  ASSERT_TRUE(program_.waitFor(ProgramUnderTest::button("修改中文")));
  ASSERT_TRUE(program_.click(named("翻译", AccessibleRole::checkBox)));
  ASSERT_TRUE(program_.clickButton("字幕样式"));
  ASSERT_TRUE(openCustomPage());
  ASSERT_TRUE(program_.scrollToAndClick(ProgramUnderTest::button("保存当前样式")));
  // The menu names the style just saved.
  AccessibleTree::Query menu = named("我的样式 1选项", AccessibleRole::comboBox);
  ASSERT_TRUE(program_.waitFor(menu)) << program_.notFound("the saved style in the menu").message();
  // A template changes the style; the personal style's menu brings it back.
  ASSERT_TRUE(program_.clickButton("模板"));
  ASSERT_TRUE(program_.scrollToAndClick(named("醒目黄字", AccessibleRole::radioButton)));
  ASSERT_TRUE(openCustomPage());
  // The page was made again: its menu names no style until one is chosen.
  menu.name.clear();
  menu.nameContains = "我的样式";
  ASSERT_TRUE(program_.scrollToAndClick(menu)) << program_.notFound("the personal styles' menu").message();
  ASSERT_TRUE(program_.click(named("我的样式 1", AccessibleRole::menuItem)));
  ASSERT_TRUE(program_.waitFor(named("我的样式 1选项", AccessibleRole::comboBox)))
      << program_.notFound("the applied style in the menu").message();

  // The chip of the translation's language puts it on top, with the larger size.
  AccessibleTree::Query chips;
  chips.role = AccessibleRole::pushButton;
  chips.nameContains = "在上";
  ASSERT_TRUE(program_.waitFor(chips)) << program_.notFound("the line-order chips").message();
  QString languageOnTop;
  for (const auto& chip : program_.tree().findAll(*program_.application(), chips))
    if (program_.tree().name(chip) != "中文在上") languageOnTop = program_.tree().name(chip);
  ASSERT_FALSE(languageOnTop.isEmpty()) << program_.dump().toStdString();
  ASSERT_TRUE(program_.scrollToAndClick(ProgramUnderTest::button(languageOnTop)));
  EXPECT_TRUE(program_.waitUntil([&] { return program_.savedTask()["style"].toObject()["secondLanguageOnTop"].toBool(); }, 20s))
      << "the order was never saved";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  const QJsonObject style = program_.savedTask()["style"].toObject();
  const QString written = QString::fromUtf8(QJsonDocument(style).toJson(QJsonDocument::Compact));
  // The saved style's white and sizes, not the template's yellow 58 and 41.
  const QJsonArray zhColor = style["zhColor"].toArray();
  EXPECT_EQ(QColor::fromRgbF(zhColor.at(0).toDouble(), zhColor.at(1).toDouble(), zhColor.at(2).toDouble()).name(), "#ffffff")
      << written.toStdString();
  EXPECT_EQ(style["zhFont"].toString(), "PingFangSC-Medium") << written.toStdString();
  EXPECT_TRUE(style["secondLanguageOnTop"].toBool()) << written.toStdString();
  EXPECT_EQ(style["enSize"].toInt(), 55) << written.toStdString();
  EXPECT_EQ(style["zhSize"].toInt(), 40) << written.toStdString();
}

TEST_F(WindowResult, TheWorkbenchFitsTheWindowWithItsTransportStripAtEverySize) {
  const QString pictures = test::binaryDir() + "/program_pictures";
  QDir().mkpath(pictures);
  AccessibleTree::Query window;
  window.role = AccessibleRole::frame;
  window.name = "Vorlane";
  for (const QSize size : {QSize(1560, 943), QSize(1600, 981), QSize(2000, 1216)}) {
    SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    const auto sized = [&] {
      const auto frame = find(window);
      return frame && program_.tree().extents(*frame).size() == size;
    };
    // Asked again when the window keeps its size: under a heavy load one
    // request to the window manager once went unanswered.
    for (int attempt = 0; attempt < 3 && !sized(); ++attempt) {
      ASSERT_TRUE(program_.input().resizeWindow("Vorlane", size));
      program_.waitUntil(sized, 10s);
    }
    ASSERT_TRUE(sized()) << "the window is " << program_.tree().extents(*find(window)).width() << " x "
                         << program_.tree().extents(*find(window)).height();
    const QRect inside = program_.tree().extents(*find(window));
    for (const char* control : {"撤回上次操作  Ctrl+Z", "重做上次操作  Shift+Ctrl+Z", "播放音频", "循环播放当前字幕",
                                "播放进度", "导出"}) {
      const auto node = find(named(control));
      ASSERT_TRUE(node) << program_.notFound(control).message();
      // Where the new layout puts it, once it stops moving.
      const std::optional<QRect> place = program_.restingPlace(*node);
      ASSERT_TRUE(place) << control << " never came to rest";
      const QRect box = *place;
      EXPECT_TRUE(inside.contains(box)) << control << " at " << box.x() << "," << box.y() << " " << box.width() << "x"
                                        << box.height() << " outside the window";
    }
    program_.grabScreen().copy(inside).save(
        QString("%1/workbench_%2x%3.png").arg(pictures).arg(size.width()).arg(size.height()));
  }
}

}  // namespace
}  // namespace vorlane
