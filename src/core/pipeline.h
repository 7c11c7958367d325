#pragma once

// The recognition pipeline: its value types, its static helpers and the driver.
// Each group below is implemented in its own pipeline_*.cpp file; the driver
// (process, realign) lives in the pipeline library above the engines.

#include "core/pipeline_types.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace vorlane {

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

  // --- driver (src/pipeline) ---
  std::shared_ptr<WhisperRunner> whisper;
  std::shared_ptr<SenseVoiceRunner> senseVoice;  // null when SenseVoice is not installed
};

}  // namespace vorlane
