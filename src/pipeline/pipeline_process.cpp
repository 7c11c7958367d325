/*
 * Turns a media file and an optional script into timed subtitle items, which run then also
 * exports. The audio is extracted to a temporary WAV, recognised by SenseVoice or whisper and
 * aligned to the script. CJK text in the script decides the path: with it, a probe alignment
 * judges SenseVoice's words; without it, LocalEngineChoice picks the engine. The whisper runner is
 * state that outlives a run, so it is configured before recognition starts. The pause gate and
 * cancellation are checked before each of the three phases.
 */
#include "core/pipeline.h"

#include "core/asr_router.h"
#include "core/audio_extractor.h"
#include "core/cancellation_token.h"
#include "core/media_probe.h"
#include "core/processing_pause_gate.h"
#include "core/spectral_flatness.h"
#include "core/string_matches.h"
#include "core/text_util.h"
#include "engines/local_engine_choice.h"
#include "engines/sense_voice_runner.h"
#include "engines/whisper_runner.h"
#include "pipeline/realign_script.h"
#include "platform/language/task_words.h"
#include "platform/process/private_temporary_folder.h"
#include "repair/asr_restart_resolver.h"

#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace vorlane {

namespace {

// The whisper runner works for this run's task while the run lasts.
class TaskCancellationScope {
 public:
  // The previous token is read before the new one is set, so the destructor can put it back, also
  // when the run throws.
  TaskCancellationScope(WhisperRunner& runner, std::shared_ptr<CancellationToken> task)
      : runner_(runner), previous_(runner.taskCancellation()) {
    runner_.setTaskCancellation(std::move(task));
  }
  ~TaskCancellationScope() { runner_.setTaskCancellation(previous_); }
  TaskCancellationScope(const TaskCancellationScope&) = delete;
  TaskCancellationScope& operator=(const TaskCancellationScope&) = delete;

 private:
  WhisperRunner& runner_;
  std::shared_ptr<CancellationToken> previous_;
};

bool isSenseVoiceCancellation(const SenseVoiceRunner::RunError& error) {
  return error.errorCase() == SenseVoiceRunner::RunError::Case::cancelled;
}

QString joinedNonEmpty(const QStringList& parts) {
  QStringList kept;
  for (const QString& part : parts) {
    if (!part.isEmpty()) kept.append(part);
  }
  return kept.join(QLatin1Char('\n'));
}

}  // namespace

Pipeline::ProcessResult Pipeline::process(const Inputs& inputs, AlignMode mode, ZhVariant variant,
                                          std::optional<LineBudget> lineBudget, const Ablation& ablation,
                                          const std::shared_ptr<ProcessingPauseGate>& pauseGate,
                                          const PhaseHandler& onPhase,
                                          const std::shared_ptr<CancellationToken>& cancel) const {
  const auto report = [&](const Phase& phase) {
    if (onPhase) onPhase(phase);
  };
  // Cancellation is checked after the wait, so a task cancelled while paused does not start the
  // next phase.
  const auto waitAtGate = [&] {
    if (pauseGate) pauseGate->waitIfPaused(cancel);
    CancellationToken::throwIfCancelled(cancel);
  };

  waitAtGate();
  report(Phase::extracting(0));

  // The user's audio goes into a folder of its own (mode 0700) that is
  // removed with it on every outcome: the system temporary folder is shared.
  const QString wavName = QStringLiteral("pcr-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                          QStringLiteral(".wav");
  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(wavName);
  const QString wav = folder.filePath(wavName);

  MediaProbe::Info mediaInfo = MediaProbe::probe(inputs.mediaURL);
  AudioExtractor::extract16kWav(
      inputs.mediaURL, wav, pauseGate, std::nullopt, [&](double p) { report(Phase::extracting(p)); }, cancel);
  // A header may state more than the audio holds (an estimate, a broken
  // encoder); from here on the audio's own length counts. A video keeps its
  // length: its picture may rightly run on after the sound.
  const double decodedDuration = double(std::max<qint64>(0, QFileInfo(wav).size() - 44)) / (2 * 16000);
  double recognitionDuration = mediaInfo.duration;
  // The tolerance is half a second up to 25 seconds of media and 2 percent beyond: a stated 100
  // seconds stands when 98.5 are decoded, but 97 decoded replace it. Audio longer than stated
  // changes nothing.
  if (mediaInfo.duration - decodedDuration > std::max(0.5, 0.02 * mediaInfo.duration)) {
    recognitionDuration = decodedDuration;
    if (!mediaInfo.width) mediaInfo.duration = decodedDuration;
  }

  waitAtGate();
  report(Phase::transcribing(0));

  WhisperRunner& whisperRunner = *whisper;
  const TaskCancellationScope taskScope(whisperRunner, cancel);
  // The scope above restores only the task token; prompt, model and context stay on the runner, so
  // each run sets them anew.
  whisperRunner.setPromptOverride(std::nullopt);
  whisperRunner.setUseAccurateModel(false);
  whisperRunner.setCarryContext(ablation.carryContext);
  if (TextUtil::containsCJK(inputs.scriptText) || TextUtil::containsCJK(inputs.glossary)) {
    if (ablation.lexiconPrompt) {
      whisperRunner.setPromptOverride(buildPrompt(joinedNonEmpty({inputs.scriptText, inputs.glossary})));
    }
    whisperRunner.setUseAccurateModel(mode == AlignMode::hybrid && whisperRunner.config().accurateModel.has_value());
  } else {
    // Without Chinese text to guide it, whisper runs in its accurate mode.
    whisperRunner.setUseAccurateModel(true);
  }

  // Only the script counts here: with a Latin script and a Chinese glossary, whisper can still get
  // its prompt above, but the run takes the unscripted path.
  const bool scripted = TextUtil::containsCJK(inputs.scriptText);
  // The lines of this run take its glossary's terms and the script's names as whole words.
  const TaskWords::Scope taskWords(lineCutTerms(inputs.scriptText, inputs.glossary));
  // Cut once for the probe alignment and the final one.
  std::optional<RealignScript> script;
  // The first call cuts the script and later ones return the same object, so the reference holds
  // for as long as script is left alone.
  const auto preparedScript = [&]() -> const RealignScript& {
    if (!script) script = RealignScript::prepare(inputs.scriptText, lineBudget, cancel);
    return *script;
  };
  const bool hybridLocal = qgetenv("VORL_HYBRID_LOCAL_ASR") == "1";
  const double duration = recognitionDuration;

  const auto senseVoiceCandidate = [&] {
    return senseVoice->transcribeCandidate(
        wav, duration, [&](double p) { report(Phase::transcribing(0.2 * p)); }, cancel);
  };
  // from and span map whisper's 0...1 onto its share of the phase: after SenseVoice's first fifth,
  // 0.2 and 0.8 turn a p of 0.5 into 0.6.
  const auto whisperWords = [&](double from, double span) {
    return whisperRunner.transcribe(wav, duration, [&, from, span](double p) {
      report(Phase::transcribing(from + span * p));
    });
  };

  std::vector<TimedWord> words;
  ASREngine engine = ASREngine::whisperQuality;
  bool recognised = false;
  if (!scripted && senseVoice) {
    LocalEngineChoice choice = LocalEngineChoice::choose(
        hybridLocal, senseVoiceCandidate,
        [&](const std::optional<SenseVoiceRunner::Candidate>& candidate, const std::optional<QStringList>& reasons) {
          // A candidate that comes with reasons still helps whisper: its text goes into a hotword
          // prompt that replaces the one set earlier. If a reason mentions repetition, the text is
          // left out so that it cannot lead whisper into the same loop, and just the glossary and
          // the media name remain.
          if (candidate && reasons) {
            const bool repetitive = std::any_of(reasons->begin(), reasons->end(), [](const QString& reason) {
              return reason.contains(QStringLiteral("repetitive"));
            });
            const QString trusted =
                joinedNonEmpty({inputs.glossary, QFileInfo(inputs.mediaURL).completeBaseName()});
            whisperRunner.setPromptOverride(
                buildDynamicHotwordPrompt(repetitive ? QString() : candidate->text, trusted));
          }
          return whisperWords(0.2, 0.8);
        },
        duration, cancel);
    words = std::move(choice.words);
    engine = choice.engine;
    if (engine == ASREngine::senseVoiceMandarinFast) report(Phase::transcribing(1.0));
    recognised = true;
  } else if (scripted && senseVoice) {
    CancellationToken::throwIfCancelled(cancel);
    std::optional<SenseVoiceRunner::Candidate> candidate;
    try {
      candidate = senseVoiceCandidate();
    } catch (const SenseVoiceRunner::RunError& error) {
      // Cancellation must leave the run here; the last handler would take it for a broken engine
      // and go on to whisper.
      if (isSenseVoiceCancellation(error)) throw;
    } catch (const CancellationError&) {
      throw;
    } catch (...) {
      // A broken SenseVoice installation costs time, not the run: whisper follows.
    }
    CancellationToken::throwIfCancelled(cancel);
    if (candidate && !candidate->words.empty() && candidate->detectedLanguage &&
        ASRRouter::normalizedLanguage(candidate->detectedLanguage) == QStringLiteral("zh")) {
      // A probe alignment of the candidate decides whether it covers the script.
      const double anchorRatio = realignPrepared(preparedScript(), candidate->words, AlignMode::hybrid,
                                                 ZhVariant::auto_, Ablation::full, true, {})
                                     .report.anchorRatio;
      // Only the probe's anchor ratio is used. The probe ran in hybrid mode with full ablation
      // whatever the run asks for, so this decision does not depend on those settings; the words
      // are aligned again below.
      if (ASRRouter::decideScripted(candidate->detectedLanguage, anchorRatio).engine ==
          ASREngine::senseVoiceMandarinFast) {
        report(Phase::transcribing(1.0));
        words = std::move(candidate->words);
        engine = ASREngine::senseVoiceMandarinFast;
        recognised = true;
      }
    }
  }
  // Reached with a script when SenseVoice is absent, failed, gave no words, heard another language
  // or was turned down after the probe, and without a script when it is absent.
  if (!recognised) {
    words = whisperWords(0, 1);
    engine = ASREngine::whisperQuality;
  }

  waitAtGate();
  report(Phase::aligning());

  AudioFlatness flatness;
  if (scripted) {
    // Read on demand, only the stretch asked for: a strict run reads nothing
    // and a long hybrid run never holds the whole recording as samples.
    const QFileInfo info(wav);
    if (info.isReadable() && info.size() > 44) {
      flatness = [wav](double start, double end) { return SpectralFlatness::fileMedian(wav, start, end); };
    }
  } else {
    words = ASRRestartResolver::resolve(words);
  }

  Realigned realigned = realignPrepared(preparedScript(), words, mode, variant, ablation, false, flatness);
  // The suspects are indexes into realigned.items, so they hold only while that list keeps its
  // order. A line qualifies by a numeric risk or a single Latin letter: "Qt" in the fourth item
  // adds 3.
  if (hybridLocal && !scripted && engine == ASREngine::senseVoiceMandarinFast) {
    std::vector<int> suspects;
    for (size_t i = 0; i < realigned.items.size(); ++i) {
      const QString& text = realigned.items[i].text;
      if (containsNumericRisk(text) || !matches(text, QStringLiteral("[A-Za-z]")).isEmpty()) {
        suspects.push_back(static_cast<int>(i));
      }
    }
    realigned.report.semanticSuspects = std::move(suspects);
  }
  realigned.report.asrEngine = engine;
  // Removal has to wait until alignment is done, as the flatness callback reads the WAV up to
  // then.
  folder.remove();
  return ProcessResult(std::move(realigned.items), std::move(realigned.report), mediaInfo, std::move(words), engine);
}

Pipeline::Outputs Pipeline::run(const Inputs& inputs, const Settings& settings, const PhaseHandler& onPhase,
                                const std::shared_ptr<CancellationToken>& cancel) const {
  // With a null pause gate, the waits inside process come down to cancellation checks.
  const ProcessResult result = process(inputs, AlignMode::hybrid, ZhVariant::auto_, std::nullopt, Ablation::full,
                                       nullptr, onPhase, cancel);
  return export_(result.items, result.report, inputs, settings, ExportFormat::both);
}

}  // namespace vorlane
