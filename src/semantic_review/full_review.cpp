// The Full review's audio side: the driver that picks the windows, the model and
// the time budget, the preparation of each window's clip, and the window loop that
// decodes every clip again with the review model and evaluates its lines.

#include "core/audio_extractor.h"
#include "core/subtitle_item.h"
#include "engines/whisper_runner.h"
#include "semantic_review/review_record.h"
#include "semantic_review/window_item_evaluation.h"

#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>

namespace vorlane {

namespace {

// Seconds added on both sides of a window: lines running from 10.0 to 12.0 give a clip from 9.0 to
// 13.0.
constexpr double kPadding = 1.0;
// Counts the first decode too, so a window gets at most two retries.
constexpr int kAttempts = 3;
constexpr int kPromptItems = 8;
constexpr int kPromptLimit = 180;
const char* const kDeadline = "Full review deadline exceeded";

// A steady clock, so a change of the system time cannot distort a measured duration; only
// differences between two readings mean anything.
double uptime() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A window naming a line that is not in the list throws std::out_of_range.
const SubtitleItem& windowLine(const std::vector<SubtitleItem>& items, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size())
    throw std::out_of_range("review window names line " + std::to_string(index) + " of " +
                            std::to_string(items.size()));
  return items[static_cast<std::size_t>(index)];
}

// The window must not be empty, since front() of an empty vector is undefined; the callers test
// that first. A line starting at 0.4 gives 0.0, not -0.6.
double paddedStart(const std::vector<SubtitleItem>& items, const std::vector<int>& window) {
  return std::max(0.0, windowLine(items, window.front()).start - kPadding);
}

// Not limited to the length of the media, so the end can lie up to a second past the last line
// even where the audio stops earlier.
double paddedEnd(const std::vector<SubtitleItem>& items, const std::vector<int>& window) {
  return windowLine(items, window.back()).end + kPadding;
}

// VORL_HYBRID_MAX_GROUPS as a positive whole number (optional sign, digits only);
// none otherwise. A number too large to read keeps every window.
std::optional<long long> maximumGroups() {
  // The cap counts only while VORL_HYBRID_LOCAL_ASR is exactly "1"; otherwise
  // VORL_HYBRID_MAX_GROUPS is not even read.
  if (qEnvironmentVariable("VORL_HYBRID_LOCAL_ASR") != QLatin1String("1")) return std::nullopt;
  const QString text = qEnvironmentVariable("VORL_HYBRID_MAX_GROUPS");
  static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
  if (!decimal.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const long long value = text.toLongLong(&ok);
  // The pattern has already admitted only digits and a sign, so a failed conversion means
  // overflow. The sign then decides: a huge negative number is no cap, a huge positive one becomes
  // LLONG_MAX.
  if (!ok) return text.startsWith(u'-') ? std::nullopt : std::optional<long long>(LLONG_MAX);
  // Zero means no cap, not zero windows.
  if (value <= 0) return std::nullopt;
  return value;
}

bool readableFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly);
}

// Written whole in one call, so it does not interleave with the records.
void writeRetryLine(int window, int windows, int nextAttempt, const QString& description) {
  if (!reviewRecordsEnabled()) return;
  const QByteArray line = QStringLiteral("VORL Full window retry %1/%2 attempt %3: %4\n")
                              .arg(window)
                              .arg(windows)
                              .arg(nextAttempt)
                              .arg(description)
                              .toUtf8();
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
  std::fflush(stderr);
}

}  // namespace

// Allows 30 s per window plus 3 s (GPU) or 12 s (CPU) per second of padded audio, held between 90
// and 1800. Two windows of 10 s each give 60 + 60 = 120 with the GPU and 60 + 240 = 300 without.
// An empty window adds no audio but still counts for its 30 s.
double WhisperRunner::reviewTimeLimit(const std::vector<std::vector<int>>& windows,
                                      const std::vector<SubtitleItem>& items, bool useGPU) {
  double seconds = 0;
  for (const std::vector<int>& window : windows) {
    if (window.empty()) continue;
    seconds += std::max(0.0, paddedEnd(items, window) - paddedStart(items, window));
  }
  const double limit = 30.0 * static_cast<double>(windows.size()) + (useGPU ? 3.0 : 12.0) * seconds;
  return std::clamp(limit, 90.0, 1800.0);
}

// Returns one entry per window, in the same order, because later steps use one index for both
// lists. An entry without a value marks a window that is not decoded.
std::vector<std::optional<WhisperRunner::ReviewRange>> WhisperRunner::reviewRanges(
    const std::vector<std::vector<int>>& windows, const std::vector<SubtitleItem>& items) {
  std::vector<std::optional<ReviewRange>> ranges;
  ranges.reserve(windows.size());
  for (const std::vector<int>& window : windows) {
    if (window.empty()) {
      ranges.emplace_back();
      continue;
    }
    const ReviewRange range{paddedStart(items, window), paddedEnd(items, window)};
    // The padding alone gives up to 2 s, so a range this short needs an end more than a second
    // before the start, or an end below zero.
    if (range.end - range.start < 1.0) {
      ranges.emplace_back();
    } else {
      ranges.emplace_back(range);
    }
  }
  return ranges;
}

// Narrows the suspects to windows, settles the model and the time budget, then hands the windows
// to decodeReviewWindows with a callback for preparing clips. Without windows it returns before
// the model is looked at, so a missing model is an error only when there is something to review.
std::vector<WhisperRunner::SemanticAudioRevision> WhisperRunner::rescueSemanticSuspects(
    const QString& mediaURL, const std::vector<SubtitleItem>& items, const std::vector<TimedWord>& originalWords,
    const std::vector<int>& suspectIndices, const QStringList& deepSeekDraft, const QStringList& rawSentences,
    const std::vector<QStringList>& semanticCandidateSentences, bool preferDeepSeekWording,
    std::optional<double> maxReviewAudioSeconds, const ReviewProgress& progress) {
  throwIfStopped();
  const std::vector<TimelineReviewRisk> risks =
      timelineReviewRisks(items, originalWords, stats_.speechRegions, suspectIndices);
  std::vector<std::vector<int>> windows = reviewWindows(items, risks, maxReviewAudioSeconds);
  // Windows are merged only when the caller sets no limit on the audio, and
  // VORL_MERGE_REVIEW_WINDOWS set to "0" turns merging off.
  if (!maxReviewAudioSeconds && qEnvironmentVariable("VORL_MERGE_REVIEW_WINDOWS") != QLatin1String("0")) {
    windows = mergeReviewWindows(windows, items);
  }
  if (windows.empty()) return {};
  // Keeps the windows at the front of the list. This comes before the budget is computed, so
  // dropped windows add no time to it.
  if (const std::optional<long long> cap = maximumGroups(); cap && *cap < static_cast<long long>(windows.size())) {
    windows.resize(static_cast<std::size_t>(*cap));
  }

  // The configured rescue model wins over the sibling of the accurate model. If it is set but
  // cannot be read, the review fails instead of falling back to the sibling.
  std::optional<QString> model = config_.semanticRescueModel;
  if (!model && config_.accurateModel) model = Config::siblingAccurateModel(*config_.accurateModel);
  if (!model || !readableFile(*model)) {
    throw RunError::badOutput(QStringLiteral("Full review model is missing or unreadable"));
  }

  const int total = static_cast<int>(windows.size());
  // One budget object is shared by this runner, the preparation runner and every window's decoding
  // runner, so they all draw on the same limit.
  const auto budget =
      std::make_shared<ProcessingTimeBudget>(processingClock_, reviewTimeLimit(windows, items, config_.useGPU));
  setReviewBudget(budget);
  // Every exit from here on gives the two fields back, the preparation runner first.
  struct Release {
    WhisperRunner* runner;
    ~Release() {
      runner->setSemanticPreparationRunner(nullptr);
      runner->setReviewBudget(nullptr);
    }
  } release{this};

  if (progress) progress(0, total);
  throwIfStopped();

  const std::vector<std::optional<ReviewRange>> ranges = reviewRanges(windows, items);

  // A runner of its own, because speech detection for the next window overlaps with the decoding
  // of the current one.
  const auto preparation = std::make_shared<WhisperRunner>(config_);
  preparation->setReviewBudget(budget);
  preparation->minimumProcessTimeout_ = minimumProcessTimeout_;
  {
    // The runner is stored and isPaused_ is read under one hold of the lock. The second lock is
    // taken inside the first: this runner's before the preparation's.
    std::lock_guard lock(processStateLock_);
    semanticPreparationRunner_ = preparation;
    // A pause already in force must reach the preparation's voice-activity run.
    if (isPaused_) {
      std::lock_guard childLock(preparation->processStateLock_);
      preparation->pauseLocked();
    }
  }

  ReviewItemSources sources;
  sources.items = items;
  sources.originalWords = originalWords;
  sources.deepSeekDraft = deepSeekDraft;
  sources.rawSentences = rawSentences;
  sources.semanticCandidateSentences = semanticCandidateSentences;
  sources.preferDeepSeekWording = preferDeepSeekWording;

  // Captures locals of this method by reference and runs on other threads. That holds only because
  // decodeReviewWindows collects every preparation it has started before it returns or throws.
  const PrepareReviewWindow prepare = [&](int index, const std::shared_ptr<CancellationToken>& task) {
    return prepareReviewWindow(index, ranges, mediaURL, *preparation, task);
  };
  return decodeReviewWindows(windows, ranges, sources, *model, budget, prepare, progress);
}

// Cuts one window's clip into a private folder and detects speech in it, on a worker thread. Pause
// and cancel are checked before the work, after the extraction and after the detection.
std::optional<WhisperRunner::PreparedWindow> WhisperRunner::prepareReviewWindow(
    int index, const std::vector<std::optional<ReviewRange>>& ranges, const QString& mediaURL,
    WhisperRunner& preparationRunner, const std::shared_ptr<CancellationToken>& task) const {
  const auto pauseWait = [&] {
    awaitResume();
    CancellationToken::throwIfCancelled(task);
  };
  pauseWait();
  const std::optional<ReviewRange>& range = ranges[static_cast<std::size_t>(index)];
  // Leaves before a folder is created, so a skipped window has nothing to clean up.
  if (!range) return std::nullopt;

  PreparedWindow prepared;
  // Until the record is handed over, the folder goes with any error.
  prepared.directory = std::make_shared<PrivateTemporaryFolder>(PrivateTemporaryFolder::create(
      QStringLiteral("pcr-semantic-full-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
      QStringLiteral("-") + QString::number(index)));
  prepared.clip = prepared.directory->filePath(QStringLiteral("window.wav"));
  // The clip starts at range->start, so times measured in it count from there; decodeReviewWindows
  // adds the offset back to the words.
  AudioExtractor::extract16kWav(mediaURL, prepared.clip, nullptr, AudioExtractor::TimeRange{range->start, range->end},
                                {}, task);
  pauseWait();

  preparationRunner.setTaskCancellation(task);
  try {
    prepared.regions = preparationRunner.speechRegions(prepared.clip);
  } catch (const Error&) {
    // The first decode attempt then detects speech itself.
    prepared.regions.reset();
  }
  // If a cancel ended the detection with an Error that was swallowed above, this check still
  // raises the cancellation.
  pauseWait();
  return prepared;
}

// Works one window ahead: while window w is decoded, window w + 1 is prepared. The next
// preparation starts only after the previous one has been collected, so no two run at once and the
// preparation runner is not used from two threads.
std::vector<WhisperRunner::SemanticAudioRevision> WhisperRunner::decodeReviewWindows(
    const std::vector<std::vector<int>>& windows, const std::vector<std::optional<ReviewRange>>& ranges,
    const ReviewItemSources& sources, const QString& reviewModel, const std::shared_ptr<ProcessingTimeBudget>& budget,
    const PrepareReviewWindow& prepare, const ReviewProgress& progress) {
  const int count = static_cast<int>(windows.size());
  if (count == 0) return {};

  // The preparations' own cancellation: the caller's task cancels it, and so does an
  // error exit of the loop.
  const auto group = CancellationToken::create();
  const auto callerTask = taskCancellation();
  const CancellationToken::Callback followCaller = CancellationToken::onCancel(callerTask, [group] { group->cancel(); });

  const ReviewSleep sleep = reviewSleep_ ? reviewSleep_ : [this](double seconds, const std::shared_ptr<CancellationToken>& task) {
    // Wakes early on a cancel of the task (which fails) or of the runner (whose stop
    // check then ends the review).
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    // The runner's own cancel does not signal the condition variable, so the wait is cut into
    // slices of at most 20 ms and isCancelled() is asked between them. The predicate is constantly
    // false, so a slice ends only by time or by the task's stop token.
    while (std::chrono::steady_clock::now() < until && !isCancelled()) {
      wake.wait_until(lock, CancellationToken::stopToken(task),
                      std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)),
                      [] { return false; });
      CancellationToken::throwIfCancelled(task);
    }
    CancellationToken::throwIfCancelled(task);
  };

  const auto startPreparation = [&](int index) {
    // std::launch::async forces a separate thread; a deferred call would run only inside get() and
    // the overlap with decoding would be lost.
    return std::async(std::launch::async, [&prepare, index, group] { return prepare(index, group); });
  };
  std::future<std::optional<PreparedWindow>> pending = startPreparation(0);

  std::vector<SemanticAudioRevision> revisions;
  try {
    for (int w = 0; w < count; ++w) {
      awaitResume();
      // An error from the preparation is rethrown here and goes straight to the outer handler. The
      // future is then no longer valid, so that handler does not collect it twice.
      std::optional<PreparedWindow> prepared = pending.get();
      if (w + 1 < count) pending = startPreparation(w + 1);

      const std::optional<ReviewRange>& range = ranges[static_cast<std::size_t>(w)];
      bool attached = false;
      std::exception_ptr failure;
      // An error in this block is stored, not passed on, so that the runner is detached, the
      // folder removed and the progress reported before it is rethrown.
      try {
        if (prepared && range) {
          // A copy, so config_ stays as it is. The beam is only ever lowered: 5 becomes 2, while 1
          // stays 1.
          Config childConfig = config_;
          childConfig.model = reviewModel;
          childConfig.accurateModel.reset();
          childConfig.useDTW = false;
          childConfig.beamSize = std::min(config_.beamSize, 2);
          const auto child = std::make_shared<WhisperRunner>(childConfig);
          child->setReviewBudget(budget);
          child->setUseAccurateModel(false);
          child->setCarryContext(false);
          child->minimumProcessTimeout_ = minimumProcessTimeout_;
          const std::vector<int>& list = windows[static_cast<std::size_t>(w)];
          QString previous;
          for (int i = std::max(0, list.front() - kPromptItems); i < list.front(); ++i) {
            previous += sources.items[static_cast<std::size_t>(i)].text;
          }
          child->setPromptOverride(chunkPrompt(promptOverride_.value_or(config_.prompt), previous, kPromptLimit));
          attachChildRunner(child);
          // Set only once attachChildRunner has returned, since the cleanup below resets
          // semanticRescueRunner_ on the strength of it.
          attached = true;

          std::vector<TimedWord> words;
          bool givenUp = false;
          for (int a = 0; a < kAttempts; ++a) {
            awaitResume();
            const double started = uptime();
            bool decodedSuccessfully = false;
            // Captures by reference, so the record shows words, decodedSuccessfully and the
            // elapsed time as they are at the moment of the call.
            const auto writeTiming = [&] {
              const Stats childStats = child->stats();
              emitReviewRecord({{"event", "windowTiming"},
                                {"window", w},
                                {"attempt", a + 1},
                                {"start", range->start},
                                {"end", range->end},
                                {"seconds", uptime() - started},
                                {"vadSeconds", childStats.vadSeconds},
                                {"whisperProcessSeconds", childStats.decodeSeconds},
                                {"chunkCount", childStats.chunkCount},
                                {"threads", childConfig.threads},
                                {"beam", childConfig.beamSize},
                                {"decodedSuccessfully", decodedSuccessfully},
                                {"wordCount", static_cast<int>(words.size())}});
            };
            // The error that ends the review after a failed attempt.
            const auto finalFailure = [&](std::exception_ptr error) -> std::exception_ptr {
              writeTiming();
              // The order sets the precedence: the caller's cancel, then the exceeded budget, and
              // only then the error the attempt itself raised.
              if (CancellationToken::isCancelled(callerTask)) return std::make_exception_ptr(CancellationError());
              if (budget->check().exceeded) return std::make_exception_ptr(RunError::badOutput(QLatin1String(kDeadline)));
              return error;
            };
            try {
              // Only the first attempt uses the prepared speech regions. Later attempts pass none,
              // so a retry does not depend on the regions that led to a failed decode.
              words = child->decodeChunks(prepared->clip,
                                          a == 0 ? prepared->regions : std::optional<std::vector<SpeechRegion>>(), {},
                                          range->end - range->start);
              awaitResume();
              // Set before the test for words, so an attempt that hears nothing is recorded as
              // successful with a wordCount of 0.
              decodedSuccessfully = true;
              if (words.empty()) {
                // An empty result is turned into an error to take the same retry path as a failed
                // decode. On the third attempt it only gives up this window and the review goes
                // on, whereas a third failed decode ends the whole review.
                if (a + 1 < kAttempts) {
                  throw RunError::badOutput(QStringLiteral("Full review returned empty audio evidence"));
                }
                emitReviewRecord({{"event", "emptyEvidenceSkipped"},
                                  {"window", w},
                                  {"attempts", kAttempts},
                                  {"start", range->start},
                                  {"end", range->end}});
                writeTiming();
                givenUp = true;
                break;
              }
              writeTiming();
              break;
            } catch (const RunError& error) {
              if (error.which() == RunError::Case::cancelled) {
                writeTiming();
                throw;
              }
              // The attempt index starts at 0, so 2 is the last one. An exceeded budget ends the
              // review after any attempt, with the deadline as its error.
              if (a + 1 == kAttempts || budget->check().exceeded) std::rethrow_exception(finalFailure(std::current_exception()));
              writeRetryLine(w + 1, count, a + 2, error.message());
              try {
                // Waits 0.5 s after the first attempt and 1.0 s after the second. It listens to
                // group, which the caller's cancel also reaches.
                sleep((a + 1) * 0.5, group);
              } catch (...) {
                writeTiming();
                throw;
              }
              // Written after the wait, so the seconds of a retried attempt include it.
              writeTiming();
            } catch (...) {
              // Errors of other types are not retried. A rethrow from the RunError handler does
              // not land here, so the timing is not written twice.
              std::rethrow_exception(finalFailure(std::current_exception()));
            }
          }

          if (!givenUp) {
            // Moves the words from clip time to media time: 1.5 in a clip that starts at 9.0
            // becomes 10.5.
            for (TimedWord& word : words) {
              word.start += range->start;
              word.end += range->start;
            }
            for (int index : list) {
              if (auto revision = evaluateWindowItem(sources, index, w, words)) revisions.push_back(std::move(*revision));
            }
          }
        }
      } catch (...) {
        failure = std::current_exception();
      }

      if (attached) {
        std::lock_guard lock(processStateLock_);
        semanticRescueRunner_.reset();
      }
      // Removed after each window, whether it succeeded or failed, so at most this clip and the
      // next one exist together.
      if (prepared && prepared->directory) prepared->directory->remove();
      if (progress) progress(w + 1, count);
      if (failure) std::rethrow_exception(failure);
    }
  } catch (...) {
    // Cancelling first keeps the wait below short. The wait itself is needed because the running
    // preparation still uses objects owned by the callers.
    group->cancel();
    if (pending.valid()) {
      try {
        // A window that still arrives takes its folder with it.
        pending.get();
      } catch (...) {
      }
    }
    throw;
  }
  return revisions;
}

}  // namespace vorlane
