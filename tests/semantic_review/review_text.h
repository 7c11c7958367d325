#pragma once

// Text helpers of the Full-review tests: UTF-8 literals, readable optional
// texts and QString values in failure messages.

#include <QString>

#include <optional>
#include <ostream>
#include <string>

// Found by argument-dependent lookup (QString lives in the global namespace).
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace vorlane::test {

inline QString u(const char* text) { return QString::fromUtf8(text); }
inline std::string show(const std::optional<QString>& text) {
  return text ? text->toStdString() : std::string("(none)");
}

}  // namespace vorlane::test
