#pragma once

// The fixture of the resegmenter tests: the folder's small resegmenter
// dictionary, whose tags the cases name (我们 r, 喜欢 v, 电影 n, 好看 a, ...).

#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QString>

namespace vorlane::test {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

class ResegmenterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(sourceDir() + QStringLiteral("/segmentation/resegmenter_words.txt"));
  }
};

}  // namespace vorlane::test
