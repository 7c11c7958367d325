/*
 * Locates the small test dictionary in the source tree and hands out one shared copy of it.
 */
#include "platform/language/language_fixture.h"

#include "support/test_paths.h"

namespace vorlane::test {

QString testDictionaryPath() { return sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt"); }

std::shared_ptr<const WordDictionary> testDictionary() {
  // Loaded on the first call; later calls return the same dictionary.
  static const std::shared_ptr<const WordDictionary> dictionary = WordDictionary::load(testDictionaryPath());
  return dictionary;
}

}  // namespace vorlane::test
