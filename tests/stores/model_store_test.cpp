/*
 * Checks how ModelStore turns a model name into a file path: a downloaded file counts only when
 * installed.json also records it, otherwise the copy in the resource folder is used, and without
 * either there is no result. The fixture builds both folders in a temporary directory, and each
 * test places files and a manifest before it asks. The last test leaves the fixture aside and
 * checks the default folders, which follow XDG_DATA_HOME.
 */
#include "stores/model_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vorlane {
namespace {

class ModelStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    ASSERT_TRUE(QDir().mkpath(locations_.directory));
    ASSERT_TRUE(QDir().mkpath(*locations_.resourceDirectory));
  }

  // Opening with WriteOnly truncates, so a second call replaces the content, and the file is
  // flushed and closed when the QFile goes out of scope. A failed assertion leaves only this
  // helper, not the calling test.
  void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
  }
  void installFile(const QString& name) { write(locations_.directory + "/" + name + ".bin", "model"); }
  void resourceFile(const QString& name) { write(*locations_.resourceDirectory + "/" + name + ".bin", "model"); }
  void manifest(const QByteArray& json) { write(locations_.directory + "/installed.json", json); }

  std::optional<QString> resolve(const QString& name) const { return ModelStore::resolve(name, locations_); }
  QString installed(const QString& name) const { return locations_.directory + "/" + name + ".bin"; }
  QString resource(const QString& name) const { return *locations_.resourceDirectory + "/" + name + ".bin"; }

  QTemporaryDir temp_;
  // Built from temp_, so it must stay declared after it: members are initialised in order of
  // declaration.
  ModelStore::Locations locations_{temp_.filePath("models"), temp_.filePath("resources")};
};

TEST_F(ModelStoreTest, ResolvesARecordedDownloadBeforeTheResourceCopy) {
  installFile("ggml-small-q5_1");
  resourceFile("ggml-small-q5_1");
  // Both copies exist and the download is recorded, so only the order of preference decides.
  manifest(R"({"ggml-small-q5_1": {"revision": 3, "sha256": "abc"}})");
  EXPECT_EQ(resolve("ggml-small-q5_1"), installed("ggml-small-q5_1"));
}

TEST_F(ModelStoreTest, AFileOrARecordAloneDoesNotCountAsInstalled) {
  // A downloaded file without a record.
  installFile("ggml-small-q5_1");
  manifest(R"({})");
  EXPECT_EQ(resolve("ggml-small-q5_1"), std::nullopt);
  // Adding the resource copy shows the fallback: the unrecorded download is passed over but does
  // not block it.
  resourceFile("ggml-small-q5_1");
  EXPECT_EQ(resolve("ggml-small-q5_1"), resource("ggml-small-q5_1"));

  // A record whose file was deleted.
  manifest(R"({"sensevoice-small-int8": {"revision": 1, "sha256": "ab"}})");
  EXPECT_EQ(resolve("sensevoice-small-int8"), std::nullopt);
  resourceFile("sensevoice-small-int8");
  EXPECT_EQ(resolve("sensevoice-small-int8"), resource("sensevoice-small-int8"));

  // No resources folder at all.
  locations_.resourceDirectory.reset();
  EXPECT_EQ(resolve("sensevoice-small-int8"), std::nullopt);
}

// One bad entry voids the whole manifest: in the first four cases the small model's own entry is
// well formed, yet it no longer resolves although its file is there.
TEST_F(ModelStoreTest, ACorruptRecordCountsAsEmpty) {
  installFile("ggml-small-q5_1");
  installFile("ggml-silero-v5.1.2");
  // In order: a missing sha256, a revision as text, a fractional revision, an entry that is no
  // object, an array at the root, a missing closing brace, and an empty file.
  const QByteArray corrupt[] = {
      R"({"ggml-small-q5_1": {"revision": 3, "sha256": "abc"}, "ggml-silero-v5.1.2": {"revision": 1}})",
      R"({"ggml-small-q5_1": {"revision": 3, "sha256": "abc"}, "ggml-silero-v5.1.2": {"revision": "1", "sha256": "a"}})",
      R"({"ggml-small-q5_1": {"revision": 3, "sha256": "abc"}, "ggml-silero-v5.1.2": {"revision": 1.5, "sha256": "a"}})",
      R"({"ggml-small-q5_1": {"revision": 3, "sha256": "abc"}, "ggml-silero-v5.1.2": "installed"})",
      R"([{"ggml-small-q5_1": {"revision": 3, "sha256": "abc"}}])",
      R"({"ggml-small-q5_1": {"revision": 3, "sha256": "abc"})",
      "",
  };
  for (const QByteArray& json : corrupt) {
    SCOPED_TRACE(json.toStdString());
    manifest(json);
    EXPECT_TRUE(ModelStore::readInstalled(ModelStore::installedManifestPath(locations_)).empty());
    EXPECT_EQ(resolve("ggml-small-q5_1"), std::nullopt);
  }
  // Extra keys in an entry are ignored.
  manifest(R"({"ggml-small-q5_1": {"revision": 3, "sha256": "abc", "size": 9}})");
  const auto entries = ModelStore::readInstalled(ModelStore::installedManifestPath(locations_));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.at("ggml-small-q5_1"), (ModelStore::InstalledEntry{3, "abc"}));
  EXPECT_EQ(resolve("ggml-small-q5_1"), installed("ggml-small-q5_1"));
}

TEST_F(ModelStoreTest, AMissingOrUnreadableRecordCountsAsEmpty) {
  installFile("ggml-small-q5_1");
  EXPECT_EQ(resolve("ggml-small-q5_1"), std::nullopt);  // no installed.json
  // The path exists but cannot be read as a file, which must end like a missing manifest, without
  // an error.
  ASSERT_TRUE(QDir().mkpath(locations_.directory + "/installed.json"));  // a folder in its place
  EXPECT_EQ(resolve("ggml-small-q5_1"), std::nullopt);
}

TEST_F(ModelStoreTest, ANameIsNeverAPath) {
  // Joined to the models folder, the name would reach this existing file, and the manifest records
  // it as well. With both conditions met, only a check of the name itself can refuse it.
  ASSERT_TRUE(QDir().mkpath(temp_.filePath("outside")));
  write(temp_.filePath("outside/evil.bin"), "x");
  manifest(R"({"../outside/evil": {"revision": 1, "sha256": "a"}})");
  EXPECT_EQ(resolve("../outside/evil"), std::nullopt);
  EXPECT_EQ(resolve(""), std::nullopt);
}

TEST(ModelStoreFolders, LiveUnderTheUsersDataFolder) {
  QTemporaryDir home;
  // The variable applies to the whole process, so it is removed again at the end of the test.
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  EXPECT_EQ(ModelStore::directory(), home.path() + "/Vorlane/models");
  EXPECT_EQ(ModelStore::installedManifestPath(), home.path() + "/Vorlane/models/installed.json");
  EXPECT_FALSE(QDir(home.path() + "/Vorlane").exists());  // looking creates nothing

  ASSERT_TRUE(QDir().mkpath(ModelStore::directory()));
  QFile model(ModelStore::directory() + "/sensevoice-small-int8.bin");
  ASSERT_TRUE(model.open(QIODevice::WriteOnly));
  model.close();
  QFile manifest(ModelStore::installedManifestPath());
  ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
  manifest.write(R"({"sensevoice-small-int8": {"revision": 2, "sha256": "ff"}})");
  // Closing flushes the record to disk before resolve reads it through a handle of its own.
  manifest.close();
  EXPECT_EQ(ModelStore::resolve("sensevoice-small-int8"), model.fileName());
  qunsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace vorlane
