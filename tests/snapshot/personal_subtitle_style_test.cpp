/*
 * Checks how personal subtitle styles are loaded from and stored in a UserDefaults backed by a
 * JSON file in a temporary folder. Loading can also write: it turns the earlier single style into
 * a list, and first copies a list it cannot decode to another key. Storing reports by its result
 * whether the list could be encoded.
 */
#include "snapshot/personal_subtitle_style.h"

#include "core/user_defaults.h"

#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlane {
namespace {

using nlohmann::json;

class PersonalStylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    defaults_ = std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.json")));
  }
  // A missing value reads as empty bytes, so tests that need to prove absence ask
  // object().isValid() instead.
  QByteArray stored(const char* key) const { return defaults_->data(QString::fromLatin1(key)).value_or(QByteArray()); }
  void store(const char* key, const QByteArray& bytes) { defaults_->set(QString::fromLatin1(key), bytes); }

  QTemporaryDir folder_;
  std::unique_ptr<UserDefaults> defaults_;
};

TEST_F(PersonalStylesTest, NothingStoredGivesAnEmptyListAndStoresNothing) {
  EXPECT_TRUE(loadPersonalSubtitleStyles(*defaults_).empty());
  EXPECT_FALSE(defaults_->object(QString::fromLatin1(PersonalSubtitleStyle::storageKey)).isValid());
}

TEST_F(PersonalStylesTest, TheEarlierSingleStyleBecomesTheListOnceAndKeepsItsId) {
  FCPXMLGenerator::Style style;
  style.zhSize = 72;
  store(PersonalSubtitleStyle::singleStyleKey, QByteArray::fromStdString(json(ProjectStyleSnapshot(style)).dump()));
  const auto first = loadPersonalSubtitleStyles(*defaults_);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].name, QStringLiteral("我的样式 1"));
  EXPECT_EQ(first[0].snapshot.zhSize, 72);
  // The single style is stored as a bare snapshot without an id. Getting the same id from a second
  // load shows that the first one saved the list it made.
  const auto again = loadPersonalSubtitleStyles(*defaults_);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].id, first[0].id);
  // The earlier form is read, never removed.
  EXPECT_FALSE(stored(PersonalSubtitleStyle::singleStyleKey).isEmpty());
}

TEST_F(PersonalStylesTest, StoredFormIsAnArrayWithANumericSavedAtAndUuidText) {
  // savedAt counts seconds from the start of 2001 in UTC: one day and 1.5 seconds later is 86400 +
  // 1.5 = 86401.5, so the fraction must survive too.
  const QDateTime at = QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 500), Qt::UTC);
  const PersonalSubtitleStyle style{QUuid::createUuid(), QStringLiteral("我的样式 1"), at, ProjectStyleSnapshot(FCPXMLGenerator::Style{})};
  ASSERT_TRUE(storePersonalSubtitleStyles(*defaults_, {style}));
  const json j = json::parse(stored(PersonalSubtitleStyle::storageKey).toStdString());
  ASSERT_TRUE(j.is_array());
  ASSERT_TRUE(j[0]["savedAt"].is_number());
  EXPECT_DOUBLE_EQ(j[0]["savedAt"].get<double>(), 86401.5);
  EXPECT_EQ(QString::fromStdString(j[0]["id"].get<std::string>()), style.id.toString(QUuid::WithoutBraces).toUpper());
  const auto back = loadPersonalSubtitleStyles(*defaults_);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], style);
}

TEST_F(PersonalStylesTest, ASnapshotWithoutStrokeWidthAppliesTheDefaultWidth) {
  json snapshot = ProjectStyleSnapshot(FCPXMLGenerator::Style{});
  // Stands for a stored snapshot that lacks the field: it must still load, and makeStyle() fills
  // in the width.
  snapshot.erase("strokeWidth");
  const json list = json::array({{{"id", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
                                  {"name", "我的样式 1"},
                                  {"savedAt", 10},
                                  {"snapshot", snapshot}}});
  store(PersonalSubtitleStyle::storageKey, QByteArray::fromStdString(list.dump()));
  const auto styles = loadPersonalSubtitleStyles(*defaults_);
  ASSERT_EQ(styles.size(), 1u);
  EXPECT_EQ(styles[0].snapshot.makeStyle().strokeWidth, 3);
}

TEST_F(PersonalStylesTest, AnUnreadableListIsKeptAsideBeforeAMigrationReplacesIt) {
  // Valid JSON that is still not a style list, since the id is a number and the other fields are
  // absent; parsing alone would not reject it.
  const QByteArray unreadable("[{\"id\": 12}]");
  store(PersonalSubtitleStyle::storageKey, unreadable);
  store(PersonalSubtitleStyle::singleStyleKey, QByteArray::fromStdString(json(ProjectStyleSnapshot(FCPXMLGenerator::Style{})).dump()));
  EXPECT_EQ(loadPersonalSubtitleStyles(*defaults_).size(), 1u);
  EXPECT_EQ(stored(PersonalSubtitleStyle::unreadableKey), unreadable);
  EXPECT_EQ(loadPersonalSubtitleStyles(*defaults_).size(), 1u);
  // A later save of a readable list leaves the kept bytes alone.
  EXPECT_EQ(stored(PersonalSubtitleStyle::unreadableKey), unreadable);
}

TEST_F(PersonalStylesTest, AListThatCannotBeEncodedStoresNothing) {
  ProjectStyleSnapshot broken;
  // JSON has no NaN, and nlohmann's dump() writes it as null without an error, so the refusal
  // cannot be left to dump().
  broken.zhColor = {std::nan(""), 0, 0, 1};
  EXPECT_FALSE(storePersonalSubtitleStyles(
      *defaults_, {PersonalSubtitleStyle{QUuid::createUuid(), QStringLiteral("x"), QDateTime::currentDateTimeUtc(), broken}}));
  EXPECT_FALSE(defaults_->object(QString::fromLatin1(PersonalSubtitleStyle::storageKey)).isValid());
}

}  // namespace
}  // namespace vorlane
