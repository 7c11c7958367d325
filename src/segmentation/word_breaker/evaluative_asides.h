#pragma once

// Short evaluative phrases (an adverb, an adjective and 的 or 地: 非常重要的,
// 很快地) that stand between two semantic boundaries of a text.

#include <QString>

#include <utility>
#include <vector>

namespace vorlane {
namespace WordBreaker {

// Half-open character ranges [start, end) from the adverb to the particle,
// in ascending order.
std::vector<std::pair<int, int>> evaluativeAsideRanges(const QString& text);

}  // namespace WordBreaker
}  // namespace vorlane
