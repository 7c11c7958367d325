/*
 * Builds a real project session on a defaults file in a temporary folder, puts a style panel on it
 * before each test and takes both down afterwards. The fixture answers what the session asks of
 * the outside: font checks read `fonts`, and styles meant for selected lines land in `hookCalls`.
 */
#include "style_panel_support.h"

#include "service/account_session.h"
#include "support/view/view_test.h"

namespace vorlane::test {

void StylePanelTest::SetUp() {
  ensureViewApplication();
  ASSERT_TRUE(folder_.isValid());
  storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  defaults_ = std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.ini")));
  fonts = {QStringLiteral("PingFangSC-Medium"), QStringLiteral("PingFangSC-Semibold"),
           QStringLiteral("Songti SC"), QStringLiteral("STHeitiSC-Medium")};
  SessionServices services;
  services.defaults = defaults_.get();
  // The set is read at each call, so a font a test inserts later counts as loadable from then on.
  services.fontLoadable = [this](const QString& name) { return fonts.contains(name); };
  session_ = std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                              &ProjectSession::makeDefaultTranslator, services);
  session_->applyItemStyle = [this](const std::vector<int>& selection,
                                    const std::optional<FCPXMLGenerator::Style>& style) {
    hookCalls.push_back({selection, style});
  };
  panel_ = std::make_unique<StylePanelModel>();
  panel_->setSession(session_.get());
}

void StylePanelTest::TearDown() {
  // The panel was given a raw pointer to the session, and the session one to the defaults, so they
  // go in reverse order of creation.
  panel_.reset();
  session_.reset();
  AccountSession::resetForTesting();
  storage_.reset();
}

void StylePanelTest::selectTwoLines(const FCPXMLGenerator::Style& firstOwn) {
  SubtitleItem first(QStringLiteral("一"), 0, 1);
  first.styleOverride = firstOwn;
  session_->setReviewDraftItems(std::vector{first, SubtitleItem(QStringLiteral("二"), 1, 2)});
  session_->setStyleSelection({0, 1});
  session_->setStyleScope(ProjectSession::StyleScope::selected);
}

}  // namespace vorlane::test
