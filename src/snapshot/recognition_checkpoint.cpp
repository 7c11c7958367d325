#include "snapshot/recognition_checkpoint.h"

#include "snapshot/snapshot_coding.h"

namespace vorlane {

namespace jc = json_coding;
namespace sc = snapshot_coding;
using nlohmann::json;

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

void to_json(json& j, const RecognitionCheckpoint& c) {
  j = json::object();
  j["identity"] = jc::toJSON(c.identity);
  j["requestID"] = jc::toJSON(c.requestID);
  j["items"] = sc::recordsJSON(c.items, "items");
  j["report"] = jc::recordJSON(c.report, "report");
  j["words"] = sc::recordsJSON(c.words, "words");
  j["mediaInfo"] = jc::recordJSON(c.mediaInfo, "mediaInfo");
  if (c.speechRegions) j["speechRegions"] = sc::recordsJSON(*c.speechRegions, "speechRegions");
}

void from_json(const json& j, RecognitionCheckpoint& c) {
  jc::requireObject(j);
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
