#pragma once

// The boundary optimizer: cuts one untimed sentence into subtitle lines by
// construction rules, recommended cuts and a cost-minimising search over its
// admissible breaks. This header also holds the yes/no cut tests the search
// and its callers share. Offsets count characters (extended grapheme
// clusters); a cut at offset k ends a line after the k-th character.

#include "core/cancellation_token.h"
#include "segmentation/optimizer/compiled_pattern.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vorlane {
namespace SemanticBoundaryOptimizer {

// Offsets at which a caller would like a break, with their strength.
using PreferredBoundaries = std::map<int, double>;
// One feature row per character (BoundaryFeatureProtocol).
using CharacterFeatures = std::vector<std::vector<float>>;

// The lines of one sentence, in text order, near target and, where the
// search forms them, within hardMax (width without trailing punctuation).
// Feature rows are used only when there is one per character. An empty text
// gives one empty line. A text longer than kWindow characters is cut window
// by window (windowed_lines.h), each window as a text of its own; the token
// is checked before each window (CancellationError).
QStringList split(const QString& text, int target, int hardMax, const PreferredBoundaries& preferredBoundaries = {},
                  const CharacterFeatures* characterFeatures = nullptr,
                  const std::shared_ptr<CancellationToken>& cancel = nullptr);

// The window of a long text and the part of it whose lines wait for the next
// window. Far longer than a sentence that needs cutting (which holds a few
// lines), so that any such sentence is judged whole.
inline constexpr int kWindow = 128;
inline constexpr int kWindowMargin = 32;

// A number (digits or Chinese numerals) with an optional unit at the end of a
// string. Invalid if it does not compile; the rule that uses it is then skipped.
const CompiledPattern& numericUnitPattern();

// A line may end at the offset without tearing apart a number and its unit,
// a range, a subordinate clause, a cognition verb and what it introduces, and
// the phrases the word breaker protects. The two ends are admissible whenever
// the legality test accepts them.
bool isAcceptableBreak(const QString& text, int offset);

// False for an offset between a time unit and a range word (三年 | 以上).
bool isOutsideQuantityRange(int offset, const QStringList& characters);

// The early test on a preferred entry: strength above 2, both sides at least
// four characters, a comma before the cut and no broken phrase across it.
bool isPreferredCommaBreak(int offset, double weight, const QStringList& characters);
// The late test: as the early one, but a right side opened by 和 or 与 with a
// predicate of its own may begin dependently.
bool isPreferredCoordinationBreak(int offset, double weight, const QStringList& characters);
// A preferred entry of strength at least 1.84, four characters from either
// end, among the allowed offsets and admissible in the text.
bool isStrongPreferredBreak(int offset, double weight, const QStringList& characters, const std::set<int>& allowed,
                            const QString& text);

// The cut after the comma at character index `index` (index + 1), when the
// clause before it may end a line there.
std::optional<int> commaBreak(int index, const QStringList& characters, const QString& text);
// commaBreak of every index from `from` up to, not including, `to`: the cuts found, ascending.
std::vector<int> commaBreaks(int from, int to, const QStringList& characters, const QString& text);

// Characters packed greedily into lines no wider than hardMax (width or CJK
// count, whichever is larger), each ending at the last allowed admissible cut
// that fits, else at the last character that fits (at least one character).
QStringList greedyLines(const QString& text, const std::set<int>& allowed, int hardMax);

// The cut offsets of lines of the text (ascending, 0 first and the character
// count last) with no line of one or two letters, digits or ideographs where
// a neighbour can take it: joined to the line before or after it where the
// joined line fits hardMax, else the two cut more evenly, at a cut the
// search admits or else a legal word boundary outside a tight unit.
std::vector<int> withoutOrphanLines(const QString& text, std::vector<int> cuts, int hardMax);

}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane
