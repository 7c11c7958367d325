/*
 * Defines the constant once, so including the header never duplicates it.
 */
#include "core/subtitle_core.h"

namespace vorlane {

const QString SubtitleCore::version = QStringLiteral("0.0.1");

}  // namespace vorlane
