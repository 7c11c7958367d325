#pragma once

#include "core/pipeline.h"

#include <QStringList>

#include <vector>

namespace vorlane {

// Several tracks exported together with one report and one format.
struct SubtitleFileExportBatch {
  struct Track {
    std::vector<SubtitleItem> items;
    Pipeline::Inputs inputs;
    Pipeline::Settings settings;
  };

  std::vector<Track> tracks;
  Pipeline::QualityReport report;
  Pipeline::ExportFormat format = Pipeline::ExportFormat::both;

  // Pipeline::exportDestinations of every track, in track order.
  QStringList destinationURLs() const;
};

}  // namespace vorlane
