// The result file and the task record written beside it, and the raw-track
// comparison that decides how many exports a full run leaves.

#include "scenario/e2e_result.h"
#include "scenario/e2e_scenario_driver.h"
#include "scenario/e2e_session_file.h"
#include "session/project_session.h"
#include "support/gui_application.h"
#include "support/private_test_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorlane {
namespace {

using nlohmann::json;

// Prepares the whole test program once, before its first test: a GUI application, then a private
// home folder.
class HomeEnvironment : public test::PrivateTestHomeEnvironment {
 public:
  HomeEnvironment() : PrivateTestHomeEnvironment("vorlane-e2e-result-test") {}
  void SetUp() override {
    test::ensureGuiApplication();
    PrivateTestHomeEnvironment::SetUp();
  }
};
// The initialiser runs before main, so the environment is registered by the time RUN_ALL_TESTS
// starts. Googletest owns the object and deletes it, so nothing here may.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new HomeEnvironment);

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

SubtitleItem line(const QString& text, double start, double end) {
  SubtitleItem item;
  item.text = text;
  item.start = start;
  item.end = end;
  return item;
}

// The creation time carries 125 ms, so a format that cut dates to whole seconds would show up when
// the record is read back. The translator factory yields none.
std::unique_ptr<ProjectSession> makeSession() {
  return std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::fromMSecsSinceEpoch(1'800'000'000'125, Qt::UTC),
                                          [] { return std::optional<Translator>(); });
}

// A file that cannot be opened gives empty bytes, which json::parse rejects with an exception, so
// a missing result fails the test that reads it.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a new temporary folder and an empty report list, and passes its environment
// explicitly, so the variables of the real process play no part.
class ResultFile : public ::testing::Test {
 protected:
  EnvironmentSnapshot environment(const QString& result, const QString& scenario = {}) const {
    EnvironmentSnapshot env{{"VORL_E2E", "1"}, {"VORL_API", "http://127.0.0.1:9/"}, {"VORL_E2E_RESULT", result}};
    // A null scenario leaves the variable out altogether, whereas an empty but non-null string
    // would still be set.
    if (!scenario.isNull()) env.insert("VORL_E2E_SCENARIO", scenario);
    return env;
  }
  void write(bool success, const QString& message, const ProjectSession* session, const EnvironmentSnapshot& env) {
    E2EResultOptions options;
    // Only a pointer is stored. A temporary passed to write() lives until that call has returned,
    // and the options are gone by then.
    options.environment = &env;
    options.report = [this](const QString& line) { reports_ << line; };
    writeE2EResult(success, message, session, options);
  }

  QTemporaryDir folder_;
  QStringList reports_;
};

TEST_F(ResultFile, RecordsTheSessionWithSortedKeysAndItsSnapshotBesideItInNewFolders) {
  std::unique_ptr<ProjectSession> session = makeSession();
  session->setItems({line(q("大家好"), 0.2, 0.9), line(q("今天开会"), 1.2, 2.5)});
  PipelineQualityReport report;
  // Given out of alphabetical order on purpose of the check below, which expects asr, rawTrack,
  // semanticReview, timeline.
  report.completedStages = {PipelineQualityReport::Stage::timeline, PipelineQualityReport::Stage::asr,
                            PipelineQualityReport::Stage::semanticReview, PipelineQualityReport::Stage::rawTrack};
  report.semanticAudioRescueCount = 3;
  session->setReport(report);  // no engine named
  session->setExportedURLs({folder_.filePath("out/a.srt"), folder_.filePath("out/a.fcpxml")});
  // Neither deep nor deep/er exists yet, so the writer has to create both levels.
  const QString result = folder_.filePath("deep/er/result.json");

  write(false, q("双语确认或翻译未完成"), session.get(), environment(result, "bilingual"));

  ASSERT_TRUE(reports_.isEmpty()) << reports_.join("").toStdString();
  const QByteArray text = readAll(result);
  const json written = json::parse(text.toStdString());
  // The outer braces become a JSON object because each element is a pair that starts with a
  // string; the inner lists for exports and completedStages hold plain strings and become arrays.
  // Comparing whole objects also catches an extra or missing key.
  const json expected = {{"success", false},
                         {"message", "双语确认或翻译未完成"},
                         {"scenario", "bilingual"},
                         {"subtitleCount", 2},
                         {"noScript", false},
                         {"chineseConfirmed", false},
                         {"translationCount", 0},
                         {"exports", {folder_.filePath("out/a.srt").toStdString(), folder_.filePath("out/a.fcpxml").toStdString()}},
                         {"completedStages", {"asr", "rawTrack", "semanticReview", "timeline"}},
                         {"asrEngine", "unknown"},
                         {"semanticAudioRescueCount", 3},
                         {"snapshot", folder_.filePath("deep/er/session.json").toStdString()}};
  EXPECT_EQ(written, expected) << text.toStdString();
  // In the file itself the keys stand in alphabetical order.
  qsizetype previous = -1;
  // nlohmann::json keeps object keys sorted, so this loop visits them alphabetically, but parsing
  // also hides the order in the file; hence the search in the raw bytes. A missing key gives -1,
  // which is never greater than the previous position, not even at the start.
  for (const auto& [key, value] : expected.items()) {
    const qsizetype at = text.indexOf("\"" + QByteArray::fromStdString(key) + "\":");
    ASSERT_GT(at, previous) << key;
    previous = at;
  }

  // The record beside it uses numbers for dates and reads back as the same task.
  const QByteArray snapshotBytes = readAll(folder_.filePath("deep/er/session.json"));
  const json snapshotJSON = json::parse(snapshotBytes.toStdString());
  EXPECT_TRUE(snapshotJSON["createdAt"].is_number());
  // The stored date is in seconds, offset from Unix time: 1,800,000,000.125 - 978,307,200 =
  // 821,692,800.125. The tolerance is far below a millisecond, so a lost fraction fails.
  EXPECT_NEAR(snapshotJSON["createdAt"].get<double>(), 1'800'000'000.125 - 978'307'200.0, 1e-6);
  const ProjectSessionSnapshot back = decodeE2ESessionSnapshot(snapshotBytes);
  EXPECT_EQ(back.id, session->id());
  EXPECT_EQ(back.createdAt, session->createdAt()) << "dates keep their milliseconds";
  EXPECT_EQ(back.items.size(), 2u);
}

TEST_F(ResultFile, WithoutASessionOrWithAnUnknownScenarioTheDefaultsStand) {
  const QString result = folder_.filePath("result.json");
  // Scenario names are matched by case, so "Bilingual" is unknown and the default takes its place.
  write(true, q("完成"), nullptr, environment(result, "Bilingual"));
  const json written = json::parse(readAll(result).toStdString());
  EXPECT_EQ(written["scenario"], "chinese-script");
  EXPECT_EQ(written["subtitleCount"], 0);
  EXPECT_EQ(written["asrEngine"], "unknown");
  EXPECT_EQ(written["completedStages"], json::array());
  // Absence is tested with contains, because operator[] on a const json requires the key to exist.
  EXPECT_FALSE(written.contains("snapshot"));
  EXPECT_FALSE(QFile::exists(folder_.filePath("session.json")));
}

TEST_F(ResultFile, ReplacesWhatAnEarlierRunLeftWhole) {
  const QString result = folder_.filePath("result.json");
  for (const QString& path : {result, folder_.filePath("session.json")}) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old content is far longer than the new. Overwriting without truncation would leave a
    // tail of x after the JSON, and the parser rejects trailing characters.
    old.write(QByteArray(100'000, 'x'));
  }
  std::unique_ptr<ProjectSession> session = makeSession();
  write(true, q("完成"), session.get(), environment(result));
  EXPECT_NO_THROW((void)json::parse(readAll(result).toStdString()));
  EXPECT_NO_THROW(decodeE2ESessionSnapshot(readAll(folder_.filePath("session.json"))));
}

TEST_F(ResultFile, WritesNothingOutsideTheTestEnvironmentOrWithoutAResultPath) {
  const QString result = folder_.filePath("result.json");
  std::unique_ptr<ProjectSession> session = makeSession();
  // Each case breaks one condition: the switch must be exactly "1", the address given here with
  // https does not count, and the result path must be present and not empty.
  const EnvironmentSnapshot cases[] = {
      {{"VORL_E2E", "true"}, {"VORL_API", "http://127.0.0.1:9/"}, {"VORL_E2E_RESULT", result}},
      {{"VORL_E2E", "1"}, {"VORL_API", "https://127.0.0.1:9/"}, {"VORL_E2E_RESULT", result}},
      {{"VORL_E2E", "1"}, {"VORL_API", "http://127.0.0.1:9/"}, {"VORL_E2E_RESULT", ""}},
      {{"VORL_E2E", "1"}, {"VORL_API", "http://127.0.0.1:9/"}},
  };
  for (const EnvironmentSnapshot& env : cases) write(true, q("完成"), session.get(), env);
  EXPECT_TRUE(QDir(folder_.path()).isEmpty());
  // Being switched off is no failure, so it is silent as well.
  EXPECT_TRUE(reports_.isEmpty());
}

TEST_F(ResultFile, AnUnwritablePlaceIsReportedOnStandardErrorAndTheCallerGoesOn) {
  std::unique_ptr<ProjectSession> session = makeSession();
  // The result path is a folder: the record beside it is written, the result is not.
  const QString folderAsResult = folder_.filePath("taken");
  ASSERT_TRUE(QDir().mkpath(folderAsResult));
  write(false, q("失败"), session.get(), environment(folderAsResult));
  ASSERT_EQ(reports_.size(), 1);
  EXPECT_TRUE(reports_[0].startsWith(q("VORL E2E: 无法写入结果: "))) << reports_[0].toStdString();
  EXPECT_TRUE(reports_[0].endsWith('\n'));

  // A folder that cannot be made: neither file.
  QFile blocker(folder_.filePath("file"));
  // A regular file now stands where the path needs a folder, so file/sub cannot be created.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  write(false, q("失败"), session.get(), environment(folder_.filePath("file/sub/result.json")));
  // The list still holds the first report: the second call adds a single one, although it could
  // write neither file.
  ASSERT_EQ(reports_.size(), 2);
  EXPECT_TRUE(reports_[1].startsWith(q("VORL E2E: 无法写入结果: ")));
  EXPECT_FALSE(QFile::exists(folder_.filePath("file/sub/session.json")));
}

TEST(RawTrack, DiffersByCountTextOrATimeMovedMoreThanAMillisecond) {
  std::unique_ptr<ProjectSession> session = makeSession();
  // The name is legal: final has a special meaning only in class and virtual function
  // declarations.
  const std::vector<SubtitleItem> final = {line(q("大家好"), 0.2, 0.9), line(q("今天开会"), 1.2, 2.5)};
  session->setItems(final);
  struct Case {
    const char* name;
    std::optional<std::vector<SubtitleItem>> raw;
    std::optional<bool> differs;
  };
  const Case cases[] = {
      {"no track", std::nullopt, std::nullopt},
      {"the same lines", final, false},
      {"another count", std::vector<SubtitleItem>{final[0]}, true},
      {"another text", std::vector<SubtitleItem>{final[0], line(q("今天开回"), 1.2, 2.5)}, true},
      {"an end 0.002 s later", std::vector<SubtitleItem>{final[0], line(q("今天开会"), 1.2, 2.502)}, true},
      {"an end 0.001 s later", std::vector<SubtitleItem>{final[0], line(q("今天开会"), 1.2, 2.5009)}, false},
      {"a start 0.002 s earlier", std::vector<SubtitleItem>{line(q("大家好"), 0.198, 0.9), final[1]}, true},
  };
  // The optionals are compared as such, so "no track" must give no answer rather than false. Times
  // may move either way: 2.5009 is 0.9 ms from 2.5 and counts as equal, while 2.502 and 0.198 are
  // each 2 ms off and differ.
  for (const Case& c : cases) EXPECT_EQ(rawTrackDiffers(c.raw, *session), c.differs) << c.name;
}

}  // namespace
}  // namespace vorlane
