#pragma once

#include "platform/language/word_dictionary.h"

#include <QString>

#include <memory>

namespace vorlane::test {

// The small dictionary in this folder, so results do not depend on the
// version of the installed one.
QString testDictionaryPath();
std::shared_ptr<const WordDictionary> testDictionary();

}  // namespace vorlane::test
