/*
 * Connects QML bindings to the skin in force. Reads of `skin` ask the controller while it exists
 * and AppSkin::current() after that, while writes go through the controller alone. Its skinChanged
 * is passed on as `changed`, which makes bound colours read the palette again.
 */
#include "appearance/qml_skin.h"

#include "appearance/app_font.h"
#include "appearance/skin_controller.h"
#include "platform/text/font_catalogue.h"
#include "platform/text/interface_fonts.h"

namespace vorlane {

QmlSkin::QmlSkin() : QmlSkin(SkinController::shared()) {}

QmlSkin::QmlSkin(SkinController& controller, QObject* parent) : QObject(parent), controller_(&controller) {
  connect(&controller, &SkinController::skinChanged, this, &QmlSkin::changed);
}

QmlSkin* QmlSkin::create(QQmlEngine*, QJSEngine*) { return new QmlSkin(); }

QString QmlSkin::skin() const { return controller_ ? controller_->skinRawValue() : AppSkin::current().rawValue(); }

void QmlSkin::setSkin(const QString& raw) {
  // controller_ turns null when the controller is destroyed; a write after that is dropped.
  if (controller_) controller_->setSkinRawValue(raw);
}

// An unrecognised skin name falls back to the skin in force, so a colour always comes back.
QColor QmlSkin::glassFill(const QString& skin, double businessOpacity, double mintOpacity) const {
  return skinGlassFill(AppSkin::fromString(skin).value_or(AppSkin::current()), businessOpacity, mintOpacity);
}

QFont QmlSkin::font(double pointSize, int weight) const { return appFont(pointSize, QFont::Weight(weight)).font(); }

QString QmlSkin::fontName(int weight) const { return appFont(0, QFont::Weight(weight)).postScriptName; }

QString QmlSkin::monospaceFamily() const { return InterfaceFonts::monospaceFamily(); }

QString QmlSkin::family(const QString& storedName) const {
  return FontCatalogue::shared().resolve(storedName).face.family;
}

}  // namespace vorlane
