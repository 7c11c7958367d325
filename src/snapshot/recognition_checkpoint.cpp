/*
 * Writes and reads the recognition checkpoint, with a second writer that leaves items and words
 * empty. Both writers go through checkpointJSON(), so their keys cannot drift apart.
 */
#include "snapshot/recognition_checkpoint.h"

#include "snapshot/snapshot_coding.h"

namespace vorlane {

namespace jc = json_coding;
namespace sc = snapshot_coding;
using nlohmann::json;

// JSON has no NaN or infinity, so both ends pass through finite() before they are stored.
void to_json(json& j, const RecognitionCheckpoint::SpeechRegion& region) {
  j = json::object();
  j["start"] = jc::finite(region.start, "start");
  j["end"] = jc::finite(region.end, "end");
}

void from_json(const json& j, RecognitionCheckpoint::SpeechRegion& region) {
  jc::requireObject(j);
  region.start = jc::requireNumber(j, "start");
  region.end = jc::requireNumber(j, "end");
}

namespace {

// Without lists the two keys still hold empty arrays, because from_json() requires them to be
// present.
void checkpointJSON(json& j, const RecognitionCheckpoint& c, bool lists) {
  j = json::object();
  j["identity"] = jc::toJSON(c.identity);
  j["requestID"] = jc::toJSON(c.requestID);
  j["items"] = lists ? sc::recordsJSON(c.items, "items") : json::array();
  j["report"] = jc::recordJSON(c.report, "report");
  j["words"] = lists ? sc::recordsJSON(c.words, "words") : json::array();
  j["mediaInfo"] = jc::recordJSON(c.mediaInfo, "mediaInfo");
  // An empty list is written as [] and an absent one as no key, which keeps the two cases apart on
  // reading.
  if (c.speechRegions) j["speechRegions"] = sc::recordsJSON(*c.speechRegions, "speechRegions");
}

}  // namespace

void to_json(json& j, const RecognitionCheckpoint& c) { checkpointJSON(j, c, true); }

json checkpointJSONWithoutLists(const RecognitionCheckpoint& c) {
  json j;
  checkpointJSON(j, c, false);
  return j;
}

void from_json(const json& j, RecognitionCheckpoint& c) {
  jc::requireObject(j);
  // Decoded aside and moved in last, so c changes only when every field was read.
  RecognitionCheckpoint out;
  out.identity = jc::requireString(j, "identity");
  out.requestID = jc::requireString(j, "requestID");
  out.items = sc::requireRecords<SubtitleItem>(j, "items");
  out.report = jc::requireRecord<ProjectQualityReportSnapshot>(j, "report");
  out.words = sc::requireRecords<TimedWord>(j, "words");
  out.mediaInfo = jc::requireRecord<ProjectMediaInfoSnapshot>(j, "mediaInfo");
  out.speechRegions = sc::optionalRecords<RecognitionCheckpoint::SpeechRegion>(j, "speechRegions");
  c = std::move(out);
}

}  // namespace vorlane
