/*
 * Moves a pipeline quality report into a storable form and back, and that form into JSON and back.
 * The constructor and makeReport mirror each other, as do the two JSON functions, so a new field
 * has to be added to all four. Fields that a stored record may lack are optionals here, and
 * makeReport gives them a plain value where the report needs one.
 */
#include "snapshot/project_quality_report_snapshot.h"

#include "snapshot/snapshot_coding.h"

#include <algorithm>

namespace vorlane {

namespace jc = json_coding;
namespace sc = snapshot_coding;
using nlohmann::json;

ProjectQualityReportSnapshot::ProjectQualityReportSnapshot(const PipelineQualityReport& report)
    : anchorRatio(report.anchorRatio),
      suspects(report.suspects),
      insertions(report.insertions),
      skippedScript(report.skippedScript),
      noScript(report.noScript),
      semanticCorrections(report.semanticCorrections),
      semanticSuspects(report.semanticSuspects),
      semanticAudioRescueCount(report.semanticAudioRescueCount),
      semanticReviewFailed(report.semanticReviewFailed),
      asrEngine(report.asrEngine),
      failedStage(report.failedStage) {
  // The report's pairs become RangeValue records, which are written with named keys; makeReport
  // turns them back into pairs in the same order.
  suspectRanges.reserve(report.suspectRanges.size());
  for (const auto& [first, last] : report.suspectRanges) suspectRanges.push_back({first, last});
  // By name, so the same set is always written the same way.
  std::vector<Stage> stages(report.completedStages.begin(), report.completedStages.end());
  std::sort(stages.begin(), stages.end(),
            [](Stage a, Stage b) { return toString(a) < toString(b); });
  // Set even when no stage was completed, so a snapshot made from a report writes the key, if only
  // with an empty array. None is left for a record read without it.
  completedStages = std::move(stages);
}

PipelineQualityReport ProjectQualityReportSnapshot::makeReport() const {
  PipelineQualityReport report;
  for (const RangeValue& range : suspectRanges) report.suspectRanges.emplace_back(range.first, range.last);
  report.anchorRatio = anchorRatio;
  report.suspects = suspects;
  report.insertions = insertions;
  report.skippedScript = skippedScript;
  report.noScript = noScript;
  report.semanticCorrections = semanticCorrections;
  report.semanticSuspects = semanticSuspects;
  // A record without the count gives a report with 0.
  report.semanticAudioRescueCount = semanticAudioRescueCount.value_or(0);
  report.semanticReviewFailed = semanticReviewFailed;
  report.asrEngine = asrEngine;
  // Without stored stages the report keeps the set it was created with.
  if (completedStages) report.completedStages.insert(completedStages->begin(), completedStages->end());
  report.failedStage = failedStage;
  return report;
}

void to_json(json& j, const ProjectQualityReportSnapshot::RangeValue& range) {
  j = json::object();
  j["first"] = range.first;
  j["last"] = range.last;
}

// Writes straight into range, so a failure on "last" comes after "first" has been set. The
// report's decoder is not affected, as it gives up its whole local copy.
void from_json(const json& j, ProjectQualityReportSnapshot::RangeValue& range) {
  jc::requireObject(j);
  range.first = jc::requireInt(j, "first");
  range.last = jc::requireInt(j, "last");
}

void to_json(json& j, const ProjectQualityReportSnapshot& r) {
  j = json::object();
  j["suspectRanges"] = sc::recordsJSON(r.suspectRanges, "suspectRanges");
  // JSON has no form for infinity or NaN, so the ratio goes through the finite check before it is
  // written.
  j["anchorRatio"] = jc::finite(r.anchorRatio, "anchorRatio");
  j["suspects"] = r.suspects;
  j["insertions"] = r.insertions;
  j["skippedScript"] = sc::stringsJSON(r.skippedScript);
  j["noScript"] = r.noScript;
  j["semanticCorrections"] = sc::recordsJSON(r.semanticCorrections, "semanticCorrections");
  j["semanticSuspects"] = r.semanticSuspects;
  // Tests whether the count is there, not whether it is above zero: a count of 0 is still written.
  if (r.semanticAudioRescueCount) j["semanticAudioRescueCount"] = *r.semanticAudioRescueCount;
  j["semanticReviewFailed"] = r.semanticReviewFailed;
  if (r.asrEngine) j["asrEngine"] = *r.asrEngine;
  if (r.completedStages) j["completedStages"] = sc::recordsJSON(*r.completedStages, "completedStages");
  if (r.failedStage) j["failedStage"] = *r.failedStage;
}

void from_json(const json& j, ProjectQualityReportSnapshot& r) {
  using Snapshot = ProjectQualityReportSnapshot;
  jc::requireObject(j);
  // Collects everything in a local, so an exception at a later key leaves r as it was.
  Snapshot out;
  out.suspectRanges = sc::requireRecords<Snapshot::RangeValue>(j, "suspectRanges");
  out.anchorRatio = jc::requireNumber(j, "anchorRatio");
  out.suspects = sc::requireArray(j, "suspects", sc::intArray);
  out.insertions = sc::requireArray(j, "insertions", sc::intArray);
  out.skippedScript = sc::requireArray(j, "skippedScript", sc::stringArray);
  out.noScript = jc::requireBool(j, "noScript");
  out.semanticCorrections = sc::requireRecords<Snapshot::ChangeValue>(j, "semanticCorrections");
  out.semanticSuspects = sc::requireArray(j, "semanticSuspects", sc::intArray);
  // This count, the engine and both stage fields are read as optional, so a record lacking them
  // still loads. The other fields are required.
  out.semanticAudioRescueCount = jc::optionalInt(j, "semanticAudioRescueCount");
  out.semanticReviewFailed = jc::requireBool(j, "semanticReviewFailed");
  out.asrEngine = jc::optionalRecord<ASREngine>(j, "asrEngine");
  out.completedStages = sc::optionalRecords<Snapshot::Stage>(j, "completedStages");
  out.failedStage = jc::optionalRecord<Snapshot::Stage>(j, "failedStage");
  r = std::move(out);
}

}  // namespace vorlane
