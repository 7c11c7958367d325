/*
 * These tests check the plain functions that turn a skin, a few style fields and the pressed and
 * hovering flags into the colours, shadows, scale and offset of a button or card. No window or
 * shared skin is involved: the skin is an argument, so the tests can run in any order. Most loop
 * over the skins for rules they share and then pin down colours skin by skin. Rules that recur are
 * that press beats hover in scale and offset, and that a disabled button does not react to a
 * press.
 */
#include "appearance/button_styles.h"
#include "appearance/skin_palette.h"

#include <gtest/gtest.h>

using namespace vorlane;

namespace {

// Expected colours are built the same way as a QColor made from floats, because comparing two
// QColors is a comparison of their stored, rounded components.
QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

constexpr AppSkin kSkins[] = {AppSkin::mint, AppSkin::business, AppSkin::forest};

}  // namespace

// The last two arguments of the look function are pressed and hovering. A disabled button must
// look the same held as at rest, for quiet and normal styles alike.
TEST(PrimaryButtonLook, DisabledIgnoresPressAndHoverMovesOnlyShadowGeometry) {
  for (AppSkin skin : kSkins) {
    for (bool quiet : {false, true}) {
      const PrimaryButtonFields fields{.disabled = true, .strongLabel = true, .quietUntilPressed = quiet};
      const PrimaryButtonLook rest = primaryButtonLook(skin, fields, false, false);
      const PrimaryButtonLook held = primaryButtonLook(skin, fields, true, false);
      EXPECT_EQ(held.label, rest.label);
      EXPECT_EQ(held.shadows, rest.shadows);
      EXPECT_EQ(held.scale, 1.0);
      EXPECT_EQ(held.offsetY, 0.0);
      EXPECT_EQ(held.gradientOpacity, 0.2);
      EXPECT_EQ(held.labelOpacity, 0.52);
      EXPECT_EQ(held.outerStroke, rgb(1, 1, 1, 0.42));
      EXPECT_EQ(held.topHighlight, rgb(1, 1, 1, 0.3));

      // Pressed and hovering at once is the hard case: an enabled button would pull its shadows in
      // to radius 5, but here they take the hover geometry, 17 and 19, because the press does not
      // count.
      const PrimaryButtonLook hover = primaryButtonLook(skin, fields, true, true);
      EXPECT_EQ(hover.label, rest.label);
      EXPECT_EQ(hover.gradientOpacity, rest.gradientOpacity);
      EXPECT_EQ(hover.scale, 1.0);
      EXPECT_EQ(hover.offsetY, 0.0);
      // The colour of each shadow stays as it was and only its spread changes, so hovering does
      // not make a disabled button look stronger.
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(hover.shadows[i].color, rest.shadows[i].color);
        EXPECT_NE(hover.shadows[i].radius, rest.shadows[i].radius);
      }
      EXPECT_EQ(hover.shadows[0].radius, 17);
      EXPECT_EQ(hover.shadows[0].offset, QPointF(0, 9));
      EXPECT_EQ(hover.shadows[1].radius, 19);
      EXPECT_EQ(hover.shadows[1].offset, QPointF(0, 13));
      // A QColor keeps its alpha in steps of 1/65535, so 0.06 does not come back exactly; the
      // tolerance covers the rounding.
      EXPECT_NEAR(hover.shadows[0].color.alphaF(), 0.06f, 1e-4);
      EXPECT_NEAR(hover.shadows[1].color.alphaF(), 0.05f, 1e-4);
    }
  }
}

TEST(PrimaryButtonLook, EnabledStatesByTable) {
  // One combination of flags followed by what it must give. The numbers 1 and 2 stand for the two
  // shadows: alpha, radius and downward offset of each.
  struct Row {
    bool strong, quiet, pressed, hovering;
    double label, gradient, shadow1, shadow2, radius1, radius2, y1, y2, scale, offsetY;
  };
  // Without the quiet flag, press and hover act on different values. With both on, the gradient
  // 0.78 and the shadow alphas are those of hover, while radius 5 and scale 0.975 are those of
  // press. With the quiet flag, press has strengths of its own: 0.72 for the gradient in place of
  // the 0.44 of hover. The label changes only when it is strong.
  const Row rows[] = {
      // strong label: 0.94 / 0.96 / 1.0; press wins over hover
      {true, false, false, false, 0.94, 0.58, 0.15, 0.13, 12, 15, 7, 10, 1.0, 0},
      {true, false, false, true, 0.96, 0.78, 0.22, 0.18, 17, 19, 9, 13, 1.008, 0},
      {true, false, true, false, 1.0, 0.58, 0.15, 0.13, 5, 5, 2, 3, 0.975, 1.5},
      {true, false, true, true, 1.0, 0.78, 0.22, 0.18, 5, 5, 2, 3, 0.975, 1.5},
      // plain label stays 0.94
      {false, false, false, true, 0.94, 0.78, 0.22, 0.18, 17, 19, 9, 13, 1.008, 0},
      {false, false, true, false, 0.94, 0.58, 0.15, 0.13, 5, 5, 2, 3, 0.975, 1.5},
      // quiet until pressed
      {false, true, false, false, 0.94, 0.28, 0.08, 0.07, 12, 15, 7, 10, 1.0, 0},
      {false, true, false, true, 0.94, 0.44, 0.12, 0.09, 17, 19, 9, 13, 1.008, 0},
      {false, true, true, true, 0.94, 0.72, 0.16, 0.12, 5, 5, 2, 3, 0.975, 1.5},
  };
  // None of these numbers depends on the skin, so all nine rows are run for each one.
  for (AppSkin skin : kSkins) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << int(skin.value()) << " strong " << row.strong << " quiet "
                                      << row.quiet << " pressed " << row.pressed << " hover "
                                      << row.hovering);
      // The disabled field is left out and so takes its default; these rows describe enabled
      // buttons.
      const PrimaryButtonLook look =
          primaryButtonLook(skin, {.strongLabel = row.strong, .quietUntilPressed = row.quiet},
                            row.pressed, row.hovering);
      EXPECT_EQ(look.labelOpacity, row.label);
      EXPECT_EQ(look.gradientOpacity, row.gradient);
      EXPECT_NEAR(look.shadows[0].color.alphaF(), float(row.shadow1), 1e-4);
      EXPECT_NEAR(look.shadows[1].color.alphaF(), float(row.shadow2), 1e-4);
      EXPECT_EQ(look.shadows[0].radius, row.radius1);
      EXPECT_EQ(look.shadows[1].radius, row.radius2);
      EXPECT_EQ(look.shadows[0].offset, QPointF(0, row.y1));
      EXPECT_EQ(look.shadows[1].offset, QPointF(0, row.y2));
      EXPECT_EQ(look.scale, row.scale);
      EXPECT_EQ(look.offsetY, row.offsetY);
      // The outer line does not change with any of the flags in the table; only disabling lowers
      // it, to 0.42.
      EXPECT_EQ(look.outerStroke, rgb(1, 1, 1, 0.72));
    }
  }
}

TEST(PrimaryButtonLook, SkinColours) {
  const PrimaryButtonLook forest = primaryButtonLook(AppSkin::forest, {.strongLabel = true}, false, false);
  // Two opacities multiply here: the forest ink has 0.96 of its own and a strong label at rest has
  // 0.94, which gives 0.9024.
  EXPECT_EQ(forest.label, rgb(1, 1, 1, 0.96 * 0.94));
  EXPECT_EQ(forest.body, at(Color::forestDeep4(), 0.86));
  EXPECT_EQ(forest.materialOpacity, 0.82);
  EXPECT_EQ(forest.gradient[1], Color::forestPinkDeep());
  // The alpha 0.15 is the resting shadow of the table above; the skin supplies just the colour.
  EXPECT_EQ(forest.shadows[0].color, at(Color::forestPinkDeep(), 0.15));
  EXPECT_EQ(forest.innerStroke, at(Color::forestMint(), 0.2));

  const PrimaryButtonLook business = primaryButtonLook(AppSkin::business, {}, false, false);
  EXPECT_EQ(business.label, rgb(0.16, 0.17, 0.22, 0.94));
  EXPECT_EQ(business.body, rgb(1, 1, 1, 0.54));
  EXPECT_EQ(business.materialOpacity, 0.72);
  EXPECT_EQ(business.gradient[0], rgb(0.3, 0.34, 0.41));
  EXPECT_EQ(business.shadows[0].color, rgb(0.34, 0.45, 0.66, 0.15));

  const PrimaryButtonLook mint =
      primaryButtonLook(AppSkin::mint, {.disabled = true, .strongLabel = true}, false, false);
  // For a disabled button 0.52 takes the place of the resting 0.94, even with a strong label.
  EXPECT_EQ(mint.label, rgb(0.07, 0.08, 0.14, 0.52));
  EXPECT_EQ(mint.gradient[2], rgb(0.96, 0.5, 0.68));
  EXPECT_EQ(mint.innerStroke, rgb(0.52, 0.63, 0.78, 0.12));
  EXPECT_EQ(mint.bottomShade, rgb(0.16, 0.18, 0.27, 0.08));
}

TEST(CardLook, FrostAndSurfaceAreIndependentLayers) {
  for (AppSkin skin : kSkins) {
    // With a frost of zero and no surface, both layers are still present but fully clear, while
    // the hairline and the shadow stay. A card without glass therefore keeps its outline.
    const CardLook plain = cardLook(skin, 0, false);
    EXPECT_EQ(plain.materialOpacity, 0);
    EXPECT_EQ(plain.glass.alpha(), 0);
    EXPECT_EQ(plain.hairline, at(skinHairline(skin), 0.72));
    EXPECT_EQ(plain.shadow, (ButtonShadow{at(skinShadow(skin), 0.62), 14, QPointF(0, 8)}));
    const CardLook frosted = cardLook(skin, 0.62, true);
    EXPECT_EQ(frosted.materialOpacity, 0.72);
    // The strength passed in, 0.62, is applied on top of the skin's own glass fill.
    EXPECT_EQ(frosted.glass, at(skinGlassFill(skin, 0.78, 0.96), 0.62));
    EXPECT_EQ(frosted.radius, 16);
  }
}

TEST(SecondaryButtonLook, BusinessIsWhiteGlassEvenWhenProminent) {
  // In business the prominent flag must change nothing but the label, which turns white; fill and
  // line are compared with the plain button, both at rest and hovered.
  for (bool hv : {false, true}) {
    const SecondaryButtonLook plain = secondaryButtonLook(AppSkin::business, false, false, hv);
    const SecondaryButtonLook prominent = secondaryButtonLook(AppSkin::business, true, false, hv);
    EXPECT_EQ(prominent.fill, plain.fill);
    EXPECT_EQ(prominent.stroke, plain.stroke);
    // Hover makes the white glass denser, from 0.68 to 0.92, and does not change its hue.
    EXPECT_EQ(prominent.fill, rgb(1, 1, 1, hv ? 0.92 : 0.68));
    EXPECT_EQ(prominent.label, QColor(Qt::white));
    EXPECT_EQ(plain.label, skinBodyInk(AppSkin::business));
    EXPECT_TRUE(prominent.businessRim);
    EXPECT_EQ(prominent.radius, 15);
  }
  // Pressing replaces the glass with a solid grey, with no transparency left.
  EXPECT_EQ(secondaryButtonLook(AppSkin::business, false, true, false).fill, rgb(0.72, 0.72, 0.74));
}

TEST(SecondaryButtonLook, AccentSkins) {
  // The flags after the skin are prominent, pressed and hovering. In forest a prominent button at
  // rest takes the accent and hover moves it to the green ink, while a press on a plain button
  // takes the deep accent.
  EXPECT_EQ(secondaryButtonLook(AppSkin::forest, true, false, false).fill, skinAccent(AppSkin::forest));
  EXPECT_EQ(secondaryButtonLook(AppSkin::forest, true, false, true).fill, skinGreenInk(AppSkin::forest));
  EXPECT_EQ(secondaryButtonLook(AppSkin::forest, false, true, false).fill, skinDeepAccent(AppSkin::forest));
  EXPECT_EQ(secondaryButtonLook(AppSkin::forest, false, false, true).stroke,
            at(skinTranslucentTint(AppSkin::forest), 1.6));
  // In mint the line tells the states apart: a plain button has the hairline at rest and a deep
  // accent at 0.46 on hover, and a prominent one has the same accent at 0.72.
  EXPECT_EQ(secondaryButtonLook(AppSkin::mint, false, false, true).stroke, at(skinDeepAccent(AppSkin::mint), 0.46));
  EXPECT_EQ(secondaryButtonLook(AppSkin::mint, false, false, false).stroke, skinHairline(AppSkin::mint));
  EXPECT_EQ(secondaryButtonLook(AppSkin::mint, true, false, false).stroke, at(skinDeepAccent(AppSkin::mint), 0.72));
  for (AppSkin skin : {AppSkin::mint, AppSkin::forest}) {
    // Corners of 11 and no rim set these two skins apart from business, which has 15 and a rim.
    const SecondaryButtonLook look = secondaryButtonLook(skin, false, false, true);
    EXPECT_EQ(look.radius, 11);
    EXPECT_FALSE(look.businessRim);
    EXPECT_EQ(look.label, skinBodyInk(skin));
  }
}

// The y axis points down, so the hover offset of -1.5 lifts the button and the press offsets of 2
// and 1 push it in.
TEST(ButtonLooks, OnlyBusinessLiftsAndGrowsOnHover) {
  for (AppSkin skin : kSkins) {
    const bool business = skin == AppSkin::business;
    for (bool prominent : {false, true}) {
      const SecondaryButtonLook secondary = secondaryButtonLook(skin, prominent, false, true);
      // Outside business, hover leaves the scale at 1.0 and shows in colours alone. An animation
      // of the scale then has nothing to do in mint and forest.
      EXPECT_EQ(secondary.scale, business ? 1.012 : 1.0);
      EXPECT_EQ(secondary.offsetY, business ? -1.5 : 0.0);
      const GreenActionButtonLook green = greenActionButtonLook(skin, {.prominent = prominent}, false, true);
      EXPECT_EQ(green.scale, business ? 1.014 : 1.0);
      EXPECT_EQ(green.offsetY, business ? -1.5 : 0.0);
      // Press wins over hover everywhere.
      EXPECT_EQ(secondaryButtonLook(skin, prominent, true, true).scale, 0.975);
      EXPECT_EQ(secondaryButtonLook(skin, prominent, true, true).offsetY, 2.0);
      EXPECT_EQ(greenActionButtonLook(skin, {.prominent = prominent}, true, true).scale, 0.98);
      EXPECT_EQ(greenActionButtonLook(skin, {.prominent = prominent}, true, true).offsetY, 1.0);
    }
  }
}

TEST(GreenActionButtonLook, TranslucentBodyOutsideForestOnly) {
  // The same request for a translucent body is put to two skins. Forest ignores it and keeps its
  // solid pink with a white label and no rim; mint answers with a frosted body.
  const GreenActionButtonFields translucent{.prominent = true, .translucent = true};
  const GreenActionButtonLook forest = greenActionButtonLook(AppSkin::forest, translucent, false, false);
  EXPECT_FALSE(forest.frostedBody);
  EXPECT_EQ(forest.body, Color::forestPink());
  EXPECT_EQ(forest.label, QColor(Qt::white));
  EXPECT_FALSE(forest.rim);
  EXPECT_EQ(forest.bodyRadius, 13);
  // The shadow uses 0.4 of the alpha in the skin's shadow colour; the product is rounded when
  // stored, hence the tolerance.
  EXPECT_NEAR(forest.shadows[0].color.alphaF(), skinShadow(AppSkin::forest).alphaF() * 0.4, 1e-4);

  const GreenActionButtonLook mint = greenActionButtonLook(AppSkin::mint, translucent, false, true);
  EXPECT_TRUE(mint.frostedBody);
  EXPECT_EQ(mint.frostedMaterialOpacity, 0.76);
  // The frosted body is a thin tint, 0.3, over the material at 0.76, so the label is dark title
  // ink and not white.
  EXPECT_EQ(mint.body, rgb(0.065, 0.385, 0.275, 0.3));
  EXPECT_EQ(mint.border, at(skinDeepAccent(AppSkin::mint), 0.54));
  EXPECT_EQ(mint.label, at(skinTitleInk(AppSkin::mint), 0.9));
  EXPECT_TRUE(mint.rim);

  const GreenActionButtonLook business = greenActionButtonLook(AppSkin::business, {.prominent = true}, true, false);
  // The same grey as a pressed secondary button in business, so the two kinds match while held.
  EXPECT_EQ(business.body, rgb(0.72, 0.72, 0.74));
  EXPECT_EQ(business.bodyRadius, 15);
  EXPECT_EQ(business.label, at(skinTitleInk(AppSkin::business), 0.88));
  EXPECT_EQ(business.border, rgb(0.62, 0.66, 0.72, 0.55));

  // Pressed and hovered without the prominent flag: the body is the chip fill, the gloss is off,
  // and the second shadow stays in the list with zero alpha, so code that walks both shadows needs
  // no special case.
  const GreenActionButtonLook plainPressed = greenActionButtonLook(AppSkin::forest, {}, true, true);
  EXPECT_EQ(plainPressed.body, skinChipFill(AppSkin::forest));
  EXPECT_EQ(plainPressed.shadows[1].color.alpha(), 0);
  EXPECT_EQ(plainPressed.shadows[0].radius, 3);
  EXPECT_FALSE(plainPressed.gloss);
  EXPECT_EQ(greenActionButtonLook(AppSkin::mint, {}, false, false).border, skinHairline(AppSkin::mint));
}

TEST(WorkbenchTabButtonLook, DimsAndShrinksOnlyWhileHeld) {
  // The flag says whether the tab is held. Letting go must bring both values back to exactly 1.0.
  EXPECT_EQ(workbenchTabButtonLook(true).scale, 0.985);
  EXPECT_EQ(workbenchTabButtonLook(true).opacity, 0.82);
  EXPECT_EQ(workbenchTabButtonLook(false).scale, 1.0);
  EXPECT_EQ(workbenchTabButtonLook(false).opacity, 1.0);
}

TEST(ConfirmButtonLook, DisabledBusinessIsQuietGlass) {
  // The pointer being over the button is not enough: the same true gives false or true depending
  // on the second argument.
  EXPECT_FALSE(confirmButtonHovering(true, false));
  EXPECT_TRUE(confirmButtonHovering(true, true));
  for (bool pressed : {false, true}) {
    // A stale hover from before the button was disabled shows no shadow either.
    for (bool hovering : {false, true}) {
      // The flags after the skin are enabled, pressed and hovering. With enabled false, all four
      // combinations of the other two must give the same look.
      const ConfirmButtonLook look = confirmButtonLook(AppSkin::business, false, pressed, hovering);
      EXPECT_EQ(look.label, at(skinHeadingInk(AppSkin::business), 0.52));
      EXPECT_EQ(look.body[0], skinGlassFill(AppSkin::business, 0.72, 0.56));
      // Equal colours at both ends turn the gradient into a flat fill.
      EXPECT_EQ(look.body[1], look.body[0]);
      EXPECT_EQ(look.border, skinTranslucentTint(AppSkin::business));
      // The shadow is hidden by its alpha and not removed; its radius stays at the resting 4
      // instead of growing to the 10 of a hover.
      EXPECT_EQ(look.shadow.color.alpha(), 0);
      EXPECT_EQ(look.shadow.radius, 4);
      EXPECT_EQ(look.scale, 1.0);
      EXPECT_EQ(look.sheen, rgb(1, 1, 1, 0.16));
    }
  }
}

TEST(ConfirmButtonLook, EnabledForestIsPinkWithAHoverGlow) {
  const ConfirmButtonLook rest = confirmButtonLook(AppSkin::forest, true, false, false);
  // Dark on the pink: white reads below 3:1 there.
  EXPECT_EQ(rest.label, Color::forestDeep1());
  EXPECT_EQ(rest.body[0], Color::forestPink());
  EXPECT_EQ(rest.body[1], Color::forestPinkDeep());
  EXPECT_EQ(rest.border, at(Color::forestBlush(), 0.42));
  EXPECT_EQ(rest.shadow, (ButtonShadow{at(Color::forestPink(), 0.1), 4, QPointF(0, 2)}));
  // Hover strengthens the same shadow: alpha goes from 0.1 to 0.3 and radius from 4 to 10, while
  // colour and offset stay.
  const ConfirmButtonLook hover = confirmButtonLook(AppSkin::forest, true, false, true);
  EXPECT_EQ(hover.shadow, (ButtonShadow{at(Color::forestPink(), 0.3), 10, QPointF(0, 2)}));
  EXPECT_EQ(confirmButtonLook(AppSkin::forest, true, true, true).scale, 0.98);
  EXPECT_EQ(confirmButtonLook(AppSkin::mint, true, false, false).label, rgb(0.12, 0.13, 0.13));
  // A disabled mint button keeps a pale pink at 0.42, unlike business, which falls back to glass.
  EXPECT_EQ(confirmButtonLook(AppSkin::mint, false, false, false).body[1], rgb(0.88, 0.7, 0.8, 0.42));
}

TEST(GlassCardSurfaceLook, ForestIsPinkGlowOnClearGlassBusinessFaintBlue) {
  const GlassCardSurfaceLook forest = glassCardSurfaceLook(AppSkin::forest);
  // Each gradient stop is clear in forest, so what is seen comes from the tint, the two glows and
  // the border.
  for (const QColor& c : forest.gradient) EXPECT_EQ(c.alpha(), 0);
  EXPECT_EQ(forest.leadingGlow, at(Color::forestPink(), 0.18));
  EXPECT_EQ(forest.trailingGlow, at(Color::forestPink(), 0.14));
  EXPECT_EQ(forest.tint, at(Color::forestDeep2(), 0.88));
  EXPECT_EQ(forest.border, rgb(1, 1, 1, 0.14));

  const GlassCardSurfaceLook business = glassCardSurfaceLook(AppSkin::business);
  // Business draws its glows from two different accents at 0.04 and 0.05, much weaker than the
  // 0.18 and 0.14 of forest, and relies on the white gradient instead.
  EXPECT_EQ(business.leadingGlow, at(skinAccentAlt(AppSkin::business), 0.04));
  EXPECT_EQ(business.trailingGlow, at(skinAccent(AppSkin::business), 0.05));
  EXPECT_EQ(business.gradient[0], rgb(1, 1, 1, 0.72));
  EXPECT_EQ(business.border, rgb(1, 1, 1, 0.42));
  EXPECT_EQ(glassCardSurfaceLook(AppSkin::mint).gradient[2], rgb(0.58, 0.65, 0.78, 0.34));
}
