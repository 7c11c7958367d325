/*
 * Maps weights to three stored font names and turns a stored name and size into a drawable font.
 */
#include "appearance/app_font.h"

#include "platform/text/font_text_measurer.h"

namespace vorlane {

AppFont appFont(double size, QFont::Weight weight) {
  switch (weight) {
    case QFont::Black:
    case QFont::ExtraBold:
    case QFont::Bold:
      return {QStringLiteral("PingFangSC-Semibold"), size};
    case QFont::DemiBold:
    case QFont::Medium:
      return {QStringLiteral("PingFangSC-Medium"), size};
    default:
      return {QStringLiteral("PingFangSC-Regular"), size};
  }
}

QFont AppFont::font() const {
  QFont resolved = FontTextMeasurer::font(postScriptName, 1);
  // Qt needs a size above zero, so a default AppFont, with size 0, draws at 1 point.
  resolved.setPointSizeF(pointSize > 0 ? pointSize : 1);
  return resolved;
}

}  // namespace vorlane
