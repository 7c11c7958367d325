#pragma once

#include <QFont>
#include <QString>

namespace vorlane {

// The application's text font: a stored PostScript name and a point size.
// The name is kept as given; `font()` draws it with the installed face the
// font catalogue resolves it to.
struct AppFont {
  QString postScriptName;
  double pointSize = 0;

  QFont font() const;
  bool operator==(const AppFont&) const = default;
};

// "PingFangSC-Semibold" for black, extra-bold (heavy) and bold;
// "PingFangSC-Medium" for semibold (demi-bold) and medium;
// "PingFangSC-Regular" for every other weight.
AppFont appFont(double size, QFont::Weight weight);

}  // namespace vorlane
