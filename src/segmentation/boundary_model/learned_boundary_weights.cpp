// The weights of the linear cut score's fixed tags. The table stores each value with
// the hash's sign rule applied, so that tagWeight() gives the value listed here.

#include "segmentation/boundary_model/learned_boundary_model.h"

#include "segmentation/boundary_model/fnv1a.h"

#include <cstdint>
#include <string>
#include <utility>

namespace vorlane::LearnedBoundaryModel {

namespace {

using boundary_model::fnv1a;

// Bucket and sign come from opposite ends of the hash: 8192 is 2^13, so the remainder is the low
// 13 bits, while bit 63 decides the sign. buildTable() negates on the same bit, so for a stored
// tag the two negations cancel.
double weightOf(uint64_t h) {
  const double w = weights()[h % weightCount];
  return (h >> 63) ? -w : w;
}

struct FixedWeight {
  const char* tag;
  double weight;
};

// The bytes of each tag are its key, so changing one character moves the weight to another bucket.
// Tags that share a bucket do not add up: the one stored last decides what both read.
constexpr FixedWeight kFixedWeights[] = {
    {"BIAS", 1.2124082},
    {"TOO_SHORT", -1.7970618},
    {"READABLE_LENGTH", -0.14753013},
    {"OVER_DEFAULT_LIMIT", -0.52612932},
    {"LEFT_PUNCT", 2.3596291},
    {"RIGHT_PUNCT", -2.8130554},
    {"COMMA_BOUNDARY", 0.071654634},
    {"RIGHT_START:然而", 0.502866},
    {"RIGHT_START:但是", -0.175918},
    {"RIGHT_START:不过", 0.324903},
    {"RIGHT_START:可是", -0.171369},
    {"RIGHT_START:并且", -0.859182},
    {"RIGHT_START:而且", -0.115752},
    {"RIGHT_START:有一天", -0.748792},
    {"RIGHT_START:后来", -0.582639},
    {"RIGHT_START:最后", 0.73638},
    {"RIGHT_START:首先", 0.614354},
    {"RIGHT_START:接下来", -0.453189},
    {"LEFT_OPEN:的", 0.101992},
    {"LEFT_OPEN:了", 1.28373},
    {"LEFT_OPEN:着", -0.468579},
    {"LEFT_OPEN:和", 0.420079},
    {"LEFT_OPEN:与", 0.403689},
    {"LEFT_OPEN:及", 0.656586},
    {"LEFT_OPEN:把", 0.371179},
    {"LEFT_OPEN:被", 0.483338},
    {"LEFT_OPEN:让", 1.11308},
    {"LEFT_OPEN:因为", -0.582639},  // shares its bucket with RIGHT_START:后来
    {"LEFT_OPEN:如果", 0.486374},
    {"LEFT_OPEN:虽然", 0.772769},
};

// "LEN:1" ... "LEN:40".
constexpr double kLengthWeights[] = {
    0.776664,   -0.742315, -0.602568, 0.157604,   0.40532,   -1.36866,  -1.0417,   -0.972987, -0.759233, -1.08541,
    -1.12452,   -1.20993,  -1.16929,  -1.37336,   -1.26704,  -0.646258, -1.19847,  -1.00771,  -1.35583,  -0.401189,
    -0.735093,  -1.40472,  -1.09044,  -1.23635,   -0.962218, -0.98796,  -1.00809,  -0.724172, -0.841418, -0.983933,
    -1.07741,   -0.426651, -0.215653, -0.532512,  -0.685417, -0.0652814, 0.0427415, -0.686371, 0.0497875, -1.64996};

// "LEN2:0" ... "LEN2:20".
constexpr double kHalfLengthWeights[] = {-3.69061, -1.34869, -1.02573, -0.532626, -0.42054,  -0.320302, -0.329978,
                                         -0.59731, -1.26174, -1.59475, -2.4502,   -1.4034,   -1.21622,  -1.35436,
                                         -1.24485, -1.3014,  -1.42148, -1.32712,  -1.7912,   -1.66781,  -0.917692};

// Written by index and not through a tag, so the sign rule is not applied to them: a tag that
// hashes to bucket 0 with bit 63 set reads +1.824162.
constexpr double kLeadingEntries[] = {-1.824162, -0.13992589, -0.13085929, -0.19450769, 0.73098669};

// Later writes replace earlier ones, so a listed tag that lands in buckets 0 to 4 wins over the
// leading entry there.
std::array<double, weightCount> buildTable() {
  std::array<double, weightCount> table{};
  for (size_t i = 0; i < std::size(kLeadingEntries); ++i) table[i] = kLeadingEntries[i];
  auto store = [&table](const std::string& tag, double weight) {
    const uint64_t h = fnv1a(tag);
    // With bit 63 set, LEFT_PUNCT's 2.3596291 would be kept as -2.3596291, and weightOf() would
    // turn it back.
    table[h % weightCount] = (h >> 63) ? -weight : weight;
  };
  for (const FixedWeight& w : kFixedWeights) store(w.tag, w.weight);
  // Lengths start at 1 but the array at 0: "LEN:1" takes element 0 (0.776664) and "LEN:40" element
  // 39 (-1.64996). The halved lengths below start at 0 and need no shift.
  for (size_t n = 1; n <= std::size(kLengthWeights); ++n) store("LEN:" + std::to_string(n), kLengthWeights[n - 1]);
  for (size_t n = 0; n < std::size(kHalfLengthWeights); ++n) store("LEN2:" + std::to_string(n), kHalfLengthWeights[n]);
  return table;
}

}  // namespace

// Built on the first call; the language makes the initialisation of a local static run once even
// when several threads arrive together.
const std::array<double, weightCount>& weights() {
  static const std::array<double, weightCount> table = buildTable();
  return table;
}

double tagWeight(std::string_view utf8Tag) { return weightOf(fnv1a(utf8Tag)); }

// Each part continues from the hash of the parts before it, so {"LEN:", "7"} finds the bucket of
// "LEN:7" without joining the strings.
double tagWeight(std::initializer_list<std::string_view> utf8Parts) {
  uint64_t h = boundary_model::kFnv1aBasis;
  for (std::string_view part : utf8Parts) h = fnv1a(part, h);
  return weightOf(h);
}

}  // namespace vorlane::LearnedBoundaryModel
