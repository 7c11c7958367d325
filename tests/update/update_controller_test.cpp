/*
 * Checks the update test mode: what switches it on, where its result file goes and what is written
 * there. The mode depends on both an environment snapshot, built here by mode(), and the build's
 * info dictionary, which InfoDictionary::ScopedOverride replaces until the end of its scope.
 * Results are read back from disk with readJSON(), and a write failure through StderrCapture,
 * which diverts the process's standard error to a file.
 */
#include "update/update_controller.h"

#include "core/info_dictionary.h"
#include "platform/process/private_temporary_folder.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace vorlane {
namespace {

using json = nlohmann::json;

const InfoDictionary::Values kTestBuild{{"VorlaneEnvironment", "test"}};

// Meets both environment conditions, so only the result path and the build are left to vary.
EnvironmentSnapshot mode(const QString& result) {
  return {{"VORL_UPDATE_E2E", "1"}, {"VORL_API", "http://127.0.0.1:8123"}, {"VORL_UPDATE_E2E_RESULT", result}};
}

Updater::UpdateInfo offer() {
  return {"1.4.0", 140, true, "2.31", QUrl("http://127.0.0.1:8123/a.zip"), "abcdef", 1024, "notes"};
}

// A file that cannot be opened gives null and malformed text a discarded value instead of an
// exception; neither equals an expected object, so the comparison simply fails.
json readJSON(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  return json::parse(file.readAll().toStdString(), nullptr, false);
}

// Standard error of the calls in between.
class StderrCapture {
 public:
  explicit StderrCapture(const QString& path) : path_(path) {
    // Text buffered earlier must reach the real stream before the descriptor changes.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  // Call it once: it is what puts standard error back, and it closes the saved descriptor.
  // Flushing first sends pending text to the file, not to the restored stream.
  QString finish() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    QFile file(path_);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
  }

 private:
  QString path_;
  int saved_;
};

TEST(UpdateTestMode, SwitchedOnOnlyByAllThree) {
  struct Row {
    EnvironmentSnapshot environment;
    std::optional<const char*> build;
    bool on;
  };
  const std::vector<Row> rows{
      {{{"VORL_UPDATE_E2E", "1"}, {"VORL_API", "http://127.0.0.1:8123"}}, "test", true},
      {{{"VORL_UPDATE_E2E", "1"}, {"VORL_API", "http://localhost:9/v1"}}, "dev", true},
      {{{"VORL_UPDATE_E2E", "true"}, {"VORL_API", "http://127.0.0.1:8123"}}, "test", false},
      {{{"VORL_UPDATE_E2E", "01"}, {"VORL_API", "http://127.0.0.1:8123"}}, "test", false},
      {{{"VORL_UPDATE_E2E", "1"}, {"VORL_API", "http://127.0.0.1:8123"}}, std::nullopt, false},
      {{{"VORL_UPDATE_E2E", "1"}, {"VORL_API", "http://127.0.0.1:8123"}}, "release", false},
      {{{"VORL_UPDATE_E2E", "1"}, {"VORL_API", "https://api.example.com"}}, "test", false},
      {{{"VORL_UPDATE_E2E", "1"}}, "test", false},
      {{{"VORL_UPDATE_E2E", "1"}, {"VORL_API", "http://127.0.0.1:@remote.example/"}}, "test", false},
  };
  for (const Row& row : rows) {
    InfoDictionary::Values values;
    if (row.build) values["VorlaneEnvironment"] = *row.build;
    const InfoDictionary::ScopedOverride build(values);
    EXPECT_EQ(UpdateController::isEndToEndUpdateMode(row.environment), row.on)
        << row.environment.value("VORL_UPDATE_E2E").toStdString() << " "
        << row.environment.value("VORL_API").toStdString() << " " << row.build.value_or("-");
  }
  // Equal addresses mean that repeated calls hand out the same object.
  EXPECT_EQ(&UpdateController::updateTestEnvironment(), &UpdateController::updateTestEnvironment());
}

TEST(UpdateTestMode, ResultFile) {
  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(test::uniqueName("vorlane-update-e2e"));
  const QString path = folder.filePath("deep/er/result.json");
  const InfoDictionary::ScopedOverride build(kTestBuild);

  EXPECT_EQ(UpdateController::updateTestResultURL(mode("")), std::nullopt);
  EXPECT_EQ(UpdateController::updateTestResultURL(mode(folder.filePath("a/../b.json"))), folder.filePath("b.json"));
  EXPECT_EQ(UpdateController::updateTestResultURL(mode("rel.json")), QDir::current().filePath("rel.json"));

  // Missing folders are made; "failed" replaces the whole earlier record.
  UpdateController::writeUpdateTestResult("available", offer(), std::nullopt, mode(path));
  // The offer's download URL and notes stay out of the record.
  EXPECT_EQ(readJSON(path), (json{{"status", "available"}, {"version", "1.4.0"}, {"build", 140}, {"mandatory", true},
                                  {"sha256", "abcdef"}, {"sizeBytes", 1024}}));
  UpdateController::writeUpdateTestResult("failed", std::nullopt, QStringLiteral("下载更新失败：网络中断"), mode(path));
  EXPECT_EQ(readJSON(path), (json{{"status", "failed"}, {"error", "下载更新失败：网络中断"}}));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_LT(text.indexOf("\"error\""), text.indexOf("\"status\""));  // sorted, pretty-printed
  EXPECT_TRUE(text.contains('\n'));
  file.close();

  // Outside the test mode, or without a path, nothing is written.
  const QString other = folder.filePath("other.json");
  EnvironmentSnapshot off = mode(other);
  // Three calls follow, each short of one condition: the flag, the path, then the build.
  off["VORL_UPDATE_E2E"] = "true";
  UpdateController::writeUpdateTestResult("upToDate", std::nullopt, std::nullopt, off);
  UpdateController::writeUpdateTestResult("upToDate", std::nullopt, std::nullopt, mode(""));
  {
    // An empty dictionary hides kTestBuild until the block ends.
    const InfoDictionary::ScopedOverride release(InfoDictionary::Values{});
    UpdateController::writeUpdateTestResult("upToDate", std::nullopt, std::nullopt, mode(other));
  }
  EXPECT_FALSE(QFile::exists(other));
  // Only files are listed, so the folder "deep" does not count, but a stray temporary file beside
  // it would.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

TEST(UpdateTestMode, AnUnwritablePathIsReportedOnStandardErrorOnly) {
  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(test::uniqueName("vorlane-update-e2e"));
  const InfoDictionary::ScopedOverride build(kTestBuild);
  // A file stands where the folder should be.
  QFile blocker(folder.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  StderrCapture capture(folder.filePath("stderr.txt"));
  UpdateController::writeUpdateTestResult("upToDate", std::nullopt, std::nullopt,
                                          mode(folder.filePath("blocker/result.json")));
  // Finished before the expectations, so that the text they compare is complete and later output
  // goes to the real stream.
  const QString err = capture.finish();
  EXPECT_TRUE(err.startsWith(QStringLiteral("VORL update E2E: 无法写入结果: "))) << err.toStdString();
  EXPECT_TRUE(err.endsWith(u'\n'));
  // Together with the final newline this means exactly one line.
  EXPECT_EQ(err.count(u'\n'), 1);
  EXPECT_FALSE(QFile::exists(folder.filePath("blocker/result.json")));
}

}  // namespace
}  // namespace vorlane
