#pragma once

// The small value types that travel with a recognition run. Pipeline (in
// pipeline.h) names them as Pipeline::Inputs, Pipeline::Settings, ...

#include "core/asr_engine.h"
#include "core/contextual_asr_corrector.h"
#include "core/fcpxml_style.h"
#include "core/media_probe.h"
#include "core/subtitle_item.h"
#include "core/timed_word.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace vorlane {

// What a run works on. Paths are absolute local paths.
struct PipelineInputs {
  QString mediaURL;    // the audio or video file to recognise
  QString scriptText;  // the user's verbatim script; empty when there is none
  QString outputDir;   // folder the subtitle files are exported into
  QString baseName;    // base name of the exported files
  QString glossary;    // names and terms, one text; empty when there is none

  PipelineInputs() = default;
  // The glossary starts empty; callers assign it afterwards.
  PipelineInputs(QString mediaURL, QString scriptText, QString outputDir, QString baseName)
      : mediaURL(std::move(mediaURL)),
        scriptText(std::move(scriptText)),
        outputDir(std::move(outputDir)),
        baseName(std::move(baseName)) {}
};

// What the export needs besides the items. The defaults are those of a
// 25 fps 1920x1080 timeline with the default style.
struct PipelineSettings {
  FCPXMLGenerator::FrameRate frameRate;  // 100/2500 s, label "25"
  int width = 1920;
  int height = 1080;
  FCPXMLGenerator::Style style;
  std::optional<QStringList> english;  // second-language lines; absent for a Chinese-only export
  double timeOffset = 0;               // seconds added to every item time at export
  std::optional<FCPXMLGenerator::SourceMedia> sourceMedia;
  std::vector<SubtitleItem> overlays;  // items of the overlay tracks
};

// Progress of a run, reported in this order; a fraction may go back down
// when a second recogniser takes over.
struct PipelinePhase {
  enum class Kind { extracting, transcribing, aligning };

  Kind kind = Kind::extracting;
  double fraction = 0;  // 0...1 while extracting or transcribing; 0 while aligning

  static PipelinePhase extracting(double fraction) { return {Kind::extracting, fraction}; }
  static PipelinePhase transcribing(double fraction) { return {Kind::transcribing, fraction}; }
  static PipelinePhase aligning() { return {Kind::aligning, 0}; }

  bool operator==(const PipelinePhase&) const = default;
};

// How a script is aligned.
enum class PipelineAlignMode { strict, hybrid };

QString toString(PipelineAlignMode mode);
std::optional<PipelineAlignMode> alignModeFromString(const QString& raw);

// The Chinese variant of the output. `auto_` (raw value "auto") follows the
// script, simplified without one; the underscore only avoids the keyword.
enum class PipelineZhVariant { auto_, simplified, traditional };

inline constexpr std::array<PipelineZhVariant, 3> allZhVariants = {
    PipelineZhVariant::auto_, PipelineZhVariant::simplified, PipelineZhVariant::traditional};

QString toString(PipelineZhVariant variant);
std::optional<PipelineZhVariant> zhVariantFromString(const QString& raw);

// Switches that turn single measures off (mainly for evaluation).
struct PipelineAblation {
  bool lexiconPrompt = true;        // script or glossary becomes whisper's initial prompt
  bool carryContext = true;         // recognised text feeds the next chunk's prompt
  bool contextualCorrector = true;  // contextual correction of script-less output

  static const PipelineAblation full;  // all on, as the default
  static const PipelineAblation none;  // all off

  bool operator==(const PipelineAblation&) const = default;
};

inline constexpr PipelineAblation PipelineAblation::full{true, true, true};
inline constexpr PipelineAblation PipelineAblation::none{false, false, false};

// The account of one run: started by the pipeline, completed by the project
// session.
struct PipelineQualityReport {
  enum class Stage { asr, rawTrack, semanticReview, fullRescue, segmentation, timeline, outputVerification };

  static constexpr std::array<Stage, 7> allStages = {Stage::asr,          Stage::rawTrack, Stage::semanticReview,
                                                     Stage::fullRescue,   Stage::segmentation, Stage::timeline,
                                                     Stage::outputVerification};

  std::set<Stage> completedStages;
  std::optional<Stage> failedStage;
  // Runs of poorly anchored script sentences: first and last sentence, from 1.
  std::vector<std::pair<int, int>> suspectRanges;
  double anchorRatio = 1.0;  // share of script sentences found; 1 without a script
  std::vector<int> suspects;    // doubtful lines of the hybrid aligner, from 1
  std::vector<int> insertions;  // lines the hybrid aligner inserted, from 1
  QStringList skippedScript;    // script text not found in the speech
  bool noScript = false;        // segmented from speech without a script
  std::vector<ContextualASRCorrector::Change> semanticCorrections;  // item indices from 0
  std::vector<int> semanticSuspects;                                // item indices from 0
  int semanticAudioRescueCount = 0;
  bool semanticReviewFailed = false;
  std::optional<ASREngine> asrEngine;

  // An empty report of a run without a script (no ranges, anchor ratio 1).
  PipelineQualityReport() = default;
  PipelineQualityReport(std::vector<std::pair<int, int>> suspectRanges, double anchorRatio,
                        std::vector<int> suspects = {}, std::vector<int> insertions = {},
                        QStringList skippedScript = {}, bool noScript = false,
                        std::vector<ContextualASRCorrector::Change> semanticCorrections = {},
                        std::vector<int> semanticSuspects = {}, bool semanticReviewFailed = false)
      : suspectRanges(std::move(suspectRanges)),
        anchorRatio(anchorRatio),
        suspects(std::move(suspects)),
        insertions(std::move(insertions)),
        skippedScript(std::move(skippedScript)),
        noScript(noScript),
        semanticCorrections(std::move(semanticCorrections)),
        semanticSuspects(std::move(semanticSuspects)),
        semanticReviewFailed(semanticReviewFailed) {}

  // Every stage completed, none failed and the semantic review did not fail.
  bool isComplete() const;
};

QString toString(PipelineQualityReport::Stage stage);
// The stage with exactly that raw value (case-sensitive), or none.
std::optional<PipelineQualityReport::Stage> stageFromString(const QString& raw);

// JSON: the bare raw value; reading any other value fails.
void to_json(nlohmann::json& j, PipelineQualityReport::Stage stage);
void from_json(const nlohmann::json& j, PipelineQualityReport::Stage& stage);

// The result of one recognition run.
struct PipelineProcessResult {
  std::vector<SubtitleItem> items;  // in time order
  PipelineQualityReport report;     // asrEngine filled in
  MediaProbe::Info mediaInfo;
  std::vector<TimedWord> words;  // the words handed to the post-recognition stage
  ASREngine asrEngine = ASREngine::whisperQuality;

  PipelineProcessResult() = default;
  PipelineProcessResult(std::vector<SubtitleItem> items, PipelineQualityReport report, MediaProbe::Info mediaInfo,
                        std::vector<TimedWord> words, ASREngine asrEngine)
      : items(std::move(items)),
        report(std::move(report)),
        mediaInfo(mediaInfo),
        words(std::move(words)),
        asrEngine(asrEngine) {}
};

// Which subtitle files an export writes (decided by the export).
enum class PipelineExportFormat { fcpxml, srt, ass, vtt, both, all };

// True for the formats that write an FCPXML file: fcpxml, both and all.
bool includesFCPXML(PipelineExportFormat format);

// What an export wrote. Paths are absolute local paths.
struct PipelineOutputs {
  std::vector<SubtitleItem> items;  // as exported
  QString srtZhURL;
  std::optional<QString> srtBiURL;  // when second-language lines were exported
  QString fcpxmlZhURL;
  std::optional<QString> fcpxmlBiURL;
  QStringList writtenURLs;  // every file written, in writing order
  PipelineQualityReport report;
};

}  // namespace vorlane
