#pragma once

// Recognised speech for the tests of this folder.

#include "core/timed_word.h"
#include "repair/post/hybrid_aligner.h"

#include <QString>

#include <vector>

namespace vorlane::test {

QString q(const char* utf8);

// One word per character of `text`, `step` seconds each from `start`, back to back.
std::vector<TimedWord> spokenWords(const QString& text, double start = 0, double step = 0.25,
                                   std::optional<double> confidence = 0.9);
std::vector<HybridAligner::SpokenChar> spokenStretch(const QString& text, double confidence = 0.9);

// `count` ideographs from U+6C00 + offset, which no dictionary joins into words.
QString ideographs(int count, int offset = 0);

}  // namespace vorlane::test
