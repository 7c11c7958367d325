#pragma once

#include "core/cancellation_token.h"
#include "core/error.h"
#include "core/timed_word.h"
#include "engines/processing_time_budget.h"
#include "engines/processing_time_clock.h"
#include "platform/process/private_temporary_folder.h"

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
struct ReviewItemSources;
struct SubtitleItem;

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
  // runner is, and badOutput("Full review deadline exceeded") when the review budget is
  // spent.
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

  // ---- Speech regions, chunked decoding, output filters, gap and tail rescue ----
  // (whisper_vad.cpp, whisper_decode.cpp, whisper_output.cpp, whisper_rescue.cpp)
 public:
  using Progress = std::function<void(double fraction)>;

  // Runs the voice-activity tool on a 16 kHz mono WAV file and returns its speech
  // regions, merged across short silences and cut to maxChunkSeconds(). The options are
  // passed only when given. Throws the errors of runProcess, and badOutput("vad") when
  // the tool's output is not UTF-8, lacks its segment count, or counts segments it
  // does not list.
  std::vector<SpeechRegion> speechRegions(const QString& wav, std::optional<double> threshold = std::nullopt,
                                          std::optional<int> minSilenceMS = std::nullopt,
                                          std::optional<int> speechPadMS = std::nullopt);
  // Merges regions at most mergeGap apart while the merged one stays within maxLength,
  // then cuts what is longer into touching pieces of maxLength.
  static std::vector<SpeechRegion> mergeAndSplitRegions(const std::vector<SpeechRegion>& regions,
                                                        double mergeGap, double maxLength);

  // The whisper engine's entry: words in source time of the WAV file, decoded chunk by
  // chunk, rescued (accurate turbo model only) and filtered. progress gets 0...1, also
  // on the standard-error reader's thread.
  std::vector<TimedWord> transcribe(const QString& wav, double duration, Progress progress = {});
  // One decode pass: the given speech regions (or detected ones), one chunk per region,
  // words unfiltered in the time of the WAV file. Resets stats() first.
  std::vector<TimedWord> decodeChunks(const QString& wav, std::optional<std::vector<SpeechRegion>> regions,
                                      Progress progress, double duration);
  // Each region padded by pad on both sides, never past the file's start, the duration
  // or the middle of the silence to a neighbour.
  static std::vector<SpeechRegion> paddedRegions(const std::vector<SpeechRegion>& regions, double pad,
                                                 double duration);
  // The prompt of one chunk: the base, then "前文：" and the tail of the text recognised
  // so far, within limit characters.
  static QString chunkPrompt(const QString& base, const std::optional<QString>& previous, int limit);
  // The even byte of the recognition WAV (44-byte header, 32,000 bytes a second) where
  // the given second starts.
  static qint64 wavBytePosition(double seconds);

  // One recogniser JSON file ("-oj -ojf") as words, offset by the chunk's start in the
  // source; no word lasts longer than maxPerChar a character. Throws
  // badOutput("whisper json") for a wrong shape and JSONError for a syntax error.
  static std::vector<TimedWord> parseWhisperJSON(const QByteArray& data, double offset, double maxPerChar);
  // Drops the recogniser's known phantom phrase where no speech region overlaps it.
  static std::vector<TimedWord> removeSilentHallucinations(const std::vector<TimedWord>& words,
                                                           const std::vector<SpeechRegion>& speechRegions);
  // Words within 0...duration; those starting at or after it are dropped.
  static std::vector<TimedWord> clampWords(const std::vector<TimedWord>& words, double duration);
  // Keeps the first copy of a run of at least minRepeats copies of a 2...12 character
  // unit (with two different characters at least).
  static std::vector<TimedWord> collapseRepeatedLoops(const std::vector<TimedWord>& words, int minRepeats);
  // Throws badOutput with a rejection text for a mostly Latin-letter transcript and for
  // one dominated by repetition.
  static void validateOutput(const std::vector<TimedWord>& words);

  // A recogniser JSON file that is not valid JSON (case "syntax"; the message says
  // where). Invalid UTF-8 inside a string is one.
  class JSONError : public Error {
   public:
    explicit JSONError(QString message) : Error("WhisperRunner.JSONError", "syntax", std::move(message)) {}
  };
  // A file of the decode (the source WAV, a recogniser's JSON) could not be read.
  class FileError : public Error {
   public:
    explicit FileError(QString message) : Error("WhisperRunner.FileError", "unreadable", std::move(message)) {}
  };

  // Silent stretches of 4...60 s between consecutive words inside one speech region
  // (0.2 s of tolerance), in word order.
  static std::vector<InternalSpeechGap> internalSpeechGaps(const std::vector<TimedWord>& words,
                                                           const std::vector<SpeechRegion>& speechRegions);
  // The 4...20 s of speech after the last word's end, up to the end of its region.
  static std::optional<InternalSpeechGap> tailSpeechGap(const std::vector<TimedWord>& words,
                                                        const std::vector<SpeechRegion>& speechRegions);
  // The audio decoded again for a gap or the tail, and where the midpoints of the words
  // taken from it must lie (both ends included), in source seconds.
  struct RescueWindow {
    double start = 0;
    double end = 0;
    double keepFrom = 0;
    double keepTo = 0;
    bool operator==(const RescueWindow&) const = default;
  };
  // None when the window would be shorter than 6 s.
  static std::optional<RescueWindow> gapRescueWindow(const InternalSpeechGap& gap, double duration);
  static std::optional<RescueWindow> tailRescueWindow(const InternalSpeechGap& tail, double duration);
  // The rescued words (already in source time) whose midpoints lie in the window, when
  // at least 3 of them speak (hold a letter, mark or number) with a mean confidence of
  // 0.58 or more; none otherwise.
  static std::optional<std::vector<TimedWord>> acceptedRescueWords(const std::vector<TimedWord>& words,
                                                                   const RescueWindow& window);
  // Decode the gaps and the tail again with a child runner and add what is accepted.
  std::vector<TimedWord> rescueInternalGaps(const std::vector<TimedWord>& words, const QString& wav, double duration);
  std::vector<TimedWord> rescueTail(const std::vector<TimedWord>& words, const QString& wav, double duration);

  // ---- Full review: pure text decisions (declared here, built in semantic_review) ----
  // The contiguous run of the decoded window text (white space removed) that sounds most
  // like the line's draft wording (or its current wording when the draft is empty).
  static QString bestSemanticCandidateSpan(const QString& text, const QString& original, const QString& draft);
  // The draft without trailing sentence punctuation, when the window's decoded text holds
  // it verbatim, the raw recognition is close to it and it keeps the line's Latin words,
  // digits and negations; none otherwise.
  static std::optional<QString> strictWindowConsensusCandidate(const QString& current, const QString& raw,
                                                               const QString& audioWindow,
                                                               const QString& deepSeekDraft);
  // Receives every decision of the arbitration: a fixed reason code and the text it concerns.
  using ReviewDiagnostic = std::function<void(const QString& reason, const QString& candidate)>;
  // The new wording of one suspect line that the window's audio decode supports, or none
  // when the line keeps its wording; every decision goes to `diagnostic` when given.
  static std::optional<QString> bestEvidenceBackedSemanticCandidate(
      const QString& current, const QString& raw, const QString& audio, const QString& deepSeekDraft,
      const QStringList& semanticCandidates, double originalConfidence, double candidateConfidence,
      bool preferDeepSeekWording, const ReviewDiagnostic& diagnostic = {});
  // The risk of every line that has any (proofreading doubt, low confidence, short
  // entities, embedded Latin, unbalanced marks, varying entity names, silent gaps inside
  // speech), highest score first, ties by line index.
  static std::vector<TimelineReviewRisk> timelineReviewRisks(const std::vector<SubtitleItem>& items,
                                                             const std::vector<TimedWord>& words,
                                                             const std::vector<SpeechRegion>& speechRegions,
                                                             const std::vector<int>& suspectIndices);
  // The lines scoring at least 0.7, grouped into windows of at most four close lines
  // (ascending indices), most risky window first; with a cap, only the windows whose
  // padded audio fits in it.
  static std::vector<std::vector<int>> reviewWindows(const std::vector<SubtitleItem>& items,
                                                     const std::vector<TimelineReviewRisk>& risks,
                                                     std::optional<double> maxReviewAudioSeconds);
  // Windows that lie close together joined while their padded audio stays within 20 s.
  static std::vector<std::vector<int>> mergeReviewWindows(const std::vector<std::vector<int>>& windows,
                                                          const std::vector<SubtitleItem>& items);

  // ---- Full review: hearing doubtful lines again (built in semantic_review) ----
  // A review window's audio span in source seconds.
  struct ReviewRange {
    double start = 0;
    double end = 0;
    bool operator==(const ReviewRange&) const = default;
  };
  // One window's clip "window.wav" in its own private folder, which goes with the
  // record; regions absent when speech detection failed.
  struct PreparedWindow {
    std::shared_ptr<PrivateTemporaryFolder> directory;
    QString clip;
    std::optional<std::vector<SpeechRegion>> regions;
  };
  using ReviewProgress = std::function<void(int done, int total)>;
  // The preparation of one window index, under the review's own cancellation.
  using PrepareReviewWindow =
      std::function<std::optional<PreparedWindow>(int index, const std::shared_ptr<CancellationToken>& task)>;
  // Sleeps the back-off between attempts; throws CancellationError when the task is
  // cancelled. Tests replace it.
  using ReviewSleep = std::function<void(double seconds, const std::shared_ptr<CancellationToken>& task)>;

  // Decodes the windows around the risky lines again with the accurate review model and
  // returns the changes the audio supports, in window order. Throws RunError
  // (badOutput("Full review model is missing or unreadable") when there is a window but
  // no readable model, the deadline, cancelled, a recogniser failing three times), the
  // preparation's errors and CancellationError.
  std::vector<SemanticAudioRevision> rescueSemanticSuspects(
      const QString& mediaURL, const std::vector<SubtitleItem>& items, const std::vector<TimedWord>& originalWords,
      const std::vector<int>& suspectIndices, const QStringList& deepSeekDraft, const QStringList& rawSentences,
      const std::vector<QStringList>& semanticCandidateSentences, bool preferDeepSeekWording,
      std::optional<double> maxReviewAudioSeconds, const ReviewProgress& progress = {});
  // The review's time limit: 30 s a window plus 3 s (GPU) or 12 s (CPU) a second of
  // padded window audio, within 90...1800 s. Both throw std::out_of_range for a window
  // that names a line outside `items`.
  static double reviewTimeLimit(const std::vector<std::vector<int>>& windows, const std::vector<SubtitleItem>& items,
                                bool useGPU);
  // Each window's padded span, absent for an empty window or one shorter than 1 s.
  static std::vector<std::optional<ReviewRange>> reviewRanges(const std::vector<std::vector<int>>& windows,
                                                              const std::vector<SubtitleItem>& items);
  // Cuts window `index` from the media into a fresh private folder and finds its speech
  // with `preparationRunner`, waiting while this runner is paused; none without a range.
  std::optional<PreparedWindow> prepareReviewWindow(int index, const std::vector<std::optional<ReviewRange>>& ranges,
                                                    const QString& mediaURL, WhisperRunner& preparationRunner,
                                                    const std::shared_ptr<CancellationToken>& task = nullptr) const;
  // The window loop: decodes each prepared window with a child runner (up to three
  // attempts) while the next one is prepared on a helper thread, and evaluates its lines.
  std::vector<SemanticAudioRevision> decodeReviewWindows(const std::vector<std::vector<int>>& windows,
                                                         const std::vector<std::optional<ReviewRange>>& ranges,
                                                         const ReviewItemSources& sources, const QString& reviewModel,
                                                         const std::shared_ptr<ProcessingTimeBudget>& budget,
                                                         const PrepareReviewWindow& prepare,
                                                         const ReviewProgress& progress);
  void setReviewSleepForTesting(ReviewSleep sleep) { reviewSleep_ = std::move(sleep); }

 private:
  ReviewSleep reviewSleep_;

 public:

 private:
  class SourceAudio;
  // The WAV file open for reading by byte range (never read whole, nor once per pass).
  static std::shared_ptr<const SourceAudio> openSourceAudio(const QString& wav);
  // Writes the bytes of [from, to) seconds of the source as a 16 kHz chunk WAV; throws
  // badOutput("slice") when the range holds no bytes.
  static void cutChunk(const SourceAudio& source, double from, double to, const QString& path);
  std::vector<SpeechRegion> selectSpeechRegions(const QString& wav, std::optional<std::vector<SpeechRegion>> given,
                                                double duration);
  // The decode on a source already open (transcribe's), or on its own mapping of wav.
  std::vector<TimedWord> decodeChunks(const SourceAudio* source, const QString& wav,
                                      std::optional<std::vector<SpeechRegion>> regions, const Progress& progress,
                                      double duration);
  std::vector<TimedWord> rescueInternalGaps(const std::vector<TimedWord>& words, const SourceAudio& source,
                                            double duration);
  std::vector<TimedWord> rescueTail(const std::vector<TimedWord>& words, const SourceAudio& source, double duration);
  // Decodes one rescue window file with a child runner attached to this one and
  // returns its words shifted into source time.
  std::vector<TimedWord> decodeRescueWindow(const QString& windowWav, const RescueWindow& window,
                                            const std::vector<TimedWord>& contextWords, double contextEnd);
};

}  // namespace vorlane
