#include <gtest/gtest.h>

#include "core/e2e_environment.h"
#include "core/info_dictionary.h"
#include "core/notification_center.h"
#include "core/updater_version.h"
#include "core/user_defaults.h"
#include "platform/process/private_temporary_folder.h"
#include "support/test_paths.h"

#include <QFile>
#include <QPointF>

#include <limits>

namespace vorlane {
namespace {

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
  EXPECT_EQ(&e2eEnvironment(), &e2eEnvironment());
}

TEST(UserDefaults, KeepsEachKindApartAcrossInstancesInAnOwnerOnlyFile) {
  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(test::uniqueName("vorlane-defaults"));
  const QString path = folder.filePath(QStringLiteral("Vorlane/Vorlane.json"));
  {
    UserDefaults defaults(path);
    defaults.set("flag", true);
    defaults.set("count", 3);
    defaults.set("name", QStringLiteral("中文"));
    defaults.set("list", QStringList{"a", "b"});
    defaults.set("blob", QByteArray("\x00\x01zz", 4));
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
  EXPECT_FALSE(defaults.number("flag"));
  // Registered defaults answer only when nothing is stored.
  defaults.registerDefaults({{"flag", false}, {"other", false}});
  EXPECT_EQ(defaults.boolValue("flag"), true);
  EXPECT_EQ(defaults.boolValue("other"), false);
  defaults.remove("flag");
  EXPECT_EQ(defaults.boolValue("flag"), false);
  EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

TEST(UserDefaults, AnUnreadableFileReadsAsEmpty) {
  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(test::uniqueName("vorlane-defaults"));
  const QString path = folder.filePath(QStringLiteral("Vorlane.json"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{not json");
  file.close();
  UserDefaults defaults(path);
  EXPECT_FALSE(defaults.object("anything").isValid());
}

TEST(NotificationCenter, DeliversToObserversWithItsObject) {
  std::vector<std::pair<QString, QVariant>> seen;
  auto connection = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                     [&](const QString& name, const QVariant& object) { seen.emplace_back(name, object); });
  NotificationCenter::shared().post("a");
  NotificationCenter::shared().post("b", QVariant::fromValue(nlohmann::json{{"k", 1}}));
  QObject::disconnect(connection);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, "a");
  EXPECT_FALSE(seen[0].second.isValid());
  EXPECT_EQ(seen[1].second.value<nlohmann::json>()["k"], 1);
}

}  // namespace
}  // namespace vorlane
