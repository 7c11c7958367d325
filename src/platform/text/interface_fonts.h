#pragma once

// The families the interface draws its own text with. Generic names
// ("monospace", "sans-serif", the platform's default font) resolve to
// whatever fonts and locale the machine has, so the look would change with
// them; these name the installed faces instead (scripts/install-deps.sh
// installs their packages). Han characters in either come from the Chinese
// family, whatever the locale.

#include <QString>
#include <QStringList>

namespace vorlane::InterfaceFonts {

// Body text wherever no family is asked for (fonts-dejavu-core).
QString textFamily();
// Digits, times and counters that must not shift as they change (fonts-dejavu-core).
QString monospaceFamily();
// Han characters in the two above (fonts-noto-cjk).
QString chineseFamily();

// Makes the application's default font the text family at the platform's
// default size, and lets both families take Han characters from the
// Chinese one. Call once the application object exists. A family that is
// not installed draws with fontconfig's choice, as a generic name would;
// each such family is reported once on standard error.
void apply();

// The families above that are not installed, each with its Debian package,
// as "DejaVu Sans Mono (fonts-dejavu-core)"; empty when all are.
QStringList missingFamilies();

}  // namespace vorlane::InterfaceFonts
