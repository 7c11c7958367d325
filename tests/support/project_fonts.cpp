#include "support/project_fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <utility>

namespace vorlane::test {
namespace {

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

QStringList projectFontFiles() {
  return QString::fromUtf8(VORLANE_PROJECT_FONT_FILES).split(u':', Qt::SkipEmptyParts);
}

bool writeProjectFontConfig(const QString& path) {
  const QStringList files = projectFontFiles();
  if (files.isEmpty()) return false;
  QStringList folders;
  for (const QString& file : files) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!folders.contains(folder)) folders << folder;
  }
  QString text = QStringLiteral(
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n");
  for (const QString& folder : folders) text += QStringLiteral("  <dir>%1</dir>\n").arg(escaped(folder));
  // A folder may also hold another package's fonts (fonts-dejavu-extra beside
  // fonts-dejavu-core): only the listed files count.
  text += QStringLiteral("  <selectfont>\n    <acceptfont>\n");
  for (const QString& file : files) text += QStringLiteral("      <glob>%1</glob>\n").arg(escaped(file));
  text += QStringLiteral(
      "    </acceptfont>\n"
      "    <rejectfont><glob>*</glob></rejectfont>\n"
      "  </selectfont>\n");
  // The spellings the machine's fonts.conf accepts for the generic names.
  for (const auto& [alias, generic] : {std::pair{"mono", "monospace"}, std::pair{"sans serif", "sans-serif"},
                                       std::pair{"sans", "sans-serif"}, std::pair{"system ui", "system-ui"}}) {
    text += QStringLiteral(
                "  <match target=\"pattern\">\n"
                "    <test qual=\"any\" name=\"family\"><string>%1</string></test>\n"
                "    <edit name=\"family\" mode=\"assign\" binding=\"same\"><string>%2</string></edit>\n"
                "  </match>\n")
                .arg(QLatin1String(alias), QLatin1String(generic));
  }
  // The machine's rules, then caches: one shared by the build's tests (written
  // when the machine's own is out of date), then the machine's.
  text += QStringLiteral(
              "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
              "  <cachedir>%1</cachedir>\n"
              "  <cachedir>/var/cache/fontconfig</cachedir>\n"
              "</fontconfig>\n")
              .arg(escaped(QStringLiteral(VORLANE_TEST_BINARY_DIR "/fontconfig-cache")));
  // Last, after the machine's rules: every generic name asks first for a face
  // unlike every interface font (LXGW WenKai's brush strokes), as on a
  // machine whose defaults differ. A view or fallback that still draws with a
  // generic name then changes its reference picture here, on every machine.
  for (const char* generic : {"sans-serif", "monospace", "serif", "system-ui"}) {
    text.insert(text.lastIndexOf(QStringLiteral("</fontconfig>")),
                QStringLiteral("  <match target=\"pattern\">\n"
                               "    <test qual=\"any\" name=\"family\"><string>%1</string></test>\n"
                               "    <edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>LXGW WenKai</string></edit>\n"
                               "  </match>\n")
                    .arg(QLatin1String(generic)));
  }
  // A scratch file of the caller's own folder that replaces nothing worth
  // keeping: written and checked, but not synced, which on a busy disk costs
  // more than the rest of a short program's start.
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = text.toUtf8();
  if (out.write(bytes) != bytes.size() || !out.flush()) return false;
  out.close();
  return out.error() == QFileDevice::NoError;
}

QString useProjectFontsOnly(const QString& folder) {
  const QString path = QDir(folder).filePath(QStringLiteral("fonts.conf"));
  if (!writeProjectFontConfig(path)) return {};
  qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
  return path;
}

}  // namespace vorlane::test
