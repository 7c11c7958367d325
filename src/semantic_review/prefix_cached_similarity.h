#pragma once

// Edit-distance similarity to one fixed reference, for many queries that
// mostly extend the previous one (the spans of one start position): the rows
// of the previous query's shared prefix are kept, so a query costs one row of
// reference length + 1 per scalar beyond that prefix.

#include "semantic_review/comparison_scalars.h"

#include <vector>

namespace vorlane {

class PrefixCachedSimilarity {
 public:
  explicit PrefixCachedSimilarity(Scalars reference);

  // 1 - d / max(|query|, |reference|), d the unit-cost Levenshtein distance;
  // 1.0 when both are empty. Replaces the cached query. One caller at a time.
  double score(const Scalars& query);

  const Scalars& reference() const { return reference_; }
  const Scalars& lastQuery() const { return lastQuery_; }

 private:
  Scalars reference_;
  Scalars lastQuery_;
  // Row k: distances between the first k query scalars and every prefix of
  // the reference; always lastQuery_.size() + 1 rows.
  std::vector<std::vector<int>> rows_;
};

}  // namespace vorlane
