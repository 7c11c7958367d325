/*
 * Takes one recognition from reading its inputs to the raw subtitle track, as a chain of
 * main-thread steps that hand blocking work to workers and continue in callbacks. begin()
 * prepares, then afterPreparation() chooses between fixture words, a matching checkpoint and a
 * real recognition. These three routes meet in afterRecognition(), which stores a checkpoint and
 * starts the re-cut. Steps pass values on through the run's fields, while the jobs started here
 * work on copies. Each step looks the session up again after a wait, because it may have been
 * destroyed, cancelled or given a newer run.
 */
#include "session/recognition_run.h"

#include "core/application_resources.h"
#include "core/coalesced_post.h"
#include "core/script_reader.h"
#include "engines/sense_voice_runner.h"
#include "engines/whisper_runner.h"
#include "platform/digest/sha256.h"
#include "platform/language/task_words.h"
#include "segmentation/segmenter/subtitle_timing_refiner.h"
#include "session/project_session.h"
#include "session/session_async.h"
#include "snapshot/pipeline_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <charconv>
#include <cmath>

namespace vorlane {
namespace {

// Appended to the default prompt when the dialect output is mandarin; the leading space keeps it
// apart from the text before it.
const QString kDialectPromptSuffix = QStringLiteral(" 粤语按原意输出自然简体普通话；英文原样保留。");

// These names are hashed into the media identity, so changing one makes checkpoints stored for
// that variant stop matching. The return after the switch covers a value outside the enumerators.
QString zhVariantRaw(PipelineZhVariant variant) {
  switch (variant) {
    case PipelineZhVariant::auto_: return QStringLiteral("auto");
    case PipelineZhVariant::simplified: return QStringLiteral("simplified");
    case PipelineZhVariant::traditional: return QStringLiteral("traditional");
  }
  return QStringLiteral("auto");
}

// The shortest decimal form that reads back as the same double, always with
// a fraction part or an exponent ("1700000000.0").
QString shortestDecimal(double value) {
  char buffer[64];
  // Without a format argument to_chars picks the shorter of fixed and scientific notation, and 64
  // bytes hold any such double. 1700000001 comes out as "1700000001" and gets ".0" below, while
  // 0.5 already has a point and stays as it is.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  QString text = QString::fromLatin1(buffer, ec == std::errc() ? int(end - buffer) : 0);
  // An e marks an exponent, as in 1e+22, and n or i marks nan or inf; none of these may get a
  // fraction appended.
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')) &&
      !text.contains(QLatin1Char('i')))
    text += QStringLiteral(".0");
  return text;
}

// Thrown when stat fails, with the path in the message; afterPreparation() catches it and ends the
// run through fail().
class FileAttributesError : public Error {
 public:
  explicit FileAttributesError(const QString& path)
      : Error("FileAttributesError", "unreadable", QStringLiteral("无法读取媒体文件信息：") + path) {}
};

bool isExecutableFile(const QString& path) {
  // The permission alone is not enough, because a directory normally has its execute bit set too.
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

// The default when the services supply no recognize function. It runs on a worker and builds its
// Pipeline per call, so whatever it needs from the session has to travel in the call.
PipelineProcessResult processWithPipeline(const RecognitionCall& call) {
  const Pipeline pipeline(call.whisper, call.senseVoice);
  return pipeline.process(call.inputs, call.mode, call.variant, Pipeline::LineBudget{call.target, call.hardMax},
                          PipelineAblation::full, call.pauseGate, call.onPhase, call.cancel);
}

// Restart resolution and contextual correction on, no flatness function.
RealignedLines realignWithPipeline(const QString& scriptText, const std::vector<TimedWord>& words,
                                   PipelineAlignMode mode, PipelineZhVariant variant, int target, int hardMax) {
  return Pipeline::realign(scriptText, words, mode, variant, Pipeline::LineBudget{target, hardMax},
                           PipelineAblation::full, 0, true);
}

}  // namespace

RecognitionModelSet resolveRecognitionModels(const ModelStore::Locations& locations) {
  const auto vad = ModelStore::resolve(QStringLiteral("ggml-silero-v5.1.2"), locations);
  const auto small = ModelStore::resolve(QStringLiteral("ggml-small-q5_1"), locations);
  // Only these two models are required. With neither large model present, the accurate and rescue
  // fields both stay empty and the run goes on.
  if (!vad || !small) throw ProjectSession::ModelNotReadyError();
  const auto turbo = ModelStore::resolve(QStringLiteral("ggml-large-v3-turbo-q5_0"), locations);
  const auto full = ModelStore::resolve(QStringLiteral("ggml-large-v3-q5_0"), locations);
  RecognitionModelSet models{*vad, *small, turbo ? turbo : full, std::nullopt};
  if (turbo) models.semanticRescueModel = full;
  return models;
}

std::optional<QString> findRecognizerTool(const QString& name, const QString& resourceDirectory,
                                          const EnvironmentSnapshot& environment) {
  // An empty variable counts as unset. A relative value is made absolute against the current
  // directory, unlike a relative PATH entry, which is dropped.
  const QString rootVariable = environment.value(QStringLiteral("VORL_RUNTIME_ROOT"));
  const QString runtimeRoot = rootVariable.isEmpty() ? QDir(resourceDirectory).filePath(QStringLiteral("runtime"))
                                                     : QFileInfo(rootVariable).absoluteFilePath();
  QStringList folders{runtimeRoot, resourceDirectory};
  for (const QString& entry : environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    // A relative PATH entry would mean the current directory: never.
    if (QDir::isAbsolutePath(entry)) folders.push_back(entry);
  }
  for (const QString& folder : folders) {
    const QString candidate = QDir(folder).filePath(name);
    if (isExecutableFile(candidate)) return QDir::cleanPath(candidate);
  }
  return std::nullopt;
}

QString mediaIdentity(const QStringList& parts) {
  nlohmann::json array = nlohmann::json::array();
  // The array keeps the borders between parts: "ab", "c" and "a", "bc" hash differently, which
  // plain joining would not achieve.
  for (const QString& part : parts) array.push_back(part.toStdString());
  // Slashes occur only inside the strings, where "\/" is their escape.
  QByteArray bytes = QByteArray::fromStdString(array.dump());
  // For the parts "/a/b" and "12" the hashed bytes are ["\/a\/b","12"]. The escaping is part of
  // the digest, so leaving it out would change the identity of every media path.
  bytes.replace("/", "\\/");
  return QString::fromLatin1(sha256(bytes).toHex());
}

// Number, order and spelling of the parts all enter the hash, so a change to any of them makes
// earlier checkpoints unusable and the media is recognised again. A file that was merely touched
// also counts as changed, through its modification time.
QStringList mediaIdentityParts(const QString& mediaPath, const QString& scriptText, const QString& glossary,
                               bool followSpeech, PipelineZhVariant variant, const QString& dialectOutput, int target,
                               int hardMax) {
  struct stat attributes {};
  if (::stat(QFile::encodeName(mediaPath).constData(), &attributes) != 0) throw FileAttributesError(mediaPath);
  // Near 1.7e9 a double moves in steps of about 0.24 microseconds, so the nanoseconds survive only
  // to that precision; an unchanged file still gives the same value each time.
  const double modified = double(attributes.st_mtim.tv_sec) + double(attributes.st_mtim.tv_nsec) / 1e9;
  // The path is made absolute and tidied, but symbolic links are not resolved, so one file reached
  // by two paths has two identities.
  return {QDir::cleanPath(QFileInfo(mediaPath).absoluteFilePath()),
          QString::number(qint64(attributes.st_size)),
          std::isfinite(modified) ? shortestDecimal(modified) : QStringLiteral("0.0"),
          scriptText,
          glossary,
          followSpeech ? QStringLiteral("true") : QStringLiteral("false"),
          zhVariantRaw(variant),
          dialectOutput,
          QString::number(target),
          QString::number(hardMax)};
}

// An empty optional means no fixture, and the run goes on to a checkpoint or a real recognition. A
// file holding [] gives a set optional with no words, which still takes the fixture route.
std::optional<std::vector<TimedWord>> loadE2EASRFixture(const EnvironmentSnapshot& environment) {
  if (!isLocalE2ETestEnvironment(environment)) return std::nullopt;
  const auto path = e2eFileURL(QStringLiteral("VORL_E2E_ASR_FIXTURE"), environment);
  if (!path) return std::nullopt;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly))
    throw Error("E2EASRFixture", "unreadable", QStringLiteral("无法读取识别结果文件：") + *path);
  const QByteArray bytes = file.readAll();
  try {
    // Malformed text and a top-level value that is not an array both throw exceptions derived from
    // json::exception, so one handler covers parsing and conversion.
    return nlohmann::json::parse(bytes.begin(), bytes.end()).get<std::vector<TimedWord>>();
  } catch (const nlohmann::json::exception& e) {
    throw Error("E2EASRFixture", "invalidJSON",
                QStringLiteral("识别结果文件格式错误：") + QString::fromUtf8(e.what()));
  }
}

// What the first worker brings back (steps of reading and probing).
struct RecognitionRun::Prepared {
  QString scriptText;
  std::optional<std::vector<TimedWord>> fixtureWords;
  // Empty exactly when fixtureWords is set; afterPreparation() relies on that when it dereferences
  // models_.
  std::optional<RecognitionModelSet> models;
  QString whisperCLI;
  QString vadCLI;
  MediaProbe::Info probed;
};

RecognitionRun::RecognitionRun(ProjectSession& session, Captured captured)
    : session_(&session), captured_(std::move(captured)) {}

void RecognitionRun::launch(ProjectSession& session, Captured captured) {
  // The constructor is private, which rules out make_shared. A shared owner must exist before
  // begin(), which calls shared_from_this(); from then on the pending callbacks keep the run
  // alive, and it is freed with the last of them.
  std::shared_ptr<RecognitionRun> run(new RecognitionRun(session, std::move(captured)));
  // A task on the main thread: it begins once start() has returned.
  QMetaObject::invokeMethod(&session, [run] { run->begin(); }, Qt::QueuedConnection);
}

// A non-null result means this run may still write to the session. It holds for the present
// main-thread step only: after a wait the step must ask again, since the generation may have moved
// on.
ProjectSession* RecognitionRun::current() const {
  ProjectSession* session = session_.data();
  if (!session || captured_.task->isCancelled() || session->runGeneration != captured_.generation) return nullptr;
  return session;
}

// Hands over the run's own generation with the error, so a late failure can be told from one of a
// newer run. Once the session is gone it does nothing, so callers need not check first.
void RecognitionRun::fail(std::exception_ptr error) {
  if (ProjectSession* session = session_.data()) session->handleRunFailure(std::move(error), captured_.generation);
}

void RecognitionRun::begin() {
  ProjectSession* session = session_.data();
  if (!session) return;
  const SessionServices& services = session->services();
  resourceDirectory_ = services.resourceDirectory ? *services.resourceDirectory
                                                  : ApplicationResources::resourceDirectory().value_or(
                                                        ApplicationResources::resourceDirectoryPath());

  // Reading the script, the fixture and the models and probing the media
  // block: one job off the main thread, in the run's order.
  const std::optional<QString> scriptURL = session->scriptURL();
  // Session values are copied here, on the main thread, because the worker must not reach into a
  // session that can change or be destroyed meanwhile.
  const QString pasted = session->pastedScript();
  const EnvironmentSnapshot environment = session->environment();
  const ModelStore::Locations locations{ModelStore::directory(), resourceDirectory_};
  const QString resources = resourceDirectory_;
  const QString media = captured_.mediaURL;
  auto probe = services.probe ? services.probe : std::function<MediaProbe::Info(const QString&)>(&MediaProbe::probe);
  auto work = [scriptURL, pasted, environment, locations, resources, media, probe]() {
    Prepared prepared;
    // The order decides which failure is reported: an unreadable script comes before a missing
    // model, and both before media that cannot be probed. A script file wins over pasted text,
    // which is taken as it stands.
    prepared.scriptText = scriptURL ? ScriptReader::clean(ScriptReader::readRaw(*scriptURL)) : pasted;
    prepared.fixtureWords = loadE2EASRFixture(environment);
    const auto cli = findRecognizerTool(QStringLiteral("whisper-cli"), resources, environment);
    const auto vad = findRecognizerTool(QStringLiteral("whisper-vad-speech-segments"), resources, environment);
    // Fixture words stand in for the recognition, so models and tools are demanded only without
    // them.
    if (!prepared.fixtureWords) {
      prepared.models = resolveRecognitionModels(locations);
      if (!cli || !vad) throw ProjectSession::ModelNotReadyError();
    }
    // The fallback is reached only with a fixture, since the check above has thrown otherwise. It
    // names the expected place in the resources folder even if no tool is there.
    prepared.whisperCLI = cli.value_or(QDir(resources).filePath(QStringLiteral("whisper-cli")));
    prepared.vadCLI = vad.value_or(QDir(resources).filePath(QStringLiteral("whisper-vad-speech-segments")));
    prepared.probed = probe(media);
    return prepared;
  };
  // The captured shared pointer keeps the run alive while the job works. An Outcome carries an
  // error or a value, so the value is dereferenced only after the error check.
  runOffMainThread(session, std::move(work), [self = shared_from_this()](const Outcome<Prepared>& outcome) {
    if (outcome.error) return self->fail(outcome.error);
    self->afterPreparation(*outcome.value);
  });
}

// Reads whisperCLI_ and vadCLI_, so afterPreparation() has to store them before the first call.
// The runner gets the run's own cancellation token, so cancelling the run reaches it too.
std::shared_ptr<WhisperRunner> RecognitionRun::makeWhisperRunner(const RecognitionModelSet& models) const {
  WhisperRunner::Config config(whisperCLI_, vadCLI_, models.model, models.vadModel, models.accurateModel,
                               models.semanticRescueModel);
  config.accurateBeamSizeOverride = std::nullopt;
  config.useGPU = false;
  auto runner = std::make_shared<WhisperRunner>(std::move(config));
  runner->setTaskCancellation(captured_.task);
  return runner;
}

void RecognitionRun::afterPreparation(Prepared prepared) {
  ProjectSession* session = current();
  // Superseded while probing: the newer run owns the media fields and runners.
  if (!session) return fail(std::make_exception_ptr(CancellationError()));
  scriptText_ = std::move(prepared.scriptText);
  fixtureWords_ = std::move(prepared.fixtureWords);
  models_ = std::move(prepared.models);
  whisperCLI_ = prepared.whisperCLI;
  vadCLI_ = prepared.vadCLI;
  probed_ = prepared.probed;

  session->mediaInfo = probed_;
  if (probed_.width && probed_.height) session->setResolution(ResolutionChoice::nearest(*probed_.width, *probed_.height));

  // The budget is part of the identity: a checkpoint stored under 16 and 18 does not match a run
  // with 18 and 18.
  const LineMetrics::Budget budget = session->lineBudget();
  try {
    identity_ = mediaIdentity(mediaIdentityParts(captured_.mediaURL, scriptText_, session->glossary(),
                                                 session->followSpeech(), session->zhVariant(),
                                                 ProjectSession::rawValue(session->dialectOutput()), budget.target,
                                                 budget.hardMax));
  } catch (...) {
    return fail(std::current_exception());
  }
  const auto& start = captured_.startCheckpoint;
  // A checkpoint for other media or settings is left aside without an error, and the run
  // recognises afresh.
  if (start && start->identity == identity_) reusable_ = start;

  if (session->e2eFileURL(QStringLiteral("VORL_E2E_RESTORE"))) {
    session->writeDiagnostic(QStringLiteral("VORL E2E: restore checkpoint expected=") +
                             (start ? start->identity : QStringLiteral("none")) + QStringLiteral(" current=") +
                             identity_ + QLatin1Char('\n'));
    // A requested restore is stricter: a checkpoint that does not match ends the run instead of
    // falling back to a new recognition. With no checkpoint at all the run continues.
    if (start && !reusable_)
      return fail(std::make_exception_ptr(PipelineError::restoredRecognitionCheckpointMismatch()));
  }
  // A resumed run keeps the ID of the recognition it continues. A new one is a UUID without braces
  // or dashes, 32 upper-case hex digits.
  requestID_ = reusable_ ? reusable_->requestID
                         : QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toUpper();

  const QFileInfo mediaFile(captured_.mediaURL);
  // The base name loses only its last suffix: /a/talk.v2.mp4 gives the folder /a and the name
  // talk.v2.
  inputs_ = PipelineInputs(captured_.mediaURL, scriptText_, mediaFile.absolutePath(), mediaFile.completeBaseName());
  inputs_.glossary = session->glossary();
  session->lastInputs = inputs_;
  session->lastMode = session->followSpeech() ? PipelineAlignMode::hybrid : PipelineAlignMode::strict;

  session->mediaInfo = probed_;
  if (probed_.fps && *probed_.fps > 0) session->setFrameRateChoice(FrameRateChoice::nearest(*probed_.fps));
  if (probed_.width && probed_.height) session->setResolution(ResolutionChoice::nearest(*probed_.width, *probed_.height));

  if (fixtureWords_) {
    session->setProgress(ProjectSession::ProcessingPhase::recognizingSpeech, QStringLiteral("E2E 识 别结果"), 0.9);
    const LineMetrics::Budget now = session->lineBudget();
    const SessionServices& services = session->services();
    RealignedLines realigned;
    try {
      // The scope object lives for the realign call and ends with the try block, before
      // afterRecognition() starts further work.
      const TaskWords::Scope taskWords(Pipeline::lineCutTerms(scriptText_, inputs_.glossary));
      realigned = (services.realign ? services.realign : realignWithPipeline)(
          scriptText_, *fixtureWords_, session->lastMode, session->zhVariant(), now.target, now.hardMax);
    } catch (...) {
      return fail(std::current_exception());
    }
    // models_ is empty on this route, so the files are looked up again. None is required: a runner
    // is made only when all three are found, and the fixture words are used either way.
    const ModelStore::Locations locations{ModelStore::directory(), resourceDirectory_};
    const auto vad = ModelStore::resolve(QStringLiteral("ggml-silero-v5.1.2"), locations);
    const auto small = ModelStore::resolve(QStringLiteral("ggml-small-q5_1"), locations);
    const auto full = ModelStore::resolve(QStringLiteral("ggml-large-v3-q5_0"), locations);
    if (vad && small && full) {
      session->whisper = makeWhisperRunner(RecognitionModelSet{*vad, *small, full, full});
      if (session->isPaused()) session->whisper->pause();
    }
    return afterRecognition(PipelineProcessResult(std::move(realigned.items), std::move(realigned.report), probed_,
                                                  *fixtureWords_, ASREngine::whisperQuality));
  }

  // Dereferencing is allowed because preparation without a fixture either filled models_ or
  // failed.
  auto runner = makeWhisperRunner(*models_);
  if (session->dialectOutput() == ProjectSession::DialectOutput::mandarin)
    runner->setPromptOverride(WhisperRunner::Config::defaultPrompt() + kDialectPromptSuffix);
  session->whisper = runner;
  // The pause may have been asked for before this runner existed, so a new runner has to be told
  // of it.
  if (session->isPaused()) runner->pause();
  SenseVoiceRunner::Config::DiscoveryEnvironment discovery;
  const EnvironmentSnapshot& environment = session->environment();
  // Checked with contains() so that a variable set to an empty string is still passed on as set.
  if (environment.contains(QStringLiteral("VORL_RUNTIME_ROOT")))
    discovery.runtimeRootVariable = environment.value(QStringLiteral("VORL_RUNTIME_ROOT"));
  discovery.applicationResourceDirectory = resourceDirectory_;
  discovery.modelStore = ModelStore::Locations{ModelStore::directory(), resourceDirectory_};
  const auto senseVoiceConfig = SenseVoiceRunner::Config::discover(resourceDirectory_, discovery);
  // Null when no configuration is discovered; the run then goes on with the whisper runner alone.
  session->senseVoice = senseVoiceConfig ? std::make_shared<SenseVoiceRunner>(*senseVoiceConfig) : nullptr;
  if (session->senseVoice && session->isPaused()) session->senseVoice->pause();

  if (reusable_) {
    // The regions go back into the runner before afterRecognition(), which fills the next
    // checkpoint from the runner's stats. A checkpoint without regions restores an empty list.
    std::vector<WhisperRunner::SpeechRegion> regions;
    for (const auto& region : reusable_->speechRegions.value_or(std::vector<RecognitionCheckpoint::SpeechRegion>{}))
      regions.push_back({region.start, region.end});
    runner->restoreSpeechRegionsFromCheckpoint(regions);
    const PipelineQualityReport report = reusable_->report.makeReport();
    // A resumed result is built wholly from the checkpoint, with whisperQuality as the engine when
    // its report names none; no recogniser runs.
    PipelineProcessResult result(reusable_->items, report, reusable_->mediaInfo.makeInfo(), reusable_->words,
                                 report.asrEngine.value_or(ASREngine::whisperQuality));
    if (isLocalE2ETestEnvironment(session->environment()))
      session->writeDiagnostic(QStringLiteral("VORL E2E: resumed ASR checkpoint\n"));
    return afterRecognition(std::move(result));
  }
  recognize();
}

void RecognitionRun::recognize() {
  // Called directly from afterPreparation(), which has just checked the session on this same
  // thread, so the pointer is used without another check.
  ProjectSession* session = session_.data();
  const LineMetrics::Budget budget = session->lineBudget();
  RecognitionCall call;
  call.whisper = session->whisper;
  call.senseVoice = session->senseVoice;
  call.inputs = inputs_;
  call.mode = session->lastMode;
  call.variant = session->zhVariant();
  call.target = budget.target;
  call.hardMax = budget.hardMax;
  call.pauseGate = session->pauseGate;
  call.cancel = captured_.task;
  const QPointer<ProjectSession> guard(session);
  // A recogniser reports each line it prints: the window shows the newest at
  // most every 50 ms, and all of it before the result.
  const auto progress = CoalescedPost<PipelinePhase>::create([guard](const PipelinePhase& phase) {
    // The post can arrive after the session is destroyed, hence the weak pointer.
    ProjectSession* s = guard.data();
    if (!s) return;
    switch (phase.kind) {
      case PipelinePhase::Kind::extracting:
        return s->applyPhaseProgress(ProjectSession::ProcessingPhase::readingMedia, phase.fraction);
      case PipelinePhase::Kind::transcribing:
        return s->applyPhaseProgress(ProjectSession::ProcessingPhase::recognizingSpeech, phase.fraction);
      // Aligning is shown as the start of the quality review, so its own fraction is not used.
      case PipelinePhase::Kind::aligning:
        return s->applyPhaseProgress(ProjectSession::ProcessingPhase::qualityReview, 0);
    }
  });
  // The recogniser calls this from its worker; it only posts, and the session itself is touched in
  // the main-thread callback above.
  call.onPhase = [progress](const PipelinePhase& phase) { progress->post(phase); };
  auto driver = session->services().recognize ? session->services().recognize
                                              : std::function<PipelineProcessResult(const RecognitionCall&)>(
                                                    &processWithPipeline);
  runOffMainThread(session, [driver, call] { return driver(call); },
                   [self = shared_from_this(), progress](const Outcome<PipelineProcessResult>& outcome) {
                     // Flushed first, so that a late progress report cannot overwrite what the
                     // result or the failure puts on screen.
                     progress->finish();
                     if (outcome.error) return self->fail(outcome.error);
                     self->afterRecognition(*outcome.value);
                   });
}

// Fixture, resumed and fresh results all arrive here, so a resumed run also writes its checkpoint
// anew, under the same identity and request ID.
void RecognitionRun::afterRecognition(PipelineProcessResult result) {
  // Only the current run writes the checkpoint: a superseded one would
  // replace the newer run's with its own runner's regions.
  ProjectSession* session = current();
  if (!session) return fail(std::make_exception_ptr(CancellationError()));

  RecognitionCheckpoint checkpoint;
  checkpoint.identity = identity_;
  checkpoint.requestID = requestID_;
  checkpoint.items = result.items;
  checkpoint.report = ProjectQualityReportSnapshot(result.report);
  checkpoint.words = result.words;
  checkpoint.mediaInfo = ProjectMediaInfoSnapshot(result.mediaInfo);
  // Without a runner speechRegions stays unset, which differs from a runner that found no regions
  // and stores an empty list.
  if (session->whisper) {
    std::vector<RecognitionCheckpoint::SpeechRegion> regions;
    for (const auto& region : session->whisper->stats().speechRegions) regions.push_back({region.start, region.end});
    checkpoint.speechRegions = std::move(regions);
  }
  // Stored before the re-cut starts, so the recognition is kept even if a later step fails or is
  // cancelled.
  session->recognitionCheckpoint = std::move(checkpoint);

  // The narrowed budget serves the re-cut and is kept in the fields; the identity was hashed from
  // the session's budget as it was, before narrowing.
  const LineMetrics::Budget budget = ProjectSession::narrowedForRecut(session->lineBudget());
  target_ = budget.target;
  hardMax_ = budget.hardMax;
  // The move has to follow the checkpoint, which copies its items, words and report from result.
  result_ = std::move(result);

  // The re-cut is its own job: the run's cancellation does not stop it.
  RecutRequest request{result_.items, result_.words, target_, hardMax_, {}, false, scriptText_};
  auto recut = session->services().recut ? session->services().recut
                                         : std::function<RecutResult(const RecutRequest&)>(&recutLines);
  runOffMainThread(session, [recut, request] { return recut(request); },
                   [self = shared_from_this()](const Outcome<RecutResult>& outcome) {
                     if (outcome.error) return self->fail(outcome.error);
                     self->afterRecut(outcome.value->items);
                   });
}

void RecognitionRun::afterRecut(std::vector<SubtitleItem> recut) {
  ProjectSession* session = session_.data();
  if (!session) return;
  // The re-cut runs to its end even after a cancel, so this is where the cancel takes effect. It
  // is tested before the generation: a cancelled run reports CancellationError, while one that was
  // merely superseded stops without a report.
  if (captured_.task->isCancelled()) return fail(std::make_exception_ptr(CancellationError()));
  if (session->runGeneration != captured_.generation) return;

  // The defaults are the run's: 0.72 s to 7 s, 12 columns a second, no gap.
  const SubtitleTimingRefiner::Options options;
  // Only the raw track gets the re-cut and retimed lines.
  session->setRawRecognitionItems(SubtitleTimingRefiner::refine(std::move(recut), options));

  // The working lines start from the recognition's own items, not from the re-cut, so later stages
  // do not build on the raw track's line breaks.
  workingItems_ = result_.items;
  workingReport_ = result_.report;
  // Both stages are marked before the report is published, because by now the raw track is in the
  // session as well.
  workingReport_.completedStages.insert(PipelineQualityReport::Stage::asr);
  workingReport_.completedStages.insert(PipelineQualityReport::Stage::rawTrack);
  session->setReport(workingReport_);
  words_ = result_.words;
  mediaFacts_ = result_.mediaInfo;
  session->cachedWords = words_;
  session->mediaInfo = mediaFacts_;

  atPausePoint([self = shared_from_this()] { self->afterRecognitionStage(); });
}

// Runs next on the main thread, at once when the gate is open or after the wait when it is paused.
// A cancelled run ends in fail() instead, and if the session is gone next is dropped.
void RecognitionRun::atPausePoint(std::function<void()> next) {
  ProjectSession* session = session_.data();
  if (!session) return;
  // One turn of the main loop first, so a pause or resume just asked for
  // has reached the gate.
  QMetaObject::invokeMethod(
      session,
      [self = shared_from_this(), next = std::move(next)] {
        ProjectSession* s = self->session_.data();
        if (!s) return;
        // Gate and token are copied out, so the waiting worker needs neither the session nor the
        // run.
        const auto gate = s->pauseGate;
        const auto task = self->captured_.task;
        if (task->isCancelled()) return self->fail(std::make_exception_ptr(CancellationError()));
        if (!gate->isPaused()) return next();
        // The wait blocks its thread, so it goes to a worker and the window stays responsive. An
        // exception from the wait comes back as outcome.error, and next is then not called.
        runOffMainThread(
            s,
            [gate, task] {
              gate->waitIfPaused(task);
              return true;
            },
            [self, next](const Outcome<bool>& outcome) {
              if (outcome.error) return self->fail(outcome.error);
              next();
            });
      },
      Qt::QueuedConnection);
}

}  // namespace vorlane
