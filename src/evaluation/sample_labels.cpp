/*
 * Reads the labels of a dataset's samples and converts one label record to and from JSON. labels
 * parses meta.json without exceptions and then converts each member separately through from_json,
 * so a bad member costs only its own sample the labels.
 */
#include "evaluation/sample_labels.h"

#include "evaluation/record_json.h"

#include <QDir>
#include <QFile>

namespace vorlane::EvalRunner {

using namespace EvalMetrics::record_json;

void to_json(nlohmann::ordered_json& j, const SampleLabels& l) {
  // Starting from an object makes a record without labels come out as {} instead of null.
  j = ordered_json::object();
  if (l.domain) putString(j, "domain", *l.domain);
  if (l.audio) putString(j, "audio", *l.audio);
  if (l.properNouns) putString(j, "properNouns", *l.properNouns);
  if (l.properNounList) j["properNounList"] = stringArray(*l.properNounList);
  if (l.form) putString(j, "form", *l.form);
  if (l.referenceComplete) j["referenceComplete"] = *l.referenceComplete;
  if (l.note) putString(j, "note", *l.note);
}

void from_json(const nlohmann::json& j, SampleLabels& l) {
  using namespace json_coding;
  requireObject(j);
  // Every field is assigned, so a record that is reused keeps no earlier label.
  l.domain = optionalString(j, "domain");
  l.audio = optionalString(j, "audio");
  l.properNouns = optionalString(j, "properNouns");
  l.properNounList = optionalStringArray(j, "properNounList");
  l.form = optionalString(j, "form");
  l.referenceComplete = optionalBool(j, "referenceComplete");
  l.note = optionalString(j, "note");
}

std::map<QString, SampleLabels> labels(const QString& datasetFolder) {
  std::map<QString, SampleLabels> out;
  QFile file(QDir(datasetFolder).filePath(QStringLiteral("meta.json")));
  if (!file.open(QIODevice::ReadOnly)) return out;
  const QByteArray bytes = file.readAll();
  // The last argument turns parse exceptions off; bad syntax gives a discarded value, tested next.
  const json meta = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (meta.is_discarded() || !meta.is_object()) return out;
  for (auto it = meta.begin(); it != meta.end(); ++it) {
    // front() needs a non-empty key, hence the order of the tests.
    if (!it.key().empty() && it.key().front() == '_') continue;
    if (!it->is_object()) continue;
    try {
      // The right side of an assignment is evaluated first, so a failing conversion leaves no
      // empty entry in the map.
      out[QString::fromStdString(it.key())] = it->get<SampleLabels>();
    } catch (const std::exception&) {
      // Only this sample loses its labels.
    }
  }
  return out;
}

}  // namespace vorlane::EvalRunner
