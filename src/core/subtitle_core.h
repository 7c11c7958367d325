#pragma once

#include <QString>

namespace vorlane {

// Namespace constant of the subtitle model.
struct SubtitleCore {
  static const QString version;
};

}  // namespace vorlane
