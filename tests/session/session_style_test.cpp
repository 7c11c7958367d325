/*
 * Checks how a project session picks the subtitle line, translation, fonts, style and video frame
 * for its preview. Tests build sessions through the fixture's makeSession, set lines, drafts or
 * media info on them, and read back what the preview would show. Staged drafts are tied to
 * committed lines by a list of source indices, so many expectations hinge on whether a number is a
 * line or a draft position. Frame requests finish asynchronously, so those tests spin the event
 * loop until the loading flag drops.
 */
#include "session_test_support.h"

#include "core/user_defaults.h"
#include "platform/text/font_catalogue.h"
#include "support/media_fixtures.h"
#include "support/named_fonts.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

using Mode = ProjectSession::SubtitleMode;
using Language = Translator::TargetLanguage;

using SessionStyleTest = SessionTest;

// The times matter as well as the texts: the third line runs from 2 to 4 s, so its middle is 3 s,
// which the stepping test expects as the frame time.
std::vector<SubtitleItem> threeLines() { return {line("一", 0, 1), line("二", 1, 2), line("三", 2, 4)}; }

TEST_F(SessionStyleTest, ThePreviewLineFollowsTheDraftsSourceIndices) {
  auto session = makeSession();
  session->setItems(threeLines());
  session->setPreviewIndex(2);
  EXPECT_EQ(session->previewItem()->text, QStringLiteral("三"));
  EXPECT_EQ(session->previewSourceIndex(), 2);

  session->setReviewDraftItems(std::vector<SubtitleItem>{line("甲", 0, 1), line("乙", 1, 2), line("丙", 2, 4)});
  session->setReviewDraftSourceIndices(std::vector<int>{0, 2, 2});
  EXPECT_EQ(session->previewItem()->text, QStringLiteral("乙"));  // the first draft of line 2
  EXPECT_EQ(session->previewSourceIndex(), 1);

  // With no matching draft the preview falls back to the committed line itself, so the text is 二
  // and not 乙, the draft that sits at position 1.
  session->setPreviewIndex(1);  // no draft came from line 1
  EXPECT_EQ(session->previewItem()->text, QStringLiteral("二"));
  EXPECT_EQ(session->previewSourceIndex(), 1);

  // Two sources against three drafts. The item is still found through the list, where 2 stands at
  // position 0 and gives 甲, but previewSourceIndex does not use a list of the wrong length and
  // returns the preview index, 2.
  session->setReviewDraftSourceIndices(std::vector<int>{2, 1});  // counts differ
  session->setPreviewIndex(2);
  EXPECT_EQ(session->previewSourceIndex(), 2);
  EXPECT_EQ(session->previewItem()->text, QStringLiteral("甲"));

  // Source 3 is found at position 3, but there are just three drafts, so the answer is an empty
  // optional instead of a read past the end. A negative index gives the same.
  session->setReviewDraftSourceIndices(std::vector<int>{0, 1, 2, 3});  // a position past the drafts
  session->setPreviewIndex(3);
  EXPECT_FALSE(session->previewItem());
  session->setPreviewIndex(-1);
  EXPECT_FALSE(session->previewItem());
}

TEST_F(SessionStyleTest, TheTranslationIsReadAtTheDraftPositionAndAMissingOneSaysSo) {
  auto session = makeSession();
  session->setItems(threeLines());
  session->setReviewDraftItems(threeLines());
  session->setReviewDraftSourceIndices(std::vector<int>{2, 0, 1});
  session->setEnglish(QStringList{QStringLiteral(" two "), QStringLiteral("  \n"), QStringLiteral("one")});
  session->setPreviewIndex(2);
  EXPECT_FALSE(session->previewTranslationText());  // Chinese only: nothing, no warning
  EXPECT_FALSE(session->previewTranslationIsMissing());

  // Only the mode changes here, so the translation was held all along and the Chinese-only mode
  // merely kept it from being shown.
  session->setSubtitleMode(Mode::bilingual);
  EXPECT_EQ(session->previewTranslationText(), QStringLiteral(" two "));  // as stored
  EXPECT_FALSE(session->previewTranslationIsMissing());
  session->setPreviewIndex(0);  // the blank line
  // Changing the language drops the stored texts, so the first check covers a list with no entry
  // at all. The list set afterwards covers an entry of white space only. Both must give the same
  // placeholder, which names the new target language.
  session->setTargetLanguage(Language::japanese);  // clears english too
  EXPECT_EQ(session->previewTranslationText(), QStringLiteral("等待生成日语"));
  EXPECT_TRUE(session->previewTranslationIsMissing());
  session->setEnglish(QStringList{QStringLiteral("a"), QStringLiteral("  \n"), QStringLiteral("c")});
  EXPECT_EQ(session->previewTranslationText(), QStringLiteral("等待生成日语"));
  EXPECT_TRUE(session->previewTranslationIsMissing());
}

// A staged line whose text changed after its translation was made holds a
// stale translation: the preview counts it as missing, as it does a blank one.
TEST_F(SessionStyleTest, ATranslationMadeForAnEarlierWordingCountsAsMissing) {
  auto session = makeSession();
  session->setItems(threeLines());
  session->setSubtitleMode(Mode::bilingual);
  session->setEnglish(QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
  session->setPreviewIndex(1);
  // Committed lines, nothing staged: their translations are theirs.
  EXPECT_TRUE(session->translationIsCurrent(1));
  EXPECT_FALSE(session->previewTranslationIsMissing());

  std::vector<SubtitleItem> edited = threeLines();
  edited[1].text = QStringLiteral("二号");
  session->setReviewDraftItems(edited);
  session->setReviewDraftSourceIndices(std::vector<int>{0, 1, 2});
  // source is the wording the translation was made from, or empty when none is recorded; current
  // is whether it should still count for the staged text 二号.
  struct Case {
    std::optional<QString> source;
    bool current;
  };
  // An old wording and an unrecorded one both count as stale. The last case differs from the
  // staged text only by surrounding white space, which the comparison ignores, so the translation
  // stays current.
  for (const Case& c : {Case{QStringLiteral("二"), false}, Case{std::nullopt, false}, Case{QStringLiteral(" 二号\n"), true}}) {
    SCOPED_TRACE(c.source.value_or(QStringLiteral("none")).toStdString());
    session->setReviewDraftTranslationSources(
        std::vector<std::optional<QString>>{QStringLiteral("一"), c.source, QStringLiteral("三")});
    EXPECT_EQ(session->translationIsCurrent(1), c.current);
    EXPECT_EQ(session->previewTranslationIsMissing(), !c.current);
    // A stale translation is held back and not shown with a warning beside it: the text becomes
    // the placeholder although "two" is still stored.
    EXPECT_EQ(session->previewTranslationText(), c.current ? QStringLiteral("two") : QStringLiteral("等待生成英语"));
    EXPECT_TRUE(session->translationIsCurrent(0));
  }
  EXPECT_FALSE(session->translationIsCurrent(3));  // past the translations
}

// Replaces the fixture's load-everything font check with a catalogue over a folder of five
// generated fonts, so menu contents do not depend on the fonts installed on the machine.
class SessionFontsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(fonts_.isValid());
    // The files are written before the catalogue is made over the folder, so the result does not
    // depend on when it reads them. A fatal failure here keeps the test body from running.
    for (const char* name : {"HelveticaNeue-Light", "Georgia", "HiraginoSans-W3", "HiraMinProN-W3", "PingFangSC-Medium"})
      ASSERT_FALSE(writeNamedFont(fonts_.path(), QString::fromLatin1(name), QStringLiteral("Regular"),
                                  QString::fromLatin1(name), QString::fromLatin1(name))
                       .isEmpty());
    catalogue_ = FontCatalogue::overFolder(fonts_.path());
  }
  std::unique_ptr<ProjectSession> fontSession() {
    SessionServices given;
    // The lambda holds its own shared pointer, so the catalogue lives as long as the session can
    // ask about fonts. makeSession keeps this function and fills in the glossary and defaults left
    // empty.
    given.fontLoadable = [c = catalogue_](const QString& name) { return c->canLoad(name); };
    return makeSession(given);
  }
  static QStringList names(const std::vector<ProjectSession::SubtitleFontChoice>& choices) {
    QStringList list;
    for (const auto& choice : choices) list << choice.fontName;
    return list;
  }
  // Declared before the catalogue, so it is destroyed after the fixture's pointer to the catalogue
  // is released.
  QTemporaryDir fonts_;
  std::shared_ptr<FontCatalogue> catalogue_;
};

// Georgia and Helvetica Neue Light are offered for both languages, while the two Hiragino fonts
// appear for Japanese and go again for Spanish. PingFang is present too but is in neither menu.
TEST_F(SessionFontsTest, TheSecondLanguageMenuOffersPresentFontsAndTheTargetsOwn) {
  auto session = fontSession();
  session->setTargetLanguage(Language::japanese);
  EXPECT_EQ(names(session->secondLanguageFontChoices()),
            (QStringList{"HelveticaNeue-Light", "Georgia", "HiraginoSans-W3", "HiraMinProN-W3"}));
  session->setTargetLanguage(Language::spanish);
  EXPECT_EQ(names(session->secondLanguageFontChoices()), (QStringList{"HelveticaNeue-Light", "Georgia"}));
  EXPECT_EQ(session->secondLanguageFontNameByLabel().value(QStringLiteral("Helvetica Neue Light")),
            QStringLiteral("HelveticaNeue-Light"));
  // Arial was not written to the folder, so the label map must leave it out as the menu does.
  EXPECT_FALSE(session->secondLanguageFontNameByLabel().contains(QStringLiteral("Arial")));
}

// Covers both scopes: first a choice changes the task's style, then with lines selected the same
// call goes to applyItemStyle and leaves the task's style alone.
TEST_F(SessionFontsTest, LabelsAndSelectionGoThroughTheStyleScope) {
  auto session = fontSession();
  ASSERT_EQ(session->chineseFonts.size(), 1u);  // only PingFang SC Medium is present
  EXPECT_EQ(session->chineseFontLabel(), QStringLiteral("苹方 · 中黑"));
  EXPECT_EQ(session->secondLanguageFontLabel(), QStringLiteral("InaiMathi"));  // no label: the name

  session->selectSecondLanguageFont(QStringLiteral("Georgia"));
  EXPECT_EQ(session->style().enFont, QStringLiteral("Georgia"));
  EXPECT_EQ(session->secondLanguageFontLabel(), QStringLiteral("Georgia"));
  // Taken after the Georgia choice, so it serves twice: unknown labels must not alter the style,
  // and neither must the later choice for selected lines.
  const FCPXMLGenerator::Style before = session->style();
  session->selectSecondLanguageFont(QStringLiteral("Arial"));  // not offered here
  session->selectChineseFont(QStringLiteral("no such label"));
  EXPECT_EQ(session->style(), before);

  // Styling selected lines hands the new style to the workbench instead.
  std::vector<int> handedLines;
  std::optional<FCPXMLGenerator::Style> handed;
  // The hook only records what it is given. The drafts therefore keep their old styles, and the
  // checks see exactly the lines and style handed over.
  session->applyItemStyle = [&](const std::vector<int>& lines, const std::optional<FCPXMLGenerator::Style>& style) {
    handedLines = lines;
    handed = style;
  };
  FCPXMLGenerator::Style own;
  own.zhFont = QStringLiteral("Other");
  auto drafts = threeLines();
  drafts[1].styleOverride = own;
  session->setReviewDraftItems(drafts);
  session->setStyleScope(ProjectSession::StyleScope::selected);
  session->setStyleSelection({1, 2});
  EXPECT_EQ(session->chineseFontLabel(), QStringLiteral("Other"));
  session->selectChineseFont(QStringLiteral("苹方 · 中黑"));
  EXPECT_EQ(handedLines, (std::vector<int>{1, 2}));
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->zhFont, QStringLiteral("PingFangSC-Medium"));
  EXPECT_EQ(session->style(), before);
}

// The two sizes are swapped, not set to fixed values: 60 and 40 become 40 and 60, and switching
// back restores them. The vertical position stays as it was.
TEST_F(SessionStyleTest, PuttingTheSecondLanguageOnTopGivesItTheLargerSize) {
  auto session = makeSession();
  FCPXMLGenerator::Style style;
  style.zhSize = 60;
  style.enSize = 40;
  style.posY = -200;
  session->setStyle(style);
  // Created after setStyle, so that change is not counted. Asking for the same order twice must
  // emit one signal and must not swap the sizes back.
  QSignalSpy changes(session.get(), &ProjectSession::styleChanged);
  session->setSecondLanguageOnTop(true);
  EXPECT_EQ(session->style().enSize, 60);
  EXPECT_EQ(session->style().zhSize, 40);
  EXPECT_TRUE(session->style().secondLanguageOnTop);
  EXPECT_EQ(session->style().posY, -200);
  session->setSecondLanguageOnTop(true);
  EXPECT_EQ(changes.count(), 1);
  session->setSecondLanguageOnTop(false);
  EXPECT_EQ(session->style().zhSize, 60);
  EXPECT_EQ(session->style().enSize, 40);
}

TEST_F(SessionStyleTest, SavedStylesAreNumberedAndAppliedClampedForTheTask) {
  auto session = makeSession();
  FCPXMLGenerator::Style style;
  style.zhSize = 60;
  session->setStyle(style);
  for (int n = 1; n <= 3; ++n) {
    const auto saved = session->saveCurrentStyleAsPersonal();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, QStringLiteral("我的样式 ") + QString::number(n));
    EXPECT_EQ(session->exportSuccessMessage(), QStringLiteral("已保存为我的样式 ") + QString::number(n));
  }
  const auto list = session->loadPersonalSubtitleStyles();
  ASSERT_EQ(list.size(), 3u);

  // A second session over the same fixture services finds the styles saved through the first, so
  // they belong to no single session.
  auto other = makeSession();
  other->setSubtitleMode(Mode::bilingual);
  // The saved position of −300 lies outside the limit of 72 for a 360-high frame, so the style
  // arrives with posY −72 and its size of 60 untouched.
  other->mediaInfo = MediaProbe::Info(10, 25, 640, 360);  // limit 180 − 68 − 40 = 72
  other->setExportedURLs({QStringLiteral("/tmp/x.srt")});
  // Kept as a base, since the checks count steps: each style applied adds one, and the unknown id
  // at the end adds none. Applying also empties the exported URLs.
  const int generation = other->exportSuccessGeneration;
  other->setStyleScope(ProjectSession::StyleScope::selected);  // applies to the task whatever the scope
  other->setStyleSelection({0});
  other->applyPersonalStyle(list[1].id);
  EXPECT_EQ(other->style().zhSize, 60);
  EXPECT_EQ(other->style().posY, -72);
  EXPECT_TRUE(other->exportedURLs().isEmpty());
  EXPECT_EQ(other->exportSuccessGeneration, generation + 1);

  other->mediaInfo.reset();  // 1080 high: the default −300 fits
  other->applyPersonalStyle(list[0].id);
  EXPECT_EQ(other->style().posY, -300);
  const FCPXMLGenerator::Style applied = other->style();
  // A fresh id matches no saved style, so the call must leave both the style and the counter as
  // they are.
  other->applyPersonalStyle(QUuid::createUuid());
  EXPECT_EQ(other->style(), applied);
  EXPECT_EQ(other->exportSuccessGeneration, generation + 2);
}

// Positions are measured from the centre, so a 1080-high frame gives 540 each way. Chinese alone
// leaves 78 of that for the block and margin, limit 462; the second language raises it to 108,
// limit 432. The default position moves from −340 to −300 with the mode.
TEST_F(SessionStyleTest, ClampedPositionsKeepTheBlockInsideTheFrame) {
  auto session = makeSession();
  FCPXMLGenerator::Style style;
  style.zhSize = 60;
  style.enSize = 40;
  session->setStyle(style);
  EXPECT_EQ(session->clampedSubtitlePosY(-500), -462);
  EXPECT_EQ(session->clampedSubtitlePosY(-340), -340);
  EXPECT_EQ(session->defaultSubtitlePosY(), -340);
  session->setSubtitleMode(Mode::bilingual);
  EXPECT_EQ(session->clampedSubtitlePosY(500), 432);
  EXPECT_EQ(session->defaultSubtitlePosY(), -300);
  session->mediaInfo = MediaProbe::Info(10);  // no height: the resolution decides
  // Portrait 4K is 3840 high, so half is 1920 and the limit becomes 1812.
  session->setResolution(ResolutionChoice::portrait4K);
  EXPECT_EQ(session->clampedSubtitlePosY(-5000), -(1920 - 68 - 40));
  // This changes only the local copy, which is passed as the second argument and used in place of
  // the session's own style.
  style.zhSize = 3000;  // taller than the frame: every position is the centre
  EXPECT_EQ(session->clampedSubtitlePosY(-50, style), 0);
}

// Steps are relative to the current line and stop at both ends. The index moves even without a
// picture, but a frame is requested only when the media info describes video.
TEST_F(SessionStyleTest, SteppingMovesWithinTheLinesAndAsksVideoForTheMiddleOfTheLine) {
  QTemporaryDir media;
  const QString video = makeVideo(media.filePath(QStringLiteral("v.mp4")), 160, 90, 25, 5, false);
  auto session = makeSession();
  session->setItems(threeLines());
  session->setMediaURL(video);
  session->mediaInfo = MediaProbe::Info(5);  // audio only
  EXPECT_FALSE(session->canStepPreview(0));
  EXPECT_FALSE(session->canStepPreview(-1));
  session->stepPreview(1);
  EXPECT_EQ(session->previewIndex(), 1);
  EXPECT_FALSE(session->previewFrameLoading());  // no frame asked for

  session->mediaInfo = MediaProbe::Info(5, 25, 160, 90);
  // The spy exists before the step, so a quick finish cannot be missed. The loading flag is
  // already set when stepPreview returns.
  QSignalSpy done(session.get(), &ProjectSession::previewFrameLoadingChanged);
  session->stepPreview(1);
  EXPECT_EQ(session->previewIndex(), 2);
  EXPECT_TRUE(session->previewFrameLoading());
  while (session->previewFrameLoading()) ASSERT_TRUE(done.wait(10000));
  // The third line's middle is (2 + 4) / 2 = 3 s. At 25 frames a second a frame lasts 0.04 s, so
  // the tolerance is just over half a frame.
  EXPECT_NEAR(session->previewFrameTime(), 3.0, 0.021);
  EXPECT_FALSE(session->previewFrame().isNull());
  session->stepPreview(1);  // the last line: nothing
  EXPECT_EQ(session->previewIndex(), 2);
  EXPECT_FALSE(session->previewFrameLoading());
}

TEST_F(SessionStyleTest, FrameRequestsClampToTheLastFrameAndOnlyTheNewestPublishes) {
  QTemporaryDir media;
  const QString video = makeVideo(media.filePath(QStringLiteral("v.mp4")), 160, 90, 25, 5, false);
  auto session = makeSession();
  session->requestPreviewFrame(1);  // no media: nothing
  EXPECT_FALSE(session->previewFrameLoading());
  EXPECT_FALSE(session->previewFrameTask);

  session->setMediaURL(video);
  session->mediaInfo = MediaProbe::Info(5, 25, 160, 90);
  QSignalSpy loading(session.get(), &ProjectSession::previewFrameLoadingChanged);
  QSignalSpy frames(session.get(), &ProjectSession::previewFrameTimeChanged);
  session->requestPreviewFrame(1);
  // Held here because the next request replaces previewFrameTask, and the cancelled flag has to be
  // read from the old one.
  const auto first = session->previewFrameTask;
  // The last of the frames starts one frame before the end: 5 − 1/25 = 4.96 s. The loop that
  // follows also waits for four loading signals, so the frame signals are not counted too early.
  session->requestPreviewFrame(10);  // past the end: the last frame, 4.96 s
  EXPECT_TRUE(first->isCancelled());
  while (session->previewFrameLoading() || loading.count() < 4) ASSERT_TRUE(loading.wait(10000));
  ASSERT_EQ(frames.count(), 1);  // the cancelled request published nothing
  EXPECT_NEAR(session->previewFrameTime(), 4.96, 1e-6);
  // Kept for comparison: a failed decode must end the loading state yet leave the last good
  // picture and its time in place.
  const QImage shown = session->previewFrame();

  session->setMediaURL(media.filePath(QStringLiteral("missing.mp4")));  // cannot be decoded
  session->requestPreviewFrame(2);
  while (session->previewFrameLoading()) ASSERT_TRUE(loading.wait(10000));
  EXPECT_EQ(session->previewFrame(), shown);
  EXPECT_NEAR(session->previewFrameTime(), 4.96, 1e-6);
}

}  // namespace
}  // namespace vorlane::test
