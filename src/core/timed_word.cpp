/*
 * Converts a timed word to and from JSON, checking the fields on the way.
 */
#include "core/timed_word.h"

#include "core/json_coding.h"

namespace vorlane {

using nlohmann::json;
namespace jc = json_coding;

void to_json(json& j, const TimedWord& w) {
  j = json::object();
  j["text"] = jc::toJSON(w.text);
  j["start"] = jc::finite(w.start, "start");
  j["end"] = jc::finite(w.end, "end");
  // Tests for presence, not value: a confidence of 0 is written, an absent one leaves no key.
  if (w.confidence) j["confidence"] = jc::finite(*w.confidence, "confidence");
}

void from_json(const json& j, TimedWord& w) {
  jc::requireObject(j);
  w = TimedWord(jc::requireString(j, "text"), jc::requireNumber(j, "start"), jc::requireNumber(j, "end"),
                jc::optionalNumber(j, "confidence"));
}

}  // namespace vorlane
