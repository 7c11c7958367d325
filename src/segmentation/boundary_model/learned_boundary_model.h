#pragma once

// The cut score: how good it is to end a line after character `cut` of a text whose
// line starts at character `lineStart`, in log-odds units (positive: more likely a
// break than the decision threshold; 0: neutral). Sources, in order: a score file
// named by VORL_BOUNDARY_SCORE_CACHE (evaluation runs), the transformer boundary model
// when it is switched on, and, only when it is off, a linear model over hashed text
// features.

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlane::LearnedBoundaryModel {

// The score file: {"threshold": number, "scores": {text: [probability per offset]}}.
struct CachedScores {
  double threshold = 0;
  QHash<QString, std::vector<double>> scores;
};

// The score file, read once per process; nothing when the variable is unset or the
// file is missing or does not decode (a missing or mistyped key included).
const std::optional<CachedScores>& cachedScores();

inline constexpr int weightCount = 8192;

// The hashed weights. Only the fixed tags' weights (and the first five entries) are
// set; the buckets that only character n-grams reach hold 0: no trained table for them
// ships with the program.
const std::array<double, weightCount>& weights();

// weights()[h mod 8192] for the tag's 64-bit FNV-1a hash h, negated when bit 63 of h is set.
double tagWeight(std::string_view utf8Tag);
// The same for the tag made of these parts, one after the other.
double tagWeight(std::initializer_list<std::string_view> utf8Parts);

// The feature tags of the cut, in order (empty unless lineStart < cut < character count).
QStringList tags(const QString& text, int cut, int lineStart);

// The sum of the tags' weights; 0 unless lineStart < cut < character count.
double linearScore(const QString& text, int cut, int lineStart);

// The cut score; features are optional per-character rows (BoundaryFeatureProtocol).
double cutScore(const QString& text, int cut, int lineStart, const std::vector<std::vector<float>>* features = nullptr);

}  // namespace vorlane::LearnedBoundaryModel
