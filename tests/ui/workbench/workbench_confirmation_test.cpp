/*
 * Exercises the header that chooses the Chinese script, confirms the Chinese and controls
 * translation, against a real session and an open workbench. The fixture stages two Traditional
 * lines, and each header test acts through the header and then reads the result back from the
 * session, the workbench drafts or the stored defaults. Confirmation gates the translation
 * controls, and changes of script, mode or language are checked for what they discard, such as
 * exported URLs or translations. Two further tests need no workbench: one for style spans under
 * text conversion, one for label colours per skin.
 */
#include "workbench_test_support.h"

#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "ui/preview/translation_header_model.h"

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using Mode = ProjectSession::SubtitleMode;

namespace {

// Starts at 0 and covers the first two characters, so it fits both the four-character line of the
// fixture and the bare two-character texts passed to convertingText.
const CharStyleSpan kRedSpan(0, 2, std::nullopt, FCPXMLGenerator::FontColor{1, 0, 0, 1});

// Tests must call openTraditional before using the header, because that is where it receives its
// session and workbench.
class ConfirmationTest : public test::WorkbenchTest {
 protected:
  // Two Traditional lines, the first styled, staged by an open workbench.
  ChineseSubtitleReviewView& openTraditional() {
    SubtitleItem styled = line(u"這是測試"_s, 0, 1);
    styled.charStyles = {kRedSpan};
    session().setItems({styled, line(u"簡體中文"_s, 1, 2)});
    // The overlay is Traditional too, so a conversion that reached overlays by mistake would show
    // in its text.
    session().setOverlayItems({test::overlayLine(u"疊加"_s, 0, 1, 3)});
    auto& view = open();
    // Staging fills the session's review drafts, which the script test dereferences without
    // checking that they exist.
    view.stageDraftsToSession();
    header.setSession(&session());
    header.setWorkbench(&view);
    return view;
  }
  TranslationHeaderModel header;
};

TEST_F(ConfirmationTest, ChoosingAScriptConvertsTheSessionAndTheWorkbench) {
  auto& view = openTraditional();
  session().setChineseConfirmed(true);
  // Confirmation and an exported file are put in place first, so that their loss after the
  // conversion can be seen.
  session().setExportedURLs({u"/tmp/a.srt"_s});
  ASSERT_EQ(session().zhVariant(), PipelineZhVariant::auto_);
  // With the automatic variant the title already reads 简体, yet choosing Simplified still converts,
  // because the variant in force is auto_ and not simplified.
  EXPECT_EQ(header.variantTitle(), u"简体"_s);
  header.chooseVariant(u"简体中文"_s);
  EXPECT_EQ(session().items()[0].text, u"这是测试"_s);
  EXPECT_EQ(session().items()[0].charStyles, std::vector{kRedSpan});  // the count is kept: so are the spans
  EXPECT_EQ(session().zhVariant(), PipelineZhVariant::simplified);
  EXPECT_EQ(view.drafts()[0].text(), u"这是测试"_s);
  EXPECT_EQ(view.drafts()[1].text(), u"简体中文"_s);
  EXPECT_EQ(view.drafts()[0].charStyles(), std::vector{kRedSpan});
  // Overlay drafts keep their Traditional text: the conversion covers the main subtitle lines
  // only.
  EXPECT_EQ(view.overlayDrafts()[0].text(), u"疊加"_s);
  EXPECT_EQ((*session().reviewDraftItems())[1].text, u"简体中文"_s);
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_TRUE(session().exportedURLs().isEmpty());
  EXPECT_TRUE(view.hasUnsavedChanges());

  // One undo brings the lines back as they were.
  view.undo();
  EXPECT_EQ(view.drafts()[0].text(), u"這是測試"_s);
  EXPECT_EQ(view.drafts()[0].charStyles(), std::vector{kRedSpan});
  EXPECT_EQ(view.drafts()[1].text(), u"簡體中文"_s);
}

// Choosing the variant the session already has skips its items and exports, but still converts the
// drafts and withdraws the confirmation.
TEST_F(ConfirmationTest, TheScriptInForceLeavesTheSessionButConvertsTheWorkbench) {
  auto& view = openTraditional();
  session().setZhVariant(PipelineZhVariant::traditional);
  EXPECT_EQ(header.variantTitle(), u"繁体"_s);
  // Only the session's items are replaced; the workbench keeps the two drafts it opened with, so
  // drafts[1] below is still valid. The Simplified text would change if the session were
  // converted.
  session().setItems({line(u"简体留着"_s, 0, 1)});
  session().setExportedURLs({u"/tmp/a.srt"_s});
  session().setChineseConfirmed(true);
  // Read after the exported URLs are set, so only a change made by chooseVariant can alter it.
  const int generation = session().exportSuccessGeneration;
  SubtitleReviewDrafts drafts = view.drafts();
  drafts[1].setText(u"简体"_s);
  view.setDrafts(drafts);
  header.chooseVariant(u"繁体中文"_s);
  EXPECT_EQ(session().items()[0].text, u"简体留着"_s);
  EXPECT_EQ(session().exportedURLs(), QStringList{u"/tmp/a.srt"_s});
  EXPECT_EQ(session().exportSuccessGeneration, generation);
  EXPECT_EQ(view.drafts()[1].text(), u"簡體"_s);
  EXPECT_FALSE(session().chineseConfirmed());
}

// 测试 becomes 测试了, two characters to three, and loses its span; 测试 becomes 測试, still two, and keeps
// it.
TEST_F(ConfirmationTest, SpansGoOnlyWhereTheCharacterCountChanges) {
  const auto longer = [](const QString& text) { return text + u"了"_s; };
  // QString::replace edits in place, so the const argument is copied first.
  const auto same = [](const QString& text) { return QString(text).replace(u"测"_s, u"測"_s); };
  EXPECT_TRUE(ProjectSession::convertingText(u"测试"_s, {kRedSpan}, longer).charStyles.empty());
  const auto kept = ProjectSession::convertingText(u"测试"_s, {kRedSpan}, same);
  EXPECT_EQ(kept.text, u"測试"_s);
  EXPECT_EQ(kept.charStyles, std::vector{kRedSpan});
}

TEST_F(ConfirmationTest, ConfirmingAndReturningToEditing) {
  // One translation for each of the two fixture lines; both must survive the confirm and the
  // unconfirm.
  session().setEnglish(QStringList{u"one"_s, u"two"_s});
  auto& view = openTraditional();
  header.confirm();
  ASSERT_FALSE(session().errorMessage().has_value());
  EXPECT_TRUE(header.chineseConfirmed());

  header.unconfirm();
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_TRUE(view.hasUnsavedChanges());
  EXPECT_EQ(session().english(), (QStringList{u"one"_s, u"two"_s}));
  EXPECT_TRUE(session().reviewDraftItems().has_value());

  // A refusal keeps the button and the message; "修改中文" clears it.
  SubtitleReviewDrafts drafts = view.drafts();
  drafts[1].setStart(1.8);  // ends before it starts
  drafts[1].setEnd(1.2);
  view.setDrafts(drafts);
  header.confirm();
  EXPECT_TRUE(session().errorMessage().has_value());
  EXPECT_FALSE(header.chineseConfirmed());
  // Nothing is confirmed here, so this also shows that unconfirm clears the error after a refused
  // confirm.
  header.unconfirm();
  EXPECT_FALSE(session().errorMessage().has_value());
}

class TranslationRowTest : public ConfirmationTest {};

TEST_F(TranslationRowTest, TheThreeStatesOfTheRow) {
  openTraditional();
  // Not confirmed.
  EXPECT_FALSE(header.languageMenuEnabled());
  EXPECT_EQ(header.languageMenuOpacity(), 0.42);
  EXPECT_EQ(header.languageMenuTooltip(), u"请先确认中文，再选择译文语言"_s);
  EXPECT_FALSE(header.chineseConfirmed());  // the switch's enabled state
  EXPECT_EQ(header.translationSwitchOpacity(), 0.68);
  EXPECT_FALSE(header.generateEnabled());
  // Before confirmation the switch is ignored, so the mode does not become bilingual.
  header.setTranslation(true);
  EXPECT_NE(session().subtitleMode(), Mode::bilingual);
  header.generate();  // the trigger waits for the confirmation
  EXPECT_FALSE(session().translating());

  // Confirmed, Chinese-only, translations present.
  session().setChineseConfirmed(true);
  session().setSubtitleMode(Mode::chinese);
  session().setEnglish(QStringList{u"one"_s, u"two"_s});
  // Confirmation alone is not enough: the menu also needs the translation switch on, and the
  // tooltip names whichever condition is missing.
  EXPECT_FALSE(header.languageMenuEnabled());
  EXPECT_EQ(header.languageMenuOpacity(), 0.42);
  EXPECT_EQ(header.languageMenuTooltip(), u"打开右侧「翻译」开关后可选择译文语言"_s);
  EXPECT_EQ(header.translationSwitchOpacity(), 1);
  EXPECT_FALSE(header.generateEnabled());
  // The label depends on whether translations exist, not on whether the button is enabled.
  EXPECT_EQ(header.generateLabel(), u"重新生成"_s);

  // Confirmed, bilingual.
  header.setTranslation(true);
  EXPECT_TRUE(header.translationOn());
  EXPECT_TRUE(header.languageMenuEnabled());
  EXPECT_EQ(header.languageMenuOpacity(), 1);
  EXPECT_EQ(header.languageMenuTooltip(), u"选择译文语言"_s);
  EXPECT_TRUE(header.generateEnabled());
  EXPECT_EQ(header.generateLabel(), u"重新生成"_s);
  session().setEnglish(std::nullopt);
  EXPECT_EQ(header.generateLabel(), u"生成译文"_s);

  session().setTranslating(true);
  session().setTranslateProgress(u"3/10"_s);
  EXPECT_FALSE(header.languageMenuEnabled());
  EXPECT_FALSE(header.generateEnabled());
  EXPECT_EQ(header.generateLabel(), u"生成中 3/10"_s);
  // The menu is disabled while translating but stays fully opaque, so opacity cannot be derived
  // from the enabled state.
  EXPECT_EQ(header.languageMenuOpacity(), 1);
  // Off during a translation: Chinese-only, the translation keeps running.
  header.setTranslation(false);
  EXPECT_EQ(session().subtitleMode(), Mode::chinese);
  EXPECT_TRUE(session().translating());
  session().setTranslating(false);
}

TEST_F(TranslationRowTest, LanguagesModesAndTheRememberedMode) {
  openTraditional();
  session().setChineseConfirmed(true);
  session().enableBilingual(Translator::TargetLanguage::english);
  EXPECT_EQ(header.languageTitle(), u"英语"_s);
  EXPECT_EQ(header.languageOptions(),
            (QStringList{u"英语"_s, u"日语"_s, u"韩语"_s, u"西班牙语"_s, u"法语"_s, u"德语"_s}));
  session().setEnglish(QStringList{u"one"_s, u"two"_s});
  session().setExportedURLs({u"/tmp/a.srt"_s});

  // Choosing the current language again is no change, so translations and exports stay.
  header.chooseLanguage(u"英语"_s);
  EXPECT_TRUE(session().english().has_value());
  EXPECT_FALSE(session().exportedURLs().isEmpty());
  // A title that is not among the options leaves the target language as it was.
  header.chooseLanguage(u"火星语"_s);
  EXPECT_EQ(session().targetLanguage(), Translator::TargetLanguage::english);

  // Chinese-only keeps the translations; back with the same language they return.
  header.setTranslation(false);
  EXPECT_EQ(defaults_->string(u"vorl.lastSubtitleMode"_s), u"chinese"_s);
  EXPECT_TRUE(session().exportedURLs().isEmpty());
  EXPECT_FALSE(session().autoTranslateAfterChineseConfirmation());
  // Overwrites the stored mode by hand, so the next call must write it again even though the
  // session is already Chinese-only.
  defaults_->set(u"vorl.lastSubtitleMode"_s, u"other"_s);
  header.setTranslation(false);  // no change, still written
  EXPECT_EQ(defaults_->string(u"vorl.lastSubtitleMode"_s), u"chinese"_s);
  header.setTranslation(true);
  EXPECT_EQ(defaults_->string(u"vorl.lastSubtitleMode"_s), u"bilingual"_s);
  EXPECT_EQ(session().english(), (QStringList{u"one"_s, u"two"_s}));

  // Set again because switching the mode emptied the list; the language change must now empty it
  // by itself.
  session().setExportedURLs({u"/tmp/a.srt"_s});
  header.chooseLanguage(u"日语"_s);
  // Translations belong to one target language, so a different one drops them and the label
  // returns to 生成译文.
  EXPECT_FALSE(session().english().has_value());
  EXPECT_TRUE(session().exportedURLs().isEmpty());
  EXPECT_EQ(header.generateLabel(), u"生成译文"_s);

  // Off and on again: the language chosen last stays.
  header.setTranslation(false);
  EXPECT_EQ(session().subtitleMode(), Mode::chinese);
  header.setTranslation(true);
  EXPECT_EQ(session().subtitleMode(), Mode::bilingual);
  EXPECT_EQ(session().targetLanguage(), Translator::TargetLanguage::japanese);
}

// The same red, green and blue go to every skin, but only mint returns them; business and forest
// answer with their own palette colour.
TEST(SkinLabelInk, GivenColourInMintTitleInkInBusinessMistInForest) {
  struct Case {
    AppSkin skin;
    QColor expected;
  };
  for (const Case& c : {Case{AppSkin::mint, QColor::fromRgbF(0.08f, 0.22f, 0.17f)},
                        Case{AppSkin::business, skinTitleInk(AppSkin::business)},
                        Case{AppSkin::forest, Color::forestMist()}}) {
    // The skin's raw value is printed on failure, since the loop would otherwise not tell which
    // case broke.
    EXPECT_EQ(skinLabelInk(c.skin, 0.08, 0.22, 0.17), c.expected) << c.skin.rawValue().toStdString();
    EXPECT_EQ(skinLabelInk(c.skin, 0.08, 0.22, 0.17).alphaF(), 1.0);
  }
}

}  // namespace
