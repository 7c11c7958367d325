/*
 * Checks the button looks as plain values, with no window or QML. The first test runs a table of
 * skin, kind and state through the look function and compares every field with the expected one.
 * The second checks the shape of the easing curve and that an eased value starts at its first
 * target.
 */
#include "appearance/ease_out_value.h"
#include "appearance/find_replace_dialog_button_style.h"
#include "appearance/skin_palette.h"

#include <gtest/gtest.h>

using namespace vorlane;

namespace {

// QColor keeps 16 bits per channel, so colours built from the same fractions round alike and can
// be compared for equality.
QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor white(double a) { return rgb(1, 1, 1, a); }

using Style = FindReplaceDialogButtonStyle;
using Kind = Style::Kind;

}  // namespace

TEST(FindReplaceDialogButtonStyle, LooksOfTheThreeKinds) {
  // The look is filled by position, as label, gradient, outline, scale and opacity, so a change in
  // the field order of Look shifts the expected values.
  struct Row {
    const char* name;
    AppSkin skin;
    Kind kind;
    bool enabled, pressed;
    Style::Look look;
  };
  const QColor businessPressed = rgb(0.03, 0.3, 0.78);
  // Used for both gradient stops, which gives a flat fill while still going through the gradient
  // field.
  const QColor forestGlass = Color::forestDeep5();
  // The pressed rows share scale 0.98 and opacity 0.88 in every kind listed. The disabled rows
  // keep scale 1 and differ by skin in opacity: 0.62 for forest, 0.78 for business and mint.
  const Row rows[] = {
      {"primary business", AppSkin::business, Kind::primary, true, false,
       {white(0.96), {rgb(0.08, 0.43, 0.96), rgb(0.22, 0.56, 1.0)}, rgb(0, 0, 0, 0.3), 1, 1}},
      {"primary business pressed", AppSkin::business, Kind::primary, true, true,
       {white(0.96), {businessPressed, businessPressed}, rgb(0, 0, 0, 0.3), 0.98, 0.88}},
      {"primary forest disabled", AppSkin::forest, Kind::primary, false, false,
       {at(Color::forestMist(), 0.62), {Color::forestPink(), Color::forestPinkLight()}, at(Color::forestBlush(), 0.4),
        1, 0.62}},
      {"primary mint disabled", AppSkin::mint, Kind::primary, false, false,
       {white(0.8), {rgb(0.045, 0.31, 0.245), rgb(0.065, 0.38, 0.29)}, rgb(0, 0, 0, 0.3), 1, 0.78}},
      {"secondary forest", AppSkin::forest, Kind::secondary, true, false,
       {white(0.96), {forestGlass, forestGlass}, at(Color::forestPink(), 0.7), 1, 1}},
      {"secondary forest pressed", AppSkin::forest, Kind::secondary, true, true,
       {white(0.96), {at(forestGlass, 0.8), at(forestGlass, 0.8)}, at(Color::forestPink(), 0.7), 0.98, 0.88}},
      {"secondary forest disabled", AppSkin::forest, Kind::secondary, false, false,
       {at(Color::forestMist(), 0.62), {forestGlass, forestGlass}, at(Color::forestPink(), 0.36), 1, 0.62}},
      {"secondary business pressed", AppSkin::business, Kind::secondary, true, true,
       {white(0.96), {rgb(0.3, 0.5, 0.84, 0.86), rgb(0.24, 0.43, 0.76, 0.86)}, white(0.3), 0.98, 0.88}},
      {"cancel business", AppSkin::business, Kind::cancel, true, false,
       {skinTitleInk(AppSkin::business), {white(0.48), white(0.36)}, white(0.52), 1, 1}},
      {"cancel business pressed", AppSkin::business, Kind::cancel, true, true,
       {skinTitleInk(AppSkin::business), {white(0.3), white(0.22)}, white(0.52), 0.98, 0.88}},
      {"cancel business disabled", AppSkin::business, Kind::cancel, false, false,
       {at(skinTitleInk(AppSkin::business), 0.55), {white(0.48), white(0.36)}, white(0.52), 1, 0.78}},
      {"cancel forest", AppSkin::forest, Kind::cancel, true, false,
       {white(0.82), {forestGlass, forestGlass}, skinTranslucentTint(AppSkin::forest), 1, 1}},
  };
  for (const Row& row : rows) {
    const Style::Look look = Style::look(row.skin, row.kind, row.enabled, row.pressed);
    // These checks don't stop the loop, so one run reports every row that differs, and the name
    // tells which.
    EXPECT_EQ(look.label, row.look.label) << row.name;
    EXPECT_EQ(look.gradient, row.look.gradient) << row.name;
    EXPECT_EQ(look.outline, row.look.outline) << row.name;
    EXPECT_EQ(look.scale, row.look.scale) << row.name;
    EXPECT_EQ(look.opacity, row.look.opacity) << row.name;
  }
}

TEST(EaseOutValue, TakesTheFirstTargetAtOnceAndEasesOut) {
  const QEasingCurve curve = easeOutCurve();
  EXPECT_NEAR(curve.valueForProgress(0), 0, 1e-6);
  EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-6);
  double last = 0;
  // The ends are left out because the curve meets the straight line there; at step 5 the value
  // must exceed 0.5 and also the value at step 4.
  for (int step = 1; step < 10; ++step) {
    const double t = step / 10.0;
    const double y = curve.valueForProgress(t);
    EXPECT_GT(y, t) << t;  // ahead of a linear change: fast start, slow end
    EXPECT_GT(y, last) << t;
    last = y;
  }
  EaseOutValue value;
  value.setDuration(120);
  value.setTarget(0.98);
  // No time passes between setting the target and reading it, so despite the 120 ms duration the
  // first target must be taken without easing.
  EXPECT_EQ(value.value(), 0.98);
}
