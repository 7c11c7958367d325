/*
 * Builds the QGuiApplication on the first call and does nothing if one already exists, with
 * platform and fonts set up beforehand.
 */
#include "support/gui_application.h"

#include "platform/text/interface_fonts.h"
#include "support/project_fonts.h"

#include <QGuiApplication>
#include <QTemporaryDir>

namespace vorlane::test {

void ensureGuiApplication() {
  if (QGuiApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QTemporaryDir fonts;
  useProjectFontsOnly(fonts.path());
  // Qt keeps references to argc and argv, so both must outlive the application.
  static int argc = 1;
  static char name[] = "vorlane_test";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
  InterfaceFonts::apply();
}

}  // namespace vorlane::test
