/*
 * Compiles an ICU regular expression once and runs it against many texts. The constructor keeps
 * the pattern only on success, and both search methods turn an absent pattern or an ICU error into
 * "no match", so callers need no error path. Each search wraps the caller's text without copying
 * and builds a new matcher, leaving the compiled pattern as the only shared state.
 */
#include "segmentation/optimizer/compiled_pattern.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace vorlane {
namespace SemanticBoundaryOptimizer {

namespace {

// The false argument says the buffer need not be null-terminated, so the length passed sets its
// end.
icu::UnicodeString readOnly(const QString& text) {
  // Aliases the QString's buffer; the string outlives every use below.
  return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(text.constData()),
                            static_cast<int32_t>(text.size()));
}

}  // namespace

struct CompiledPattern::Impl {
  std::unique_ptr<icu::RegexPattern> pattern;
};

CompiledPattern::CompiledPattern(const QString& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(readOnly(pattern), 0, parseError, status));
  if (U_SUCCESS(status) && compiled) impl_.reset(new Impl{std::move(compiled)});
}

// Defined here because unique_ptr needs the complete Impl to delete it.
CompiledPattern::~CompiledPattern() = default;

bool CompiledPattern::find(const QString& text) const {
  if (!impl_) return false;
  const icu::UnicodeString input = readOnly(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(input, status));
  if (U_FAILURE(status) || !m) return false;
  const bool found = m->find(status);
  return U_SUCCESS(status) && found;
}

bool CompiledPattern::lookingAt(const QString& text) const {
  if (!impl_) return false;
  const icu::UnicodeString input = readOnly(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(input, status));
  if (U_FAILURE(status) || !m) return false;
  const bool found = m->lookingAt(status);
  return U_SUCCESS(status) && found;
}

}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane
