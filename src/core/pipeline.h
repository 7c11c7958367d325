#pragma once

// The recognition pipeline: its value types, its static helpers and the driver.
// Each group below is implemented in its own pipeline_*.cpp file; the driver
// (process, run, realign) lives in the pipeline library (src/pipeline) above
// the engines, repair and segmentation.

#include "core/line_metrics.h"
#include "core/pipeline_types.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class CancellationToken;
class ProcessingPauseGate;
class WhisperRunner;
class SenseVoiceRunner;

struct Pipeline {
  // --- value types (pipeline_types.h) ---
  using Inputs = PipelineInputs;
  using Settings = PipelineSettings;
  using Phase = PipelinePhase;
  using AlignMode = PipelineAlignMode;
  using ZhVariant = PipelineZhVariant;
  using Ablation = PipelineAblation;
  using QualityReport = PipelineQualityReport;
  using ProcessResult = PipelineProcessResult;
  using ExportFormat = PipelineExportFormat;
  using Outputs = PipelineOutputs;

  // --- lexicon prompt and glossary terms (pipeline_prompt.cpp) ---
  // The whisper prompt of a run: a fixed preamble, then the terms of the
  // script and glossary text (titles and quoted terms, dictionary names,
  // Latin words, words used at least twice) while the prompt stays below
  // 150 characters.
  static QString buildPrompt(const QString& text);
  // The terms that buildPrompt(text) puts into the prompt, in prompt order
  // (a term holding "、" comes back as its pieces).
  static QStringList glossaryTerms(const QString& text);
  // Of those, the ones the text names: titles and quoted terms, dictionary
  // names and Latin words, without the words taken only because they recur
  // (大家, 今天). What confirming reviewed subtitles teaches the glossary.
  static QStringList namedTerms(const QString& text);
  // The words a run's lines are cut with as whole words (TaskWords): the
  // glossary's terms, one a line, then the script's named terms.
  static QStringList lineCutTerms(const QString& scriptText, const QString& glossary);
  // The prompt for a whisper run that replaces a rejected SenseVoice
  // transcript: the glossary terms of the trusted text, its explicit term
  // lists, fixed hotwords and what the candidate text says at least twice,
  // below 130 characters.
  static QString buildDynamicHotwordPrompt(const QString& candidateText, const QString& trustedText);

  // --- script coverage report (pipeline_coverage.cpp) ---
  // How well the recognised words cover a script already cut into sentences,
  // independently of any aligner: each sentence is scored by its best
  // position-by-position agreement near where it is expected. Only
  // suspectRanges (runs of at least two sentences scoring below 0.6, numbered
  // from 1 among the sentences with letters or digits) and anchorRatio (the
  // share scoring 0.6 or more) carry information. Without recognised letters
  // or digits the whole script is one suspect range and the ratio is 0.
  static QualityReport scriptCoverageReport(const QStringList& sentences, const std::vector<TimedWord>& words);

  // --- export timeline (implemented in src/export, pipeline_export_timeline.cpp) ---
  // Shorter gaps than this between consecutive lines are closed on export.
  static constexpr double exportGap = 1.0;
  // For each adjacent pair whose next line starts later: the previous line
  // ends where the next begins when they overlap, when the gap is shorter than
  // maximumAutomaticGap, or always with fillAllGaps. Only ends change; pairs
  // out of order are left as they are.
  static std::vector<SubtitleItem> normalizedTimeline(std::vector<SubtitleItem> items, double maximumAutomaticGap,
                                                      bool fillAllGaps);
  // normalizedTimeline with the export gap and fillAllGaps off.
  static std::vector<SubtitleItem> continuousExportItems(std::vector<SubtitleItem> items);
  // continuousExportItems, then timeOffset added to every start and end.
  static std::vector<SubtitleItem> exportItems(std::vector<SubtitleItem> items, double timeOffset);
  // The exported timeline (exportItems with settings.timeOffset), checked for
  // every file kind the format writes. Throws OutputVerificationError
  // (export/output_verification_error.h): code 2 for an empty, invalid or
  // unordered timeline, code 3 for a time a target format cannot store.
  static std::vector<SubtitleItem> validateExport(const std::vector<SubtitleItem>& items, const Settings& settings,
                                                  ExportFormat format);

  // --- subtitle file export (implemented in src/export, pipeline_export.cpp) ---
  // Validates the timeline (validateExport), then writes the Chinese-only
  // files the format asks for in the order SRT, ASS, WebVTT, FCPXML and, when
  // settings.english holds one line per exported item, the bilingual files in
  // the same order. Each file is written through a hidden temporary sibling,
  // synced, read back and compared before it replaces the destination; a
  // mismatch throws OutputVerificationError code 1 and keeps the earlier file.
  // Files verified before a failure stay. A baseName that is not one file-name
  // component throws FileWriteError before anything is written.
  static Outputs export_(const std::vector<SubtitleItem>& items, const QualityReport& report, const Inputs& inputs,
                         const Settings& settings, ExportFormat format);
  // The paths export_ writes for a track of itemCount items, in writing order.
  static QStringList exportDestinations(const Inputs& inputs, const Settings& settings, int itemCount,
                                        ExportFormat format);

  // --- post-recognition stage (src/pipeline, pipeline_realign.cpp) ---
  // Characters per line: the preferred length and the longest allowed.
  using LineBudget = LineMetrics::Budget;
  // The budget of a run that names none.
  static constexpr LineBudget defaultLineBudget{18, 18};
  // Spectral flatness of the run's audio between two times in seconds, when known.
  using AudioFlatness = std::function<std::optional<double>(double start, double end)>;

  struct Realigned {
    std::vector<SubtitleItem> items;
    QualityReport report;  // asrEngine, completedStages and failedStage left empty
  };

  // Recognised words into finished lines and the first quality report. With a
  // script holding Chinese, the cleaned script is cut into sentences and aligned
  // strictly or following the spoken wording; without one (a Latin-only script
  // counts as none) the words are punctuated, cut into lines, timed, re-cut,
  // timed again and, with ablation.contextualCorrector, corrected. The words
  // take the script's Chinese variant for the comparison; the lines take the
  // requested one at the end. Pure apart from audioFlatness; never fails.
  // noScriptMergeOverflow is accepted for the callers' sake and not read;
  // resolveASRRestarts only counts without a Chinese script.
  static Realigned realign(const QString& scriptText, const std::vector<TimedWord>& words, AlignMode mode,
                           ZhVariant variant, std::optional<LineBudget> lineBudget, const Ablation& ablation,
                           int noScriptMergeOverflow, bool resolveASRRestarts, const AudioFlatness& audioFlatness = {});
  // The finishing clean-up of every branch: fillers removed, the text
  // converted to `variant` (simplified or traditional) when the words were in
  // the other one, trailing punctuation removed, lines without a letter or
  // digit dropped, every line rebuilt on track 2 without style, overlay or spans.
  static std::vector<SubtitleItem> finalizeItems(const std::vector<SubtitleItem>& items, ZhVariant variant,
                                                 bool sourceTraditional);
  // Positions of `before` mapped to those of `after`, a copy that kept the
  // order and dropped some items: equal start and end (within 0.5 ms) pair
  // up in order; a dropped item has no entry.
  static std::map<int, int> itemIndexMap(const std::vector<SubtitleItem>& before,
                                         const std::vector<SubtitleItem>& after);
  // The line may hold a misheard number: a decimal, two digits, or enough
  // Chinese numerals (fewer with a unit).
  static bool containsNumericRisk(const QString& text);
  // containsNumericRisk, or the line offers a reduplication candidate.
  static bool containsLocalAudioReviewRisk(const QString& text);

  // --- recognition driver (src/pipeline, pipeline_process.cpp) ---
  // Receives the run's progress. Called from the worker running process and
  // from the recognisers' reader threads: it must be cheap, must not throw and
  // must be safe to call from any thread.
  using PhaseHandler = std::function<void(const Phase& phase)>;

  Pipeline(std::shared_ptr<WhisperRunner> whisper, std::shared_ptr<SenseVoiceRunner> senseVoice = nullptr)
      : whisper(std::move(whisper)), senseVoice(std::move(senseVoice)) {}

  // One media file recognised into lines: probe, audio extraction into a
  // private temporary WAV, the whisper settings of the run, SenseVoice first
  // and whisper as the fallback, then realign. Synchronous; run it on a worker
  // thread. The gate holds the run at its stages (and the extraction); the
  // token cancels it anywhere (CancellationError). Errors of the probe, the
  // extractor and whisper pass through unchanged; a SenseVoice failure falls
  // back to whisper. The WAV is removed on every outcome. One Pipeline serves
  // one run at a time: the run writes into the shared whisper runner.
  ProcessResult process(const Inputs& inputs, AlignMode mode, ZhVariant variant, std::optional<LineBudget> lineBudget,
                        const Ablation& ablation, const std::shared_ptr<ProcessingPauseGate>& pauseGate,
                        const PhaseHandler& onPhase, const std::shared_ptr<CancellationToken>& cancel = nullptr) const;
  // process with hybrid alignment, the script's variant, the default budget,
  // every measure on and no gate, then export_ of the result in format both.
  // Errors of either pass through unchanged.
  Outputs run(const Inputs& inputs, const Settings& settings, const PhaseHandler& onPhase,
              const std::shared_ptr<CancellationToken>& cancel = nullptr) const;

  std::shared_ptr<WhisperRunner> whisper;
  std::shared_ptr<SenseVoiceRunner> senseVoice;  // null when SenseVoice is not installed
};

}  // namespace vorlane
