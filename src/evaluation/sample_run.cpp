/*
 * Carries one sample from media file to scored report. `run` builds its own recognisers, lets the
 * pipeline recognise into a temporary folder, optionally has the review stages rework the lines,
 * and gathers lines, result, statistics and time stamps into a `RunOutcome`. `assembleReport` then
 * derives the timings, confidence figures and scores from that outcome alone, and removes the
 * folder as its last act. The phase handler is the link between pipeline and timings: it stamps
 * when recognition and alignment begin.
 */
#include "evaluation/sample_run.h"

#include "core/cancellation_token.h"
#include "core/line_metrics.h"
#include "core/remove_file_ignoring_errors.h"
#include "engines/sense_voice_runner.h"
#include "evaluation/review_stages.h"
#include "evaluation/sample_scoring.h"
#include "evaluation/segmentation_score.h"
#include "evaluation/timing_score.h"
#include "platform/process/private_temporary_folder.h"

#include <QFileInfo>
#include <QUuid>

#include <unicode/uchar.h>

#include <cmath>
#include <mutex>
#include <set>

namespace vorlane::EvalRunner {

namespace {

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ASCII letters only: an accented or full-width letter counts as a character but not as a Latin
// one.
bool isLatinLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

}  // namespace

const QString& dialectPrompt() {
  static const QString prompt = QStringLiteral(
      "中文口播，可能是普通话、粤语或中英混说。按完整句意和前后文识别，保留实际口语表达；实际英文单词、产品名、菜单、字段和句子保留英文。"
      "准确区分同音词、成语、惯用语和的地得。人名、地名、机构、作品、品牌、型号、数字与单位保持准确且全文一致。不臆造静音内容。");
  return prompt;
}

// The leading space separates the suffix from the prompt it is appended to.
const QString& mandarinDialectSuffix() {
  static const QString suffix = QStringLiteral(" 粤语按原意输出自然简体普通话；英文原样保留。");
  return suffix;
}

WhisperRunner::Config whisperConfig(const Config& config, const Toolchain& toolchain) {
  WhisperRunner::Config c(toolchain.whisperCLI, toolchain.vadCLI, toolchain.model, toolchain.vadModel,
                          toolchain.accurateModel, toolchain.semanticRescueModel);
  c.threads = WhisperRunner::Config::defaultThreads();
  c.prompt = dialectPrompt();
  c.mergeGap = 2.0;
  c.pad = 0.25;
  c.maxPerChar = 0.35;
  c.beamSize = 5;
  c.useDTW = true;
  // Overrides the accurate pass alone; `beamSize` above stays 5 whatever the configuration says.
  if (config.beamSize) c.accurateBeamSizeOverride = int(*config.beamSize);
  c.useGPU = false;
  return c;
}

LineMetrics::Budget lineBudget(const MediaProbe::Info& info) {
  int width;
  if (info.width) {
    width = *info.width;
  } else {
    // With no width, a height of 720 gives 1080, while a height of 1 or none gives 1920.
    width = !info.height || *info.height < 2 ? 1920 : 1080;
  }
  return LineMetrics::charBudget(width, 55);
}

SampleReport assembleReport(const RunOutcome& o) {
  const Clock::time_point end = Clock::now();  // before any scoring
  SampleReport r;
  r.stage.totalSeconds = seconds(end - o.start);
  // Without a recognition stamp the whole run counts as extraction; without an alignment stamp the
  // alignment time below is 0.
  r.stage.extractSeconds = seconds(o.recognitionStart.value_or(end) - o.start);
  r.stage.vadSeconds = o.whisperStats.vadSeconds;
  r.stage.decodeSeconds = o.whisperStats.decodeSeconds;
  r.stage.alignSeconds = seconds(end - o.alignmentStart.value_or(end));

  QStringList texts;
  for (const SubtitleItem& line : o.lines) texts << line.text;
  r.hypothesis = texts.join(u'\n');

  // Words without a confidence are left out of both figures. Confidences 0.9, 0.4 and none give a
  // mean of 0.65 and a low ratio of 0.5; if no word has one, both stay absent rather than 0.
  double sum = 0;
  int count = 0, low = 0;
  for (const TimedWord& word : o.result.words) {
    if (!word.confidence) continue;
    sum += *word.confidence;
    ++count;
    if (*word.confidence < 0.45) ++low;
  }
  if (count > 0) {
    r.meanTokenConfidence = sum / count;
    r.lowConfidenceRatio = double(low) / count;
  }

  // Share of Latin letters among the characters that are not white space, digits and punctuation
  // included: "OK 好" keeps 3 characters, 2 of them Latin, so 0.667. The line feeds joining the
  // lines are white space and do not count.
  int kept = 0, latin = 0;
  for (const char32_t c : r.hypothesis.toUcs4()) {
    if (u_isUWhiteSpace(UChar32(c))) continue;
    ++kept;
    if (isLatinLetter(c)) ++latin;
  }
  if (kept > 0) r.latinCharacterRatio = double(latin) / kept;

  // Reads `r.hypothesis`, so it has to come after the lines are joined.
  scoreAgainstReferenceText(r, o.reference.text, o.labels);

  // The set merges the recogniser's own suspects with the lines found below, giving ascending
  // indices without duplicates.
  std::set<std::int64_t> candidates(o.result.report.semanticSuspects.begin(), o.result.report.semanticSuspects.end());
  for (std::size_t i = 0; i < o.lines.size(); ++i) {
    const SubtitleItem& line = o.lines[i];
    double lineSum = 0;
    int lineCount = 0;
    for (const TimedWord& word : o.result.words) {
      // Strict overlap: a word ending at 2.0 does not belong to a line starting at 2.0, while a
      // word crossing from one line into the next counts for both.
      if (!word.confidence || !(word.end > line.start && word.start < line.end)) continue;
      lineSum += *word.confidence;
      ++lineCount;
    }
    // The mean must lie below 0.48. A line with no overlapping word that has a confidence is not
    // added here, as there is nothing to average.
    if (lineCount > 0 && lineSum / lineCount < 0.48) candidates.insert(std::int64_t(i));
  }
  // Set even when there are no candidates, so an empty list is stored rather than an absent one.
  r.audioReviewCandidateIndices = std::vector<std::int64_t>(candidates.begin(), candidates.end());

  r.sample = QFileInfo(o.media).completeBaseName();
  r.media = o.media;
  r.reference = o.reference.path;
  r.referenceKind = o.reference.kind;
  r.config = o.config;
  r.labels = o.labels;

  r.hallucination = EvalMetrics::scoreHallucination(o.result.words, o.whisperStats.speechRegions);
  r.timingSanity = EvalMetrics::scoreTimingSanity(o.lines, o.whisperStats.speechRegions);
  if (o.reference.items) r.timing = EvalMetrics::scoreTiming(*o.reference.items, o.lines);
  r.segmentation = EvalMetrics::scoreSegmentation(o.lines, o.hardMax);

  r.mediaSeconds = o.result.mediaInfo.duration;
  r.speechSeconds = o.whisperStats.speechSeconds;
  r.chunkCount = o.whisperStats.chunkCount;
  r.anchorRatio = o.result.report.anchorRatio;
  r.suspectCount = std::int64_t(o.result.report.suspects.size());
  r.insertionCount = std::int64_t(o.result.report.insertions.size());
  r.skippedScriptCount = o.result.report.skippedScript.size();
  r.itemCount = std::int64_t(o.lines.size());
  r.semanticAudioRescueCount = o.result.report.semanticAudioRescueCount;
  // Processing time per second of media: 30 s spent on a 60 s file gives 0.5. It stays absent for
  // a duration of 0, which would divide by zero.
  if (r.mediaSeconds > 0) r.rtf = r.stage.totalSeconds / r.mediaSeconds;
  r.fullFallbackUsed = o.whisperStats.fallbackUsed;
  r.vadRescueUsed = o.whisperStats.vadRescueUsed;
  r.internalGapRescueUsed = o.whisperStats.internalGapRescueUsed;
  r.asrEngine = o.result.asrEngine == ASREngine::senseVoiceMandarinFast ? QStringLiteral("senseVoiceMandarinFast")
                                                                         : QStringLiteral("whisperQuality");
  r.items = o.lines;
  r.words = o.result.words;
  r.review = o.review;

  if (!o.workingFolder.isEmpty()) removeFileIgnoringErrors(o.workingFolder);
  return r;
}

SampleReport run(const QString& media, const Reference& reference, const Config& config, const Toolchain& toolchain,
                 const std::optional<SampleLabels>& labels, const std::function<void(const QString&)>& onProgress,
                 const std::shared_ptr<CancellationToken>& cancel) {
  auto whisper = std::make_shared<WhisperRunner>(whisperConfig(config, toolchain));
  std::shared_ptr<SenseVoiceRunner> senseVoice;
  // Only the exact value "1" turns this recogniser off. If it is off or not found, `senseVoice`
  // stays null and the pipeline is given the null pointer.
  if (qEnvironmentVariable("VORL_EVAL_DISABLE_SENSEVOICE") != QLatin1String("1")) {
    if (auto found = SenseVoiceRunner::Config::discover(QFileInfo(toolchain.whisperCLI).absolutePath())) {
      senseVoice = std::make_shared<SenseVoiceRunner>(*found);
    }
  }
  // In transcribe mode the reference text is kept from the pipeline and serves only for scoring.
  const QString script = config.mode == ScriptMode::transcribe ? QString() : reference.text;
  const bool review = config.productionReview.value_or(false);
  // A recognition without a script is reviewed: what the review needs is
  // checked before the long recognition rather than after it.
  std::optional<Translator> proofreader;
  if (review && script.isEmpty()) proofreader = openReview(toolchain);

  // The random part of the name keeps runs going on at the same time in separate folders.
  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(
      QStringLiteral("pcr-eval-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
  Pipeline::Inputs inputs(media, script, folder.path(), QFileInfo(media).completeBaseName());
  // Taken after the recognisers and the proofreader are set up, so their cost is not timed, but
  // before the probe, which counts as extraction.
  const Clock::time_point start = Clock::now();

  const LineMetrics::Budget budget = lineBudget(MediaProbe::probe(media));

  // Guards both stamps, because phases may be reported from another thread than the one reading
  // them at the end.
  std::mutex stampsLock;
  std::optional<Clock::time_point> recognitionStart, alignmentStart;
  const Pipeline::PhaseHandler onPhase = [&](const Pipeline::Phase& phase) {
    if (phase.kind == Pipeline::Phase::Kind::extracting) return;
    {
      std::lock_guard lock(stampsLock);
      // The first phase past extraction sets the recognition stamp for good, whereas each aligning
      // phase moves the alignment stamp, so the last one counts. The lock ends before `onProgress`
      // is called, so the callback never runs while it is held.
      if (!recognitionStart) recognitionStart = Clock::now();
      if (phase.kind == Pipeline::Phase::Kind::aligning) alignmentStart = Clock::now();
    }
    if (phase.kind == Pipeline::Phase::Kind::transcribing && onProgress) {
      onProgress(QStringLiteral("识别 ") + QString::number(phase.fraction * 100, 'f', 0) + u'%');
    }
  };
  // The override carries the full prompt plus the suffix, and is set before the pipeline starts
  // using the recogniser.
  if (config.dialectMode == QStringLiteral("mandarin")) whisper->setPromptOverride(dialectPrompt() + mandarinDialectSuffix());

  const Pipeline pipeline(whisper, senseVoice);
  Pipeline::ProcessResult result =
      pipeline.process(inputs, config.mode == ScriptMode::strict ? Pipeline::AlignMode::strict : Pipeline::AlignMode::hybrid,
                       Pipeline::ZhVariant::simplified, budget, config.ablation(), nullptr, onPhase, cancel);
  std::optional<ReviewedLines> reviewed;
  // The pipeline's report decides, not the script passed in: if it says `noScript` although the
  // script was not empty, the proofreader has not been opened yet and is opened now.
  if (review && result.report.noScript) {
    if (!proofreader) proofreader = openReview(toolchain);
    reviewed = runReviewStages(*proofreader, *whisper, media, config, result, budget, onProgress, cancel);
  }

  RunOutcome outcome;
  outcome.media = media;
  outcome.reference = reference;
  outcome.config = config;
  outcome.labels = labels;
  // The items are copied out before `result` is moved from on the next line. The reviewed report
  // must in turn be stored after that move, which would otherwise overwrite it with the pipeline's
  // report.
  outcome.lines = reviewed ? std::move(reviewed->lines) : result.items;
  outcome.result = std::move(result);
  if (reviewed) {
    outcome.result.report = std::move(reviewed->report);
    outcome.review = std::move(reviewed->audit);
  }
  // Read once the pipeline and the review stages have both finished with this recogniser.
  outcome.whisperStats = whisper->stats();
  outcome.hardMax = budget.hardMax;
  outcome.start = start;
  {
    std::lock_guard lock(stampsLock);
    outcome.recognitionStart = recognitionStart;
    outcome.alignmentStart = alignmentStart;
  }
  // Hands the folder over to the outcome; from here `assembleReport` is what removes it.
  outcome.workingFolder = folder.release();
  return assembleReport(outcome);
}

}  // namespace vorlane::EvalRunner
