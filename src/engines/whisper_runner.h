#pragma once

#include "core/cancellation_token.h"
#include "core/error.h"
#include "engines/processing_time_budget.h"
#include "engines/processing_time_clock.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vorlane {

class ChildProcess;

// Drives whisper.cpp's recogniser (whisper-cli) and its voice-activity tool
// (whisper-vad-speech-segments) as child processes. One runner serves one recognition
// run at a time; pause(), resume() and cancel() may come from any thread while the
// run's synchronous operations block a worker thread.
class WhisperRunner {
 public:
  // Paths are local file paths.
  struct Config {
    QString whisperCLI;
    QString vadCLI;
    QString model;
    QString vadModel;
    std::optional<QString> accurateModel;
    std::optional<QString> semanticRescueModel;
    int threads = defaultThreads();
    QString prompt = defaultPrompt();
    double mergeGap = 2.0;     // seconds of silence merged between speech regions
    double pad = 0.25;         // seconds added on each side of a region's chunk
    double maxPerChar = 0.35;  // longest time one character of a word may take
    int beamSize = 5;          // "-bs" and "-bo"
    bool useDTW = true;        // token-level dynamic-time-warping timestamps
    std::optional<int> accurateBeamSizeOverride;
    bool useGPU = false;       // false passes "-ng"

    Config(QString whisperCLI, QString vadCLI, QString model, QString vadModel,
           std::optional<QString> accurateModel = std::nullopt,
           std::optional<QString> semanticRescueModel = std::nullopt);

    // VORL_WHISPER_THREADS when it is a whole number in 1...64, else the rule of
    // threadsFor() on this machine's counts.
    static int defaultThreads();
    // max(2, min(active, physical + 2)) when the physical core count is known and above
    // 0; otherwise active - 2, limited to 2...6.
    static int threadsFor(std::optional<int> physicalCores, int activeProcessors);
    // The accurate model beside `model` ("ggml-large-v3-q5_0.bin" in its folder) when
    // that file exists.
    static std::optional<QString> siblingAccurateModel(const QString& model);
    static const QString& defaultPrompt();
  };

  // A speech region, seconds from the start of the WAV file.
  struct SpeechRegion {
    double start = 0;
    double end = 0;
    bool operator==(const SpeechRegion&) const = default;
  };

  // Figures of the last decode.
  struct Stats {
    std::vector<SpeechRegion> speechRegions;
    double vadSeconds = 0;
    double decodeSeconds = 0;
    int chunkCount = 0;
    double speechSeconds = 0;
    bool fallbackUsed = false;
    bool internalGapRescueUsed = false;
    bool vadRescueUsed = false;
  };

  // The runner's failures; message() is the text shown to the user.
  class RunError : public Error {
   public:
    enum class Case { processFailed, badOutput, cancelled };

    static RunError processFailed(const QString& text, int32_t status);
    static RunError badOutput(const QString& text);
    static RunError cancelled();

    Case which() const { return case_; }
    const QString& text() const { return text_; }
    int32_t status() const { return status_; }
    QString errorDescription() const { return message(); }

   private:
    RunError(Case c, const char* name, QString text, int32_t status, QString description);
    Case case_;
    QString text_;
    int32_t status_ = 0;
  };

  // Records shared with the Full review. Equality compares every field (a NaN never
  // equals itself).
  struct SemanticAudioRevision {
    int itemIndex = 0;
    QString original;
    QString replacement;
    double confidence = 0;
    bool operator==(const SemanticAudioRevision&) const = default;
  };
  struct TimelineReviewRisk {
    int itemIndex = 0;
    double score = 0;
    QSet<QString> reasons;
    bool operator==(const TimelineReviewRisk&) const = default;
  };
  struct InternalSpeechGap {
    double left = 0;   // end of the word before the gap
    double right = 0;  // start of the word after it
    bool operator==(const InternalSpeechGap&) const = default;
  };

  using LineHandler = std::function<void(const QString& line)>;

  explicit WhisperRunner(Config config);
  // The same with a processing clock on another time source (tests).
  WhisperRunner(Config config, ProcessingTimeClock::Now clockTime);
  ~WhisperRunner();
  WhisperRunner(const WhisperRunner&) = delete;
  WhisperRunner& operator=(const WhisperRunner&) = delete;

  const Config& config() const { return config_; }

  // Set before a decode by the one who owns the runner at that moment; not locked.
  const std::optional<QString>& promptOverride() const { return promptOverride_; }
  void setPromptOverride(std::optional<QString> prompt) { promptOverride_ = std::move(prompt); }
  bool useAccurateModel() const { return useAccurateModel_; }
  void setUseAccurateModel(bool on) { useAccurateModel_ = on; }
  bool carryContext() const { return carryContext_; }
  void setCarryContext(bool on) { carryContext_ = on; }
  Stats stats() const { return stats_; }
  bool isCancelled() const { return isCancelled_.load(); }
  bool isPaused() const;

  // The cancellation of the task this runner works for (the stand-in for the calling
  // task's own cancellation); none: never cancelled. Child runners attached without
  // one share the parent's.
  void setTaskCancellation(std::shared_ptr<CancellationToken> token);
  std::shared_ptr<CancellationToken> taskCancellation() const;

  // Any thread, any number of times.
  void pause();
  void resume();
  void cancel();

  void attachChildRunner(std::shared_ptr<WhisperRunner> child);
  // Set by the Full review.
  void setSemanticPreparationRunner(std::shared_ptr<WhisperRunner> child);
  void setReviewBudget(std::shared_ptr<ProcessingTimeBudget> budget);
  std::shared_ptr<ProcessingTimeClock> processingClock() const { return processingClock_; }

  // Throws CancellationError when the task is cancelled, RunError::cancelled() when the
  // runner is, and processFailed("Full review deadline exceeded", 0) when the review
  // budget is spent.
  void throwIfStopped() const;
  // Returns once the runner is not paused, testing the same stops every 80 ms.
  void awaitResume() const;

  // Keeps the well-formed regions (finite, start >= 0, start < end) as
  // stats().speechRegions; the other figures stay.
  void restoreSpeechRegionsFromCheckpoint(const std::vector<SpeechRegion>& regions);

  // Settings derived from the configuration and useAccurateModel.
  QString effectiveModel() const;
  int effectiveBeamSize() const;
  double maxChunkSeconds() const;
  QString dtwPreset() const;

  // Runs a whisper tool to its end and returns what it wrote to standard output.
  // Standard error goes to onStderrLine line by line (on the reader thread). The child
  // is suspended while the runner is paused, and stopped (and reaped) when the runner
  // or the task is cancelled, the review budget is spent or the time-out passes: the
  // given one, else VORL_PROCESS_TIMEOUT, else 600 s; never below 30 s; paused time
  // does not count. A status 6 with DTW arguments is retried once without them.
  QByteArray runProcess(const QString& executable, const QStringList& arguments,
                        std::optional<double> timeout = std::nullopt, LineHandler onStderrLine = {});
  // runProcess of config().whisperCLI, retrying a DTW abort without DTW when
  // allowDTWRecovery; a failure names the recogniser's file name.
  QByteArray runWhisper(const QStringList& arguments, bool allowDTWRecovery,
                        std::optional<double> timeout = std::nullopt, LineHandler onStderrLine = {});
  // False exactly when VORL_DISABLE_DTW_RECOVERY is "1".
  static bool dtwRecoveryEnabled();
  // The time-out runProcess applies for the given one: a finite given time-out, else a
  // finite VORL_PROCESS_TIMEOUT, else 600 s; never below 30 s.
  double effectiveProcessTimeout(std::optional<double> timeout) const;

  // The floor of the process time-out (30 s); tests lower it to keep time-outs short.
  void setMinimumProcessTimeoutForTesting(double seconds) { minimumProcessTimeout_ = seconds; }

 private:
  void pauseLocked();
  void resumeLocked();
  void throwIfStoppedLocked() const;
  std::optional<RunError> stopReasonLocked() const;
  // An environment variable read as a finite decimal number; none when unset or not one.
  static std::optional<double> decimalVariable(const char* name);

  const Config config_;
  std::optional<QString> promptOverride_;
  bool useAccurateModel_ = false;
  bool carryContext_ = true;
  Stats stats_;

  // processStateLock guards the fields below it up to the clock.
  mutable std::mutex processStateLock_;
  std::shared_ptr<ChildProcess> currentProcess_;
  std::atomic<bool> isCancelled_{false};
  bool isPaused_ = false;
  std::shared_ptr<WhisperRunner> semanticRescueRunner_;
  std::shared_ptr<WhisperRunner> semanticPreparationRunner_;
  std::shared_ptr<ProcessingTimeBudget> reviewBudget_;
  std::shared_ptr<CancellationToken> taskCancellation_;

  const std::shared_ptr<ProcessingTimeClock> processingClock_;
  double minimumProcessTimeout_ = 30.0;
};

}  // namespace vorlane
