/*
 * Turns arbitrary text into one path component by replacing characters one for one.
 */
#include "core/file_name.h"

namespace vorlane {

std::optional<QString> fileNameComponent(const QString& name) {
  QString component = name;
  for (QChar& c : component) {
    if (c == u'/' || c.category() == QChar::Other_Control) c = u'_';
  }
  // Tested after the replacement, so "/" alone becomes "_" and is accepted.
  if (component.isEmpty() || component == u"." || component == u"..") return std::nullopt;
  return component;
}

QString fileNameComponent(const QString& name, const QString& fallback) {
  return fileNameComponent(name).value_or(fallback);
}

}  // namespace vorlane
