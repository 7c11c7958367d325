#pragma once

#include "core/e2e_environment.h"
#include "core/media_probe.h"
#include "core/pipeline_types.h"
#include "core/timed_word.h"
#include "engines/whisper_runner.h"
#include "repair/burned_subtitle_ocr.h"
#include "service/translator.h"
#include "session/proofread_reply.h"
#include "session/session_services.h"
#include "snapshot/recognition_checkpoint.h"
#include "stores/model_store.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <optional>
#include <vector>

namespace vorlane {

class CancellationToken;
class ProjectSession;

// The model files of a run.
struct RecognitionModelSet {
  QString vadModel;
  QString model;
  std::optional<QString> accurateModel;
  std::optional<QString> semanticRescueModel;
};

// "ggml-silero-v5.1.2" and "ggml-small-q5_1" (ModelNotReadyError when
// either is missing), the turbo or else the full large model as the accurate
// one, and the full one for the semantic rescue only beside the turbo.
RecognitionModelSet resolveRecognitionModels(const ModelStore::Locations& locations);

// A whisper tool ("whisper-cli", "whisper-vad-speech-segments"): the first
// executable file under the runtime root (VORL_RUNTIME_ROOT as given, else
// the resources' "runtime"), the resources folder, then PATH.
std::optional<QString> findRecognizerTool(const QString& name, const QString& resourceDirectory,
                                          const EnvironmentSnapshot& environment);

// The media identity: the lower-case hex SHA-256 of the compact JSON array
// of the ten strings ("/" written as "\/").
QString mediaIdentity(const QStringList& parts);
// The ten strings: the cleaned media path, its size and modification time
// (seconds since 1970, shortest form), the script, the glossary, follow
// speech, the variant, the dialect output and the line budget. Throws when
// the file's attributes cannot be read.
QStringList mediaIdentityParts(const QString& mediaPath, const QString& scriptText, const QString& glossary,
                               bool followSpeech, PipelineZhVariant variant, const QString& dialectOutput, int target,
                               int hardMax);

// The end-to-end fixture words: none unless the local end-to-end test
// environment names a file in VORL_E2E_ASR_FIXTURE; throws when it cannot be
// read or is not a JSON array of timed words.
std::optional<std::vector<TimedWord>> loadE2EASRFixture(const EnvironmentSnapshot& environment);

// With one proofread sentence per line: a line whose content (scalars
// without punctuation and white space) is that of its proofread sentence,
// and not empty, takes the sentence as written.
std::vector<SubtitleItem> adoptProofreadPunctuation(std::vector<SubtitleItem> items, const QStringList& proofread);

// One recognition run of a session, from start() to its end: a chain of
// steps on the main thread with the blocking work (reading and probing,
// recognition, re-cuts, pause waits) on workers. Holds the session weakly;
// every failure ends through ProjectSession::handleRunFailure.
class RecognitionRun : public std::enable_shared_from_this<RecognitionRun> {
 public:
  // What start() hands the run.
  struct Captured {
    QString mediaURL;
    std::optional<RecognitionCheckpoint> startCheckpoint;
    QUuid generation;
    std::optional<Translator> proofreader;
    std::shared_ptr<CancellationToken> task;
  };

  static void launch(ProjectSession& session, Captured captured);

 private:
  struct Prepared;

  RecognitionRun(ProjectSession& session, Captured captured);

  void begin();
  void afterPreparation(Prepared prepared);
  void recognize();
  void afterRecognition(PipelineProcessResult result);
  void afterRecut(std::vector<SubtitleItem> recut);
  void atPausePoint(std::function<void()> next);
  void afterRecognitionStage();

  // The quality stage (recognition_quality_stage.cpp).
  void afterBurnedSubtitleCorrection(const std::vector<BurnedSubtitleOCR::Change>& changes);
  void afterCorrectionPause();
  void proofread(int attempt, int inProgressWaits);
  void afterProofreadFailure(std::exception_ptr error, int attempt, int inProgressWaits);
  void afterProofread(Translator::ProofreadResult reply);
  void applyReply(std::vector<QStringList> candidateLists);
  void reviewAudio();
  // The stage's failure rule: the ticker stops, the report says which stage
  // failed (published), and the run ends.
  void failQualityStage(std::exception_ptr error);
  // Waits on the session's clock, then goes on unless the run was cancelled.
  void waitOnClock(std::chrono::milliseconds delay, std::function<void()> next);

  // Re-segmentation and completion (recognition_completion.cpp).
  void resegmentWithScript(std::set<int> correctedLines);
  void afterReview(std::vector<WhisperRunner::SemanticAudioRevision> revisions);
  void resegment(std::set<int> protectedLines, bool preserveSourceBoundaries, bool withoutScript);
  void afterResegmentation(RecutResult result, bool withoutScript);
  void afterPreviewFrame(QImage frame);
  void finish();
  // The default subtitle position, clamped to the frame of the new media.
  static void placeSubtitleBlock(ProjectSession& session);
  void fail(std::exception_ptr error);
  // The session while it exists and this run is current; null otherwise.
  ProjectSession* current() const;
  std::shared_ptr<WhisperRunner> makeWhisperRunner(const RecognitionModelSet& models) const;

  QPointer<ProjectSession> session_;
  Captured captured_;
  QString resourceDirectory_;
  QString scriptText_;
  std::optional<std::vector<TimedWord>> fixtureWords_;
  std::optional<RecognitionModelSet> models_;
  QString whisperCLI_;
  QString vadCLI_;
  MediaProbe::Info probed_;
  QString identity_;
  std::optional<RecognitionCheckpoint> reusable_;
  QString requestID_;
  PipelineInputs inputs_;

  // Working values from the recognition on.
  PipelineProcessResult result_;
  int target_ = 18;
  int hardMax_ = 18;
  std::vector<SubtitleItem> workingItems_;
  PipelineQualityReport workingReport_;
  std::vector<TimedWord> words_;
  MediaProbe::Info mediaFacts_;

  // The quality stage's values.
  QStringList sentSentences_;
  Translator::ProofreadResult reply_;
  std::set<int> reviewSuspects_;
  std::vector<QStringList> candidateLists_;
  std::vector<ContextualASRCorrector::Change> savedCorrections_;
  std::set<int> suspectSet_;
};

}  // namespace vorlane
