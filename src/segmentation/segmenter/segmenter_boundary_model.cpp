#include "segmentation/segmenter/segmenter_boundary_model.h"

#include "segmentation/boundary_model/learned_boundary_model.h"
#include "segmentation/boundary_model/transformer_boundary_model.h"

namespace vorlane {

namespace {

// The process's boundary models: the transformer engine's probabilities and
// veto while it is switched on, the learned cut score where no probability is
// known. Switched off (no model installed, or the switch says so) it answers
// as the base class does.
class ProcessBoundaryModel final : public SegmenterBoundaryModel {
 public:
  bool isEnabled() const override { return TransformerBoundaryModel::isEnabled(); }

  std::optional<Probabilities> probabilities(const QString& text,
                                             const std::vector<std::vector<float>>& rows) const override {
    if (!isEnabled()) return std::nullopt;
    TransformerBoundaryModel::Engine* engine = TransformerBoundaryModel::shared();
    if (engine == nullptr) return std::nullopt;
    std::optional<TransformerBoundaryModel::Engine::Probabilities> answer = engine->probabilities(text, &rows);
    if (!answer) return std::nullopt;
    return Probabilities{std::move(answer->probabilities), answer->threshold};
  }

  bool confirmsNonBoundary(const QString& text, int offset) const override {
    return TransformerBoundaryModel::confirmsNonBoundary(text, offset);
  }

  double cutScore(const QString& text, int cut, int lineStart) const override {
    return LearnedBoundaryModel::cutScore(text, cut, lineStart);
  }
};

}  // namespace

const SegmenterBoundaryModel& SegmenterBoundaryModel::standard() {
  static const ProcessBoundaryModel model;
  return model;
}

}  // namespace vorlane
