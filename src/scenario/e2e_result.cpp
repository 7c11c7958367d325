/*
 * Writes the outcome of a scenario run as JSON to the path the environment names, and a snapshot
 * of the driven session next to it. The result object starts from fixed defaults and is filled
 * from the session where there is one. The snapshot goes to disk first, because its path becomes a
 * field of the result. Failures along the way surface as exceptions that one handler turns into a
 * single diagnostic line.
 */
#include "scenario/e2e_result.h"

#include "core/replace_file_atomically.h"
#include "core/e2e_scenario.h"
#include "scenario/e2e_session_file.h"
#include "session/project_session.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace vorlane {
namespace {

using nlohmann::json;

// Holds the description as UTF-8 in what(), which is why the handler reads it back with fromUtf8;
// Chinese text survives the round trip.
struct WriteFailure : std::runtime_error {
  explicit WriteFailure(const QString& description) : std::runtime_error(description.toStdString()) {}
};

void writeAtomically(const QString& path, const QByteArray& bytes) {
  try {
    writeFileAtomically(path, bytes, kStoreTemporaryPrefix);
  } catch (const FileWriteError& e) {
    throw WriteFailure(e.message());
  }
}

// mkpath also succeeds for a folder that already exists, so repeated calls for the same folder do
// no harm.
void makeFolder(const QString& folder) {
  if (!QDir().mkpath(folder)) throw WriteFailure(folder + QStringLiteral(": 无法创建文件夹"));
}

// Every key is present even with a null session, so a reader can tell a run that failed early by
// its zeros, empty arrays and "unknown" rather than by absent fields.
json entries(bool success, const QString& message, const ProjectSession* session, E2EScenario scenario) {
  json out = {{"success", success},
              {"message", message.toStdString()},
              {"scenario", toString(scenario).toStdString()},
              {"subtitleCount", 0},
              {"noScript", false},
              {"chineseConfirmed", false},
              {"translationCount", 0},
              {"exports", json::array()},
              {"completedStages", json::array()},
              {"asrEngine", "unknown"},
              {"semanticAudioRescueCount", 0}};
  if (session == nullptr) return out;
  out["subtitleCount"] = session->items().size();
  out["chineseConfirmed"] = session->chineseConfirmed();
  out["translationCount"] = session->english() ? session->english()->size() : 0;
  for (const QString& path : session->exportedURLs()) out["exports"].push_back(path.toStdString());
  if (const std::optional<PipelineQualityReport>& report = session->report()) {
    out["noScript"] = report->noScript;
    std::vector<std::string> stages;
    for (PipelineQualityReport::Stage stage : report->completedStages) stages.push_back(toString(stage).toStdString());
    // Sorted by name, so the array does not depend on the order in which the report holds its
    // stages.
    std::sort(stages.begin(), stages.end());
    out["completedStages"] = stages;
    if (report->asrEngine) out["asrEngine"] = toString(*report->asrEngine).toStdString();
    out["semanticAudioRescueCount"] = report->semanticAudioRescueCount;
  }
  return out;
}

}  // namespace

void writeE2EDiagnostic(const QString& line) {
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
  std::fflush(stderr);
}

void writeE2EResult(bool success, const QString& message, const ProjectSession* session,
                    const E2EResultOptions& options) {
  const EnvironmentSnapshot& environment = options.environment ? *options.environment : e2eEnvironment();
  if (!isLocalE2ETestEnvironment(environment)) return;
  const std::optional<QString> resultPath = e2eFileURL(QStringLiteral("VORL_E2E_RESULT"), environment);
  if (!resultPath) return;
  try {
    json result = entries(success, message, session, e2eScenario(environment));
    const QString folder = QFileInfo(*resultPath).path();
    makeFolder(folder);
    // A throw in this block leaves through the outer handler before the result is written, so a
    // "snapshot" entry names a file that was written in this call.
    if (session != nullptr) {
      const QString snapshotPath = QDir(folder).filePath(QStringLiteral("session.json"));
      QByteArray bytes;
      try {
        bytes = encodeE2ESessionSnapshot(session->makeSnapshot());
      } catch (const std::exception& e) {
        throw WriteFailure(QString::fromUtf8(e.what()));
      }
      writeAtomically(snapshotPath, bytes);
      result["snapshot"] = snapshotPath.toStdString();
    }
    // dump throws on text that is not valid UTF-8; inside this try block that becomes a reported
    // line as well.
    const QByteArray bytes = QByteArray::fromStdString(result.dump(2));
    makeFolder(folder);
    writeAtomically(*resultPath, bytes);
  } catch (const std::exception& e) {
    const QString line = QStringLiteral("VORL E2E: 无法写入结果: ") + QString::fromUtf8(e.what()) + u'\n';
    (options.report ? options.report : writeE2EDiagnostic)(line);
  }
}

}  // namespace vorlane
