#pragma once

// The unit-cost edit-distance recurrence between a reference (rows) and a
// hypothesis (columns), computed 64 reference characters at a time in the
// bit-vector form of Myers and Hyyrö. A column holds, for rows i = 1…n, the
// signs of the vertical differences D(i, j) − D(i−1, j); advancing it by one
// hypothesis character also yields the horizontal differences
// D(i, j) − D(i, j−1). Characters are ids of a CharacterIds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlane::EvalMetrics {

class EditColumns {
 public:
  // Match masks of a reference: for each character id, the rows where it
  // stands, words() words per id.
  class MatchMasks {
   public:
    MatchMasks(const std::u32string& reference, char32_t alphabetSize)
        : words_((reference.size() + 63) / 64), masks_(static_cast<std::size_t>(alphabetSize) * words_, 0) {
      set(reference);
    }
    // Empty masks for a reference of up to `rows` characters, filled per
    // reference with set() and emptied again with clear().
    MatchMasks(std::size_t rows, char32_t alphabetSize)
        : words_((rows + 63) / 64), masks_(static_cast<std::size_t>(alphabetSize) * words_, 0) {}

    void set(const std::u32string& reference) {
      for (std::size_t i = 0; i < reference.size(); ++i) {
        masks_[reference[i] * words_ + i / 64] |= std::uint64_t{1} << (i % 64);
      }
    }
    void clear(const std::u32string& reference) {
      for (std::size_t i = 0; i < reference.size(); ++i) masks_[reference[i] * words_ + i / 64] = 0;
    }
    const std::uint64_t* of(char32_t id) const { return masks_.data() + id * words_; }
    std::size_t words() const { return words_; }

   private:
    std::size_t words_;
    std::vector<std::uint64_t> masks_;
  };

  // Column 0 of a reference of `rows` characters: D(i, 0) = i.
  explicit EditColumns(std::size_t rows)
      : rows_(rows), pv_((rows + 63) / 64, ~std::uint64_t{0}), mv_((rows + 63) / 64, 0) {}

  std::size_t words() const { return pv_.size(); }

  // Moves to the next column, whose hypothesis character has the match masks
  // eq (words() words, of a MatchMasks built for at least rows characters).
  // For each word k, cell(k, eq, mhAbove, mvLeft) receives the match bits,
  // the rows whose upper neighbour D(i−1, j) is below D(i−1, j−1), and the
  // rows whose left neighbour D(i, j−1) is below D(i−1, j−1). Returns
  // D(n, j) − D(n, j−1).
  template <class Cell>
  int advance(const std::uint64_t* eqs, Cell&& cell) {
    std::uint64_t carry = 0;
    std::uint64_t phIn = 1;  // row 0: D(0, j) − D(0, j−1) = +1
    std::uint64_t mhIn = 0;
    std::uint64_t ph = 0;
    std::uint64_t mh = 0;
    for (std::size_t k = 0; k < pv_.size(); ++k) {
      const std::uint64_t eq = eqs[k];
      const std::uint64_t p = pv_[k];
      const std::uint64_t m = mv_[k];
      const std::uint64_t xv = eq | m;
      const std::uint64_t a = eq & p;
      const std::uint64_t s1 = a + p;
      const std::uint64_t s2 = s1 + carry;
      carry = static_cast<std::uint64_t>(s1 < a) | static_cast<std::uint64_t>(s2 < s1);
      const std::uint64_t xh = (s2 ^ p) | eq;
      ph = m | ~(xh | p);
      mh = p & xh;
      const std::uint64_t phAbove = (ph << 1) | phIn;
      const std::uint64_t mhAbove = (mh << 1) | mhIn;
      phIn = ph >> 63;
      mhIn = mh >> 63;
      cell(k, eq, mhAbove, m);
      pv_[k] = mhAbove | ~(xv | phAbove);
      mv_[k] = phAbove & xv;
    }
    if (rows_ == 0) return 1;
    const unsigned last = static_cast<unsigned>((rows_ - 1) % 64);
    return static_cast<int>((ph >> last) & 1u) - static_cast<int>((mh >> last) & 1u);
  }

 private:
  std::size_t rows_;
  std::vector<std::uint64_t> pv_;
  std::vector<std::uint64_t> mv_;
};

// The edit distance of reference and hypothesis, whose match masks are
// given (built for the reference).
inline int editDistance(const EditColumns::MatchMasks& masks, std::size_t referenceLength,
                        const std::u32string& hypothesis) {
  EditColumns columns(referenceLength);
  int distance = static_cast<int>(referenceLength);
  for (char32_t c : hypothesis) distance += columns.advance(masks.of(c), [](std::size_t, auto, auto, auto) {});
  return distance;
}

}  // namespace vorlane::EvalMetrics
