#pragma once

// The engine choice of a script-less run: ask SenseVoice for a candidate,
// let ASRRouter judge it, and recognise again with whisper when it is
// rejected or missing.

#include "core/asr_engine.h"
#include "core/timed_word.h"
#include "engines/sense_voice_runner.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class CancellationToken;

struct LocalEngineChoice {
  std::vector<TimedWord> words;
  ASREngine engine = ASREngine::whisperQuality;

  // Recognises with SenseVoice; throws on failure.
  using SenseVoiceStep = std::function<SenseVoiceRunner::Candidate()>;
  // Recognises with whisper, given the rejected candidate and the reason
  // codes of its rejection (both none when SenseVoice failed).
  using WhisperStep = std::function<std::vector<TimedWord>(const std::optional<SenseVoiceRunner::Candidate>& candidate,
                                                           const std::optional<QStringList>& reasons)>;

  // Runs the two steps one after the other on the calling thread. The
  // candidate's words are kept when there are any and the router accepts
  // them or keepSenseVoice is set; otherwise whisper's words are used. A
  // SenseVoice failure only costs time (whisper runs instead), except its
  // cancellation, which is rethrown; whisper's errors are thrown unchanged.
  // A cancelled task throws CancellationError before each step.
  static LocalEngineChoice choose(bool keepSenseVoice, const SenseVoiceStep& senseVoice, const WhisperStep& whisper,
                                  double mediaDuration, const std::shared_ptr<CancellationToken>& task = {});
};

}  // namespace vorlane
