/*
 * Starts, pauses and resumes a session's recognition run, handles its failure and turns its
 * reports into one progress bar. Starting stops the previous run, takes a new runGeneration and
 * token and hands both to RecognitionRun; the failure handler compares the generation, so a late
 * failure of a replaced run is ignored. Correction and audio review reports are posted to the main
 * thread before they touch the bar. Pausing reaches the two engines directly and the shared
 * pauseGate through queued calls, which keep the order in which they were made.
 */
#include "core/audio_extractor.h"
#include "core/script_reader.h"
#include "core/user_defaults.h"
#include "engines/sense_voice_runner.h"
#include "engines/whisper_runner.h"
#include "platform/notifications/system_notifier.h"
#include "session/project_session.h"
#include "session/recognition_run.h"
#include "session/run_failure_text.h"
#include "session/session_async.h"
#include "snapshot/pipeline_error.h"
#include "stores/remote/error_text.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cstdio>

namespace vorlane {
namespace {

// The runners use one error type for cancellation and for real failures, so their case has to be
// checked as well.
bool isCancellation(const std::exception& e) {
  if (dynamic_cast<const CancellationError*>(&e)) return true;
  if (const auto* whisper = dynamic_cast<const WhisperRunner::RunError*>(&e))
    return whisper->which() == WhisperRunner::RunError::Case::cancelled;
  if (const auto* senseVoice = dynamic_cast<const SenseVoiceRunner::RunError*>(&e))
    return senseVoice->errorCase() == SenseVoiceRunner::RunError::Case::cancelled;
  return false;
}

// The error's type and case, with the error it wraps.
QString debugDescription(const std::exception& e) {
  QString text = QString::fromUtf8(e.what());
  if (const auto* pipeline = dynamic_cast<const PipelineError*>(&e); pipeline && pipeline->underlying()) {
    try {
      // A stored exception can only be read by throwing it again. The recursion then describes
      // errors nested more than one level deep.
      std::rethrow_exception(pipeline->underlying());
    } catch (const std::exception& inner) {
      text += QStringLiteral(" (underlying: ") + debugDescription(inner) + QLatin1Char(')');
    } catch (...) {
      text += QStringLiteral(" (underlying: unknown error)");
    }
  }
  return text;
}

}  // namespace

QThreadPool& sessionWorkers() {
  // Created on first use and never deleted: destroying a QThreadPool waits for its running jobs,
  // which could hold up the exit of the program.
  static QThreadPool* pool = [] {
    auto* workers = new QThreadPool;
    workers->setMaxThreadCount(64);
    return workers;
  }();
  return *pool;
}

Scheduler& ProjectSession::scheduler() const {
  return services_.scheduler ? *services_.scheduler : Scheduler::main();
}

const EnvironmentSnapshot& ProjectSession::environment() const {
  return services_.environment ? *services_.environment : e2eEnvironment();
}

std::optional<QString> ProjectSession::e2eFileURL(const QString& variable) const {
  return vorlane::e2eFileURL(variable, environment());
}

// Adds no line break; callers end the line themselves.
void ProjectSession::writeDiagnostic(const QString& line) const {
  if (services_.writeDiagnostic) return services_.writeDiagnostic(line);
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
  // Flushed at once so the line is out even if the process ends right after.
  std::fflush(stderr);
}

void ProjectSession::postCompletionNotification() {
  UserDefaults& defaults = services_.defaults ? *services_.defaults : UserDefaults::standard();
  if (defaults.boolValue(QStringLiteral("vorl.taskCompletionNotifications")) == false) return;
  Notifier* notifier = services_.notifier ? services_.notifier : &SystemNotifier::shared();
  // Built from the task's id, so each run of the same task posts under the same identifier.
  const QString identifier = QStringLiteral("task-") + id_.toString(QUuid::WithoutBraces).toUpper();
  // The bus call may wait on the notification server: never on this thread.
  runOnPool(sessionWorkers(), [notifier, identifier] {
    // The job holds a bare pointer, so an injected notifier must outlive it.
    notifier->post(identifier, QStringLiteral("Vorlane"), QStringLiteral("字幕已生成，可以开始校对或导出。"));
  });
}

void ProjectSession::start() {
  if (!mediaURL_) return;
  const bool restoring = e2eFileURL(QStringLiteral("VORL_E2E_RESTORE")).has_value();
  // A finished task starts from the beginning, while an unfinished one continues from its
  // checkpoint; the restore switch keeps the checkpoint in both cases. This reads stage_, so it
  // must come before the stage is set to processing.
  std::optional<RecognitionCheckpoint> kept =
      !restoring && stage_ == Stage::done ? std::nullopt : recognitionCheckpoint;
  setErrorMessage(std::nullopt);

  // The run and the translation this start supersedes stop here: left
  // running they would be out of reach of pause and cancel.
  if (runTask) runTask->cancel();
  if (whisper) whisper->cancel();
  if (senseVoice) senseVoice->cancel();
  // A tick looks only at its token and the stage. As the stage becomes processing again below, a
  // ticker left over from the old run would go on moving the new bar.
  stopQualityTicker();
  stopTranslation();

  // From here on handleRunFailure ignores failures that carry an earlier generation.
  runGeneration = QUuid::createUuid();
  std::optional<Translator> proofreader = Translator::make(true);

  setImportedSubtitleURL(std::nullopt);
  setChineseConfirmed(false);
  setEnglish(std::nullopt);
  setRawRecognitionItems(std::nullopt);
  setStrictReviewedItems(std::nullopt);
  setSemanticSegmentedItems(std::nullopt);
  clearExportResults();

  setStage(Stage::processing);
  updateBusyState();
  setIsPaused(false);
  QMetaObject::invokeMethod(this, [gate = pauseGate] { gate->resume(); }, Qt::QueuedConnection);
  setProgress(0);
  setProgressLabel(QStringLiteral("准 备 中"));
  // The phase has to go back to the first one, because setProgress ignores reports from a phase
  // earlier than the current one.
  setProcessingPhase(ProcessingPhase::readingMedia);

  runTask = CancellationToken::create();
  RecognitionRun::launch(*this, RecognitionRun::Captured{*mediaURL_, std::move(kept), runGeneration,
                                                         std::move(proofreader), runTask});
}

void ProjectSession::pause() {
  // A second pause must not get through: it would save the paused label as the one to restore.
  if (stage_ != Stage::processing || isPaused_) return;
  labelBeforePause = progressLabel_;
  setIsPaused(true);
  setProgressLabel(QStringLiteral("任 务 已 暂 停"));
  if (whisper) whisper->pause();
  if (senseVoice) senseVoice->pause();
  QMetaObject::invokeMethod(this, [gate = pauseGate] { gate->pause(); }, Qt::QueuedConnection);
}

void ProjectSession::resume() {
  if (stage_ != Stage::processing || !isPaused_) return;
  setIsPaused(false);
  // Falls back to a general label if none was showing when the run was paused.
  setProgressLabel(labelBeforePause.isEmpty() ? QStringLiteral("继 续 处 理") : labelBeforePause);
  if (whisper) whisper->resume();
  if (senseVoice) senseVoice->resume();
  QMetaObject::invokeMethod(this, [gate = pauseGate] { gate->resume(); }, Qt::QueuedConnection);
}

void ProjectSession::setProgress(ProcessingPhase phase, const QString& label, double value) {
  const double v = std::clamp(value, 0.0, 1.0);
  if (processingPhase_ > phase) return;
  if (phase > processingPhase_) {
    setProcessingPhase(phase);
    setProgress(v);
  } else {
    setProgress(std::max(progress_, v));
  }
  setProgressLabel(label);
}

void ProjectSession::applyPhaseProgress(ProcessingPhase phase, double fraction) {
  if (isPaused_) return;
  const bool bilingual = subtitleMode_ == SubtitleMode::bilingual;
  switch (phase) {
    case ProcessingPhase::readingMedia:
      return setProgress(phase, QStringLiteral("准 备 素 材"), fraction * (bilingual ? 0.035 : 0.045));
    case ProcessingPhase::recognizingSpeech:
      return setProgress(phase, QStringLiteral("生 成 字 幕"),
                         bilingual ? 0.035 + fraction * 0.53 : 0.045 + fraction * 0.61);
    case ProcessingPhase::qualityReview:
      // A fixed starting point: the fraction is not used, and correction and audio review move the
      // bar on from here.
      return setProgress(phase, QStringLiteral("审 校 字 幕"), bilingual ? 0.6 : 0.69);
  }
}

void ProjectSession::reportCorrectionProgress(double fraction) {
  postToMainThread<ProjectSession>(QPointer<ProjectSession>(this),
                                   [fraction](ProjectSession& session) { session.applyCorrectionProgress(fraction); });
}

void ProjectSession::reportAudioReviewProgress(int done, int total) {
  postToMainThread<ProjectSession>(QPointer<ProjectSession>(this),
                                   [done, total](ProjectSession& session) { session.applyAudioReviewProgress(done, total); });
}

void ProjectSession::applyCorrectionProgress(double fraction) {
  if (isPaused_) return;
  // Correction covers 0.70 to 0.77, so a fraction of 0.5 gives 0.735.
  setProgress(std::max(progress_, 0.70 + 0.07 * fraction));
}

void ProjectSession::applyAudioReviewProgress(int done, int total) {
  // Also guards the division below against a total of zero.
  if (total < 1 || stage_ != Stage::processing) return;
  const double fraction = double(done) / double(total);
  if (isLocalE2ETestEnvironment(environment()))
    writeDiagnostic(QStringLiteral("VORL E2E: Full %1/%2\n").arg(done).arg(total));
  // Audio review covers 0.87 to 0.96: 3 of 4 gives 0.9375, and a count above the total stays at
  // 0.96.
  const double target = fraction <= 0 ? 0.87 : 0.87 + 0.09 * std::min(fraction, 1.0);
  setProgress(std::max(progress_, target));
}

// An injected environment replaces the process environment entirely; a name it lacks is not looked
// up in the other.
QString ProjectSession::runSwitch(const QString& name) const {
  if (services_.environment) return services_.environment->value(name);
  return qEnvironmentVariable(name.toLatin1().constData());
}

void ProjectSession::startQualityTicker(const QString& label, double ceiling) {
  stopQualityTicker();
  setProgressLabel(label);
  const auto token = CancellationToken::create();
  qualityProgressTask = token;
  // One tick every 0.4 s on the session's clock until cancelled, the stage
  // leaves processing or the bar is within 0.0002 of the ceiling.
  auto tick = std::make_shared<std::function<void()>>();
  *tick = [this, token, ceiling, weakTick = std::weak_ptr<std::function<void()>>(tick)] {
    if (token->isCancelled() || stage_ != Stage::processing) return;
    // A paused run keeps ticking without moving the bar, so resuming needs no restart of the
    // ticker.
    if (!isPaused_) {
      const double gap = ceiling - progress_;
      if (gap <= 0.0002) return;
      // The step shrinks as the ceiling nears. A gap of 0.07 is capped at 0.0012, a gap of 0.01
      // gives 0.00075, and a gap of 0.002 is raised to 0.00025 so that the bar still arrives.
      setProgress(progress_ + std::clamp(gap * 0.075, 0.00025, 0.0012));
    }
    // Checked again because the progress change above may itself have led to the ticker being
    // stopped.
    if (token->isCancelled()) return;
    if (auto next = weakTick.lock()) scheduler().after(std::chrono::milliseconds(400), [next] { (*next)(); }, this);
  };
  // The scheduled call owns the loop; the loop only refers to itself weakly.
  scheduler().after(std::chrono::milliseconds(400), [tick] { (*tick)(); }, this);
}

void ProjectSession::stopQualityTicker() {
  if (qualityProgressTask) qualityProgressTask->cancel();
  qualityProgressTask.reset();
}

namespace {

// Whether the run failed because the media has no sound, wherever in the run
// that came out (a later step wraps what its own reading found).
bool isMediaWithoutSound(std::exception_ptr error) {
  // Follows at most four errors in the chain, so two pipeline errors around an extraction error
  // are still resolved. A pipeline error that wraps nothing ends the loop with false.
  for (int depth = 0; error && depth < 4; ++depth) {
    try {
      std::rethrow_exception(error);
    } catch (const AudioExtractor::ExtractError& e) {
      return e.meansNoSound();
    } catch (const PipelineError& e) {
      error = e.underlying();
    } catch (...) {
      return false;
    }
  }
  return false;
}

}  // namespace

// Both arguments must stand for the same failure: the pointer lets the wrapped causes be followed,
// the reference gives the outer type. The first match wins, from the most specific cause to the
// general text.
QString ProjectSession::runFailureText(std::exception_ptr error, const std::exception& e) const {
  // Whatever step found it out, nothing works again until the file is back.
  if (mediaURL_ && !QFileInfo::exists(*mediaURL_)) return missingMediaText(*mediaURL_);
  // Trying again would not help a file without sound: say so instead.
  if (isMediaWithoutSound(error)) return QStringLiteral("这个文件没有声音，无法生成字幕。");
  if (const auto* script = dynamic_cast<const ScriptReader::ReaderError*>(&e)) return scriptReadFailureText(*script);
  if (const auto* script = dynamic_cast<const ScriptReader::FileError*>(&e)) return scriptReadFailureText(*script);
  return userFacingText(e);
}

void ProjectSession::handleRunFailure(std::exception_ptr error, const QUuid& generation) {
  // A replaced run must not reset the stage of the one that followed it.
  if (runGeneration != generation || !error) return;
  try {
    std::rethrow_exception(error);
  } catch (const ModelNotReadyError&) {
    setErrorMessage(QStringLiteral("识别功能准备异常，请重新安装完整版本"));
  } catch (const std::exception& e) {
    if (isCancellation(e)) {
      // A cancelled run shows no error, since stopping it was asked for.
      stopQualityTicker();
    } else {
      if (isLocalE2ETestEnvironment(environment()))
        writeDiagnostic(QStringLiteral("VORL E2E failure: ") + debugDescription(e) + QLatin1Char('\n'));
      setErrorMessage(runFailureText(error, e));
    }
  } catch (...) {
    setErrorMessage(QStringLiteral("未知错误"));
  }
  // Reached after a cancellation as well as a failure. Leaving processing also ends a ticker that
  // is still running, at its next tick.
  setStage(Stage::idle);
  updateBusyState();
}

}  // namespace vorlane
