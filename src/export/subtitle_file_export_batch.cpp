/*
 * Lists the files a batch would write by joining each track's destinations, all for the one shared
 * format.
 */
#include "export/subtitle_file_export_batch.h"

namespace vorlane {

QStringList SubtitleFileExportBatch::destinationURLs() const {
  QStringList out;
  for (const Track& track : tracks)
    out += Pipeline::exportDestinations(track.inputs, track.settings, static_cast<int>(track.items.size()), format);
  return out;
}

}  // namespace vorlane
