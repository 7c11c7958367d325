#pragma once

// The script side of the post-recognition stage, prepared once: a scripted
// run aligns its SenseVoice candidate as a probe and then its chosen words
// against the same sentences, and cutting a long script is the costly part.

#include "core/cancellation_token.h"
#include "core/pipeline.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace vorlane {

struct RealignScript {
  QString cleaned;           // ScriptReader::clean of the script text
  bool scripted = false;     // it holds Chinese
  bool traditional = false;  // mostly Traditional characters (scripted only)
  Pipeline::LineBudget budget = Pipeline::defaultLineBudget;
  QStringList sentences;  // the cleaned script cut to the budget (scripted only)

  // Throws CancellationError once the token (may be null) is cancelled.
  static RealignScript prepare(const QString& scriptText, std::optional<Pipeline::LineBudget> lineBudget,
                               const std::shared_ptr<CancellationToken>& cancel = nullptr);
};

// Pipeline::realign over a prepared script.
Pipeline::Realigned realignPrepared(const RealignScript& script, const std::vector<TimedWord>& words,
                                    Pipeline::AlignMode mode, Pipeline::ZhVariant variant,
                                    const Pipeline::Ablation& ablation, bool resolveASRRestarts,
                                    const Pipeline::AudioFlatness& audioFlatness);

}  // namespace vorlane
