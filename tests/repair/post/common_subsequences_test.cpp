// Common subsequence lengths of suffix pairs, against the cell-by-cell table.

#include "repair/post/common_subsequences.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vorlane {
namespace {

TEST(SuffixCommonSubsequences, AgreeWithTheCellTableAtEveryPair) {
  // Lengths around the word size (carries cross words), small alphabets (long
  // runs of matches), large ones (words with no match, which a carry must
  // cross), and empty sequences.
  std::mt19937 random(7);
  const std::vector<int> lengths = {0, 1, 2, 63, 64, 65, 127, 128, 129, 200, 260};
  for (int round = 0; round < 600; ++round) {
    const int m = lengths[random() % lengths.size()];
    const int n = lengths[random() % lengths.size()];
    const std::vector<unsigned> alphabets = {1, 2, 3, 5, 40, 300};
    const unsigned alphabet = alphabets[random() % alphabets.size()];
    std::vector<char32_t> a(static_cast<std::size_t>(m));
    std::vector<char32_t> b(static_cast<std::size_t>(n));
    for (char32_t& x : a) x = U'甲' + random() % alphabet;
    for (char32_t& x : b) x = U'甲' + random() % alphabet;
    const int w = n + 1;
    std::vector<int> table(std::size_t((m + 1) * w), 0);
    const auto at = [&](int i, int j) -> int& { return table[std::size_t(i * w + j)]; };
    for (int i = m - 1; i >= 0; --i) {
      for (int j = n - 1; j >= 0; --j) {
        at(i, j) = a[std::size_t(i)] == b[std::size_t(j)] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    const SuffixCommonSubsequences lengthsOf(a, b);
    int wrong = 0;
    for (int i = 0; i <= m; ++i) {
      for (int j = 0; j <= n; ++j) wrong += lengthsOf.length(i, j) != at(i, j) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0) << "round " << round << ": " << m << " x " << n << ", " << alphabet << " keys";
  }
}

}  // namespace
}  // namespace vorlane
