#pragma once

// Carries 1-based item numbers over to the lines that old lines became when
// reviewed lines were split or merged.

#include <map>
#include <vector>

namespace vorlane {

// Each n becomes e + 1 for every new index e that old line n − 1 became, in
// order and with repeats; nothing when the old line has no entry. `Map` is
// any map from int to a list of ints (a hash map where lookups are many).
template <typename Map>
std::vector<int> remapOptionalIndices(const std::vector<int>& itemNumbers, const Map& through) {
  std::vector<int> out;
  for (int n : itemNumbers) {
    const auto it = through.find(n - 1);
    if (it == through.end()) continue;
    for (int e : it->second) out.push_back(e + 1);
  }
  return out;
}

inline std::vector<int> remapOptionalIndices(const std::vector<int>& itemNumbers,
                                             const std::map<int, std::vector<int>>& through) {
  return remapOptionalIndices<std::map<int, std::vector<int>>>(itemNumbers, through);
}

}  // namespace vorlane
