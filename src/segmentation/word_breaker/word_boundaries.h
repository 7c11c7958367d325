#pragma once

// Where a Chinese subtitle line may be cut without splitting a word.
// Offsets count characters (extended grapheme clusters): offset k is the cut
// between character k - 1 and character k, so 0 and the character count are
// the two ends of a text.

#include <QString>

#include <set>
#include <vector>

namespace vorlane {
namespace WordBreaker {

using BoundarySet = std::set<int>;

// The offsets at which the text may be cut: word starts and both ends, minus
// cuts inside fixed words (使用, 团队, a suffix such as 性 or 人, 三次), before
// a character that may not begin a line (。, 了, 的, 》) and after one that may
// not end it (《, （). The empty text gives {0}.
BoundarySet boundaries(const QString& text);
// The same offsets, ascending.
std::vector<int> boundaryList(const QString& text);

// Where a line that begins at offset `from` and may end no later than
// `limit` is cut when the caller's own tests found no cut: at the last legal
// one of its word boundaries (`words`, as boundaries() gives them), else at
// the last of them, else at the last place inside a glossary term where the
// dictionary's own words meet (星澜科技 | 有限公司), legal ones first, else at
// `limit`. The result lies in (from, limit] when from < limit.
int leastBadCut(const QString& text, int from, int limit, const BoundarySet& words);

// The member of the set strictly between min and max nearest to ideal, at
// most radius away (the lower one at equal distance); fallback when there is
// none. radius must not be negative.
int nearest(const BoundarySet& set, int ideal, int radius, int min, int max, int fallback);
// The same over an ascending list.
int nearest(const std::vector<int>& ascending, int ideal, int radius, int min, int max, int fallback);

}  // namespace WordBreaker
}  // namespace vorlane
