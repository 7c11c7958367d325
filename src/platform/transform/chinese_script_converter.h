#pragma once

#include <QString>

#include <optional>

namespace vorlane {

// Simplified/Traditional conversion through the ICU transliterators
// "Hans-Hant" and "Hant-Hans". Each thread creates its transliterators once,
// on first use, because ICU transliterators are not safe to share.
struct ChineseScriptConverter {
  // Simplified to Traditional; none when the transform is unavailable or fails.
  static std::optional<QString> toTraditional(const QString& text);
  // Traditional to Simplified; none when the transform is unavailable or fails.
  static std::optional<QString> toSimplified(const QString& text);
};

}  // namespace vorlane
