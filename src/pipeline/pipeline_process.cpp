#include "core/pipeline.h"

#include "core/error.h"

namespace vorlane {

// The driver's interface is in place; its behaviour follows.
Pipeline::ProcessResult Pipeline::process(const Inputs&, AlignMode, ZhVariant, std::optional<LineBudget>,
                                          const Ablation&, const std::shared_ptr<ProcessingPauseGate>&,
                                          const PhaseHandler&, const std::shared_ptr<CancellationToken>&) const {
  throw Error("Pipeline", "unavailable");
}

Pipeline::Outputs Pipeline::run(const Inputs&, const Settings&, const PhaseHandler&,
                                const std::shared_ptr<CancellationToken>&) const {
  throw Error("Pipeline", "unavailable");
}

}  // namespace vorlane
