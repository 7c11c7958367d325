#include "support/named_fonts.h"

#include <QDir>
#include <QProcess>

namespace vorlane::test {
namespace {

constexpr const char* kScript = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
out, family, style, ps, full = sys.argv[1:6]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder([".notdef"])
fb.setupCharacterMap({})
pen = TTGlyphPen(None)
pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((500, 500)); pen.closePath()
fb.setupGlyf({".notdef": pen.glyph()})
fb.setupHorizontalMetrics({".notdef": (500, 0)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": family, "styleName": style, "psName": ps, "fullName": full,
                   "uniqueFontIdentifier": ps})
fb.setupOS2()
fb.setupPost()
fb.save(out)
)PY";

}  // namespace

QString writeNamedFont(const QString& folder, const QString& family, const QString& style,
                       const QString& postScriptName, const QString& fullName) {
  const QString path = QDir(folder).filePath(postScriptName + QStringLiteral(".ttf"));
  QProcess python;
  // Debian's interpreter, where python3-fonttools is installed.
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kScript), path, family, style,
                                           postScriptName, fullName});
  if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    return {};
  return path;
}

}  // namespace vorlane::test
