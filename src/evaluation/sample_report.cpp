/*
 * Converts a sample report and the records nested in it to and from JSON. Each type has a to_json
 * and a from_json whose keys must agree, and the report's own pair reaches the others through
 * nlohmann's lookup by argument type, so they must stay in the namespace of their types. Required
 * parts fail the read when they are missing, while absent optional parts are left out on writing
 * and come back absent. The writing helpers add the key, and in arrays the index, to an error on
 * its way up.
 */
#include "evaluation/sample_report.h"

#include "evaluation/record_json.h"

namespace vorlane::EvalRunner {

namespace {

using namespace EvalMetrics::record_json;
using namespace json_coding;

// The shared subtitle model keeps its own (sorted) JSON form.
template <class T>
ordered_json sharedRecordArray(const std::vector<T>& values, const char* key) {
  // Created as an array so that an empty vector is written as [] and not as null.
  ordered_json a = ordered_json::array();
  for (std::size_t i = 0; i < values.size(); ++i) {
    try {
      // Building plain json first sorts the keys of each object; the conversion to ordered_json
      // then keeps that order.
      a.push_back(ordered_json(json(values[i])));
    } catch (const JSONCodingError& e) {
      // The error gains the position of the element, such as "items[3]" for the fourth one.
      throw e.inside(std::string(key) + "[" + std::to_string(i) + "]");
    } catch (const Error& e) {
      // Other project errors from a model's to_json are reported as a non-finite number at this
      // element; their own text is not carried over.
      throw JSONCodingError(JSONCodingError::Problem::nonFiniteNumber, std::string(key) + "[" + std::to_string(i) + "]");
    }
  }
  return a;
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const Stage& s) {
  j = ordered_json::object();
  // JSON has no form for infinity or NaN, so each duration passes through json_coding::finite,
  // which is given the key.
  putNumber(j, "extractSeconds", s.extractSeconds);
  putNumber(j, "vadSeconds", s.vadSeconds);
  putNumber(j, "decodeSeconds", s.decodeSeconds);
  putNumber(j, "alignSeconds", s.alignSeconds);
  putNumber(j, "totalSeconds", s.totalSeconds);
}

void from_json(const nlohmann::json& j, Stage& s) {
  // A value that is not an object is rejected before any key is looked up.
  requireObject(j);
  s.extractSeconds = requireNumber(j, "extractSeconds");
  s.vadSeconds = requireNumber(j, "vadSeconds");
  s.decodeSeconds = requireNumber(j, "decodeSeconds");
  s.alignSeconds = requireNumber(j, "alignSeconds");
  s.totalSeconds = requireNumber(j, "totalSeconds");
}

// All three issue lists of a SemanticReview use this form, so a change of keys here affects each
// of them.
void to_json(nlohmann::ordered_json& j, const SampleReport::SemanticIssue& s) {
  j = ordered_json::object();
  putString(j, "reference", s.reference);
  putString(j, "hypothesis", s.hypothesis);
  putString(j, "category", s.category);
  putString(j, "reason", s.reason);
}

void from_json(const nlohmann::json& j, SampleReport::SemanticIssue& s) {
  requireObject(j);
  s.reference = requireString(j, "reference");
  s.hypothesis = requireString(j, "hypothesis");
  s.category = requireString(j, "category");
  s.reason = requireString(j, "reason");
}

void to_json(nlohmann::ordered_json& j, const SampleReport::SemanticReview& s) {
  j = ordered_json::object();
  j["valid"] = s.valid;
  putNumber(j, "accuracy", s.accuracy);
  j["totalMeaningUnits"] = s.totalMeaningUnits;
  j["errorUnits"] = s.errorUnits;
  j["genuineErrors"] = recordArray(s.genuineErrors, "genuineErrors");
  j["exemptDifferences"] = recordArray(s.exemptDifferences, "exemptDifferences");
  j["referenceIssues"] = recordArray(s.referenceIssues, "referenceIssues");
  putString(j, "referenceReliability", s.referenceReliability);
  putString(j, "verdict", s.verdict);
}

void from_json(const nlohmann::json& j, SampleReport::SemanticReview& s) {
  requireObject(j);
  s.valid = requireBool(j, "valid");
  // The accuracy is taken as stored; it is neither recomputed from the two unit counts nor checked
  // against them.
  s.accuracy = requireNumber(j, "accuracy");
  s.totalMeaningUnits = requireInt64(j, "totalMeaningUnits");
  s.errorUnits = requireInt64(j, "errorUnits");
  // The three lists may be empty but not missing: [] reads as no issues, while an absent or null
  // key fails the record.
  s.genuineErrors = requireRecordArray<SampleReport::SemanticIssue>(j, "genuineErrors");
  s.exemptDifferences = requireRecordArray<SampleReport::SemanticIssue>(j, "exemptDifferences");
  s.referenceIssues = requireRecordArray<SampleReport::SemanticIssue>(j, "referenceIssues");
  s.referenceReliability = requireString(j, "referenceReliability");
  s.verdict = requireString(j, "verdict");
}

void to_json(nlohmann::ordered_json& j, const SampleReport::ReviewAudit::AudioChange& c) {
  j = ordered_json::object();
  // In an audit built by resegmentReview this index counts the lines before the new cut, so it
  // pairs with an entry of accepted and not with a re-cut line.
  j["index"] = c.index;
  putString(j, "original", c.original);
  putString(j, "replacement", c.replacement);
}

void from_json(const nlohmann::json& j, SampleReport::ReviewAudit::AudioChange& c) {
  requireObject(j);
  c.index = requireInt64(j, "index");
  c.original = requireString(j, "original");
  c.replacement = requireString(j, "replacement");
}

void to_json(nlohmann::ordered_json& j, const SampleReport::ReviewAudit::AudioFailure& f) {
  j = ordered_json::object();
  // One failure can cover several lines, which then share a single error text.
  j["indices"] = int64Array(f.indices);
  putString(j, "error", f.error);
}

void from_json(const nlohmann::json& j, SampleReport::ReviewAudit::AudioFailure& f) {
  requireObject(j);
  f.indices = requireInt64Array(j, "indices");
  f.error = requireString(j, "error");
}

void to_json(nlohmann::ordered_json& j, const SampleReport::ReviewAudit& a) {
  j = ordered_json::object();
  j["textReviewed"] = stringArray(a.textReviewed);
  j["accepted"] = stringArray(a.accepted);
  j["audioCandidateIndices"] = int64Array(a.audioCandidateIndices);
  j["audioChanges"] = recordArray(a.audioChanges, "audioChanges");
  // resegmentReview does not set this list, so audits built there have no such key.
  if (a.audioFailures) j["audioFailures"] = recordArray(*a.audioFailures, "audioFailures");
  if (a.audioCoverage) putString(j, "audioCoverage", *a.audioCoverage);
}

void from_json(const nlohmann::json& j, SampleReport::ReviewAudit& a) {
  requireObject(j);
  a.textReviewed = requireStringArray(j, "textReviewed");
  a.accepted = requireStringArray(j, "accepted");
  a.audioCandidateIndices = requireInt64Array(j, "audioCandidateIndices");
  a.audioChanges = requireRecordArray<SampleReport::ReviewAudit::AudioChange>(j, "audioChanges");
  // Absent and empty stay distinct over a round trip: no key gives an absent list, [] a present
  // one without entries.
  a.audioFailures = absentOrRecordArray<SampleReport::ReviewAudit::AudioFailure>(j, "audioFailures");
  a.audioCoverage = optionalString(j, "audioCoverage");
}

// ordered_json keeps insertion order, so the order of these statements is the order of keys in the
// output. A new field also needs its counterpart in from_json, and an optional one there if older
// reports without the key must still be readable.
void to_json(nlohmann::ordered_json& j, const SampleReport& r) {
  j = ordered_json::object();
  putString(j, "sample", r.sample);
  putString(j, "media", r.media);
  putString(j, "reference", r.reference);
  // The kind is stored as text, so every name that toString gives must be known to
  // referenceKindFromString, or the report could not be read back.
  putString(j, "referenceKind", toString(r.referenceKind));
  // nested puts the key in front of an error from the inner record, so a bad number in a stage is
  // reported under "stage".
  j["config"] = nested(r.config, "config");
  if (r.labels) j["labels"] = nested(*r.labels, "labels");
  putNumber(j, "mediaSeconds", r.mediaSeconds);
  putNumber(j, "speechSeconds", r.speechSeconds);
  j["chunkCount"] = r.chunkCount;
  j["stage"] = nested(r.stage, "stage");
  putOptionalNumber(j, "rtf", r.rtf);
  j["text"] = nested(r.text, "text");
  if (r.comparableText) j["comparableText"] = nested(*r.comparableText, "comparableText");
  // The test asks whether a value is present, not whether it is non-zero: a count of 0 is written
  // as 0.
  if (r.ignoredUnspokenReferenceCharacters) {
    j["ignoredUnspokenReferenceCharacters"] = *r.ignoredUnspokenReferenceCharacters;
  }
  j["properNouns"] = nested(r.properNouns, "properNouns");
  j["hallucination"] = nested(r.hallucination, "hallucination");
  j["timingSanity"] = nested(r.timingSanity, "timingSanity");
  if (r.timing) j["timing"] = nested(*r.timing, "timing");
  j["segmentation"] = nested(r.segmentation, "segmentation");
  putNumber(j, "anchorRatio", r.anchorRatio);
  j["suspectCount"] = r.suspectCount;
  j["insertionCount"] = r.insertionCount;
  j["skippedScriptCount"] = r.skippedScriptCount;
  j["itemCount"] = r.itemCount;
  putString(j, "hypothesis", r.hypothesis);
  putOptionalNumber(j, "meanTokenConfidence", r.meanTokenConfidence);
  putOptionalNumber(j, "lowConfidenceRatio", r.lowConfidenceRatio);
  putOptionalNumber(j, "latinCharacterRatio", r.latinCharacterRatio);
  if (r.audioReviewCandidateIndices) j["audioReviewCandidateIndices"] = int64Array(*r.audioReviewCandidateIndices);
  if (r.referenceLanguageAssessment) {
    j["referenceLanguageAssessment"] = nested(*r.referenceLanguageAssessment, "referenceLanguageAssessment");
  }
  // Here too the optional is tested, not the flag in it: false is written as false, and only an
  // unset flag is left out.
  if (r.fullFallbackUsed) j["fullFallbackUsed"] = *r.fullFallbackUsed;
  if (r.asrEngine) putString(j, "asrEngine", *r.asrEngine);
  if (r.vadRescueUsed) j["vadRescueUsed"] = *r.vadRescueUsed;
  if (r.internalGapRescueUsed) j["internalGapRescueUsed"] = *r.internalGapRescueUsed;
  if (r.semanticAudioRescueCount) j["semanticAudioRescueCount"] = *r.semanticAudioRescueCount;
  // Items and words go through sharedRecordArray instead of recordArray, so their keys are sorted
  // while those of the surrounding report are not.
  if (r.items) j["items"] = sharedRecordArray(*r.items, "items");
  if (r.review) j["review"] = nested(*r.review, "review");
  if (r.semanticReview) j["semanticReview"] = nested(*r.semanticReview, "semanticReview");
  if (r.words) j["words"] = sharedRecordArray(*r.words, "words");
}

// Fields are assigned one after another, so an exception part-way leaves the record half filled;
// its contents should then be discarded.
void from_json(const nlohmann::json& j, SampleReport& r) {
  requireObject(j);
  r.sample = requireString(j, "sample");
  r.media = requireString(j, "media");
  r.reference = requireString(j, "reference");
  // A missing key and an unknown name fail in different places: requireString handles the first,
  // the test below the second. The optional must be tested before it is dereferenced.
  const std::optional<ReferenceKind> kind = referenceKindFromString(requireString(j, "referenceKind"));
  if (!kind) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "referenceKind");
  r.referenceKind = *kind;
  r.config = requireRecord<Config>(j, "config");
  // A label of the wrong type fails the whole report here, whereas labels() in sample_labels.cpp
  // drops only that sample's labels.
  r.labels = optionalRecord<SampleLabels>(j, "labels");
  r.mediaSeconds = requireNumber(j, "mediaSeconds");
  r.speechSeconds = requireNumber(j, "speechSeconds");
  r.chunkCount = requireInt64(j, "chunkCount");
  r.stage = requireRecord<Stage>(j, "stage");
  // Absent is kept apart from 0, so a ratio that was not available does not look like a measured
  // zero.
  r.rtf = optionalNumber(j, "rtf");
  r.text = requireRecord<EvalMetrics::TextScore>(j, "text");
  r.comparableText = optionalRecord<EvalMetrics::TextScore>(j, "comparableText");
  r.ignoredUnspokenReferenceCharacters = optionalInt64(j, "ignoredUnspokenReferenceCharacters");
  r.properNouns = requireRecord<EvalMetrics::ProperNounScore>(j, "properNouns");
  r.hallucination = requireRecord<EvalMetrics::HallucinationScore>(j, "hallucination");
  r.timingSanity = requireRecord<EvalMetrics::TimingSanity>(j, "timingSanity");
  r.timing = optionalRecord<EvalMetrics::TimingScore>(j, "timing");
  r.segmentation = requireRecord<EvalMetrics::SegmentationScore>(j, "segmentation");
  r.anchorRatio = requireNumber(j, "anchorRatio");
  r.suspectCount = requireInt64(j, "suspectCount");
  r.insertionCount = requireInt64(j, "insertionCount");
  r.skippedScriptCount = requireInt64(j, "skippedScriptCount");
  r.itemCount = requireInt64(j, "itemCount");
  // Required because rescore scores this text again without a new recognition.
  r.hypothesis = requireString(j, "hypothesis");
  r.meanTokenConfidence = optionalNumber(j, "meanTokenConfidence");
  r.lowConfidenceRatio = optionalNumber(j, "lowConfidenceRatio");
  r.latinCharacterRatio = optionalNumber(j, "latinCharacterRatio");
  r.audioReviewCandidateIndices = optionalInt64Array(j, "audioReviewCandidateIndices");
  r.referenceLanguageAssessment =
      optionalRecord<EvalMetrics::ReferenceLanguageAssessment>(j, "referenceLanguageAssessment");
  r.fullFallbackUsed = optionalBool(j, "fullFallbackUsed");
  r.asrEngine = optionalString(j, "asrEngine");
  r.vadRescueUsed = optionalBool(j, "vadRescueUsed");
  r.internalGapRescueUsed = optionalBool(j, "internalGapRescueUsed");
  r.semanticAudioRescueCount = optionalInt64(j, "semanticAudioRescueCount");
  // The difference between absent and empty matters to rescore: without items it keeps the stored
  // segmentation and timing, while an empty list is scored anew.
  r.items = absentOrRecordArray<SubtitleItem>(j, "items");
  r.review = optionalRecord<SampleReport::ReviewAudit>(j, "review");
  r.semanticReview = optionalRecord<SampleReport::SemanticReview>(j, "semanticReview");
  // Read with the same rule as items: a missing or null key leaves the words absent, and a bad
  // element fails the report.
  r.words = absentOrRecordArray<TimedWord>(j, "words");
}

}  // namespace vorlane::EvalRunner
