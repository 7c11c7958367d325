/*
 * Scores each query by filling only the edit-distance rows past the prefix it shares with the
 * query before it. Every call leaves its rows behind for the next one, so the order of queries
 * changes the cost but not the results.
 */
#include "semantic_review/prefix_cached_similarity.h"

#include <algorithm>

namespace vorlane {

PrefixCachedSimilarity::PrefixCachedSimilarity(Scalars reference) : reference_(std::move(reference)) {
  std::vector<int> first(reference_.size() + 1);
  for (std::size_t j = 0; j < first.size(); ++j) first[j] = static_cast<int>(j);
  rows_.push_back(std::move(first));
}

double PrefixCachedSimilarity::score(const Scalars& query) {
  std::size_t p = 0;
  const std::size_t shorter = std::min(query.size(), lastQuery_.size());
  while (p < shorter && query[p] == lastQuery_[p]) ++p;
  // Row 0 from the constructor always stays. After abcd, the query abx keeps rows 0 to 2 and
  // computes one new row.
  rows_.resize(p + 1);
  const std::size_t n = reference_.size();
  for (std::size_t i = p; i < query.size(); ++i) {
    const std::vector<int>& previous = rows_.back();
    std::vector<int> row(n + 1);
    row[0] = static_cast<int>(i + 1);
    for (std::size_t j = 0; j < n; ++j) {
      row[j + 1] = std::min({previous[j + 1] + 1, row[j] + 1, previous[j] + (query[i] == reference_[j] ? 0 : 1)});
    }
    rows_.push_back(std::move(row));
  }
  lastQuery_ = query;
  const std::size_t longest = std::max(query.size(), n);
  if (longest == 0) return 1.0;
  return 1.0 - static_cast<double>(rows_.back()[n]) / static_cast<double>(longest);
}

}  // namespace vorlane
