#include "session/session_services.h"

#include "platform/text/font_catalogue.h"

namespace vorlane {

bool canLoadFont(const SessionServices& services, const QString& fontName) {
  return services.fontLoadable ? services.fontLoadable(fontName) : FontCatalogue::shared().canLoad(fontName);
}

}  // namespace vorlane
