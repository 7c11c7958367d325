#include "core/string_matches.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QHash>

#include <memory>

namespace vorlane {

namespace {

// Callers pass a handful of fixed patterns over and over; compiling one costs
// far more than matching, so each thread keeps what it compiled (bounded).
// A null entry remembers a pattern that does not compile.
std::shared_ptr<icu::RegexPattern> compiled(const QString& pattern) {
  thread_local QHash<QString, std::shared_ptr<icu::RegexPattern>> cache;
  if (auto it = cache.constFind(pattern); it != cache.constEnd()) return it.value();
  if (cache.size() >= 256) cache.clear();
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  const icu::UnicodeString source(reinterpret_cast<const char16_t*>(pattern.constData()),
                                  static_cast<int32_t>(pattern.size()));
  std::shared_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(source, 0, parseError, status));
  if (U_FAILURE(status)) p.reset();
  cache.insert(pattern, p);
  return p;
}

QString toQString(const icu::UnicodeString& s) {
  return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

}  // namespace

QStringList matches(const QString& text, const QString& pattern) {
  QStringList out;
  const std::shared_ptr<icu::RegexPattern> p = compiled(pattern);
  if (!p) return out;
  const icu::UnicodeString input(reinterpret_cast<const char16_t*>(text.constData()), static_cast<int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(p->matcher(input, status));
  if (U_FAILURE(status) || !m) return out;
  const bool useGroup = m->groupCount() >= 1;
  while (m->find(status) && U_SUCCESS(status)) {
    if (useGroup) {
      // A group that did not take part gives an empty string.
      out.append(m->start(1, status) < 0 ? QString() : toQString(m->group(1, status)));
    } else {
      out.append(toQString(m->group(status)));
    }
    if (U_FAILURE(status)) break;
  }
  return out;
}

const QStringList& markedTermPatterns() {
  static const QStringList patterns = {
      QStringLiteral("《([^》]{1,20})》"),
      QStringLiteral("「([^」]{2,16})」"),
      QStringLiteral("“([^”]{2,16})”"),
      QStringLiteral("【([^】]{1,20})】"),
  };
  return patterns;
}

}  // namespace vorlane
