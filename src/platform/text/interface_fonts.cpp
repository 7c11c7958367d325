/*
 * Holds the interface's font families and installs them in the application. apply() registers the
 * Chinese family as substitute for the Latin ones, replaces the default font's family, and on its
 * first call prints what missingFamilies() finds absent.
 */
#include "platform/text/interface_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextStream>

#include <array>

namespace vorlane::InterfaceFonts {
namespace {

struct Family {
  const char* name;
  const char* package;
};

constexpr Family kText{"DejaVu Sans", "fonts-dejavu-core"};
constexpr Family kMonospace{"DejaVu Sans Mono", "fonts-dejavu-core"};
constexpr Family kChinese{"Noto Sans CJK SC", "fonts-noto-cjk"};
constexpr std::array kFamilies{kText, kMonospace, kChinese};

}  // namespace

QString textFamily() { return QString::fromLatin1(kText.name); }
QString monospaceFamily() { return QString::fromLatin1(kMonospace.name); }
QString chineseFamily() { return QString::fromLatin1(kChinese.name); }

// Each family is tested by itself, so when both DejaVu families are absent their shared package
// appears twice, once beside each name.
QStringList missingFamilies() {
  QStringList missing;
  for (const Family& family : kFamilies) {
    if (!QFontDatabase::hasFamily(QString::fromLatin1(family.name)))
      missing << QStringLiteral("%1 (%2)").arg(QLatin1String(family.name), QLatin1String(family.package));
  }
  return missing;
}

void apply() {
  QFont::insertSubstitution(textFamily(), chineseFamily());
  QFont::insertSubstitution(monospaceFamily(), chineseFamily());
  // Latin families that views name for codes and captions take Han
  // characters from the same family, never from fontconfig's generic choice.
  for (const char* latin : {"Liberation Mono", "Inter"}) QFont::insertSubstitution(QLatin1String(latin), chineseFamily());
  // Starting from the current default font keeps its size and other attributes; only the family
  // list is replaced.
  QFont font = QGuiApplication::font();
  font.setFamilies({textFamily()});
  QGuiApplication::setFont(font);

  // Later calls still set the substitutions and the font but skip the report. The flag is set even
  // when nothing is missing.
  static bool reported = false;
  if (reported) return;
  reported = true;
  const QStringList missing = missingFamilies();
  if (!missing.isEmpty()) {
    QTextStream(stderr) << "vorlane: font families not installed, drawn with fallbacks instead: "
                        << missing.join(QStringLiteral(", ")) << '\n';
  }
}

}  // namespace vorlane::InterfaceFonts
