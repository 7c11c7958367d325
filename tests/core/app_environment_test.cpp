/*
 * Tests small core services: the build number and version, the check for a local end-to-end run,
 * the JSON settings store and the notification centre. Most of it concerns UserDefaults, which
 * works on a real file in a temporary folder. Those tests write through one instance and read
 * through another, or compare the file's bytes, so they check what reached the disk and not what
 * an instance remembers. They also cover files that are damaged or hold values of kinds the store
 * does not read.
 */
#include <gtest/gtest.h>

#include "core/e2e_environment.h"
#include "core/info_dictionary.h"
#include "core/notification_center.h"
#include "core/updater_version.h"
#include "core/user_defaults.h"
#include "platform/process/private_temporary_folder.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <cstdint>

#include <limits>

namespace vorlane {
namespace {

// An optional sign and plain ASCII digits are accepted, and anything else gives 0, so 0 is also
// the answer for bad input. The largest 64-bit value is read in full, while one more gives 0 and
// does not wrap round.
TEST(UpdaterVersion, BuildNumberIsASignedDecimalWithin64Bits) {
  struct Row {
    const char* text;
    qint64 expected;
  };
  for (const Row& row : {Row{"", 0}, Row{"4a", 0}, Row{"4.2", 0}, Row{"+42", 42}, Row{"-7", -7}, Row{"+", 0},
                         Row{" 42", 0}, Row{"9223372036854775807", std::numeric_limits<qint64>::max()},
                         Row{"-9223372036854775808", std::numeric_limits<qint64>::min()},
                         Row{"9223372036854775808", 0}, Row{"١٢", 0}}) {
    EXPECT_EQ(Updater::parseBuildNumber(QString::fromUtf8(row.text)), row.expected) << row.text;
  }
  {
    // The override holds until the end of this block and has no version string, so
    // currentVersion() falls back to "0". After the block the built-in values answer again.
    InfoDictionary::ScopedOverride info(InfoDictionary::Values{{"CFBundleVersion", "+42"}});
    EXPECT_EQ(Updater::currentBuild(), 42);
    EXPECT_EQ(Updater::currentVersion(), "0");
  }
  EXPECT_EQ(Updater::currentVersion(), InfoDictionary::built().at("CFBundleShortVersionString"));
}

TEST(E2EEnvironment, LocalTestEnvironmentNeedsBothVariables) {
  struct Row {
    EnvironmentSnapshot environment;
    bool expected;
  };
  const std::vector<Row> rows = {
      {{{"VORL_E2E", "1"}, {"VORL_API", "http://127.0.0.1:8080"}}, true},
      {{{"VORL_E2E", "1"}, {"VORL_API", "http://localhost:9"}}, true},
      {{{"VORL_E2E", "1"}, {"VORL_API", "http://localhost"}}, false},
      {{{"VORL_E2E", "true"}, {"VORL_API", "http://127.0.0.1:8080"}}, false},
      {{{"VORL_E2E", "1"}, {"VORL_API", "https://127.0.0.1:8080"}}, false},
      {{{"VORL_E2E", "1"}}, false},
      {{{"VORL_API", "http://127.0.0.1:8080"}}, false},
  };
  for (const Row& row : rows) EXPECT_EQ(isLocalE2ETestEnvironment(row.environment), row.expected);
  // Compares addresses, so repeated calls must return the same object and not equal copies.
  EXPECT_EQ(&e2eEnvironment(), &e2eEnvironment());
}

TEST(UserDefaults, KeepsEachKindApartAcrossInstancesInAnOwnerOnlyFile) {
  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(test::uniqueName("vorlane-defaults"));
  const QString path = folder.filePath(QStringLiteral("Vorlane/Vorlane.json"));
  {
    // This instance is gone before the next one opens the path, so the values read below have come
    // through the file.
    UserDefaults defaults(path);
    defaults.set("flag", true);
    defaults.set("count", 3);
    defaults.set("name", QStringLiteral("中文"));
    defaults.set("list", QStringList{"a", "b"});
    // The length is given because the bytes begin with a zero, at which a plain C string would end
    // and leave the array empty.
    defaults.set("blob", QByteArray("\x00\x01zz", 4));
    // A QPointF is not a kind the store can keep. Setting it is harmless to the other keys, and it
    // reads back as absent.
    defaults.set("unsupported", QVariant(QPointF(1, 2)));
  }
  UserDefaults defaults(path);
  EXPECT_EQ(defaults.boolValue("flag"), true);
  EXPECT_EQ(defaults.number("count"), 3.0);
  EXPECT_EQ(defaults.string("name"), QStringLiteral("中文"));
  EXPECT_EQ(defaults.stringArray("list"), (QStringList{"a", "b"}));
  EXPECT_EQ(defaults.data("blob"), QByteArray("\x00\x01zz", 4));
  EXPECT_FALSE(defaults.object("unsupported").isValid());
  // A value of another kind reads as none.
  EXPECT_FALSE(defaults.boolValue("count"));
  EXPECT_FALSE(defaults.string("blob"));
  EXPECT_FALSE(defaults.data("name"));
  // Neither direction converts: the stored 3 is not read as true, and the stored true is not read
  // as 1.
  EXPECT_FALSE(defaults.number("flag"));
  // Registered defaults answer only when nothing is stored.
  defaults.registerDefaults({{"flag", false}, {"other", false}});
  EXPECT_EQ(defaults.boolValue("flag"), true);
  EXPECT_EQ(defaults.boolValue("other"), false);
  // Removing the stored true uncovers the registered false again.
  defaults.remove("flag");
  EXPECT_EQ(defaults.boolValue("flag"), false);
  // Masks out the owner's bits and expects no read or write permission for group or others.
  EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

TEST(UserDefaults, AnUnreadableFileReadsAsEmpty) {
  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(test::uniqueName("vorlane-defaults"));
  const QString path = folder.filePath(QStringLiteral("Vorlane.json"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{not json");
  // Closed before the store opens the path, so that the buffered bytes are in the file by then.
  file.close();
  UserDefaults defaults(path);
  EXPECT_FALSE(defaults.object("anything").isValid());
}

// A file that cannot be opened and an empty file both give empty bytes, so callers compare with
// content that is not empty.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates what was there. A short write counts as failure.
bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The settings file holds personal styles, the remembered account and the
// update backup path: one that cannot be read is kept aside when it is read,
// never written over.
TEST(UserDefaults, ADamagedFileIsSetAsideOnceWhenReadAndNeverWrittenOver) {
  // The first and last do not parse at all. The two in the middle are valid JSON, but their top
  // level is not an object, and they count as damaged too.
  const QByteArray damaged[] = {"{\"vorl.personalSubtitleStyles.v2\": {\"data\": \"W10=\"}, \"vorlane.v2.rem",
                                "[\"an array, not settings\"]", "\"text\"", "\xff\xfe{}"};
  for (const QByteArray& bytes : damaged) {
    SCOPED_TRACE(bytes.toStdString());
    PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(test::uniqueName("vorlane-defaults"));
    const QString path = folder.filePath(QStringLiteral("Vorlane.json"));
    ASSERT_TRUE(writeAll(path, bytes));
    test::LogCapture log;
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.object("vorlane.v2.remembered-email").isValid());
    EXPECT_FALSE(QFileInfo::exists(path)) << "set aside when read";

    // Several changes follow the one bad read. If each of them set a file aside, the folder would
    // hold more than the two files expected: the new settings and one copy of the old.
    defaults.set("vorlane.v2.remember-account", true);
    defaults.set("vorlane.v2.remembered-email", QStringLiteral("a@example.com"));
    defaults.remove("uiSkin");
    const QStringList entries = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(entries.size(), 2) << entries.join(u',').toStdString();
    // Picks the copy by name, so the check does not depend on the order in which the folder is
    // listed.
    const QString aside = entries[0] == u"Vorlane.json" ? entries[1] : entries[0];
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Vorlane\\.json\\.unreadable-\\d{8}T\\d{6}Z$")).match(aside).hasMatch())
        << aside.toStdString();
    EXPECT_EQ(readAll(folder.filePath(aside)), bytes);
    // Exactly one log line names the file set aside, even after the later writes.
    EXPECT_EQ(log.lines().filter(aside).size(), 1) << log.text().toStdString();
    EXPECT_EQ(defaults.string("vorlane.v2.remembered-email"), QStringLiteral("a@example.com"));
    // A new instance reads the path, which shows that the change was written to the new file and
    // not just held in memory.
    EXPECT_EQ(UserDefaults(path).boolValue("vorlane.v2.remember-account"), true);
  }
}

// A newer version may store kinds this one does not read; writing another
// key keeps them exactly.
TEST(UserDefaults, ValuesOfUnknownKindsAreKeptAsTheyWere) {
  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(test::uniqueName("vorlane-defaults"));
  const QString path = folder.filePath(QStringLiteral("Vorlane.json"));
  // nlohmann turns a brace list into an object when every element is a pair that starts with a
  // string, and into an array otherwise. So {{"a", 1}, ...} is an object here, while {"text", 7}
  // is an array of two.
  const nlohmann::json newer = {
      {"future.object", {{"a", 1}, {"b", {true, nullptr}}}},
      {"future.numbers", {1, 2.5, -3}},
      {"future.mixed", {"text", 7}},
      {"future.null", nullptr},
      {"future.huge", std::numeric_limits<std::uint64_t>::max()},
      {"future.exact", 9007199254740993LL},
      {"future.badData", {{"data", "not base64!"}}},
      {"vorl.pendingUpdateBackupPath", "/home/u/backup"},
  };
  ASSERT_TRUE(writeAll(path, QByteArray::fromStdString(newer.dump())));
  UserDefaults defaults(path);
  for (const char* key : {"future.object", "future.numbers", "future.mixed", "future.null", "future.huge",
                          "future.badData"})
    EXPECT_FALSE(defaults.object(QString::fromLatin1(key)).isValid()) << key;
  // The stored object does not hide the registered value, and registering must not replace it
  // either: the expected file below still contains it.
  defaults.registerDefaults({{"future.object", false}});
  EXPECT_EQ(defaults.boolValue("future.object"), false) << "reads as absent";

  defaults.set("uiSkin", QStringLiteral("forest"));
  defaults.remove("vorl.pendingUpdateBackupPath");
  nlohmann::json expected = newer;
  expected.erase("vorl.pendingUpdateBackupPath");
  expected["uiSkin"] = "forest";
  // Compares parsed values, so key order and spacing do not matter. 9007199254740993 is 2^53 + 1,
  // which a double cannot hold; an integer brought back through one would be 9007199254740992 and
  // fail here.
  EXPECT_EQ(nlohmann::json::parse(readAll(path).toStdString()), expected);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "nothing set aside";
}

TEST(NotificationCenter, DeliversToObserversWithItsObject) {
  std::vector<std::pair<QString, QVariant>> seen;
  // The lambda has no receiver object, so it runs directly inside post(), and seen is filled by
  // the time the calls return.
  auto connection = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                     [&](const QString& name, const QVariant& object) { seen.emplace_back(name, object); });
  NotificationCenter::shared().post("a");
  NotificationCenter::shared().post("b", QVariant::fromValue(nlohmann::json{{"k", 1}}));
  // The lambda refers to the local vector while the centre outlives this test. Disconnecting comes
  // before the ASSERT, whose early return would otherwise leave the connection in place.
  QObject::disconnect(connection);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, "a");
  // Posting without an object delivers an invalid QVariant, which tells it apart from a posted
  // value.
  EXPECT_FALSE(seen[0].second.isValid());
  EXPECT_EQ(seen[1].second.value<nlohmann::json>()["k"], 1);
}

}  // namespace
}  // namespace vorlane
