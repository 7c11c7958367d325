#pragma once

// Labels of the samples of a dataset, from meta.json in the dataset folder.

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>

namespace vorlane::EvalRunner {

// Every field may be absent; a default-built record has none.
struct SampleLabels {
  std::optional<QString> domain;
  std::optional<QString> audio;
  std::optional<QString> properNouns;         // a free note; scoring uses properNounList
  std::optional<QStringList> properNounList;  // when present (even empty), the proper nouns scored
  std::optional<QString> form;
  std::optional<bool> referenceComplete;      // false: the reference misses some of the speech
  std::optional<QString> note;

  bool operator==(const SampleLabels&) const = default;
};

// Present fields in declaration order; a missing or null key is absent, a
// value of another type fails the record, other keys are ignored.
void to_json(nlohmann::ordered_json& j, const SampleLabels& l);
void from_json(const nlohmann::json& j, SampleLabels& l);

// Sample name to labels from the folder's meta.json (members whose key
// starts with "_" and members that do not read are left out); empty when the
// file is missing or unusable.
std::map<QString, SampleLabels> labels(const QString& datasetFolder);

}  // namespace vorlane::EvalRunner
