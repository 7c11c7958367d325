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

  // --- driver (src/pipeline) ---
  std::shared_ptr<WhisperRunner> whisper;
  std::shared_ptr<SenseVoiceRunner> senseVoice;  // null when SenseVoice is not installed
};

}  // namespace vorlane
