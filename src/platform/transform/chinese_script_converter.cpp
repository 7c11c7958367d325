#include "platform/transform/chinese_script_converter.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QHash>

#include <memory>

namespace vorlane {

namespace {

std::unique_ptr<icu::Transliterator> create(const char* id) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> t(
      icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
  if (U_FAILURE(status)) t.reset();
  return t;
}

std::optional<QString> run(icu::Transliterator* t, const QString& text) {
  if (t == nullptr) return std::nullopt;
  icu::UnicodeString s(reinterpret_cast<const char16_t*>(text.constData()), static_cast<int32_t>(text.size()));
  t->transliterate(s);
  if (s.isBogus()) return std::nullopt;
  return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// A transliteration costs about 10 µs a line, and one script switch converts
// the same lines several times (committed, staged, on the workbench), so
// each thread remembers recent results. Bounded: emptied when full.
struct Converter {
  std::unique_ptr<icu::Transliterator> transliterator;
  QHash<QString, QString> recent;

  std::optional<QString> convert(const QString& text) {
    if (const auto hit = recent.constFind(text); hit != recent.cend()) return *hit;
    std::optional<QString> out = run(transliterator.get(), text);
    if (!out) return out;
    if (recent.size() >= kRecentLimit) recent.clear();
    recent.insert(text, *out);
    return out;
  }

  static constexpr qsizetype kRecentLimit = 20000;
};

}  // namespace

std::optional<QString> ChineseScriptConverter::toTraditional(const QString& text) {
  thread_local Converter converter{create("Hans-Hant"), {}};
  return converter.convert(text);
}

std::optional<QString> ChineseScriptConverter::toSimplified(const QString& text) {
  thread_local Converter converter{create("Hant-Hans"), {}};
  return converter.convert(text);
}

}  // namespace vorlane
