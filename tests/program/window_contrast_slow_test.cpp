// Every text of the window reads against what is behind it: on the screens
// a user passes (sign-in, registration, password reset, import, the result
// screen with both inspector tabs), in both skins, each enabled control and label that shows text is
// measured on the picture and has a contrast of at least 4.5:1 between its
// ink and its background. Disabled controls are exempt, as they are in the
// usual accessibility rules; icon-only buttons and pictures are not text.

#include "support/program/program_under_test.h"

#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
namespace AccessibleState = test::AccessibleState;
using test::AccessibleTree;
using test::named;
using test::ProgramUnderTest;

double relativeLuminance(QColor colour) {
  const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(QColor a, QColor b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text drawn in `area`: its background is the colour most
// of the area shows, its ink the pixels that stand out most from it (the
// fourth strongest, so that a stray pixel of a neighbour decides nothing).
double textContrast(const QImage& picture, const QRect& area) {
  std::map<int, std::pair<int, QColor>> buckets;  // 5 bits a channel
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = picture.pixel(x, y);
      auto& bucket = buckets[(qRed(p) >> 3) << 10 | (qGreen(p) >> 3) << 5 | (qBlue(p) >> 3)];
      if (bucket.first++ == 0) bucket.second = QColor(p);
    }
  const auto most = std::max_element(buckets.begin(), buckets.end(),
                                     [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
  const QColor background = most->second.second;
  std::vector<double> ratios;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ratios.push_back(contrast(QColor(picture.pixel(x, y)), background));
  std::sort(ratios.begin(), ratios.end(), std::greater<>());
  return ratios.at(std::min<std::size_t>(3, ratios.size() - 1));
}

class WindowContrast : public ::testing::Test {
 protected:
  // The texts of the screen as shown: each enabled node of a text-bearing
  // role with a name, less icon-only buttons (small and square) and
  // composite pictures (taller than a line of text); a check box's or radio
  // button's indicator is left out of its area.
  QStringList lowContrastTexts(const QString& screen, const QImage& picture, const QPoint& origin,
                               const AccessibleTree::Node& root) {
    const std::vector<quint32> textRoles{AccessibleRole::label,      AccessibleRole::pushButton,
                                         AccessibleRole::checkBox,   AccessibleRole::radioButton,
                                         AccessibleRole::pageTab,    AccessibleRole::comboBox,
                                         AccessibleRole::toggleButton, AccessibleRole::menuBar};
    QStringList low;
    AccessibleTree& tree = program_.tree();
    for (const auto& node : tree.findAll(root, AccessibleTree::Query())) {
      const quint32 role = tree.role(node);
      const QString name = tree.name(node);
      if (name.isEmpty() || std::find(textRoles.begin(), textRoles.end(), role) == textRoles.end()) continue;
      if (!tree.hasState(node, AccessibleState::enabled)) continue;
      // Idle and dimmed until the Chinese is confirmed; a plain item cannot
      // tell assistive technology that it is disabled.
      if (name == "英语选项" && program_.find(test::button("确认中文"))) continue;
      const QRect box = tree.extents(node).translated(-origin);
      if (box.height() > 64 || (box.width() <= 48 && box.height() * 10 >= box.width() * 7)) continue;
      QRect area = box;
      if (role == AccessibleRole::checkBox || role == AccessibleRole::radioButton)
        area.setLeft(area.left() + std::min(area.height(), area.width() / 2) + 2);
      // Inside a plate's rounded ends and edges, where its text lies.
      const int dx = std::min(area.height() / 2, area.width() / 4), dy = area.height() / 5;
      area = area.adjusted(dx, dy, -dx, -dy).intersected(picture.rect());
      if (area.width() < 4 || area.height() < 4) continue;
      const double ratio = textContrast(picture, area);
      if (ratio < 4.5) low << QStringLiteral("%1: %2 %3 reads %4:1").arg(screen, tree.roleName(node), name).arg(ratio, 0, 'f', 2);
    }
    return low;
  }

  std::optional<QRect> window() {
    const auto frame = program_.find(named("Vorlane", AccessibleRole::frame));
    return frame ? std::optional(program_.tree().extents(*frame)) : std::nullopt;
  }

  // The window once two looks at it a moment apart are the same: its
  // transitions (a skin's change, a control's fade) are over.
  std::optional<QImage> settledPicture(const QRect& area) {
    std::optional<QImage> settled;
    program_.waitUntil([&] {
      const QImage first = program_.grabScreen().copy(area);
      QThread::msleep(300);
      if (first == program_.grabScreen().copy(area)) settled = first;
      return settled.has_value();
    }, 30s);
    return settled;
  }

  // Measures the screen in the skin in force, then in the other one (the
  // next screen starts in that one): the picture is taken once the window
  // has changed to the other skin's look and settled. A sheet, which keeps
  // the menus from the user, is closed for the change and opened again; only
  // its own texts are measured (what lies behind it does not act meanwhile).
  void measureInBothSkins(const QString& screen, const std::function<bool()>& open = {},
                          const std::function<bool()>& close = {},
                          const std::optional<AccessibleTree::Query>& sheet = std::nullopt) {
    for (int turn = 0; turn < 2; ++turn) {
      if (open && !open()) {
        low_ << screen + ": it did not open";
        return;
      }
      const std::optional<QRect> area = window();
      const std::optional<QImage> picture = area ? settledPicture(*area) : std::nullopt;
      if (!picture) {
        low_ << screen + ": the window never came to rest";
        return;
      }
      const QString shown = QStringLiteral("%1 (%2)").arg(screen, forest_ ? "forest" : "business");
      if (!qEnvironmentVariableIsEmpty("VORLANE_CONTRAST_PICTURES"))
        picture->save(qEnvironmentVariable("VORLANE_CONTRAST_PICTURES") + '/' + shown + ".png");
      const std::optional<AccessibleTree::Node> root = sheet ? program_.find(*sheet) : program_.application();
      if (!root) {
        low_ << shown + ": the sheet is not there";
        return;
      }
      low_ << lowContrastTexts(shown, *picture, area->topLeft(), *root);
      if (close && !close()) {
        low_ << screen + ": it did not close";
        return;
      }
      if (turn == 1) return;
      const QImage before = program_.grabScreen().copy(*area);
      forest_ = !forest_;
      if (auto chosen = program_.chooseFromMenu("显示", {"界面主题", forest_ ? "墨绿色" : "灰白玻璃"}); !chosen) {
        low_ << screen + ": " + QString::fromStdString(chosen.message());
        return;
      }
      if (!program_.waitUntil([&] { return program_.grabScreen().copy(*area) != before; }, 20s)) {
        low_ << screen + ": the other skin never showed";
        return;
      }
    }
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}}, {}}};
  bool forest_ = false;  // the program starts in the business skin
  QStringList low_;
};

TEST_F(WindowContrast, EveryTextReadsAgainstItsBackgroundInBothSkins) {
  ASSERT_TRUE(program_.start());
  measureInBothSkins("sign-in");
  // Registration and the password reset, each with its puzzle shown.
  ASSERT_TRUE(program_.clickButton("立即注册"));
  ASSERT_TRUE(program_.waitFor(test::button("换一张"), 20s)) << program_.notFound("the registration").message();
  measureInBothSkins("register");
  ASSERT_TRUE(program_.clickButton("返回登录"));
  ASSERT_TRUE(program_.clickButton("忘记密码？"));
  ASSERT_TRUE(program_.waitFor(test::button("换一张"), 20s)) << program_.notFound("the password reset").message();
  measureInBothSkins("reset");
  ASSERT_TRUE(program_.clickButton("返回登录"));
  ASSERT_TRUE(program_.waitFor(test::button("立即注册"))) << program_.notFound("the sign-in").message();
  // Filled in, the form's button is enabled.
  ASSERT_TRUE(program_.typeInto(named("邮箱地址"), "user@example.com"));
  program_.input().key("Tab");
  program_.input().type("a-long-password");
  measureInBothSkins("sign-in filled");
  ASSERT_TRUE(program_.clickButton("登录"));
  ASSERT_TRUE(program_.gone(test::button("登录"), 20s)) << program_.notFound("the workspace").message();
  measureInBothSkins("import");
  ASSERT_TRUE(program_.recognise(program_.makeCodedMedia("talk", 5.0, true)));
  measureInBothSkins("result");
  // Confirmed and translated: the translation controls are enabled.
  ASSERT_TRUE(program_.confirmAndTranslate());
  measureInBothSkins("translated");
  ASSERT_TRUE(program_.click(named("字幕样式")));
  measureInBothSkins("style");
  // The export sheet over it.
  measureInBothSkins(
      "export sheet",
      [&] { return program_.clickButton("导出") && program_.waitFor(test::button("继续")).has_value(); },
      [&] { return program_.clickButton("取消") && program_.gone(test::button("继续")); },
      named("选择导出格式", AccessibleRole::alert));
  EXPECT_TRUE(low_.isEmpty()) << low_.join('\n').toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
