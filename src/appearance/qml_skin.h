#pragma once

#include "appearance/skin_palette.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vorlane {

class SkinController;

// The palette as QML sees it: the singleton `Skin` of Vorlane.Appearance.
// Its colour properties are the palette functions and change with the skin
// (one `changed` after the new skin is in force), so bound items recolour
// without being rebuilt. `skin` is the controller's, two-way.
class QmlSkin : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Skin)
  QML_SINGLETON
  Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY changed)
  Q_PROPERTY(bool dark READ dark NOTIFY changed)
  Q_PROPERTY(bool business READ business NOTIFY changed)
  // The family of digits, times and counters (never the generic "monospace").
  Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)
  Q_PROPERTY(QColor titleInk READ titleInk NOTIFY changed)
  Q_PROPERTY(QColor headingInk READ headingInk NOTIFY changed)
  Q_PROPERTY(QColor bodyInk READ bodyInk NOTIFY changed)
  Q_PROPERTY(QColor bodyInkSoft READ bodyInkSoft NOTIFY changed)
  Q_PROPERTY(QColor accent READ accent NOTIFY changed)
  Q_PROPERTY(QColor accentAlt READ accentAlt NOTIFY changed)
  Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY changed)
  Q_PROPERTY(QColor greenInk READ greenInk NOTIFY changed)
  Q_PROPERTY(QColor linkInk READ linkInk NOTIFY changed)
  Q_PROPERTY(QColor positiveInk READ positiveInk NOTIFY changed)
  Q_PROPERTY(QColor warmInk READ warmInk NOTIFY changed)
  Q_PROPERTY(QColor goldInk READ goldInk NOTIFY changed)
  Q_PROPERTY(QColor hairline READ hairline NOTIFY changed)
  Q_PROPERTY(QColor chipFill READ chipFill NOTIFY changed)
  Q_PROPERTY(QColor chipInk READ chipInk NOTIFY changed)
  Q_PROPERTY(QColor deepAccent READ deepAccent NOTIFY changed)
  Q_PROPERTY(QColor accentStrong READ accentStrong NOTIFY changed)
  Q_PROPERTY(QColor onAccentInk READ onAccentInk NOTIFY changed)
  Q_PROPERTY(QColor glassHoverFill READ glassHoverFill NOTIFY changed)
  Q_PROPERTY(QColor translucentTint READ translucentTint NOTIFY changed)
  Q_PROPERTY(QColor shadow READ shadow NOTIFY changed)
  Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY changed)
  Q_PROPERTY(QColor panelFill READ panelFill NOTIFY changed)
  Q_PROPERTY(QColor panelFillColor READ panelFillColor NOTIFY changed)
  // The page colour under the matte backdrop.
  Q_PROPERTY(QColor matteBackground READ matteBackground NOTIFY changed)
  Q_PROPERTY(QColor forestDeep1 READ forestDeep1 CONSTANT)
  Q_PROPERTY(QColor forestDeep2 READ forestDeep2 CONSTANT)
  Q_PROPERTY(QColor forestDeep3 READ forestDeep3 CONSTANT)
  Q_PROPERTY(QColor forestDeep4 READ forestDeep4 CONSTANT)
  Q_PROPERTY(QColor forestDeep5 READ forestDeep5 CONSTANT)
  Q_PROPERTY(QColor forestDeep6 READ forestDeep6 CONSTANT)
  Q_PROPERTY(QColor forestGreen READ forestGreen CONSTANT)
  Q_PROPERTY(QColor forestMintLight READ forestMintLight CONSTANT)
  Q_PROPERTY(QColor forestMint READ forestMint CONSTANT)
  Q_PROPERTY(QColor forestMist READ forestMist CONSTANT)
  Q_PROPERTY(QColor forestSage READ forestSage CONSTANT)
  Q_PROPERTY(QColor forestPink READ forestPink CONSTANT)
  Q_PROPERTY(QColor forestPinkLight READ forestPinkLight CONSTANT)
  Q_PROPERTY(QColor forestPinkDeep READ forestPinkDeep CONSTANT)
  Q_PROPERTY(QColor forestBlush READ forestBlush CONSTANT)

 public:
  // Follows the shared controller.
  QmlSkin();
  explicit QmlSkin(SkinController& controller, QObject* parent = nullptr);
  static QmlSkin* create(QQmlEngine*, QJSEngine*);

  QString skin() const;
  void setSkin(const QString& raw);
  bool dark() const { return AppSkin::current() == AppSkin::forest; }
  bool business() const { return AppSkin::current() == AppSkin::business; }
  QColor titleInk() const { return skinTitleInk(); }
  QColor headingInk() const { return skinHeadingInk(); }
  QColor bodyInk() const { return skinBodyInk(); }
  QColor bodyInkSoft() const { return skinBodyInkSoft(); }
  QColor accent() const { return skinAccent(); }
  QColor accentAlt() const { return skinAccentAlt(); }
  QColor accentSoft() const { return skinAccentSoft(); }
  QColor greenInk() const { return skinGreenInk(); }
  QColor linkInk() const { return skinLinkInk(); }
  QColor positiveInk() const { return skinPositiveInk(); }
  QColor warmInk() const { return skinWarmInk(); }
  QColor goldInk() const { return skinGoldInk(); }
  QColor hairline() const { return skinHairline(); }
  QColor chipFill() const { return skinChipFill(); }
  QColor chipInk() const { return skinChipInk(); }
  QColor deepAccent() const { return skinDeepAccent(); }
  QColor accentStrong() const { return skinAccentStrong(); }
  QColor onAccentInk() const { return skinOnAccentInk(); }
  QColor glassHoverFill() const { return skinGlassHoverFill(); }
  QColor translucentTint() const { return skinTranslucentTint(); }
  QColor shadow() const { return skinShadow(); }
  QColor pageBackground() const { return skinPageBackground(); }
  QColor panelFill() const { return skinPanelFill(); }
  QColor panelFillColor() const { return skinPanelFillColor(); }
  QColor matteBackground() const { return skinMatteBackground().page; }
  QColor forestDeep1() const { return Color::forestDeep1(); }
  QColor forestDeep2() const { return Color::forestDeep2(); }
  QColor forestDeep3() const { return Color::forestDeep3(); }
  QColor forestDeep4() const { return Color::forestDeep4(); }
  QColor forestDeep5() const { return Color::forestDeep5(); }
  QColor forestDeep6() const { return Color::forestDeep6(); }
  QColor forestGreen() const { return Color::forestGreen(); }
  QColor forestMintLight() const { return Color::forestMintLight(); }
  QColor forestMint() const { return Color::forestMint(); }
  QColor forestMist() const { return Color::forestMist(); }
  QColor forestSage() const { return Color::forestSage(); }
  QColor forestPink() const { return Color::forestPink(); }
  QColor forestPinkLight() const { return Color::forestPinkLight(); }
  QColor forestPinkDeep() const { return Color::forestPinkDeep(); }
  QColor forestBlush() const { return Color::forestBlush(); }

  // The glass fill of the named skin: bindings pass `Skin.skin` so that they
  // follow a change.
  Q_INVOKABLE QColor glassFill(const QString& skin, double businessOpacity, double mintOpacity) const;
  // The application font at a point size and CSS weight (400 regular, 700 bold).
  Q_INVOKABLE QFont font(double pointSize, int weight) const;
  // Its stored PostScript name.
  Q_INVOKABLE QString fontName(int weight) const;
  // The installed family a stored font name draws with ("STFangsong",
  // "AvenirNext-DemiBold"), through the font catalogue's aliases, so a
  // name that is not installed never goes to fontconfig's generic choice.
  Q_INVOKABLE QString family(const QString& storedName) const;
  QString monospaceFamily() const;

 Q_SIGNALS:
  void changed();

 private:
  QPointer<SkinController> controller_;
};

}  // namespace vorlane
