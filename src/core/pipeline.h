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

  // --- script coverage report (pipeline_coverage.cpp) ---

  // --- driver (src/pipeline) ---
  std::shared_ptr<WhisperRunner> whisper;
  std::shared_ptr<SenseVoiceRunner> senseVoice;  // null when SenseVoice is not installed
};

}  // namespace vorlane
