/*
 * Follows a skin choice between its stored string, the process-wide AppSkin::current() that the
 * palette reads, and the controller's signals. A fixture test gets its own settings folder and a
 * manual scheduler, so a deferred write lands only when the test runs a turn. The process-wide
 * skin is remembered after its first read, so it is forgotten around each fixture test. Forgetting
 * it and building a new controller on the same store stands for a restart of the program.
 */
#include "appearance/app_skin.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "core/manual_scheduler.h"
#include "core/user_defaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using vorlane::AppSkin;
using vorlane::ManualScheduler;
using vorlane::SkinController;
using vorlane::UserDefaults;
using namespace Qt::StringLiterals;

namespace {

// UserDefaults::standard() lives in a private folder for this process.
const bool kPrivateConfig = [] {
  // Static, so the folder outlives this lambda; a plain local would delete it on return and leave
  // the variable pointing at nothing.
  static QTemporaryDir config;
  // This runs during static initialisation, before a test body can make the first call to
  // UserDefaults::standard().
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  return true;
}();

const QString kKey = QStringLiteral("uiSkin");

class SkinControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without its
    // folders.
    ASSERT_TRUE(kPrivateConfig && dir_.isValid());
    AppSkin::forgetCurrentForTesting();
  }
  void TearDown() override { AppSkin::forgetCurrentForTesting(); }

  UserDefaults& defaults() {
    // Built on first use, so the test that works on standard() alone never opens this file.
    if (!defaults_) defaults_.emplace(dir_.filePath(QStringLiteral("Vorlane.json")));
    return *defaults_;
  }

  // Declared before defaults_ and so destroyed after it: the folder outlives the object whose file
  // lies in it.
  QTemporaryDir dir_;
  std::optional<UserDefaults> defaults_;
  ManualScheduler scheduler_;
};

}  // namespace

TEST(AppSkin, RawValuesBothWaysExactlyAndCaseSensitively) {
  struct Row {
    const char* raw;
    // No value means the string must be refused.
    std::optional<AppSkin::Value> skin;
  };
  for (const Row& row : {Row{"mint", AppSkin::mint}, Row{"business", AppSkin::business},
                         Row{"forest", AppSkin::forest}, Row{"Forest", std::nullopt}, Row{"dark", std::nullopt},
                         Row{"", std::nullopt}, Row{" forest", std::nullopt}}) {
    const auto skin = AppSkin::fromString(QString::fromUtf8(row.raw));
    // Fatal on a mismatch, so *row.skin below holds a value whenever skin does.
    ASSERT_EQ(skin.has_value(), row.skin.has_value()) << row.raw;
    if (skin) {
      EXPECT_EQ(skin->value(), *row.skin);
      EXPECT_EQ(skin->rawValue(), QString::fromUtf8(row.raw));
    }
  }
}

TEST_F(SkinControllerTest, StartUpKeepsOnlyForestAndBusinessAndRewritesTheValueAtOnce) {
  struct Row {
    // No value means the key is absent, which is a different case from the stored empty string
    // further down.
    std::optional<QString> stored;
    AppSkin::Value skin;
  };
  // Mint is a valid skin name, yet a start turns it into business just as it does an unknown name.
  const Row rows[] = {{std::nullopt, AppSkin::business},        {u"mint"_s, AppSkin::business},
                      {u"Forest"_s, AppSkin::business},         {u"dark"_s, AppSkin::business},
                      {QString(), AppSkin::business},            {u"business"_s, AppSkin::business},
                      {u"forest"_s, AppSkin::forest}};
  for (const Row& row : rows) {
    const QString label = row.stored.value_or(u"(absent)"_s);
    if (row.stored) defaults().set(kKey, *row.stored); else defaults().remove(kKey);
    // Each row stands for a new launch on the same store, so the skin remembered from the row
    // before has to go first.
    AppSkin::forgetCurrentForTesting();
    SkinController controller(defaults(), scheduler_);
    EXPECT_EQ(controller.skin(), row.skin) << label.toStdString();
    EXPECT_EQ(controller.storedSkin(), row.skin) << label.toStdString();
    EXPECT_EQ(AppSkin::current(), row.skin) << label.toStdString();
    EXPECT_EQ(defaults().string(kKey), AppSkin(row.skin).rawValue()) << label.toStdString();
    EXPECT_EQ(scheduler_.pendingCount(), 0) << "the start-up write is not deferred";
  }
}

TEST_F(SkinControllerTest, PaletteBeforeTheControllerReadsTheStoredSkinUntilTheControllerNormalisesIt) {
  // With no controller built yet, AppSkin::current() reads the standard store, so this test cannot
  // use the fixture's own file.
  UserDefaults& standard = UserDefaults::standard();
  standard.set(kKey, u"mint"_s);
  EXPECT_EQ(AppSkin::current(), AppSkin::mint);
  EXPECT_EQ(vorlane::skinAccent(), QColor::fromRgbF(0.18f, 0.55f, 0.43f));
  standard.set(kKey, u"forest"_s);  // read once: later changes of the file are not seen
  EXPECT_EQ(AppSkin::current(), AppSkin::mint);

  // Puts mint back, so the controller meets a stored value it must normalise while mint is also
  // the remembered skin.
  standard.set(kKey, u"mint"_s);
  SkinController controller(standard, scheduler_);
  EXPECT_EQ(AppSkin::current(), AppSkin::business);
  EXPECT_EQ(vorlane::skinAccent(), QColor::fromRgbF(0.06f, 0.42f, 0.96f));
  EXPECT_EQ(standard.string(kKey), u"business"_s);

  AppSkin::forgetCurrentForTesting();
  standard.set(kKey, u"forest"_s);
  // The controller still exists and chose business, but once the remembered skin is forgotten the
  // palette goes back to the store and finds forest.
  EXPECT_EQ(vorlane::skinAccent(), vorlane::Color::forestPink());
}

TEST_F(SkinControllerTest, ChoosingTheSkinInForceSendsAndWritesNothing) {
  SkinController controller(defaults(), scheduler_);
  // The constructor has just written business. With the key removed, even a redundant write of the
  // same value would show up at the end.
  defaults().remove(kKey);
  QSignalSpy willChange(&controller, &SkinController::objectWillChange);
  QSignalSpy changed(&controller, &SkinController::skinChanged);
  controller.setSkin(AppSkin::business);
  controller.setSkinRawValue(u"business"_s);
  controller.setSkinRawValue(u"dark"_s);  // not a skin: ignored
  // Runs whatever was queued, so a deferred write cannot go unnoticed.
  scheduler_.runUntilIdle();
  EXPECT_EQ(willChange.count(), 0);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(defaults().string(kKey).has_value());
}

TEST_F(SkinControllerTest, AnotherSkinSendsOneChangeBeforeTheValueChangesAndStoresItAtTheNextTurn) {
  SkinController controller(defaults(), scheduler_);
  // Both start empty, so a signal that is never sent fails the comparisons below.
  std::optional<AppSkin> skinDuringWillChange, inForceDuringWillChange;
  QColor accentDuringChanged, glassDuringChanged, linkDuringChanged;
  QObject::connect(&controller, &SkinController::objectWillChange, [&] {
    skinDuringWillChange = controller.skin();
    inForceDuringWillChange = AppSkin::current();
  });
  QObject::connect(&controller, &SkinController::skinChanged, [&] {
    // These calls take no skin and read the one in force, so they show that it has already changed
    // when skinChanged is sent.
    accentDuringChanged = vorlane::skinAccent();
    glassDuringChanged = vorlane::skinGlassFill(0.2, 0.3);
    linkDuringChanged = vorlane::skinLinkInk();
  });
  QSignalSpy willChange(&controller, &SkinController::objectWillChange);
  QSignalSpy changed(&controller, &SkinController::skinChanged);

  controller.skin();  // business
  controller.setSkinRawValue(u"forest"_s);
  EXPECT_EQ(willChange.count(), 1);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(skinDuringWillChange, AppSkin(AppSkin::business));
  EXPECT_EQ(inForceDuringWillChange, AppSkin(AppSkin::business));
  EXPECT_EQ(accentDuringChanged, vorlane::Color::forestPink());
  EXPECT_EQ(glassDuringChanged, vorlane::Color::forestDeep5());
  EXPECT_EQ(linkDuringChanged, vorlane::Color::forestGreen());
  EXPECT_EQ(controller.skin(), AppSkin::forest);
  EXPECT_EQ(controller.skinRawValue(), u"forest"_s);

  EXPECT_EQ(defaults().string(kKey), u"business"_s) << "written only at the next turn";
  // The result is the number of jobs run: one change queues one write.
  EXPECT_EQ(scheduler_.runNextTurn(), 1);
  EXPECT_EQ(defaults().string(kKey), u"forest"_s);
}

TEST_F(SkinControllerTest, MintIsStoredAsMintAndReadAsBusinessAtTheNextStart) {
  {
    // The inner scope ends this controller before the next launch builds its own.
    SkinController controller(defaults(), scheduler_);
    controller.setSkin(AppSkin::mint);
    EXPECT_EQ(AppSkin::current(), AppSkin::mint);
    // Mint takes the second alpha, 0.96; business would take the first, 0.78.
    EXPECT_EQ(vorlane::skinGlassFill(0.78, 0.96), QColor::fromRgbF(1, 1, 1, 0.96f));
    scheduler_.runUntilIdle();
    EXPECT_EQ(defaults().string(kKey), u"mint"_s);
  }
  AppSkin::forgetCurrentForTesting();  // the next launch
  SkinController next(defaults(), scheduler_);
  EXPECT_EQ(next.skin(), AppSkin::business);
  EXPECT_EQ(defaults().string(kKey), u"business"_s);
}

TEST_F(SkinControllerTest, EachChangeIsStoredInTurnSoTheLastChoiceWins) {
  SkinController controller(defaults(), scheduler_);
  controller.setSkin(AppSkin::forest);
  controller.setSkin(AppSkin::mint);
  controller.setSkin(AppSkin::forest);
  // The controller starts at business, so all three calls are real changes. Their writes are not
  // merged: forest, mint and forest run in that order within one turn.
  EXPECT_EQ(scheduler_.runNextTurn(), 3);
  EXPECT_EQ(defaults().string(kKey), u"forest"_s);
}
