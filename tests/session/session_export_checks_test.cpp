/*
 * Checks what a ProjectSession demands before an export may begin: confirmed edits, complete
 * translations, a full chain of stages, and the application's fonts being installed. The
 * validation tests start from a session that passes, change one piece of state at a time, and read
 * the outcome as a number through refusal(). The font tests replace the font folders with
 * temporary ones and answer the session's alert from a script, so both the question asked and the
 * files copied can be compared. State carries over from step to step within a test, so the order
 * of its statements matters.
 */
#include "session_test_support.h"

#include "core/application_resources.h"
#include "core/user_defaults.h"

#include "session/domain_error.h"
#include "support/named_fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

using Mode = ProjectSession::SubtitleMode;
using ReportStage = PipelineQualityReport::Stage;

// Built afresh on each call, so a test can alter its own copy as drafts and still compare against
// the unaltered lines.
std::vector<SubtitleItem> lines() { return {line("一", 0, 1), line("二", 1, 2)}; }

// Takes the stages from the session's own list, so a report made here stays complete when that
// list changes. Tests that need an incomplete chain build a partial report instead.
PipelineQualityReport fullReport() {
  PipelineQualityReport report;
  for (ReportStage stage : ProjectSession::requiredExportStages()) report.completedStages.insert(stage);
  return report;
}

// The refusal code, 0 when the task may be exported.
int refusal(const ProjectSession& session) {
  // The returned inputs and report are dropped, as only the throw matters here. An exception that
  // is not a DomainError is not caught and fails the test.
  try {
    session.validateForExport();
    return 0;
  } catch (const DomainError& refusal) {
    // EXPECT rather than ASSERT: a wrong domain is recorded, and the code still reaches the
    // caller's comparison.
    EXPECT_EQ(refusal.domain(), QStringLiteral("com.vorlane.export"));
    return refusal.code();
  }
}

class ExportValidationTest : public SessionTest {
 protected:
  // Lines, the inputs of a run and a full report together satisfy the validation. Taking the lines
  // away gives refusal 2; taking the report or the inputs away gives refusal 1.
  std::unique_ptr<ProjectSession> recognised() {
    auto session = makeSession();
    session->setItems(lines());
    session->lastInputs = PipelineInputs(QStringLiteral("/m/a.mp4"), QString(), QStringLiteral("/out"), QStringLiteral("a"));
    session->setReport(fullReport());
    return session;
  }
};

TEST_F(ExportValidationTest, DraftsAreUnconfirmedEditsOnlyWhenTextOrTimesDiffer) {
  auto session = recognised();
  auto drafts = lines();
  // Three harmless differences are put into one set of drafts: a style override, another track,
  // and a start of 1.0009 s against 1 s. One refusal of 0 therefore covers all three.
  drafts[0].styleOverride = FCPXMLGenerator::Style{};
  drafts[1].track = 5;
  drafts[1].start += 0.0009;
  session->setReviewDraftItems(drafts);
  EXPECT_EQ(refusal(*session), 0);
  // The shifts add up: 1 + 0.0009 + 0.0011 = 1.002 s. A shift of 0.9 ms passes and one of 2 ms
  // counts as an edit, so the tolerance lies between them.
  drafts[1].start += 0.0011;  // 0.002 s in all
  session->setReviewDraftItems(drafts);
  EXPECT_EQ(refusal(*session), 3);
  // A missing line and a changed text each count as a difference, while two empty lists are equal.
  EXPECT_TRUE(subtitleItemsDiffer(lines(), {line("一", 0, 1)}));
  EXPECT_TRUE(subtitleItemsDiffer(lines(), {line("一", 0, 1), line("三", 1, 2)}));
  EXPECT_FALSE(subtitleItemsDiffer({}, {}));

  // A missing report alone is refusal 1. The drafts are still in place, so getting 3 shows that
  // they are looked at before the report.
  session->setReport(std::nullopt);  // unconfirmed edits are told first
  EXPECT_EQ(refusal(*session), 3);
}

TEST_F(ExportValidationTest, ABilingualTaskNeedsConfirmedChineseAndEveryTranslation) {
  auto session = recognised();
  session->setSubtitleMode(Mode::bilingual);
  EXPECT_EQ(refusal(*session), 0);  // no translations yet
  EXPECT_EQ(session->secondLanguageLinesForExport(), std::nullopt);
  // One translation for two lines. The Chinese is confirmed right after, which leaves the missing
  // second translation as the only cause of refusal 4.
  session->setEnglish(QStringList{QStringLiteral("one")});
  session->setChineseConfirmed(true);
  EXPECT_EQ(refusal(*session), 4);
  session->setEnglish(QStringList{QStringLiteral("one"), QStringLiteral("two")});
  EXPECT_EQ(refusal(*session), 0);
  EXPECT_EQ(session->secondLanguageLinesForExport(), (QStringList{"one", "two"}));
  // Both translations are present now, so this refusal 4 comes from the withdrawn confirmation
  // alone.
  session->setChineseConfirmed(false);
  EXPECT_EQ(refusal(*session), 4);
  // The translations stay in the session, but in Chinese mode they are neither required nor handed
  // to the export, even though the Chinese is still unconfirmed.
  session->setSubtitleMode(Mode::chinese);
  EXPECT_EQ(refusal(*session), 0);
  EXPECT_EQ(session->secondLanguageLinesForExport(), std::nullopt);
}

// Neither lastInputs nor a report is set here, which would be refusal 1 for a recognised task. For
// imported subtitles validateForExport derives both from the path of the subtitle file.
TEST_F(ExportValidationTest, ImportedSubtitlesExportBesideTheFileUnderASafeName) {
  auto session = makeSession();
  session->setItems(lines());
  session->setImportedSubtitleURL(QStringLiteral("/subs/talk.zh.srt"));
  auto [inputs, report] = session->validateForExport();
  EXPECT_EQ(inputs.mediaURL, QStringLiteral("/subs/talk.zh.srt"));
  EXPECT_EQ(inputs.outputDir, QStringLiteral("/subs"));
  // Only the last suffix is cut off: talk.zh.srt gives talk.zh, not talk.
  EXPECT_EQ(inputs.baseName, QStringLiteral("talk.zh"));
  EXPECT_TRUE(inputs.scriptText.isEmpty());
  EXPECT_EQ(report.completedStages, std::set<ReportStage>{ReportStage::timeline});
  EXPECT_EQ(report.anchorRatio, 1.0);
  EXPECT_FALSE(report.noScript);

  const struct {
    const char* name;
    const char* baseName;
  } names[] = {{" 访谈 ", " 访谈 "}, {"../x", ".._x"}, {"a/b", "a_b"}, {"..", "talk.zh"}, {".", "talk.zh"}};
  // A slash becomes an underscore, so "../x" ends as ".._x" and stays one file name. A name that
  // is just "." or ".." gives way to the name of the subtitle file, and surrounding spaces are
  // kept.
  for (const auto& row : names) {
    session->setProjectName(QString::fromUtf8(row.name));
    EXPECT_EQ(session->validateForExport().first.baseName, QString::fromUtf8(row.baseName)) << row.name;
  }
  // Once there is media, it takes the place of the subtitle file as the input's mediaURL.
  session->setMediaURL(QStringLiteral("/m/talk.mp4"));
  EXPECT_EQ(session->validateForExport().first.mediaURL, QStringLiteral("/m/talk.mp4"));
}

TEST_F(ExportValidationTest, ARecognisedTaskMustShowTheWholeChain) {
  auto session = recognised();
  EXPECT_EQ(refusal(*session), 0);  // every stage in the report, no tracks needed
  EXPECT_EQ(session->validateForExport().first.baseName, QStringLiteral("a"));

  // A stage counts as done when the report lists it or when the session holds the track it
  // produces. The steps below remove stages from the report one after another and supply the
  // matching track, so the refusal changes between 2 and 0.
  PipelineQualityReport partial;
  partial.completedStages = {ReportStage::asr, ReportStage::rawTrack, ReportStage::semanticReview,
                             ReportStage::segmentation};
  session->setReport(partial);
  EXPECT_EQ(refusal(*session), 2);
  session->setStrictReviewedItems(lines());  // counts for the review and the Full review
  EXPECT_EQ(refusal(*session), 0);
  partial.completedStages.erase(ReportStage::segmentation);
  session->setReport(partial);
  EXPECT_EQ(refusal(*session), 2);
  // The reviewed lines set above are still there, so the segmentation was the only stage left to
  // prove.
  session->setSemanticSegmentedItems(lines());
  EXPECT_EQ(refusal(*session), 0);
  partial.completedStages.clear();
  session->setReport(partial);
  session->setRawRecognitionItems(lines());
  EXPECT_EQ(refusal(*session), 0);  // every stage from the tracks
  session->setItems({});
  EXPECT_EQ(refusal(*session), 2);  // no timeline

  // A new session, since the tracks stored above could stand in for stages. Here the report lists
  // every stage, yet a recorded failure refuses the export all the same.
  session = recognised();
  PipelineQualityReport failed = fullReport();
  failed.semanticReviewFailed = true;
  session->setReport(failed);
  EXPECT_EQ(refusal(*session), 2);
  // The flag is cleared first, so that failedStage alone causes the next refusal.
  failed.semanticReviewFailed = false;
  failed.failedStage = ReportStage::fullRescue;
  session->setReport(failed);
  EXPECT_EQ(refusal(*session), 2);
  session->setReport(std::nullopt);
  EXPECT_EQ(refusal(*session), 1);
  // The report is put back before the inputs go, which shows that each of the two is required by
  // itself.
  session->setReport(fullReport());
  session->lastInputs.reset();
  EXPECT_EQ(refusal(*session), 1);
}

// Application fonts in a resources folder of their own, and user and system
// font folders inside a temporary home.
class FontCheckTest : public SessionTest {
 protected:
  // Only the resources folder is created. The user and system folders are just named, and exist
  // once a test places a file there or an installation creates the user's font folder.
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(root_.isValid());
    const QString app = root_.filePath(QStringLiteral("resources"));
    QDir().mkpath(app);
    ASSERT_FALSE(writeFontFile(app + QStringLiteral("/PingFangSC-Medium.ttf"),
                               {{"PingFang SC", "Medium", "PingFangSC-Medium", "PingFang SC Medium"}})
                     .isEmpty());
    ASSERT_FALSE(writeFontFile(app + QStringLiteral("/Kai.otf"), {{"LXGW WenKai Lite", "Regular", "LXGWWenKaiLite-Regular",
                                                                 "LXGW WenKai Lite"}})
                     .isEmpty());
    // One file with two faces and an upper-case suffix: both faces must be found, and the suffix
    // must match whatever its case.
    ASSERT_FALSE(writeFontFile(app + QStringLiteral("/Pair.TTF"), {{"Pair Sans", "Regular", "PairSans-Regular", "Pair Sans"},
                                                                  {"Pair Serif", "Bold", "PairSerif-Bold", "Pair Serif Bold"}})
                     .isEmpty());
    QFile::copy(app + QStringLiteral("/Kai.otf"), app + QStringLiteral("/Kai.woff"));  // not a listed kind
    folders_.applicationFonts = {app};
    folders_.userFonts = root_.filePath(QStringLiteral("home/.local/share/fonts"));
    folders_.userFolders = {folders_.userFonts, root_.filePath(QStringLiteral("home/.fonts"))};
    folders_.systemFolders = {root_.filePath(QStringLiteral("usr/local/share/fonts")),
                              root_.filePath(QStringLiteral("usr/share/fonts"))};
  }

  // Both fonts of the style belong to the application, and none is installed at first. The second
  // one matters only when confirmFinalCutProFonts is told that there are second-language lines.
  std::unique_ptr<ProjectSession> fontSession() {
    SessionServices given;
    given.prompter = &prompter_;
    given.fontFolders = folders_;
    auto session = makeSession(given);
    FCPXMLGenerator::Style style;
    style.zhFont = QStringLiteral("PingFangSC-Medium");
    style.enFont = QStringLiteral("PairSerif-Bold");
    session->setStyle(style);
    session->setItems(lines());
    return session;
  }

  // The content is not a font at all, which suffices because the check compares file names. The
  // word also shows later whether the file was overwritten.
  void place(const QString& folder, const QString& name) {
    QDir().mkpath(root_.filePath(folder));
    QFile file(root_.filePath(folder + u'/' + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("installed");
  }

  QStringList installedNames() const { return QDir(folders_.userFonts).entryList(QDir::Files); }

  QTemporaryDir root_;
  FontFolders folders_;
  ScriptedPrompter prompter_;
};

TEST_F(FontCheckTest, TheApplicationFontMapNamesEveryFaceOfTheFilesInTheFolder) {
  const auto map = applicationFontFiles(folders_.applicationFonts);
  const QString app = folders_.applicationFonts.first();
  EXPECT_EQ(map.value(QStringLiteral("PingFangSC-Medium")), app + QStringLiteral("/PingFangSC-Medium.ttf"));
  EXPECT_EQ(map.value(QStringLiteral("PingFang SC")), app + QStringLiteral("/PingFangSC-Medium.ttf"));
  EXPECT_EQ(map.value(QStringLiteral("LXGW WenKai Lite")), app + QStringLiteral("/Kai.otf"));
  EXPECT_EQ(map.value(QStringLiteral("PairSans-Regular")), app + QStringLiteral("/Pair.TTF"));
  EXPECT_EQ(map.value(QStringLiteral("Pair Serif")), app + QStringLiteral("/Pair.TTF"));
  // Four faces, each under its family and its PostScript name: 4 × 2 = 8. Full names such as
  // "PingFang SC Medium" are not keys, or there would be more.
  EXPECT_EQ(map.size(), 8);
  EXPECT_TRUE(applicationFontFiles({}).isEmpty());
  EXPECT_TRUE(applicationFontFiles({root_.filePath(QStringLiteral("absent"))}).isEmpty());
}

// The check reads the folders the program registers its fonts from, the
// resources' "fonts" folder among them.
TEST_F(FontCheckTest, AFontInTheResourcesFontsFolderIsChecked) {
  EXPECT_EQ(FontFolders::standard().applicationFonts, ApplicationResources::fontFolders());
  const QString resources = root_.filePath(QStringLiteral("installed/share/vorlane"));
  ASSERT_TRUE(QDir().mkpath(resources + QStringLiteral("/fonts")));
  ASSERT_FALSE(writeFontFile(resources + QStringLiteral("/fonts/Tiny.ttf"),
                             {{"Vorl Tiny", "Regular", "VorlTiny-Regular", "Vorl Tiny"}})
                   .isEmpty());
  // The resources folder itself comes first and its "fonts" folder second. Tiny.ttf lies only in
  // the second, so the alert below depends on both being searched.
  folders_.applicationFonts = ApplicationResources::fontFolders(resources);
  EXPECT_EQ(folders_.applicationFonts, (QStringList{resources, resources + QStringLiteral("/fonts")}));
  auto session = fontSession();
  FCPXMLGenerator::Style tiny = session->style();
  tiny.zhFont = QStringLiteral("VorlTiny-Regular");
  prompter_.alertAnswers = {1};
  EXPECT_TRUE(session->confirmFinalCutProFonts(tiny, false));
  ASSERT_EQ(prompter_.alerts.size(), 1u);
  EXPECT_EQ(prompter_.alerts[0].message, QStringLiteral("Final Cut Pro 需要先安装字体"));
  EXPECT_TRUE(prompter_.alerts[0].informativeText.startsWith(QStringLiteral("当前样式用了Vorlane自带的「VorlTiny-Regular」。")));
}

TEST_F(FontCheckTest, InstalledMeansTheSameFileNameInAUserFolderOrBelowASystemFolder) {
  auto session = fontSession();
  FCPXMLGenerator::Style other;
  // A font the application does not supply raises no question, as there is no file that could be
  // installed for it.
  other.zhFont = QStringLiteral("NotAnApplicationFont");
  EXPECT_TRUE(session->confirmFinalCutProFonts(other, true));
  EXPECT_TRUE(prompter_.alerts.empty());

  // Two levels below usr/share/fonts: system folders are searched through their subfolders.
  place(QStringLiteral("usr/share/fonts/truetype/vorlane"), QStringLiteral("PingFangSC-Medium.ttf"));
  EXPECT_TRUE(session->confirmFinalCutProFonts(session->style(), false));
  EXPECT_TRUE(prompter_.alerts.empty());

  // A second-language font counts only with second-language lines; another
  // file name is not the same font.
  place(QStringLiteral("home/.fonts"), QStringLiteral("PairSerif-Bold.ttf"));
  // The font PairSerif-Bold comes from Pair.TTF, so a file called PairSerif-Bold.ttf does not
  // count as its installation. Answer 1 is the second button, which exports without installing.
  prompter_.alertAnswers = {1};
  EXPECT_TRUE(session->confirmFinalCutProFonts(session->style(), true));
  ASSERT_EQ(prompter_.alerts.size(), 1u);
  // PingFangSC-Medium is installed by now and is named all the same: once one font is missing, the
  // alert lists the application fonts in use, not just the missing ones.
  EXPECT_EQ(prompter_.alerts[0].informativeText,
            QStringLiteral("当前样式用了Vorlane自带的「苹方 · 中黑、PairSerif-Bold」。这个字体还没装到系统里，Final Cut Pro "
                           "看不到，导入后会变成默认小字。\n\n安装后请重新打开 Final Cut Pro 再导入。"));
  EXPECT_TRUE(installedNames().isEmpty());  // "直接导出" copies nothing
}

TEST_F(FontCheckTest, InstallingCopiesEachMissingFileOnceAndNamesEveryUse) {
  auto session = fontSession();
  FCPXMLGenerator::Style own = session->style();
  own.zhFont = QStringLiteral("LXGW WenKai Lite");
  // Fonts are gathered from the style passed in and from the overrides of drafts and overlays. The
  // alert names them in that order and repeats a font for each use, hence 苹方 · 中黑 twice before the
  // overlay's font.
  std::vector<SubtitleItem> overlay{line("叠", 0, 1)};
  overlay[0].styleOverride = own;
  auto drafts = lines();
  drafts[1].styleOverride = session->style();  // the style's font again
  session->setOverlayItems(overlay);
  session->setReviewDraftItems(drafts);
  place(QStringLiteral("usr/local/share/fonts"), QStringLiteral("Kai.otf"));  // one of the two is installed

  prompter_.alertAnswers = {0};
  EXPECT_TRUE(session->confirmFinalCutProFonts(session->style(), false));
  ASSERT_EQ(prompter_.alerts.size(), 1u);
  const auto& alert = prompter_.alerts[0];
  EXPECT_EQ(alert.message, QStringLiteral("Final Cut Pro 需要先安装字体"));
  EXPECT_TRUE(alert.informativeText.startsWith(QStringLiteral("当前样式用了Vorlane自带的「苹方 · 中黑、苹方 · 中黑、清秀 · 霞鹜文楷」。")));
  EXPECT_EQ(alert.buttons, (QStringList{"安装字体并导出", "直接导出", "取消"}));
  // Two uses of the same font give one copy, and Kai.otf is left out because a system folder
  // already has it.
  EXPECT_EQ(installedNames(), QStringList{QStringLiteral("PingFangSC-Medium.ttf")});

  // Installed now: no further alert.
  EXPECT_TRUE(session->confirmFinalCutProFonts(session->style(), false));
  EXPECT_EQ(prompter_.alerts.size(), 1u);
}

TEST_F(FontCheckTest, CancellingOrClosingStopsAndAFailedInstallSaysWhy) {
  auto session = fontSession();
  // Answer 2 is the cancel button and nullopt a closed alert. Both stop the export without leaving
  // an error message.
  prompter_.alertAnswers = {2, std::nullopt};
  EXPECT_FALSE(session->confirmFinalCutProFonts(session->style(), false));
  EXPECT_FALSE(session->confirmFinalCutProFonts(session->style(), false));
  EXPECT_FALSE(session->errorMessage());

  // The user font folder cannot be made: a file stands where a parent should be.
  place(QStringLiteral("home"), QStringLiteral(".local"));
  prompter_.alertAnswers = {0};
  EXPECT_FALSE(session->confirmFinalCutProFonts(session->style(), false));
  ASSERT_TRUE(session->errorMessage());
  EXPECT_TRUE(session->errorMessage()->startsWith(QStringLiteral("安装字体失败：无法创建字体文件夹：")));

  SessionServices none;  // no prompter: the alert counts as cancelled
  none.fontFolders = folders_;
  auto unprompted = makeSession(none);
  EXPECT_FALSE(unprompted->confirmFinalCutProFonts(session->style(), false));

  // With these variables the font check passes without asking, although the font is still not
  // installed.
  const EnvironmentSnapshot e2e{{"VORL_E2E", "1"}, {"VORL_API", "http://127.0.0.1:9/"}};
  SessionServices local;
  local.prompter = &prompter_;
  local.fontFolders = folders_;
  local.environment = e2e;
  EXPECT_TRUE(makeSession(local)->confirmFinalCutProFonts(session->style(), false));
  // Two cancelled alerts and the one before the failed installation. Neither the session without a
  // prompter nor the one with the test environment added to the list.
  EXPECT_EQ(prompter_.alerts.size(), 3u);
}

TEST_F(FontCheckTest, AnExistingDestinationIsNeitherCopiedNorAnError) {
  place(QStringLiteral("home/.local/share/fonts"), QStringLiteral("PingFangSC-Medium.ttf"));
  const QString app = folders_.applicationFonts.first();
  // The first destination exists and is skipped, and the copying must still go on to the second
  // file.
  installFontFiles({app + QStringLiteral("/PingFangSC-Medium.ttf"), app + QStringLiteral("/Kai.otf")}, folders_.userFonts);
  QFile kept(folders_.userFonts + QStringLiteral("/PingFangSC-Medium.ttf"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("installed"));
  EXPECT_EQ(QFileInfo(folders_.userFonts + QStringLiteral("/Kai.otf")).size(), QFileInfo(app + QStringLiteral("/Kai.otf")).size());
  // A source that is missing is an error, unlike a destination that is already there.
  EXPECT_THROW(installFontFiles({app + QStringLiteral("/absent.ttf")}, folders_.userFonts), Error);
}

}  // namespace
}  // namespace vorlane::test
