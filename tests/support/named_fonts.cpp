/*
 * Builds small fonts for tests by passing a Python script, held here as a string, to the system
 * interpreter with the face names as arguments. The script turns every four names into one face
 * and saves a plain font or a collection. Success is judged by how the interpreter ended, and the
 * caller gets back the path it gave or an empty string.
 */
#include "support/named_fonts.h"

#include <QDir>
#include <QProcess>

namespace vorlane::test {
namespace {

// Arguments: the output path, then family, style, PostScript and full name
// of each face; more than one face makes a collection.
constexpr const char* kScript = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection
out, names = sys.argv[1], sys.argv[2:]
fonts = []
for i in range(0, len(names), 4):
    family, style, ps, full = names[i:i + 4]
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
    fonts.append(fb.font)
if len(fonts) == 1:
    fonts[0].save(out)
else:
    collection = TTCollection()
    collection.fonts = fonts
    collection.save(out)
)PY";

}  // namespace

QString writeFontFile(const QString& path, const std::vector<NamedFace>& faces) {
  // Under -c Python puts "-c" itself in sys.argv[0], so the path arrives as argv[1] and the names
  // begin at argv[2].
  QStringList arguments{QStringLiteral("-c"), QString::fromUtf8(kScript), path};
  // The order must match the script's slices: two faces give eight names, read at 0 and 4.
  for (const NamedFace& face : faces) arguments << face.family << face.style << face.postScriptName << face.fullName;
  QProcess python;
  // Debian's interpreter, where python3-fonttools is installed.
  python.start(QStringLiteral("/usr/bin/python3"), arguments);
  // An interpreter that could not be started also ends here, as waitForFinished then returns
  // false.
  if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    return {};
  return path;
}

QString writeNamedFont(const QString& folder, const QString& family, const QString& style,
                       const QString& postScriptName, const QString& fullName) {
  return writeFontFile(QDir(folder).filePath(postScriptName + QStringLiteral(".ttf")),
                       {NamedFace{family, style, postScriptName, fullName}});
}

}  // namespace vorlane::test
