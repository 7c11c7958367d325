#include "engines/sense_voice_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace vorlane {
namespace {

using Config = SenseVoiceRunner::Config;

// What one base folder (a runtime root or the resources) holds.
struct Layout {
  // The defaults describe a base with a runnable tool and its libraries but no model or token
  // table, so a test names only the files it adds or the part it takes away.
  bool modelsModel = false;   // models/sensevoice-small-int8.onnx
  bool modelsTokens = false;  // models/sensevoice-small-tokens.txt
  bool bundledModel = false;  // sensevoice/model/model.int8.onnx
  bool bundledTokens = false; // sensevoice/model/tokens.txt
  bool executable = true;     // sensevoice/bin/sherpa-onnx-offline
  bool executeBit = true;
  bool libraries = true;      // sensevoice/lib
};

// A failed ASSERT in this helper leaves only the helper and marks the test as failed, while the
// calling test goes on.
void writeFile(const QString& path, QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                                          QFileDevice::WriteOwner) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  file.close();
  // Permissions are set explicitly, so the execute bit depends on the argument alone and not on
  // the system's defaults or on an earlier version of the file.
  ASSERT_TRUE(file.setPermissions(permissions));
}

// Only adds to a base and removes nothing. Planting twice in the same base therefore merges the
// layouts, although the executable's permissions are set anew each time.
void plant(const QString& base, const Layout& layout) {
  if (layout.modelsModel) writeFile(base + "/models/sensevoice-small-int8.onnx");
  if (layout.modelsTokens) writeFile(base + "/models/sensevoice-small-tokens.txt");
  if (layout.bundledModel) writeFile(base + "/sensevoice/model/model.int8.onnx");
  if (layout.bundledTokens) writeFile(base + "/sensevoice/model/tokens.txt");
  if (layout.executable) {
    auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (layout.executeBit) permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    writeFile(base + "/sensevoice/bin/sherpa-onnx-offline", permissions);
  }
  if (layout.libraries) {
    ASSERT_TRUE(QDir().mkpath(base + "/sensevoice/lib"));
  }
}

class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.isValid()); }

  QString path(const QString& relative) const { return temp_.filePath(relative); }
  QString root() const { return path("root"); }
  QString resources() const { return path("resources"); }

  // Every location points into the temporary folder, so a runtime or model installed on the
  // machine cannot change the result. The variable is optional because unset and set to an empty
  // text are different inputs, and both are tested.
  Config::DiscoveryEnvironment environment(std::optional<QString> variable) const {
    Config::DiscoveryEnvironment e;
    e.runtimeRootVariable = std::move(variable);
    e.applicationResourceDirectory = path("app");
    e.modelStore.directory = path("store");
    e.modelStore.resourceDirectory = path("store-resources");
    return e;
  }

  std::optional<Config> discover() const { return Config::discover(resources(), environment(root())); }

  // The configuration of a base with the given model and token table.
  static Config expected(const QString& base, const QString& model, const QString& tokens) {
    // Only the executable and the library folder follow from the base. The model and token table
    // are passed separately because they may lie in different subfolders or, for the model, in the
    // store.
    return Config(base + "/sensevoice/bin/sherpa-onnx-offline", model, tokens, base + "/sensevoice/lib", 4);
  }

  // A store model consists of the file and an entry in installed.json under the file's base name.
  void installStoreModel() {
    writeFile(path("store/sensevoice-small-int8.bin"));
    QFile manifest(path("store/installed.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"sensevoice-small-int8":{"revision":1,"sha256":"ab"}})");
  }

  QTemporaryDir temp_;
};

TEST_F(DiscoveryTest, PrefersTheModelsFolderThenTheBundledModel) {
  plant(root(), {.modelsModel = true, .modelsTokens = true, .bundledModel = true, .bundledTokens = true});
  EXPECT_EQ(discover(), expected(root(), root() + "/models/sensevoice-small-int8.onnx",
                                 root() + "/models/sensevoice-small-tokens.txt"));
}

TEST_F(DiscoveryTest, FallsBackToTheBundledModelAndTokenTable) {
  plant(root(), {.bundledModel = true, .bundledTokens = true});
  EXPECT_EQ(discover(), expected(root(), root() + "/sensevoice/model/model.int8.onnx",
                                 root() + "/sensevoice/model/tokens.txt"));
}

TEST_F(DiscoveryTest, SkipsABaseWithoutATokenTable) {
  plant(root(), {.modelsModel = true});
  // Within a base the model and the token table are chosen independently, here one from
  // sensevoice/model and the other from models. They are not combined across bases: the root's
  // model is not paired with the token table of the resources.
  plant(resources(), {.modelsTokens = true, .bundledModel = true});
  EXPECT_EQ(discover(), expected(resources(), resources() + "/sensevoice/model/model.int8.onnx",
                                 resources() + "/models/sensevoice-small-tokens.txt"));
}

TEST_F(DiscoveryTest, PairsTheStoreModelWithEachBase) {
  installStoreModel();
  const QString storeModel = path("store/sensevoice-small-int8.bin");

  // The root has a token table but no runnable executable: the store's model
  // is tried again with the resources' token table and executable.
  plant(root(), {.modelsTokens = true, .executeBit = false});
  plant(resources(), {.bundledTokens = true});
  EXPECT_EQ(discover(), expected(resources(), storeModel, resources() + "/sensevoice/model/tokens.txt"));

  // Planting again gives the root's executable its execute bit. Both bases are now complete, and
  // the root wins because it is tried first.
  plant(root(), {.modelsTokens = true});
  EXPECT_EQ(discover(), expected(root(), storeModel, root() + "/models/sensevoice-small-tokens.txt"));
}

TEST_F(DiscoveryTest, RequiresARunnableExecutableAndTheLibraryFolder) {
  const Layout complete{.modelsModel = true, .modelsTokens = true};
  struct Case {
    Layout layout;
    const char* why;
  };
  // Each variant takes a single part away from a complete layout, so a refusal can be traced to
  // that part.
  Layout noBit = complete;
  noBit.executeBit = false;
  Layout noExecutable = complete;
  noExecutable.executable = false;
  Layout noLibraries = complete;
  noLibraries.libraries = false;
  for (const Case& c : {Case{noBit, "no execute bit"}, Case{noExecutable, "no executable"},
                        Case{noLibraries, "no library folder"}}) {
    SCOPED_TRACE(c.why);
    // Each case needs a fresh folder, since plant() would leave the parts of the previous case in
    // place.
    QTemporaryDir base;
    plant(base.path(), c.layout);
    Config::DiscoveryEnvironment e = environment(base.path());
    // The resources are left empty and nothing was put in the store, so no other base or model can
    // make up for the missing part.
    EXPECT_EQ(Config::discover(QString(), e), std::nullopt);
  }
  EXPECT_EQ(discover(), std::nullopt);  // nothing planted at all
}

TEST_F(DiscoveryTest, IsAvailableChecksEveryPath) {
  plant(root(), {.modelsModel = true, .modelsTokens = true});
  const Config good = expected(root(), root() + "/models/sensevoice-small-int8.onnx",
                               root() + "/models/sensevoice-small-tokens.txt");
  EXPECT_TRUE(good.isAvailable());
  // Pointers to members let one loop replace each of the four paths in turn, while the other three
  // stay valid.
  for (QString Config::*field : {&Config::cli, &Config::model, &Config::tokens, &Config::runtimeLibraryDirectory}) {
    Config broken = good;
    broken.*field = path("missing");
    EXPECT_FALSE(broken.isAvailable()) << (broken.*field).toStdString();
  }
  Config folderAsExecutable = good;
  // A folder usually carries execute permission as well, so testing for that bit alone would
  // accept it. The executable must also be a file.
  folderAsExecutable.cli = root() + "/sensevoice/lib";
  EXPECT_FALSE(folderAsExecutable.isAvailable());
  EXPECT_FALSE(Config().isAvailable());
}

// The default root, and an empty VORL_RUNTIME_ROOT, are the application's own
// "runtime" folder: a runtime planted in the current directory is never used.
TEST_F(DiscoveryTest, DefaultRootIsTheApplicationsRuntimeFolderNeverTheCurrentDirectory) {
  // The current directory belongs to the whole process, so it is saved here and put back at the
  // end for the tests that follow.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir().mkpath(path("cwd")));
  ASSERT_TRUE(QDir::setCurrent(path("cwd")));
  // Two complete runtimes serve as bait. The one in the current directory would be found if an
  // empty value were used as a relative path, and the one in its runtime subfolder if the default
  // were resolved against the current directory.
  plant(path("cwd"), {.modelsModel = true, .modelsTokens = true});
  plant(path("cwd/runtime"), {.modelsModel = true, .modelsTokens = true});

  // An unset variable and an empty one must behave alike, both here and after the application's
  // own runtime has been planted.
  for (const std::optional<QString>& variable : {std::optional<QString>(), std::optional<QString>(QString())}) {
    EXPECT_EQ(Config::discover(QString(), environment(variable)), std::nullopt);
  }
  plant(path("app/runtime"), {.bundledModel = true, .bundledTokens = true});
  for (const std::optional<QString>& variable : {std::optional<QString>(), std::optional<QString>(QString())}) {
    EXPECT_EQ(Config::discover(QString(), environment(variable)),
              expected(path("app/runtime"), path("app/runtime/sensevoice/model/model.int8.onnx"),
                       path("app/runtime/sensevoice/model/tokens.txt")));
  }

  // A relative value is the user's explicit choice and is used as given.
  EXPECT_EQ(Config::discover(QString(), environment(QStringLiteral("runtime"))),
            expected(path("cwd/runtime"), path("cwd/runtime/models/sensevoice-small-int8.onnx"),
                     path("cwd/runtime/models/sensevoice-small-tokens.txt")));
  ASSERT_TRUE(QDir::setCurrent(previous));
}

TEST(DiscoveryEnvironment, ReadsTheRuntimeRootVariable) {
  qputenv("VORL_RUNTIME_ROOT", "/opt/vorlane-runtime");
  EXPECT_EQ(SenseVoiceRunner::Config::DiscoveryEnvironment::current().runtimeRootVariable,
            QStringLiteral("/opt/vorlane-runtime"));
  // current() reads the environment anew at each call, so the second call sees the removal. An
  // unset variable gives no value at all, not an empty text, and removing it also keeps the
  // setting from reaching later tests.
  qunsetenv("VORL_RUNTIME_ROOT");
  EXPECT_EQ(SenseVoiceRunner::Config::DiscoveryEnvironment::current().runtimeRootVariable, std::nullopt);
}

}  // namespace
}  // namespace vorlane
