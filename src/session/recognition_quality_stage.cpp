// The quality stage of a recognition run: correction from burned-in
// subtitles, proofreading with retries, the proofread wording applied line
// by line, and the audio review of doubtful lines.

#include "core/coalesced_post.h"
#include "session/project_session.h"
#include "session/proofread_reply.h"
#include "session/recognition_run.h"
#include "session/session_async.h"
#include "snapshot/pipeline_error.h"

#include <algorithm>

namespace vorlane {
namespace {

using Stage = PipelineQualityReport::Stage;

// Counts calls, not repeats: the first one and at most two more.
constexpr int kProofreadAttempts = 3;
// At ten seconds each, this allows up to 240 seconds of waiting for a request that is still in
// progress.
constexpr int kInProgressWaits = 24;
constexpr size_t kReviewedSuspects = 8;

// Rethrows to test the type, so the pointer must hold an exception.
bool isCancellationError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CancellationError&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

// Compares the recognized lines with subtitles burned into the picture. That step is left out when
// the run has a script or the media has no known width; the run then goes straight to the pause
// point where the other path also ends.
void RecognitionRun::afterRecognitionStage() {
  ProjectSession* session = session_.data();
  if (!session) return;
  if (!workingReport_.noScript || !mediaFacts_.width) {
    return atPausePoint([self = shared_from_this()] { self->afterCorrectionPause(); });
  }
  session->setProcessingPhase(ProjectSession::ProcessingPhase::qualityReview);
  session->setProgress(std::max(session->progress(), 0.70));
  session->setProgressLabel(QStringLiteral("审 校 字 幕"));

  const QPointer<ProjectSession> guard(session);
  // Reported per frame read: the newest at most every 50 ms, all before the result.
  const auto shown = CoalescedPost<double>::create([guard](const double& fraction) {
    // The guard turns null once the session is destroyed, so late progress is dropped instead of
    // reaching a dead object.
    if (ProjectSession* s = guard.data()) s->applyCorrectionProgress(fraction);
  });
  BurnedSubtitleOCR::Progress progress = [shown](double fraction) { shown->post(fraction); };
  // New characters are written in the task's script where a line's own doesn't tell.
  auto work = [media = captured_.mediaURL, items = workingItems_, progress = std::move(progress),
               task = captured_.task, variant = session->zhVariant()] {
    return BurnedSubtitleOCR::correct(media, items, progress, task, variant);
  };
  // The callback holds the coalescer as well as the run, so it can flush the progress before it
  // looks at the outcome, whether that is a result or an error.
  runOffMainThread(session, std::move(work),
                   [self = shared_from_this(), shown](const Outcome<std::vector<BurnedSubtitleOCR::Change>>& outcome) {
                     shown->finish();
                     if (outcome.error) return self->fail(outcome.error);
                     self->afterBurnedSubtitleCorrection(*outcome.value);
                   });
}

void RecognitionRun::afterBurnedSubtitleCorrection(const std::vector<BurnedSubtitleOCR::Change>& changes) {
  for (const BurnedSubtitleOCR::Change& change : changes) {
    // A change naming a line outside the items is dropped before it can index the vector or enter
    // the report.
    if (change.itemIndex < 0 || change.itemIndex >= int(workingItems_.size())) continue;
    workingItems_[size_t(change.itemIndex)].text = change.replacement;
    // The report takes the original wording from the change itself, as the line's text has just
    // been overwritten.
    workingReport_.semanticCorrections.push_back({change.itemIndex, change.original, change.replacement});
  }
  // A cancelled scan's partial changes go with the run at this wait.
  atPausePoint([self = shared_from_this()] { self->afterCorrectionPause(); });
}

void RecognitionRun::afterCorrectionPause() {
  ProjectSession* session = session_.data();
  if (!session) return;
  // With a script there is no proofreading. The corrected lines are passed on as a set, so a line
  // corrected twice is protected once.
  if (!workingReport_.noScript) {
    std::set<int> corrected;
    for (const auto& change : workingReport_.semanticCorrections) corrected.insert(change.itemIndex);
    return resegmentWithScript(std::move(corrected));
  }
  if (!captured_.proofreader) return fail(std::make_exception_ptr(PipelineError::semanticReviewUnavailable()));

  session->setProcessingPhase(ProjectSession::ProcessingPhase::qualityReview);
  session->setProgress(std::max(session->progress(), 0.79));
  session->startQualityTicker(QStringLiteral("理 解 全 文 语 境"), 0.86);
  // A snapshot of the lines as they are sent. Retries send the same sentences, and the reply's
  // positions, the candidate lists and the audio review all refer to this list, so it must not
  // change until the stage is over.
  sentSentences_.clear();
  for (const SubtitleItem& item : workingItems_) sentSentences_.push_back(item.text);
  proofread(0, 0);
}

// Makes one call. The two counters travel as arguments from call to call: attempt counts transient
// failures, inProgressWaits the waits for a request that is still running.
void RecognitionRun::proofread(int attempt, int inProgressWaits) {
  ProjectSession* session = session_.data();
  if (!session) return;
  // Checked at the head because this is entered again after each wait.
  if (captured_.task->isCancelled()) return failQualityStage(std::make_exception_ptr(CancellationError()));
  // Read afresh for every call: the user may switch it meanwhile.
  const QString dialect = session->dialectOutput() == ProjectSession::DialectOutput::mandarin
                              ? QStringLiteral("mandarin")
                              : QStringLiteral("preserve");
  // The request ID is the same in each attempt, so a repeat is sent under the ID of the call it
  // follows.
  auto work = [translator = *captured_.proofreader, sentences = sentSentences_, requestID = requestID_, dialect,
               task = captured_.task] { return translator.proofreadChinese(sentences, requestID, dialect, task); };
  runOffMainThread(session, std::move(work),
                   [self = shared_from_this(), attempt, inProgressWaits](
                       const Outcome<Translator::ProofreadResult>& outcome) {
                     // The counters are handed on unchanged; afterProofreadFailure decides which
                     // of them goes up.
                     if (outcome.error) return self->afterProofreadFailure(outcome.error, attempt, inProgressWaits);
                     self->afterProofread(*outcome.value);
                   });
}

void RecognitionRun::afterProofreadFailure(std::exception_ptr error, int attempt, int inProgressWaits) {
  // Cancellation is settled before the error is classified. A cancelled task may surface as some
  // other error, and a transient one would otherwise start another attempt.
  if (isCancellationError(error) || captured_.task->isCancelled())
    return failQualityStage(std::make_exception_ptr(CancellationError()));
  const ProofreadFailure failure = classifyProofreadFailure(error);
  auto self = shared_from_this();
  // Leaves the attempt number alone, so long waits don't use up retries. Once the waits are spent,
  // the failure isn't transient either and ends the stage below.
  if (failure == ProofreadFailure::inProgress && inProgressWaits < kInProgressWaits) {
    return waitOnClock(std::chrono::seconds(10),
                       [self, attempt, inProgressWaits] { self->proofread(attempt, inProgressWaits + 1); });
  }
  // The delay grows with the attempt: 500 ms after the first failure, 1000 ms after the second. A
  // third failure has attempt + 1 equal to 3 and is passed on.
  if (failure == ProofreadFailure::transient && attempt + 1 < kProofreadAttempts) {
    return waitOnClock(std::chrono::milliseconds(500 * (attempt + 1)),
                       [self, attempt, inProgressWaits] { self->proofread(attempt + 1, inProgressWaits); });
  }
  failQualityStage(error);
}

// Runs next after the delay unless the task is cancelled first, in which case the stage fails with
// a cancellation at once instead of sitting out the rest of the delay.
void RecognitionRun::waitOnClock(std::chrono::milliseconds delay, std::function<void()> next) {
  ProjectSession* session = session_.data();
  if (!session) return;
  // Whichever comes first, the time or a cancel, decides; the other then
  // does nothing.
  struct Wait {
    // Set by the side that decides and checked first by the other, so next and the cancellation
    // can't both run.
    bool settled = false;
    ScheduledTask timer;
    std::optional<CancellationToken::Callback> onCancel;
  };
  auto wait = std::make_shared<Wait>();
  auto self = shared_from_this();
  wait->timer = session->scheduler().after(
      delay,
      [self, wait, next = std::move(next)] {
        if (wait->settled) return;
        wait->settled = true;
        // Drops the cancel callback before going on, since the wait is over and a later cancel is
        // no longer its business.
        wait->onCancel.reset();
        // The task may have been cancelled with the posted handler not yet run. The cancellation
        // then wins although the time came first.
        if (self->captured_.task->isCancelled())
          return self->failQualityStage(std::make_exception_ptr(CancellationError()));
        next();
      },
      session);
  const QPointer<ProjectSession> guard(session);
  // The wait owns the cancel callback. A strong pointer inside that callback would make the wait
  // own itself, and it would not be freed.
  const std::weak_ptr<Wait> weakWait = wait;
  wait->onCancel.emplace(captured_.task->stopToken(), std::function<void()>([guard, self, weakWait] {
    // The callback runs wherever the cancel is raised, so it only posts. The flag, the timer and
    // the run are then touched on the main thread.
    postToMainThread<ProjectSession>(guard, [self, weakWait](ProjectSession&) {
      const auto pending = weakWait.lock();
      if (!pending || pending->settled) return;
      pending->settled = true;
      pending->timer.cancel();
      self->failQualityStage(std::make_exception_ptr(CancellationError()));
    });
  }));
}

void RecognitionRun::afterProofread(Translator::ProofreadResult reply) {
  ProjectSession* session = session_.data();
  if (!session) return;
  // Everything from here on matches sentences to lines by position, so a reply with a different
  // count is refused as a whole.
  if (reply.sentences.size() != sentSentences_.size())
    return failQualityStage(std::make_exception_ptr(Translator::TranslateError::badResponse()));
  workingReport_.completedStages.insert(Stage::semanticReview);

  std::set<int> suspects(reply.suspectIndices.begin(), reply.suspectIndices.end());
  // Suspects come from two sources, the reply and the recognition itself; the set merges lines
  // named by both.
  suspects.insert(workingReport_.semanticSuspects.begin(), workingReport_.semanticSuspects.end());
  // Full rescue nominates each line, but the filter below still applies, so lines without a
  // numeric risk or a reduplication candidate drop out again unless repair adds them later.
  if (session->runSwitch(QStringLiteral("VORL_ENABLE_FULL_RESCUE")) == QLatin1String("1"))
    for (int i = 0; i < int(workingItems_.size()); ++i) suspects.insert(i);
  QStringList texts;
  for (const SubtitleItem& item : workingItems_) texts.push_back(item.text);
  reviewSuspects_ = reviewableSuspects(suspects, texts);
  // Kept as a member because the audio review needs its sentences and afterReview its punctuation.
  reply_ = std::move(reply);

  // Copies go to the worker, so generating candidates doesn't read members of the run.
  auto work = [sentences = sentSentences_, proofread = reply_.sentences, candidates = reply_.candidateSentences,
               suspects = reviewSuspects_] {
    return reviewCandidateSentences(sentences, proofread, candidates, suspects);
  };
  runOffMainThread(session, std::move(work), [self = shared_from_this()](const Outcome<std::vector<QStringList>>& o) {
    if (o.error) return self->failQualityStage(o.error);
    self->applyReply(*o.value);
  });
}

// Writes the accepted wording into the lines, gathers the doubtful ones and decides whether the
// audio has to be heard again.
void RecognitionRun::applyReply(std::vector<QStringList> candidateLists) {
  ProjectSession* session = session_.data();
  if (!session) return;
  candidateLists_ = std::move(candidateLists);
  const bool mandarin = session->dialectOutput() == ProjectSession::DialectOutput::mandarin;
  const ProofreadApplication applied = applyProofreadReply(sentSentences_, reply_, mandarin);
  for (size_t i = 0; i < workingItems_.size() && i < size_t(applied.texts.size()); ++i)
    workingItems_[i].text = applied.texts[qsizetype(i)];
  workingReport_.semanticCorrections.insert(workingReport_.semanticCorrections.end(), applied.changes.begin(),
                                            applied.changes.end());
  std::vector<int>& doubted = workingReport_.semanticSuspects;
  for (const int line : applied.repairedLines) {
    // A line may already be listed from recognition. The search avoids a second entry, and the
    // sort below restores ascending order after the appends.
    if (std::find(doubted.begin(), doubted.end(), line) == doubted.end()) doubted.push_back(line);
    // Repaired lines are added after the filter in afterProofread, so they qualify for review
    // without a numeric risk or reduplication candidate.
    reviewSuspects_.insert(line);
  }
  std::sort(doubted.begin(), doubted.end());

  const bool fullRescue = session->runSwitch(QStringLiteral("VORL_ENABLE_FULL_RESCUE")) == QLatin1String("1");
  // The two switches have opposite defaults: full rescue needs an explicit "1", while numeric
  // rescue is on unless set to "0". Unset, both together still allow the audio review.
  const bool numericRescue = session->runSwitch(QStringLiteral("VORL_ENABLE_NUMERIC_RESCUE")) != QLatin1String("0");
  if (!reviewSuspects_.empty() && (fullRescue || numericRescue)) return reviewAudio();

  // With nothing to hear again, both stages count as completed and the run continues through the
  // same path with no revisions.
  workingReport_.completedStages.insert(Stage::semanticReview);
  workingReport_.completedStages.insert(Stage::fullRescue);
  session->stopQualityTicker();
  afterReview({});
}

void RecognitionRun::reviewAudio() {
  ProjectSession* session = session_.data();
  if (!session) return;
  // A local shared pointer, later copied into the call, keeps the engine alive while the worker
  // uses it.
  const std::shared_ptr<WhisperRunner> whisper = session->whisper;
  if (!whisper) return failQualityStage(std::make_exception_ptr(PipelineError::fullRescueUnavailable()));
  session->setProgress(std::max(session->progress(), 0.87));
  session->startQualityTicker(QStringLiteral("复 核 可 疑 片 段"), 0.97);

  std::vector<int> suspects(reviewSuspects_.begin(), reviewSuspects_.end());
  // The set is ordered, so the cut keeps the lowest line numbers: of eleven suspects, the first
  // eight in the text are heard and the other three remain in the report if listed there.
  if (suspects.size() > kReviewedSuspects) suspects.resize(kReviewedSuspects);
  const QPointer<ProjectSession> guard(session);
  WhisperRunner::ReviewProgress progress = [guard](int done, int total) {
    // Progress may be reported from the worker, so it is posted to the main thread before it
    // touches the session.
    postToMainThread<ProjectSession>(guard,
                                     [done, total](ProjectSession& s) { s.applyAudioReviewProgress(done, total); });
  };
  AudioReviewCall call;
  call.whisper = whisper;
  call.mediaURL = captured_.mediaURL;
  // The lines with the reply already applied, whereas sent below holds their wording from before
  // it; the review gets both.
  call.items = workingItems_;
  call.words = words_;
  call.suspectIndices = std::move(suspects);
  call.proofread = reply_.sentences;
  call.sent = sentSentences_;
  call.candidateLists = candidateLists_;
  call.preferProofreadWording = session->dialectOutput() == ProjectSession::DialectOutput::mandarin;
  call.progress = std::move(progress);
  // A review supplied by the services replaces the engine's own and is given the same call.
  auto review = session->services().reviewAudio;
  auto work = [call = std::move(call), review] {
    try {
      if (review) return review(call);
      return call.whisper->rescueSemanticSuspects(call.mediaURL, call.items, call.words, call.suspectIndices,
                                                  call.proofread, call.sent, call.candidateLists,
                                                  call.preferProofreadWording, std::nullopt, call.progress);
    } catch (const CancellationError&) {
      // Passed through unwrapped: inside a PipelineError, failQualityStage would no longer
      // recognize it as a cancellation and would report a failed stage.
      throw;
    } catch (...) {
      // The wrapper marks the error as belonging to the audio review, which is how
      // failQualityStage tells it from a proofreading failure.
      throw PipelineError::fullRescueFailed(std::current_exception());
    }
  };
  runOffMainThread(session, std::move(work),
                   [self = shared_from_this()](const Outcome<std::vector<WhisperRunner::SemanticAudioRevision>>& o) {
                     if (o.error) return self->failQualityStage(o.error);
                     self->afterReview(*o.value);
                   });
}

// The common exit for failures of proofreading, of the waits and of the audio review. It stops the
// ticker, names the failed stage in the report and publishes that before the run fails.
void RecognitionRun::failQualityStage(std::exception_ptr error) {
  ProjectSession* session = current();
  if (session) session->stopQualityTicker();
  // A superseded or cancelled run leaves the session's report as it is and fails with a plain
  // cancellation.
  if (!session || isCancellationError(error)) return fail(std::make_exception_ptr(CancellationError()));
  try {
    std::rethrow_exception(error);
  } catch (const PipelineError& e) {
    // Audio review errors already carry their own case and are passed on unchanged. Other
    // PipelineErrors leave the try block and are treated like the rest.
    if (e.errorCase() == PipelineError::Case::fullRescueFailed ||
        e.errorCase() == PipelineError::Case::fullRescueUnavailable) {
      workingReport_.failedStage = Stage::fullRescue;
      session->setReport(workingReport_);
      return fail(error);
    }
  } catch (...) {
  }
  // Whatever is left counts as a failed semantic review, with the cause kept inside the new error.
  // A reply with the wrong number of sentences, for instance, ends here.
  workingReport_.semanticReviewFailed = true;
  workingReport_.failedStage = Stage::semanticReview;
  session->setReport(workingReport_);
  fail(std::make_exception_ptr(PipelineError::semanticReviewFailed(error)));
}

}  // namespace vorlane
