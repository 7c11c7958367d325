/*
 * Obtains a first transcript, has the router judge it, and returns either its words or those of a
 * second recognition, together with the engine that produced them.
 */
#include "engines/local_engine_choice.h"

#include "core/asr_router.h"
#include "core/cancellation_token.h"

namespace vorlane {

LocalEngineChoice LocalEngineChoice::choose(bool keepSenseVoice, const SenseVoiceStep& senseVoice,
                                            const WhisperStep& whisper, double mediaDuration,
                                            const std::shared_ptr<CancellationToken>& task) {
  CancellationToken::throwIfCancelled(task);

  std::optional<SenseVoiceRunner::Candidate> candidate;
  try {
    candidate = senseVoice();
  } catch (const SenseVoiceRunner::RunError& error) {
    // Other run errors leave candidate empty, which leads to whisper below.
    if (error.errorCase() == SenseVoiceRunner::RunError::Case::cancelled) throw;
  } catch (const CancellationError&) {
    throw;
  } catch (...) {
    // A broken SenseVoice installation must not end the run: whisper follows.
  }

  CancellationToken::throwIfCancelled(task);

  std::optional<QStringList> reasons;
  if (candidate) {
    const ASRRouteDecision decision =
        ASRRouter::decide(false, candidate->detectedLanguage, candidate->text, mediaDuration);
    // keepSenseVoice overrides the router but not the need for words: an empty list goes on to
    // whisper even if the router chose SenseVoice, with the router's reasons passed along.
    if (!candidate->words.empty() && (decision.engine == ASREngine::senseVoiceMandarinFast || keepSenseVoice)) {
      return {std::move(candidate->words), ASREngine::senseVoiceMandarinFast};
    }
    reasons = decision.reasons;
  }

  CancellationToken::throwIfCancelled(task);
  return {whisper(candidate, reasons), ASREngine::whisperQuality};
}

}  // namespace vorlane
