/*
 * Supplies the font defaults of a session: the standard folders to search, and a loadability check
 * that prefers the injected function and otherwise asks the shared catalogue.
 */
#include "session/session_services.h"

#include "core/application_resources.h"
#include "platform/text/font_catalogue.h"

#include <QDir>
#include <QStandardPaths>

namespace vorlane {

FontFolders FontFolders::standard() {
  FontFolders folders;
  folders.applicationFonts = ApplicationResources::fontFolders();
  folders.userFonts = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/fonts");
  // The install folder is also the first search folder, so both fields must name the same path.
  folders.userFolders = {folders.userFonts, QDir::homePath() + QStringLiteral("/.fonts")};
  folders.systemFolders = {QStringLiteral("/usr/local/share/fonts"), QStringLiteral("/usr/share/fonts")};
  return folders;
}

bool canLoadFont(const SessionServices& services, const QString& fontName) {
  return services.fontLoadable ? services.fontLoadable(fontName) : FontCatalogue::shared().canCreate(fontName);
}

}  // namespace vorlane
