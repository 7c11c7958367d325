#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vorlane {

// Lengths of the longest common subsequences of every pair of suffixes of
// two key sequences, computed a machine word of the second sequence at a
// time (the bit-parallel recurrence of Allison and Dix, as refined by Hyyrö)
// instead of cell by cell. Both sequences are read backwards, so that a pair
// of suffixes is a pair of prefixes there: once the last k keys of the first
// are read, row k holds one zero bit per key of the common subsequence among
// the low bits that stand for the chosen suffix of the second.
class SuffixCommonSubsequences {
 public:
  SuffixCommonSubsequences(const std::vector<char32_t>& first, const std::vector<char32_t>& second)
      : m_(int(first.size())), n_(int(second.size())), words_((std::size_t(n_) + 64) / 64) {
    // Where each key stands in the second sequence read backwards. Rows have
    // room for n + 1 bits, so an empty second sequence still has a word.
    std::unordered_map<char32_t, std::vector<uint64_t>> positions;
    for (int j = 0; j < n_; ++j) {
      auto& mask = positions[second[std::size_t(n_ - 1 - j)]];
      if (mask.empty()) mask.assign(words_, 0);
      mask[std::size_t(j) / 64] |= uint64_t(1) << (j % 64);
    }
    const std::vector<uint64_t> none(words_, 0);
    rows_.assign((std::size_t(m_) + 1) * words_, ~uint64_t(0));
    for (int k = 1; k <= m_; ++k) {
      const auto found = positions.find(first[std::size_t(m_ - k)]);
      const uint64_t* match = found == positions.end() ? none.data() : found->second.data();
      const uint64_t* v = &rows_[std::size_t(k - 1) * words_];
      uint64_t* next = &rows_[std::size_t(k) * words_];
      unsigned carry = 0;
      for (std::size_t w = 0; w < words_; ++w) {
        const uint64_t u = v[w] & match[w];
        // V + U with the carry of the lower word; V - U is V without U's bits.
        uint64_t sum = v[w] + u;
        const unsigned c1 = sum < u ? 1u : 0u;
        sum += carry;
        const unsigned c2 = (carry && sum == 0) ? 1u : 0u;
        carry = c1 | c2;
        next[w] = sum | (v[w] & ~u);
      }
    }
  }

  // The common subsequence of first keys i… and second keys j….
  int length(int i, int j) const {
    const int bits = n_ - j;
    const uint64_t* row = &rows_[std::size_t(m_ - i) * words_];
    int zeros = 0;
    for (int w = 0; w * 64 < bits; ++w) {
      const int inWord = std::min(bits - w * 64, 64);
      const uint64_t mask = inWord == 64 ? ~uint64_t(0) : (uint64_t(1) << inWord) - 1;
      zeros += std::popcount(~row[w] & mask);
    }
    return zeros;
  }

 private:
  int m_;
  int n_;
  std::size_t words_;
  std::vector<uint64_t> rows_;
};

}  // namespace vorlane
