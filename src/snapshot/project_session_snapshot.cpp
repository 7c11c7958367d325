/*
 * Converts one stored task to a JSON object and back, field by field, under the same keys in both
 * directions. Both writers go through sessionJSON, whose flag decides whether the line and word
 * lists are written in full or as empty arrays. Reading goes the other way through from_json,
 * which builds a separate value and hands it over only once the last field has been read. A field
 * added to the struct therefore needs a line in both sessionJSON and from_json, or it is lost on a
 * save and reload.
 */
#include "snapshot/project_session_snapshot.h"

#include "snapshot/snapshot_coding.h"

namespace vorlane {

namespace jc = json_coding;
namespace sc = snapshot_coding;
using nlohmann::json;

namespace {

// An absent value leaves the key out instead of writing null; an empty string that is present is
// still written, so the two stay distinct after reading.
void putString(json& j, const char* key, const std::optional<QString>& value) {
  if (value) j[key] = jc::toJSON(*value);
}

void putDate(json& j, const char* key, const std::optional<QDateTime>& value) {
  if (value) j[key] = sc::formatDate(*value).toStdString();
}

template <class T>
void putRecord(json& j, const char* key, const std::optional<T>& value) {
  if (value) j[key] = jc::recordJSON(*value, key);
}

// Presence is decided before the flag is looked at: with lists false, a list of three items
// becomes an empty array under its key, while an absent list still gets no key.
void putItems(json& j, const char* key, const std::optional<std::vector<SubtitleItem>>& value, bool lists) {
  if (value) j[key] = lists ? sc::recordsJSON(*value, key) : json::array();
}

// Reads an array whose elements may be null, keeping one entry per element so that positions still
// match: ["a", null, "b"] gives three entries, the second without a value. Anything but an array
// throws a type mismatch under the key.
std::vector<std::optional<QString>> optionalStrings(const json& array, const char* key) {
  if (!array.is_array()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, key);
  std::vector<std::optional<QString>> out;
  out.reserve(array.size());
  for (size_t i = 0; i < array.size(); ++i) {
    if (array[i].is_null()) {
      out.emplace_back();
    } else {
      // The element's position goes into the name given to the reader, such as
      // "reviewDraftTranslationSources[2]", so a bad element can be told from its neighbours.
      out.emplace_back(jc::stringValue(array[i], std::string(key) + "[" + std::to_string(i) + "]"));
    }
  }
  return out;
}

void sessionJSON(json& j, const ProjectSessionSnapshot& s, bool lists) {
  // Starts from a fresh object, so nothing the caller's value held before survives beside the
  // task's keys.
  j = json::object();
  j["id"] = sc::uuidText(s.id).toStdString();
  putString(j, "projectName", s.projectName);
  putDate(j, "createdAt", s.createdAt);
  putDate(j, "deletedAt", s.deletedAt);
  j["stage"] = jc::toJSON(s.stage);
  putString(j, "subtitleMode", s.subtitleMode);
  putRecord(j, "media", s.media);
  putRecord(j, "script", s.script);
  j["pastedScript"] = jc::toJSON(s.pastedScript);
  putString(j, "glossary", s.glossary);
  // JSON has no NaN or infinity, and nlohmann would write either as null, so doubles pass through
  // jc::finite before they are stored.
  j["progress"] = jc::finite(s.progress, "progress");
  j["frameRate"] = jc::toJSON(s.frameRate);
  j["resolution"] = jc::toJSON(s.resolution);
  j["followSpeech"] = s.followSpeech;
  j["zhVariant"] = jc::toJSON(s.zhVariant);
  j["dialectOutput"] = jc::toJSON(s.dialectOutput);
  // The key is written in both modes, because reading requires "items"; the same holds for
  // "cachedWords".
  j["items"] = lists ? sc::recordsJSON(s.items, "items") : json::array();
  putRecord(j, "report", s.report);
  j["style"] = jc::recordJSON(s.style, "style");
  j["previewFrameTime"] = jc::finite(s.previewFrameTime, "previewFrameTime");
  j["previewIndex"] = s.previewIndex;
  if (s.english) j["english"] = sc::stringsJSON(*s.english);
  j["chineseConfirmed"] = s.chineseConfirmed;
  j["targetLanguage"] = jc::toJSON(s.targetLanguage);
  // Tests whether a value is present, not whether it is true: a stored false is written as false.
  if (s.autoTranslateAfterChineseConfirmation)
    j["autoTranslateAfterChineseConfirmation"] = *s.autoTranslateAfterChineseConfirmation;
  j["cachedWords"] = lists ? sc::recordsJSON(s.cachedWords, "cachedWords") : json::array();
  j["alignMode"] = jc::toJSON(s.alignMode);
  putString(j, "recognizedScriptText", s.recognizedScriptText);
  putRecord(j, "mediaInfo", s.mediaInfo);
  putItems(j, "reviewDraftItems", s.reviewDraftItems, lists);
  // Not governed by the lists flag: the indices are written in full in both modes, as are the
  // "english" strings and the translation sources.
  if (s.reviewDraftSourceIndices) j["reviewDraftSourceIndices"] = *s.reviewDraftSourceIndices;
  putItems(j, "rawRecognitionItems", s.rawRecognitionItems, lists);
  putItems(j, "strictReviewedItems", s.strictReviewedItems, lists);
  putItems(j, "semanticSegmentedItems", s.semanticSegmentedItems, lists);
  j["updatedAt"] = sc::formatDate(s.updatedAt).toStdString();
  if (s.recognitionCheckpoint) {
    if (lists) {
      j["recognitionCheckpoint"] = jc::recordJSON(*s.recognitionCheckpoint, "recognitionCheckpoint");
    } else {
      // The checkpoint has lists of its own, so the mode without lists needs its own encoder. An
      // error from it is rethrown with this key as its outer context.
      try {
        j["recognitionCheckpoint"] = checkpointJSONWithoutLists(*s.recognitionCheckpoint);
      } catch (const JSONCodingError& e) {
        throw e.inside("recognitionCheckpoint");
      }
    }
  }
  putRecord(j, "importedSubtitle", s.importedSubtitle);
  if (s.reviewDraftTranslationSources) {
    json sources = json::array();
    // A line without source text is written as null, not skipped; dropping it would shift every
    // later source onto the wrong line.
    for (const std::optional<QString>& source : *s.reviewDraftTranslationSources)
      sources.push_back(source ? json(source->toStdString()) : json(nullptr));
    j["reviewDraftTranslationSources"] = std::move(sources);
  }
  putItems(j, "overlayItems", s.overlayItems, lists);
}

}  // namespace

void to_json(json& j, const ProjectSessionSnapshot& s) { sessionJSON(j, s, true); }

json sessionJSONWithoutLists(const ProjectSessionSnapshot& s) {
  json j;
  sessionJSON(j, s, false);
  return j;
}

void from_json(const json& j, ProjectSessionSnapshot& s) {
  jc::requireObject(j);
  // Fields are read into a local value, so an exception from any of them leaves the caller's
  // snapshot as it was.
  ProjectSessionSnapshot out;
  out.id = sc::requireUUID(j, "id");
  out.projectName = jc::optionalString(j, "projectName");
  out.createdAt = sc::optionalDate(j, "createdAt");
  out.deletedAt = sc::optionalDate(j, "deletedAt");
  out.stage = jc::requireString(j, "stage");
  out.subtitleMode = jc::optionalString(j, "subtitleMode");
  out.media = jc::optionalRecord<ProjectFileReference>(j, "media");
  out.script = jc::optionalRecord<ProjectFileReference>(j, "script");
  out.pastedScript = jc::requireString(j, "pastedScript");
  out.glossary = jc::optionalString(j, "glossary");
  out.progress = jc::requireNumber(j, "progress");
  out.frameRate = jc::requireString(j, "frameRate");
  out.resolution = jc::requireString(j, "resolution");
  out.followSpeech = jc::requireBool(j, "followSpeech");
  out.zhVariant = jc::requireString(j, "zhVariant");
  out.dialectOutput = jc::requireString(j, "dialectOutput");
  out.items = sc::requireRecords<SubtitleItem>(j, "items");
  out.report = jc::optionalRecord<ProjectQualityReportSnapshot>(j, "report");
  out.style = jc::requireRecord<ProjectStyleSnapshot>(j, "style");
  out.previewFrameTime = jc::requireNumber(j, "previewFrameTime");
  out.previewIndex = jc::requireInt(j, "previewIndex");
  out.english = sc::optionalArray(j, "english", sc::stringArray);
  out.chineseConfirmed = jc::requireBool(j, "chineseConfirmed");
  out.targetLanguage = jc::requireString(j, "targetLanguage");
  out.autoTranslateAfterChineseConfirmation = jc::optionalBool(j, "autoTranslateAfterChineseConfirmation");
  out.cachedWords = sc::requireRecords<TimedWord>(j, "cachedWords");
  out.alignMode = jc::requireString(j, "alignMode");
  out.recognizedScriptText = jc::optionalString(j, "recognizedScriptText");
  out.mediaInfo = jc::optionalRecord<ProjectMediaInfoSnapshot>(j, "mediaInfo");
  out.reviewDraftItems = sc::optionalRecords<SubtitleItem>(j, "reviewDraftItems");
  out.reviewDraftSourceIndices = sc::optionalArray(j, "reviewDraftSourceIndices", sc::intArray);
  out.rawRecognitionItems = sc::optionalRecords<SubtitleItem>(j, "rawRecognitionItems");
  out.strictReviewedItems = sc::optionalRecords<SubtitleItem>(j, "strictReviewedItems");
  out.semanticSegmentedItems = sc::optionalRecords<SubtitleItem>(j, "semanticSegmentedItems");
  out.updatedAt = sc::requireDate(j, "updatedAt");
  out.recognitionCheckpoint = jc::optionalRecord<RecognitionCheckpoint>(j, "recognitionCheckpoint");
  out.importedSubtitle = jc::optionalRecord<ProjectFileReference>(j, "importedSubtitle");
  // Uses the local reader rather than sc::stringArray, since null elements are valid here and must
  // come back as entries without a value.
  out.reviewDraftTranslationSources = sc::optionalArray(j, "reviewDraftTranslationSources", optionalStrings);
  out.overlayItems = sc::optionalRecords<SubtitleItem>(j, "overlayItems");
  s = std::move(out);
}

}  // namespace vorlane
