/*
 * Builds the application object without opening its window and checks its controllers, a stored
 * setting and its answer to a quit request. Both tests run in one private home, made after the GUI
 * application and deleted when the suite ends. The shared UserDefaults outlive each test, so the
 * first one removes the key it sets.
 */
#include "app/entry/pellacor_subtitles_app.h"

#include "core/user_defaults.h"
#include "service/account_controller.h"
#include "support/gui_application.h"
#include "support/private_test_home.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace vorlane {
namespace {

class PellacorSubtitlesAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::ensureGuiApplication();
    home_ = test::makePrivateTestHome("app-entry").release();
  }
  static void TearDownTestSuite() {
    delete home_;
    home_ = nullptr;
  }
  static PrivateTemporaryFolder* home_;
};

PrivateTemporaryFolder* PellacorSubtitlesAppTest::home_ = nullptr;

TEST_F(PellacorSubtitlesAppTest, CreatesTheSixControllersOnceInOrderAndAStoredPreviewSettingWins) {
  // Stored before the application object exists, so that the check after construction shows the
  // start-up left the user's value alone.
  UserDefaults::standard().set(QStringLiteral("localTranslationPreviewEnabled"), true);
  std::vector<std::string> order;
  PellacorSubtitlesApp::Options options;
  options.onControllerCreated = [&](const char* name) { order.emplace_back(name); };

  PellacorSubtitlesApp app(options);

  EXPECT_EQ(order, std::vector<std::string>(std::begin(PellacorSubtitlesApp::controllerOrder),
                                            std::end(PellacorSubtitlesApp::controllerOrder)));
  EXPECT_EQ(app.property("accountController").value<QObject*>(), static_cast<QObject*>(&app.accountController()));
  EXPECT_EQ(UserDefaults::standard().boolValue(QStringLiteral("localTranslationPreviewEnabled")), std::optional<bool>(true));
  UserDefaults::standard().remove(QStringLiteral("localTranslationPreviewEnabled"));
  // With the stored value gone the key still reads false, not nullopt: a default lies beneath it,
  // and the stored true had won over that.
  EXPECT_EQ(UserDefaults::standard().boolValue(QStringLiteral("localTranslationPreviewEnabled")), std::optional<bool>(false));
}

TEST_F(PellacorSubtitlesAppTest, QuittingWithNothingRunningGoesOn) {
  PellacorSubtitlesApp app;
  EXPECT_TRUE(app.shouldTerminate());
}

}  // namespace
}  // namespace vorlane
