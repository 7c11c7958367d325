/*
 * Splits the text into grapheme clusters and keeps a cluster whole when one of its scalars is
 * alphanumeric, so combining marks stay with their letter.
 */
#include "core/alphanumeric_characters.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

namespace vorlane {

QStringList charactersWithAlphanumericScalars(const QString& text) {
  QStringList out;
  for (const QString& c : graphemeClusters(text)) {
    bool alphanumeric = false;
    forEachScalar(c, [&](char32_t s) { alphanumeric = alphanumeric || TextUtil::isAlphanumericScalar(s); });
    if (alphanumeric) out.append(c);
  }
  return out;
}

}  // namespace vorlane
