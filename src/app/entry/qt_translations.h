#pragma once

#include <QStringList>

class QCoreApplication;

namespace vorlane {

// Qt's own texts (standard buttons, file dialogs, network errors) in
// Simplified Chinese whatever the system's language, as every other text of
// the program: installs Qt's Chinese catalogues of the modules the program
// uses from Qt's translations folder and makes Chinese the default locale.
// Our own formatting never reads the default locale (numbers and times are
// written the same in every locale). Returns the catalogues installed; a
// missing one is logged and skipped.
QStringList installQtChineseTranslations(QCoreApplication& application);

}  // namespace vorlane
