/*
 * Serves build settings by key from preprocessor macros and lets a scope swap the whole table.
 * Lookups and swaps share one mutex. An active override hides the built values entirely, with no
 * fallback for keys it lacks.
 */
#include "core/info_dictionary.h"

#include <mutex>

#ifndef VORLANE_API_BASE_URL
#define VORLANE_API_BASE_URL ""
#endif
#ifndef VORLANE_ENVIRONMENT
#define VORLANE_ENVIRONMENT ""
#endif
#ifndef VORLANE_BUILD_NUMBER
#define VORLANE_BUILD_NUMBER ""
#endif
#ifndef VORLANE_VERSION
#define VORLANE_VERSION ""
#endif

namespace vorlane {
namespace {

std::mutex& overrideLock() {
  static std::mutex lock;
  return lock;
}

std::optional<InfoDictionary::Values>& overrideValues() {
  static std::optional<InfoDictionary::Values> values;
  return values;
}

}  // namespace

InfoDictionary::Values InfoDictionary::built() {
  Values values;
  const auto add = [&](const char* key, const char* value) {
    const QString text = QString::fromUtf8(value);
    // An empty setting is left out, so value() reports none for it.
    if (!text.isEmpty()) values[QString::fromLatin1(key)] = text;
  };
  add("VorlaneAPIBaseURL", VORLANE_API_BASE_URL);
  add("VorlaneEnvironment", VORLANE_ENVIRONMENT);
  add("CFBundleVersion", VORLANE_BUILD_NUMBER);
  add("CFBundleShortVersionString", VORLANE_VERSION);
  return values;
}

std::optional<QString> InfoDictionary::value(const QString& key) {
  std::lock_guard lock(overrideLock());
  const std::optional<Values>& replaced = overrideValues();
  static const Values builtValues = built();
  const Values& values = replaced ? *replaced : builtValues;
  const auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  // The copy is made while the lock is still held, so a later swap cannot affect it.
  return it->second;
}

InfoDictionary::ScopedOverride::ScopedOverride(Values values) {
  std::lock_guard lock(overrideLock());
  // Empty when no override is active, so the destructor then brings back the built values. Nested
  // overrides must end in reverse order of creation.
  previous_ = overrideValues();
  overrideValues() = std::move(values);
}

InfoDictionary::ScopedOverride::~ScopedOverride() {
  std::lock_guard lock(overrideLock());
  overrideValues() = std::move(previous_);
}

}  // namespace vorlane
