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
  // A read-only alias: the matcher reads the text in place instead of a copy.
  const icu::UnicodeString input(false, reinterpret_cast<const char16_t*>(text.constData()),
                                 static_cast<int32_t>(text.size()));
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

namespace {

// Terms between `open` and `close` of `least` to `most` code points with no
// `close` among them: the first `close` after an `open` ends its term.
void appendEnclosed(QStringView text, char16_t open, char16_t close, int least, int most, QStringList& out) {
  const qsizetype n = text.size();
  for (qsizetype at = text.indexOf(QChar(open)); at >= 0 && at + 1 < n; at = text.indexOf(QChar(open), at + 1)) {
    const qsizetype start = at + 1;
    qsizetype end = start;
    int points = 0;
    while (end < n && text[end] != QChar(close) && points <= most) {
      end += (text[end].isHighSurrogate() && end + 1 < n && text[end + 1].isLowSurrogate()) ? 2 : 1;
      ++points;
    }
    if (end >= n || text[end] != QChar(close) || points < least || points > most) continue;
    out.append(text.mid(start, end - start).toString());
    at = end;  // the next term starts after this one's close
  }
}

bool isLatinLetter(QChar c) { return (c.unicode() | 0x20) >= 'a' && (c.unicode() | 0x20) <= 'z'; }
bool isLatinLetterOrDigit(QChar c) { return isLatinLetter(c) || (c >= u'0' && c <= u'9'); }

}  // namespace

QStringList markedTerms(QStringView text) {
  QStringList out;
  appendEnclosed(text, u'《', u'》', 1, 20, out);
  appendEnclosed(text, u'「', u'」', 2, 16, out);
  appendEnclosed(text, u'“', u'”', 2, 16, out);
  appendEnclosed(text, u'【', u'】', 1, 20, out);
  return out;
}

void forEachLatinTerm(QStringView text, const std::function<void(QStringView)>& take) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i + 1 < n;) {
    if (!isLatinLetter(text[i]) || !isLatinLetterOrDigit(text[i + 1])) {
      ++i;
      continue;
    }
    qsizetype end = i + 2;
    while (end < n && end - i < 32) {
      const QChar c = text[end];
      if (!isLatinLetterOrDigit(c) && c != u'+' && c != u'.' && c != u'_' && c != u'-') break;
      ++end;
    }
    take(text.mid(i, end - i));
    i = end;
  }
}

}  // namespace vorlane
