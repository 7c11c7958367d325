#include "platform/language/latin_transliterator.h"

#include "platform/language/count_limited_cache.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>

namespace vorlane {

namespace {

constexpr char32_t kFirstIdeograph = 0x4E00;
constexpr char32_t kLastIdeograph = 0x9FFF;
constexpr std::size_t kIdeographCount = kLastIdeograph - kFirstIdeograph + 1;

// The two forms: diacritics removed (toneless), or kept with every toned
// vowel composed into one scalar (NFC), so a tone change is one scalar.
enum class Form { toneless, toned };

std::unique_ptr<icu::Transliterator> createTransliterator(Form form) {
  UErrorCode status = U_ZERO_ERROR;
  const char16_t* id = form == Form::toneless ? u"Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC" : u"Any-Latin; NFC";
  std::unique_ptr<icu::Transliterator> created(
      icu::Transliterator::createInstance(icu::UnicodeString(id), UTRANS_FORWARD, status));
  if (U_FAILURE(status)) created.reset();
  return created;
}

// ICU transliterators are not thread-safe and costly to create, so each
// thread keeps one of each form it uses.
icu::Transliterator* threadTransliterator(Form form = Form::toneless) {
  if (form == Form::toned) {
    thread_local std::unique_ptr<icu::Transliterator> toned = createTransliterator(Form::toned);
    return toned.get();
  }
  thread_local std::unique_ptr<icu::Transliterator> toneless = createTransliterator(Form::toneless);
  return toneless.get();
}

std::optional<QString> transliterate(const QString& text, Form form = Form::toneless) {
  icu::Transliterator* t = threadTransliterator(form);
  if (t == nullptr) return std::nullopt;
  icu::UnicodeString s(reinterpret_cast<const char16_t*>(text.constData()), static_cast<int32_t>(text.size()));
  t->transliterate(s);
  if (s.isBogus()) return std::nullopt;
  return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length()).toLower();
}

// The transform costs about 6 µs per character, and the same lines are keyed
// again and again during repair, so results for text the table cannot serve
// are kept.
std::optional<QString> cachedTransliterate(const QString& text, Form form = Form::toneless) {
  static CountLimitedCache<QString, QString> tonelessCache(8192);
  static CountLimitedCache<QString, QString> tonedCache(8192);
  CountLimitedCache<QString, QString>& cache = form == Form::toneless ? tonelessCache : tonedCache;
  if (std::optional<QString> hit = cache.value(text)) return hit;
  std::optional<QString> result = transliterate(text, form);
  if (result) cache.insert(text, *result);
  return result;
}

QString lettersOf(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      if (QChar::isLetter(QChar::surrogateToUcs4(c, text.at(i + 1)))) {
        out.append(c);
        out.append(text.at(i + 1));
      }
      ++i;
    } else if (c.isLetter()) {
      out.append(c);
    }
  }
  return out;
}

struct ReadingTable {
  bool available = false;
  // As the transform gives it; the few ideographs ICU has no reading for
  // stay as they are.
  std::array<QString, kIdeographCount> readings;
  std::array<QString, kIdeographCount> letters;
};

std::unique_ptr<ReadingTable> buildReadingTable(Form form) {
  auto t = std::make_unique<ReadingTable>();
  if (threadTransliterator(form) == nullptr) return t;
  t->available = true;
  for (char32_t c = kFirstIdeograph; c <= kLastIdeograph; ++c) {
    const QString one(QChar(static_cast<char16_t>(c)));
    const std::size_t i = c - kFirstIdeograph;
    t->readings[i] = transliterate(one, form).value_or(one);
    t->letters[i] = lettersOf(t->readings[i]);
  }
  return t;
}

// Each built once, by the first thread that needs it (about 0.1 s).
const ReadingTable& readingTable(Form form = Form::toneless) {
  if (form == Form::toned) {
    static const std::unique_ptr<ReadingTable> toned = buildReadingTable(Form::toned);
    return *toned;
  }
  static const std::unique_ptr<ReadingTable> toneless = buildReadingTable(Form::toneless);
  return *toneless;
}

bool isAsciiLetter(char16_t u) { return (u | 0x20) >= 'a' && (u | 0x20) <= 'z'; }

bool isIdeograph(char16_t u) { return u >= kFirstIdeograph && u <= kLastIdeograph; }

// Letters, marks and numbers outside ASCII and U+4E00…U+9FFF (〇, kana,
// accented Latin, anything beyond the BMP) can become letters only through
// the transform.
bool needsTransformForLetters(const char16_t* u, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = u[i];
    if (c < 0x80 || isIdeograph(c)) continue;
    if (QChar::isSurrogate(c) || QChar::isLetterOrNumber(c) || QChar::isMark(c)) return true;
  }
  return false;
}

std::optional<QString> latinForm(const QString& text, Form form) {
  const auto* u = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype n = text.size();
  // The table reproduces the transform exactly for ideographs, ASCII letters,
  // digits and spaces; punctuation changes the transform's spacing, so any
  // other text goes through ICU.
  bool tableOnly = true;
  for (qsizetype i = 0; i < n && tableOnly; ++i) {
    tableOnly = isAsciiLetter(u[i]) || (u[i] >= '0' && u[i] <= '9') || u[i] == ' ' || isIdeograph(u[i]);
  }
  if (!tableOnly) return cachedTransliterate(text, form);

  const ReadingTable& table = readingTable(form);
  if (!table.available) return std::nullopt;
  // ASCII passes through lower-cased; an ideograph becomes its reading,
  // preceded by a space when it follows a letter.
  QString out;
  out.reserve(n * 4);
  bool afterLetter = false;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = u[i];
    if (c < 0x80) {
      out.append(QChar(c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c | 0x20) : c));
      afterLetter = isAsciiLetter(c);
      continue;
    }
    if (afterLetter) out.append(QLatin1Char(' '));
    out.append(table.readings[c - kFirstIdeograph]);
    afterLetter = true;
  }
  return out;
}

}  // namespace

std::optional<QString> LatinTransliterator::latin(const QString& text) { return latinForm(text, Form::toneless); }

std::optional<QString> LatinTransliterator::tonedLatin(const QString& text) { return latinForm(text, Form::toned); }

std::optional<QStringList> LatinTransliterator::latinWords(const QString& text) {
  const auto* u = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype n = text.size();
  // Punctuation changes only the transform's spacing next to it, never where
  // one run of letters ends and the next begins, so the table serves every
  // text without letters, marks or numbers outside ASCII and the ideographs.
  std::optional<QString> latinText;
  if (needsTransformForLetters(u, n)) {
    latinText = cachedTransliterate(text);
  } else {
    const ReadingTable& table = readingTable();
    if (table.available) {
      QString out;
      out.reserve(n * 4);
      bool afterLetter = false;
      for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (isIdeograph(c)) {
          if (afterLetter) out.append(QLatin1Char(' '));
          out.append(table.readings[c - kFirstIdeograph]);
          afterLetter = true;
        } else {
          out.append(QChar(c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c | 0x20) : c));
          afterLetter = isAsciiLetter(c);
        }
      }
      latinText = std::move(out);
    }
  }
  if (!latinText) return std::nullopt;
  QStringList words;
  QString current;
  auto flush = [&] {
    if (!current.isEmpty()) words.append(std::move(current));
    current = QString();
  };
  for (qsizetype i = 0; i < latinText->size(); ++i) {
    const QChar c = latinText->at(i);
    if (c.isHighSurrogate() && i + 1 < latinText->size() && latinText->at(i + 1).isLowSurrogate()) {
      if (QChar::isLetter(QChar::surrogateToUcs4(c, latinText->at(i + 1)))) {
        current.append(c);
        current.append(latinText->at(i + 1));
      } else {
        flush();
      }
      ++i;
    } else if (c.isLetter()) {
      current.append(c);
    } else {
      flush();
    }
  }
  flush();
  return words;
}

QString LatinTransliterator::tonelessPinyin(const QString& text) {
  const auto* u = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype n = text.size();
  // Only letters survive, so punctuation, symbols and spaces can be dropped
  // without asking ICU.
  const bool tableOnly = !needsTransformForLetters(u, n);
  if (tableOnly) {
    const ReadingTable& table = readingTable();
    if (!table.available) return {};
    QString out;
    out.reserve(n * 4);
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t c = u[i];
      if (c < 0x80) {
        if (isAsciiLetter(c)) out.append(QChar(static_cast<char16_t>(c | 0x20)));
      } else if (isIdeograph(c)) {
        out.append(table.letters[c - kFirstIdeograph]);
      }
    }
    return out;
  }
  const std::optional<QString> l = cachedTransliterate(text);
  return l ? lettersOf(*l) : QString();
}

QString LatinTransliterator::characterPinyin(char32_t ideograph) {
  if (ideograph < kFirstIdeograph || ideograph > kLastIdeograph) return {};
  const ReadingTable& table = readingTable();
  if (!table.available) return {};
  return table.readings[ideograph - kFirstIdeograph];
}

}  // namespace vorlane
