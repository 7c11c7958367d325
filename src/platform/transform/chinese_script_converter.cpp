#include "platform/transform/chinese_script_converter.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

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

}  // namespace

std::optional<QString> ChineseScriptConverter::toTraditional(const QString& text) {
  thread_local std::unique_ptr<icu::Transliterator> t = create("Hans-Hant");
  return run(t.get(), text);
}

std::optional<QString> ChineseScriptConverter::toSimplified(const QString& text) {
  thread_local std::unique_ptr<icu::Transliterator> t = create("Hant-Hans");
  return run(t.get(), text);
}

}  // namespace vorlane
