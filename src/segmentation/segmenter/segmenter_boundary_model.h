#pragma once

// What the speech segmenter asks of the boundary models: whether the model
// is switched on, break probabilities of a text with feature rows, the
// model's veto on one cut, and the cut score where no probability is known.
// The base class answers for a model that is switched off; standard() asks
// the transformer and learned models through the same four calls.

#include <QString>

#include <optional>
#include <vector>

namespace vorlane {

class SegmenterBoundaryModel {
 public:
  struct Probabilities {
    std::vector<double> values;  // n + 1 entries for a text of n characters; entry 0 is 0
    double threshold = 0;
  };

  // The longest text the model reads at once, in characters.
  static constexpr int kMaximumCharacters = 510;

  virtual ~SegmenterBoundaryModel() = default;

  virtual bool isEnabled() const { return false; }
  // Nothing when the model gives no answer (switched off, text too long, runtime failure).
  virtual std::optional<Probabilities> probabilities(const QString& /*text*/,
                                                     const std::vector<std::vector<float>>& /*rows*/) const {
    return std::nullopt;
  }
  // True when the model does not see a break before character `offset`.
  virtual bool confirmsNonBoundary(const QString& /*text*/, int /*offset*/) const { return true; }
  // The cut score in log-odds units (neutral 0 when the model cannot answer).
  virtual double cutScore(const QString& /*text*/, int /*cut*/, int /*lineStart*/) const { return 0.0; }

  // The process's model: TransformerBoundaryModel (switch, probabilities,
  // veto) and LearnedBoundaryModel::cutScore.
  static const SegmenterBoundaryModel& standard();
};

}  // namespace vorlane
