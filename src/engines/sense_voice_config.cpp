/*
 * Locates the program, model, token file and library folder that the SenseVoice runner needs. The
 * surroundings are first gathered into one value, so the search can also be run with values
 * supplied by the caller. Two base folders are tried in order, the runtime root and then the given
 * resource directory, and the first one that yields a complete set wins.
 */
#include "core/application_resources.h"
#include "engines/sense_voice_runner.h"

#include <QDir>
#include <QFileInfo>

namespace vorlane {

namespace {

const char* const kRuntimeRootVariable = "VORL_RUNTIME_ROOT";
const QString kDefaultRuntimeRoot = QStringLiteral("runtime");
const QString kStoreModelName = QStringLiteral("sensevoice-small-int8");

QString join(const QString& folder, const QString& relative) { return QDir(folder).filePath(relative); }

}  // namespace

SenseVoiceRunner::Config::DiscoveryEnvironment SenseVoiceRunner::Config::DiscoveryEnvironment::current() {
  DiscoveryEnvironment environment;
  // A variable that is set but empty is stored as such; discover then treats it like an unset one.
  if (qEnvironmentVariableIsSet(kRuntimeRootVariable)) {
    environment.runtimeRootVariable = qEnvironmentVariable(kRuntimeRootVariable);
  }
  environment.applicationResourceDirectory = ApplicationResources::resourceDirectoryPath();
  environment.modelStore = ModelStore::Locations::standard();
  return environment;
}

std::optional<SenseVoiceRunner::Config> SenseVoiceRunner::Config::discover(const QString& resourceDirectory) {
  return discover(resourceDirectory, DiscoveryEnvironment::current());
}

std::optional<SenseVoiceRunner::Config> SenseVoiceRunner::Config::discover(const QString& resourceDirectory,
                                                                           const DiscoveryEnvironment& environment) {
  // An explicit root is used as given. The default, and an empty value (which
  // would otherwise mean whatever folder the program was started in), resolve
  // against the application's own resources.
  QString runtimeRoot;
  if (environment.runtimeRootVariable && !environment.runtimeRootVariable->isEmpty()) {
    // A relative value is resolved against the current working folder.
    runtimeRoot = QFileInfo(*environment.runtimeRootVariable).absoluteFilePath();
  } else {
    runtimeRoot = join(environment.applicationResourceDirectory, kDefaultRuntimeRoot);
  }

  for (const QString& base : {runtimeRoot, resourceDirectory}) {
    // QDir takes an empty path as the current folder, so an empty base would search there.
    if (base.isEmpty()) continue;
    const QString sense = join(base, QStringLiteral("sensevoice"));
    const QString models = join(base, QStringLiteral("models"));

    // The order is the priority: a file under models wins over one under sensevoice.
    auto model = firstExisting({join(models, QStringLiteral("sensevoice-small-int8.onnx")),
                                join(sense, QStringLiteral("model/model.int8.onnx"))});
    // The model store is the same for both bases and supplies the model only; tokens, program and
    // libraries must still come from the base.
    if (!model) model = ModelStore::resolve(kStoreModelName, environment.modelStore);
    if (!model) continue;

    const auto tokens = firstExisting({join(models, QStringLiteral("sensevoice-small-tokens.txt")),
                                       join(sense, QStringLiteral("model/tokens.txt"))});
    if (!tokens) continue;

    Config config(join(sense, QStringLiteral("bin/sherpa-onnx-offline")), *model, *tokens,
                  join(sense, QStringLiteral("lib")), 4);
    // An incomplete base does not end the search: a runtime root with a model but no executable
    // still lets resourceDirectory be tried.
    if (config.isAvailable()) return config;
  }
  return std::nullopt;
}

bool SenseVoiceRunner::Config::isAvailable() const {
  // The program must be a regular file with execute permission; for the other paths existence is
  // enough, and a link to a missing target counts as absent.
  const QFileInfo executable(cli);
  return executable.isFile() && executable.isExecutable() && QFileInfo::exists(model) && QFileInfo::exists(tokens) &&
         QFileInfo::exists(runtimeLibraryDirectory);
}

std::optional<QString> SenseVoiceRunner::Config::firstExisting(const QStringList& paths) {
  for (const QString& path : paths) {
    if (QFileInfo::exists(path)) return path;
  }
  return std::nullopt;
}

}  // namespace vorlane
