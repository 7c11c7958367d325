/*
 * Tests how a ProjectSession is written to a ProjectSessionSnapshot by makeSnapshot() and filled
 * again by restore(). Most tests build a record by hand, change the few fields under test, restore
 * it into a new session and read the session's getters. Restoring is more than copying: stage,
 * lines, drafts, translation, style and file paths each pass through repair rules that depend on
 * one another, so a record often needs several fields set before one rule shows. Two tests also
 * take records through the workspace format, one from a hand-written file and one through encode
 * and decode. Sessions share BusyState::shared(), and preview frames arrive only while the event
 * loop turns.
 */
#include "session_test_support.h"

#include "core/user_defaults.h"
#include "snapshot/busy_state.h"
#include "snapshot/project_snapshot_store.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

using Stage = ProjectSession::Stage;
using Mode = ProjectSession::SubtitleMode;
using nlohmann::json;

// Adds record builders and an event-loop wait to SessionTest. The usual path is record(), then
// changes to single fields, then restored(); the session's services come from the base fixture, so
// glossary_ and folder_ can be prepared before the restore.
class SessionSnapshotTest : public SessionTest {
 protected:
  // A stored task with only what every record has.
  static ProjectSessionSnapshot record(const QString& stage = QStringLiteral("idle")) {
    ProjectSessionSnapshot s;
    // A fresh id for each record keeps sessions apart in the shared busy set, which is keyed by
    // id.
    s.id = QUuid::createUuid();
    s.stage = stage;
    s.frameRate = QStringLiteral("25");
    s.resolution = QStringLiteral("横屏 1080p");
    s.zhVariant = QStringLiteral("auto");
    s.dialectOutput = QStringLiteral("不转换");
    s.targetLanguage = QStringLiteral("en");
    s.alignMode = QStringLiteral("hybrid");
    s.style = ProjectStyleSnapshot(FCPXMLGenerator::Style{});
    // A fixed UTC time. createdAt stays unset here, so restored() uses this time as the creation
    // time too.
    s.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    return s;
  }

  // A new session with the record's identity, filled from it.
  std::unique_ptr<ProjectSession> restored(const ProjectSessionSnapshot& s) {
    // The id and creation time go in through the constructor, before restore() runs. A record
    // without createdAt falls back to updatedAt, which is what the workspace file test checks.
    auto session = std::make_unique<ProjectSession>(s.id, s.createdAt.value_or(s.updatedAt),
                                                    &ProjectSession::makeDefaultTranslator, services());
    session->restore(s);
    return session;
  }

  // The prefix changes the texts but not the timing, so two tracks with different prefixes differ
  // in what they say and not in when they say it. A count of zero gives an empty track.
  static std::vector<SubtitleItem> lines(int count, const QString& prefix = QStringLiteral("第")) {
    std::vector<SubtitleItem> out;
    for (int i = 0; i < count; ++i) out.push_back(line(prefix + QString::number(i) + QStringLiteral("句"), i, i + 0.9));
    return out;
  }

  static QString documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

  // Turns the loop until the condition holds or ten seconds pass.
  template <class Condition>
  static bool waitFor(Condition condition) {
    // processEvents returns as soon as nothing is pending, so the 20 ms is an upper limit for one
    // pass and not a pause. The deadline is what ends the loop when the condition never comes
    // true.
    QDeadlineTimer deadline(10'000);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is asked once more, so a change made by the last pass still counts after the
    // deadline. It must therefore be harmless to call repeatedly.
    return condition();
  }
};

// Checks both directions for a session nobody has filled: the optional parts stay absent in the
// record instead of being stored as empty values, while the settings are written out as their raw
// texts. Restoring that record must give no error, as there is neither a missing media file nor a
// run that was cut off.
TEST_F(SessionSnapshotTest, AnEmptySessionStoresNoneOfItsOptionalPartsAndComesBackEmpty) {
  auto session = makeSession();
  const ProjectSessionSnapshot s = session->makeSnapshot();
  EXPECT_EQ(s.id, session->id());
  EXPECT_FALSE(s.projectName);
  EXPECT_FALSE(s.media);
  EXPECT_FALSE(s.script);
  EXPECT_FALSE(s.importedSubtitle);
  EXPECT_FALSE(s.report);
  EXPECT_FALSE(s.overlayItems);
  EXPECT_FALSE(s.recognizedScriptText);
  EXPECT_FALSE(s.mediaInfo);
  EXPECT_EQ(s.createdAt, session->createdAt());
  EXPECT_EQ(s.glossary, session->glossary());
  EXPECT_EQ(s.autoTranslateAfterChineseConfirmation, false);
  EXPECT_EQ(s.stage, QStringLiteral("idle"));
  EXPECT_EQ(s.subtitleMode, QStringLiteral("chinese"));
  EXPECT_EQ(s.frameRate, QStringLiteral("25"));
  EXPECT_EQ(s.resolution, QStringLiteral("横屏 1080p"));
  EXPECT_EQ(s.dialectOutput, QStringLiteral("不转换"));
  EXPECT_EQ(s.targetLanguage, QStringLiteral("en"));
  EXPECT_EQ(s.alignMode, QStringLiteral("hybrid"));

  auto back = restored(s);
  EXPECT_EQ(back->projectName(), QString());
  EXPECT_TRUE(back->overlayItems().empty());
  EXPECT_FALSE(back->errorMessage());
  EXPECT_EQ(back->stage(), Stage::idle);
}

// The stored stage and the presence of lines decide the outcome together. Lines turn "done" and
// "processing" into done, without lines both fall back to idle, and "idle" stays idle either way.
// Texts that name no stage also end in idle, even with lines.
TEST_F(SessionSnapshotTest, TheStageTableDecidesStageProgressLabelNoticeAndMode) {
  const QString finishing = QStringLiteral("上次任务在完成收尾时退出，已恢复现有字幕结果");
  const QString interrupted = QStringLiteral("上次任务在处理中退出，已保留输入设置，请重新开始识别");
  const QString doneLabel = QStringLiteral("处 理 完 成");
  struct Row {
    const char* stage;
    int items;
    double progress;
    Stage expected;
    // A task restored as done shows 1 whatever was stored. Otherwise the stored value is kept
    // within 0 to 1, so 0.4 stays, 1.7 becomes 1 and -0.2 becomes 0.
    double expectedProgress;
    bool doneLabel;
    std::optional<QString> notice;
    std::optional<Mode> mode;  // the restored mode when none was stored
  };
  // The mode column shows that a missing mode is not always filled in. It stays absent for "done"
  // and "idle", and for "processing" with lines, but becomes chinese for an interrupted run
  // without lines, for "modeSelection" and for an unknown stage such as "paused".
  const Row rows[] = {
      {"done", 3, 0.4, Stage::done, 1, true, std::nullopt, std::nullopt},
      {"done", 0, 0.4, Stage::idle, 0.4, false, std::nullopt, std::nullopt},
      {"processing", 3, 0.4, Stage::done, 1, true, finishing, std::nullopt},
      {"processing", 0, 0.4, Stage::idle, 0.4, false, interrupted, Mode::chinese},
      {"idle", 3, 0.4, Stage::idle, 0.4, false, std::nullopt, std::nullopt},
      {"idle", 0, 1.7, Stage::idle, 1, false, std::nullopt, std::nullopt},
      {"modeSelection", 0, -0.2, Stage::idle, 0, false, std::nullopt, Mode::chinese},
      {"", 0, 0.4, Stage::idle, 0.4, false, std::nullopt, Mode::chinese},
      {"paused", 2, 0.4, Stage::idle, 0.4, false, std::nullopt, Mode::chinese},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.stage) + " with " + std::to_string(row.items) + " items");
    ProjectSessionSnapshot s = record(QString::fromUtf8(row.stage));
    s.items = lines(row.items);
    s.progress = row.progress;
    // With a report the record does not count as a task of imported lines, so the "done" rows get
    // no placeholder subtitle path and the rows differ only in the columns of the table.
    s.report = ProjectQualityReportSnapshot(PipelineQualityReport{});
    auto session = restored(s);
    EXPECT_EQ(session->stage(), row.expected);
    EXPECT_DOUBLE_EQ(session->progress(), row.expectedProgress);
    EXPECT_EQ(session->progressLabel(), row.doneLabel ? doneLabel : QString());
    EXPECT_EQ(session->errorMessage(), row.notice);
    EXPECT_EQ(session->subtitleMode(), row.mode);
    // This includes the "processing" rows: a restored task has no run behind it, so it must not be
    // listed as active.
    EXPECT_FALSE(BusyState::shared().activeTasks.contains(session->id()));
  }

  // A stored mode is kept through every rule.
  ProjectSessionSnapshot bilingual = record(QStringLiteral("processing"));
  // This is the "processing" without lines row, where a missing mode would become chinese, so
  // bilingual can only come from the record.
  bilingual.subtitleMode = QStringLiteral("bilingual");
  EXPECT_EQ(restored(bilingual)->subtitleMode(), Mode::bilingual);
  // Mode texts are matched with their case. "Bilingual" is read as absent, and the rule for an
  // interrupted run then fills in chinese.
  bilingual.subtitleMode = QStringLiteral("Bilingual");
  EXPECT_EQ(restored(bilingual)->subtitleMode(), Mode::chinese) << "an unknown mode is no mode";
}

// A setting text that is not recognised must not fail the restore; each setting takes its own
// default. The second half uses known texts to show that the defaults are not simply given every
// time.
TEST_F(SessionSnapshotTest, UnknownSettingTextsTakeTheirDefaults) {
  // "STRICT" checks the case: "strict" is a valid align mode further down, but in capitals it
  // falls back to hybrid like any other unknown text.
  for (const QString& junk : {QString(), QStringLiteral("x"), QStringLiteral("STRICT")}) {
    SCOPED_TRACE(junk.toStdString());
    ProjectSessionSnapshot s = record();
    s.frameRate = s.resolution = s.zhVariant = s.dialectOutput = s.targetLanguage = s.alignMode = junk;
    s.english = QStringList();
    auto session = restored(s);
    EXPECT_EQ(session->frameRateChoice(), FrameRateChoice::fps25);
    EXPECT_EQ(session->resolution(), ResolutionChoice::landscapeHD);
    EXPECT_EQ(session->zhVariant(), PipelineZhVariant::auto_);
    EXPECT_EQ(session->dialectOutput(), ProjectSession::DialectOutput::preserve);
    EXPECT_EQ(session->targetLanguage(), Translator::TargetLanguage::english);
    EXPECT_EQ(session->lastMode, PipelineAlignMode::hybrid);
  }

  ProjectSessionSnapshot s = record();
  s.frameRate = QStringLiteral("29.97");
  s.resolution = QStringLiteral("竖屏 4K");
  s.zhVariant = QStringLiteral("traditional");
  s.dialectOutput = QStringLiteral("粤语转普通话");
  s.targetLanguage = QStringLiteral("ja");
  s.alignMode = QStringLiteral("strict");
  s.followSpeech = false;
  auto session = restored(s);
  // The six choices checked here all differ from the defaults asserted in the loop above, so a
  // text that was silently ignored would be noticed.
  EXPECT_EQ(session->frameRateChoice(), FrameRateChoice::fps29_97);
  EXPECT_EQ(session->resolution(), ResolutionChoice::portrait4K);
  EXPECT_EQ(session->zhVariant(), PipelineZhVariant::traditional);
  EXPECT_EQ(session->dialectOutput(), ProjectSession::DialectOutput::mandarin);
  EXPECT_EQ(session->targetLanguage(), Translator::TargetLanguage::japanese);
  EXPECT_EQ(session->lastMode, PipelineAlignMode::strict);
  EXPECT_FALSE(session->followSpeech());
}

// Covers two kinds of repair on a stored style: values that are out of range, incomplete or
// outdated are corrected, and certain old vertical positions are moved to new ones depending on
// the subtitle mode.
TEST_F(SessionSnapshotTest, TheStoredStyleIsReadByItsRulesAndOldPositionsMove) {
  ProjectSessionSnapshot s = record();
  // The CN spelling of this font name is mapped to the SC spelling on restore.
  s.style.zhFont = QStringLiteral("SourceHanSerifCN-Heavy");
  // A colour needs four components. This one has three, so it is replaced by white as a whole
  // instead of being completed to red.
  s.style.zhColor = {1, 0, 0};
  // Together with the second pass below, this gives the limits: stroke width 12 becomes 8 and 0
  // becomes 1, glow radius 1 becomes 2 and 50 becomes 20.
  s.style.strokeWidth = 12;
  s.style.glowRadius = 1;
  s.style.glowColor.reset();
  FCPXMLGenerator::Style style = restored(s)->style();
  EXPECT_EQ(style.zhFont, QStringLiteral("SourceHanSerifSC-Heavy"));
  EXPECT_EQ(style.zhColor, FCPXMLGenerator::FontColor::white);
  EXPECT_EQ(style.strokeWidth, 8);
  EXPECT_EQ(style.glowRadius, 2);
  EXPECT_EQ(style.glowColor, FCPXMLGenerator::FontColor(0.12, 0.86, 0.96, 0.92));
  s.style.strokeWidth = 0;
  s.style.glowRadius = 50;
  style = restored(s)->style();
  EXPECT_EQ(style.strokeWidth, 1);
  EXPECT_EQ(style.glowRadius, 20);

  struct Row {
    std::optional<const char*> mode;
    std::optional<int> posY;
    std::optional<int> expected;
  };
  // Only exact pairs of mode and position move. -520 and -470 go to -340 for chinese or no mode,
  // and -460 and -410 go to -300 for bilingual. The same number under the other mode stays, as
  // with bilingual at -520, and so does a nearby value such as -500. An absent position stays
  // absent.
  const Row rows[] = {
      {"chinese", -520, -340}, {"chinese", -470, -340},  {std::nullopt, -520, -340}, {std::nullopt, -470, -340},
      {"bilingual", -460, -300}, {"bilingual", -410, -300}, {"bilingual", -520, -520}, {"chinese", -410, -410},
      {"chinese", -500, -500},   {"bilingual", -500, -500}, {"chinese", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.mode.value_or("no mode")) + " " + std::to_string(row.posY.value_or(0)));
    ProjectSessionSnapshot p = record();
    if (row.mode) p.subtitleMode = QString::fromUtf8(*row.mode);
    p.style.posY = row.posY;
    EXPECT_EQ(restored(p)->style().posY, row.expected);
  }
}

TEST_F(SessionSnapshotTest, PreviewIndexIsClampedToTheLines) {
  const std::pair<int, int> cases[] = {{7, 2}, {-1, 0}, {1, 1}};
  for (const auto& [stored, expected] : cases) {
    ProjectSessionSnapshot s = record();
    s.items = lines(3);
    s.previewIndex = stored;
    EXPECT_EQ(restored(s)->previewIndex(), expected) << stored;
  }
  ProjectSessionSnapshot empty = record();
  empty.previewIndex = 7;
  EXPECT_EQ(restored(empty)->previewIndex(), 0);
}

// Three tracks compete to become the session's lines: the stored items, the review drafts and the
// semantic track. Confirmed drafts win, a semantic track replaces lines that are still the raw
// recognition, and in the remaining cases the stored items stay.
TEST_F(SessionSnapshotTest, TheLinesComeFromConfirmedDraftsOrASupersedingSemanticTrack) {
  // Confirmed drafts are the lines, with identity indices.
  ProjectSessionSnapshot confirmed = record(QStringLiteral("done"));
  confirmed.items = lines(5);
  confirmed.reviewDraftItems = lines(3, QStringLiteral("改"));
  // These point at the old five lines. Once the three drafts are the lines themselves the old
  // positions mean nothing, so the restore replaces them with 0, 1, 2.
  confirmed.reviewDraftSourceIndices = std::vector<int>{4, 4, 4};
  confirmed.chineseConfirmed = true;
  auto session = restored(confirmed);
  EXPECT_EQ(session->items(), *confirmed.reviewDraftItems);
  EXPECT_EQ(session->reviewDraftSourceIndices(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(session->reviewDraftItems(), confirmed.reviewDraftItems);
  std::vector<std::optional<QString>> texts;
  for (const auto& item : *confirmed.reviewDraftItems) texts.push_back(item.text);
  EXPECT_EQ(session->reviewDraftTranslationSources(), texts) << "confirmed: the texts of the lines";

  // Unconfirmed raw lines give way to a different semantic track.
  ProjectSessionSnapshot semantic = record(QStringLiteral("done"));
  semantic.items = lines(3);
  // Items and raw lines with the same texts mean nobody has edited the recognition, which is the
  // condition for the semantic track to take over.
  semantic.rawRecognitionItems = lines(3);
  semantic.rawRecognitionItems->at(0).start = 0.5;  // texts only are compared
  semantic.semanticSegmentedItems = lines(4, QStringLiteral("新"));
  EXPECT_EQ(restored(semantic)->items(), *semantic.semanticSegmentedItems);
  // One changed text is enough to make the items differ from the raw lines, and the semantic track
  // must then not overwrite the user's edit.
  semantic.items[1].text = QStringLiteral("用户改过");
  EXPECT_EQ(restored(semantic)->items(), semantic.items) << "edited lines stay";

  // Empty drafts are no drafts for the lines, but stay stored as they are.
  ProjectSessionSnapshot emptyDrafts = record(QStringLiteral("done"));
  emptyDrafts.items = lines(2);
  emptyDrafts.reviewDraftItems = std::vector<SubtitleItem>{};
  emptyDrafts.chineseConfirmed = true;
  session = restored(emptyDrafts);
  EXPECT_EQ(session->items(), emptyDrafts.items);
  EXPECT_EQ(session->reviewDraftItems(), emptyDrafts.reviewDraftItems);
}

// Drafts are dropped only when they repeat the lines, a semantic track is present and the source
// indices are the identity. The steps below break one of these conditions at a time and expect the
// drafts to survive.
TEST_F(SessionSnapshotTest, DraftsThatAddNothingAreDroppedAndStyledDraftsKept) {
  ProjectSessionSnapshot s = record(QStringLiteral("done"));
  s.items = lines(3);
  s.semanticSegmentedItems = s.items;
  s.reviewDraftItems = s.items;
  s.reviewDraftSourceIndices = std::vector<int>{0, 1, 2};
  auto session = restored(s);
  EXPECT_FALSE(session->reviewDraftItems());
  EXPECT_FALSE(session->reviewDraftSourceIndices());

  s.reviewDraftSourceIndices.reset();
  EXPECT_FALSE(restored(s)->reviewDraftItems()) << "absent indices count as identity";

  s.reviewDraftSourceIndices = std::vector<int>{0, 2, 1};
  EXPECT_TRUE(restored(s)->reviewDraftItems()) << "reordered sources are a review";

  s.reviewDraftSourceIndices.reset();
  FCPXMLGenerator::Style red;
  red.zhColor = FCPXMLGenerator::FontColor(1, 0, 0, 1);
  // Text and times still equal the line's, so comparing those alone would drop this draft and lose
  // the user's styling.
  s.reviewDraftItems->at(1).styleOverride = red;
  session = restored(s);
  ASSERT_TRUE(session->reviewDraftItems()) << "a draft whose only change is its style is kept";
  EXPECT_EQ(session->reviewDraftItems()->at(1).styleOverride, red);

  s.reviewDraftItems = s.items;
  s.semanticSegmentedItems.reset();
  EXPECT_TRUE(restored(s)->reviewDraftItems()) << "without a semantic track drafts stay";
}

// Translations are matched to lines by position, so a list of the wrong length cannot be used. The
// same holds for the source texts of the drafts, but those are rebuilt where possible instead of
// being dropped.
TEST_F(SessionSnapshotTest, TranslationAndItsSourcesMustFitTheLines) {
  // Four translations for five items without drafts are dropped; five stay.
  ProjectSessionSnapshot s = record(QStringLiteral("done"));
  s.items = lines(5);
  s.english = QStringList{"a", "b", "c", "d"};
  EXPECT_FALSE(restored(s)->english());
  s.english->append(QStringLiteral("e"));
  EXPECT_EQ(restored(s)->english(), s.english);

  // With drafts the drafts count.
  s.reviewDraftItems = lines(2, QStringLiteral("改"));
  // The five translations still fit the five items, but two drafts are now what they must match,
  // so they are dropped.
  EXPECT_FALSE(restored(s)->english());
  s.english = QStringList{"x", "y"};
  EXPECT_EQ(restored(s)->english(), s.english);

  // Wrong-length sources of unconfirmed drafts are rebuilt from the indices.
  ProjectSessionSnapshot d = record(QStringLiteral("done"));
  d.items = lines(3);
  d.reviewDraftItems = lines(3, QStringLiteral("改"));
  d.reviewDraftSourceIndices = std::vector<int>{2, 0, 9};
  d.reviewDraftTranslationSources = std::vector<std::optional<QString>>{QStringLiteral("旧")};
  auto session = restored(d);
  EXPECT_EQ(session->reviewDraftTranslationSources(),
            (std::vector<std::optional<QString>>{d.items[2].text, d.items[0].text, std::nullopt}));
  EXPECT_EQ(session->reviewDraftSourceIndices(), d.reviewDraftSourceIndices);

  // Without indices: a draft's own position when the counts agree, else none.
  d.reviewDraftSourceIndices = std::vector<int>{1};
  EXPECT_EQ(restored(d)->reviewDraftTranslationSources(),
            (std::vector<std::optional<QString>>{d.items[1].text, d.items[1].text, d.items[2].text}));
  // Four drafts against three lines, and no indices: positions can no longer be trusted to
  // correspond, so even the first three drafts get no source.
  d.reviewDraftItems = lines(4, QStringLiteral("改"));
  d.reviewDraftSourceIndices.reset();
  EXPECT_EQ(restored(d)->reviewDraftTranslationSources(),
            (std::vector<std::optional<QString>>(4, std::nullopt)));

  // Sources of the right length are kept as stored, nulls included.
  d.reviewDraftTranslationSources = std::vector<std::optional<QString>>{QStringLiteral("甲"), std::nullopt,
                                                                         QStringLiteral("乙"), std::nullopt};
  EXPECT_EQ(restored(d)->reviewDraftTranslationSources(), d.reviewDraftTranslationSources);
}

// Lines without media, report or file reference can only be treated as an import whose path is
// unknown, so the session is given a path built from the project name. Only the path is set;
// nothing is written to disk.
TEST_F(SessionSnapshotTest, ATaskOfImportedLinesWithoutItsFileGetsAPlaceholderInDocuments) {
  const QDir docs(documents());
  struct Row {
    std::optional<QString> name;
    QString file;
  };
  // Slashes and control characters become underscores, so "../../x" turns into one file name
  // instead of a way out of the folder. A name that is absent, empty or just ".." cannot serve as
  // a file name and is replaced by 字幕.
  const Row rows[] = {
      {QStringLiteral("访谈"), QStringLiteral("访谈.srt")},
      {std::nullopt, QStringLiteral("字幕.srt")},
      {QString(), QStringLiteral("字幕.srt")},
      {QStringLiteral("../../x"), QStringLiteral(".._.._x.srt")},
      {QStringLiteral(".."), QStringLiteral("字幕.srt")},
      {QStringLiteral("a\tb"), QStringLiteral("a_b.srt")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file.toStdString());
    ProjectSessionSnapshot s = record(QStringLiteral("done"));
    s.projectName = row.name;
    s.items = lines(2);
    auto session = restored(s);
    ASSERT_TRUE(session->importedSubtitleURL());
    EXPECT_EQ(*session->importedSubtitleURL(), docs.filePath(row.file));
    // Compares the folder as well, so that a project name cannot move the path out of Documents.
    EXPECT_EQ(QFileInfo(*session->importedSubtitleURL()).absolutePath(), docs.absolutePath());
    EXPECT_FALSE(QFileInfo::exists(*session->importedSubtitleURL())) << "no file is made";
  }

  // Any of media, a report, a stored reference, another stage or no lines: no placeholder.
  ProjectSessionSnapshot s = record(QStringLiteral("done"));
  s.items = lines(2);
  s.importedSubtitle = ProjectFileReference(QStringLiteral("/srv/subs/a.srt"));
  EXPECT_EQ(restored(s)->importedSubtitleURL(), QStringLiteral("/srv/subs/a.srt"));
  s.importedSubtitle.reset();
  s.report = ProjectQualityReportSnapshot(PipelineQualityReport{});
  EXPECT_FALSE(restored(s)->importedSubtitleURL());
  s.report.reset();
  // Lines make "processing" restore as done, yet no placeholder appears: the rule looks at the
  // stored stage and not at the one the session ends up with. The report was removed just before,
  // so the stage alone decides here.
  s.stage = QStringLiteral("processing");
  EXPECT_FALSE(restored(s)->importedSubtitleURL());
}

// A missing media file must not cost the user the task. The path and the inputs of the last run
// are rebuilt from the record, the lines stay, and only a message asks for the file.
TEST_F(SessionSnapshotTest, AMovedMediaFileKeepsItsInputsAndSaysSo) {
  ProjectSessionSnapshot s = record(QStringLiteral("done"));
  // The folder "gone" is never created, so the file is missing. The extra dot in the name shows
  // that only the last suffix is cut off for the base name.
  const QString media = folder_.filePath(QStringLiteral("gone/Interview 01.final.mov"));
  s.media = ProjectFileReference(media);
  s.items = lines(2);
  s.pastedScript = QStringLiteral("贴入的文稿");
  // Stored next to a different pasted text, so the check below can tell which of the two becomes
  // the script of the last run.
  s.recognizedScriptText = QStringLiteral("上次的文稿");
  glossary_->store().add(QStringLiteral("甲骨文"), GlossaryStore::Source::manual);
  auto session = restored(s);
  EXPECT_EQ(session->mediaURL(), media);
  ASSERT_TRUE(session->lastInputs);
  EXPECT_EQ(session->lastInputs->mediaURL, media);
  EXPECT_EQ(session->lastInputs->scriptText, QStringLiteral("上次的文稿"));
  EXPECT_EQ(session->lastInputs->outputDir, folder_.filePath(QStringLiteral("gone")));
  EXPECT_EQ(session->lastInputs->baseName, QStringLiteral("Interview 01.final"));
  // The inputs take the live glossary store's text, as the session itself does; the record's own
  // glossary field is not used.
  EXPECT_EQ(session->lastInputs->glossary, glossary_->store().text());
  EXPECT_EQ(session->errorMessage(), QStringLiteral("原音频或视频已被移动，请重新选择源文件后再预览或重新识别"));
  EXPECT_EQ(session->stage(), Stage::done);
  EXPECT_FALSE(session->previewFrameTask) << "no frame is loaded";
  settle();
  EXPECT_TRUE(session->previewFrame().isNull());

  // Without a stored script text the pasted one is the last run's.
  s.recognizedScriptText.reset();
  EXPECT_EQ(restored(s)->lastInputs->scriptText, QStringLiteral("贴入的文稿"));

  // A task cut off mid-run says that instead of the media message.
  s.stage = QStringLiteral("processing");
  // Without lines the notice about the interrupted run replaces the media message. With one line
  // the task restores as done, and the media message then wins over the finishing notice.
  s.items.clear();
  EXPECT_EQ(restored(s)->errorMessage(), QStringLiteral("上次任务在处理中退出，已保留输入设置，请重新开始识别"));
  s.items = lines(1);
  EXPECT_EQ(restored(s)->errorMessage(), QStringLiteral("原音频或视频已被移动，请重新选择源文件后再预览或重新识别"))
      << "the media message stays before the finishing notice";
}

// restore() only starts the frame load for a finished task; the frame is still null when it
// returns and is delivered through the event loop.
TEST_F(SessionSnapshotTest, AFinishedTaskWithItsMediaLoadsItsPreviewFrame) {
  const QString media = makeVideo(folder_.filePath(QStringLiteral("clip.mp4")), 160, 90, 25, 1.0, false);
  ProjectSessionSnapshot s = record(QStringLiteral("done"));
  s.media = ProjectFileReference(media);
  s.items = lines(1);
  s.previewFrameTime = 0.5;
  auto session = restored(s);
  EXPECT_FALSE(session->errorMessage());
  EXPECT_TRUE(session->previewFrame().isNull()) << "loaded later, off the main thread";
  ASSERT_TRUE(waitFor([&] { return !session->previewFrame().isNull(); }));
  EXPECT_EQ(session->previewFrame().size(), QSize(160, 90));
  EXPECT_DOUBLE_EQ(session->previewFrameTime(), 0.5);

  // A task closed before its frame arrives is left alone.
  auto closed = restored(s);
  // The session is destroyed while its frame may still be loading. settle() then gives a late
  // result the chance to arrive, which must not reach the deleted session.
  closed.reset();
  settle();

  // An idle task loads none.
  s.stage = QStringLiteral("idle");
  EXPECT_FALSE(restored(s)->previewFrameTask);
}

// Builds the workspace JSON by hand instead of with encode(), so the file really lacks the
// optional keys. Loading must accept it, and each missing part must come back absent or at its
// default.
TEST_F(SessionSnapshotTest, ARecordWithOnlyTheRequiredKeysFromAWorkspaceFileRebuildsBare) {
  const QString id = QStringLiteral("6A1F3C2E-0B4D-4E5F-8A9B-1C2D3E4F5A6B");
  // Each pair is a stored stage and the raw text of the mode expected after the restore. The
  // second text goes through subtitleModeFromRaw, so both sides of the comparison are optional
  // modes.
  const char* stages[][2] = {{"idle", ""}, {"modeSelection", "chinese"}, {"processing", "chinese"}, {"later", "chinese"}};
  for (const auto& [stage, mode] : stages) {
    SCOPED_TRACE(stage);
    // Contains no position, stroke or glow keys. The final comparison with a default Style shows
    // that absent keys are filled from the defaults.
    const json style = {{"zhFont", "PingFangSC-Medium"}, {"enFont", "InaiMathi"},  {"zhColor", {1, 1, 1, 1}},
                        {"enColor", {1, 1, 1, 1}},        {"zhSize", 55},           {"enSize", 40},
                        {"fontSpacing", 0},               {"secondLanguageOnTop", false}};
    const json task = {{"id", id.toStdString()}, {"stage", stage},       {"pastedScript", ""},
                       {"progress", 0.25},        {"frameRate", "25"},    {"resolution", "横屏 1080p"},
                       {"followSpeech", true},    {"zhVariant", "auto"},  {"dialectOutput", "不转换"},
                       {"items", json::array()},  {"style", style},       {"previewFrameTime", 0},
                       {"previewIndex", 0},       {"chineseConfirmed", false}, {"targetLanguage", "en"},
                       {"cachedWords", json::array()}, {"alignMode", "hybrid"}, {"updatedAt", "2026-03-01T08:00:00Z"}};
    const json file = {{"version", 3}, {"selectedID", id.toStdString()}, {"sessions", {task}}};
    ProjectSnapshotStore store(folder_.filePath(QStringLiteral("projects")));
    // The file is written directly and not by the store, and QFile does not create missing
    // folders, so the folder must exist before open().
    QDir().mkpath(QFileInfo(store.workspaceURL(QStringLiteral("local"))).path());
    QFile out(store.workspaceURL(QStringLiteral("local")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(file.dump()));
    // Closing flushes the buffered bytes; the store opens the file by its path and could otherwise
    // read an incomplete document.
    out.close();
    const std::optional<ProjectWorkspaceSnapshot> read = store.load(QStringLiteral("local"));
    ASSERT_TRUE(read);
    const ProjectSessionSnapshot& s = read->sessions.at(0);
    auto session = restored(s);

    EXPECT_EQ(session->id(), QUuid::fromString(id));
    EXPECT_EQ(session->createdAt(), QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC)) << "created when last changed";
    EXPECT_EQ(session->projectName(), QString());
    EXPECT_EQ(session->subtitleMode(), ProjectSession::subtitleModeFromRaw(QString::fromUtf8(mode)));
    EXPECT_EQ(session->stage(), Stage::idle);
    EXPECT_DOUBLE_EQ(session->progress(), 0.25);
    EXPECT_FALSE(session->mediaURL());
    EXPECT_FALSE(session->scriptURL());
    EXPECT_FALSE(session->importedSubtitleURL());
    EXPECT_FALSE(session->report());
    EXPECT_FALSE(session->reviewDraftItems());
    EXPECT_FALSE(session->reviewDraftSourceIndices());
    EXPECT_FALSE(session->english());
    EXPECT_TRUE(session->overlayItems().empty());
    EXPECT_FALSE(session->autoTranslateAfterChineseConfirmation());
    EXPECT_FALSE(session->mediaInfo);
    // There is no media path to rebuild them from, so the last inputs stay absent.
    EXPECT_FALSE(session->lastInputs);
    EXPECT_FALSE(session->recognitionCheckpoint);
    EXPECT_EQ(session->style(), FCPXMLGenerator::Style{});
  }
}

TEST_F(SessionSnapshotTest, ATaskCutOffWhileFinishingComesBackDoneAndNotBusy) {
  const QString media = makeVideo(folder_.filePath(QStringLiteral("clip.mp4")), 160, 90, 25, 1.0, true);
  ProjectSessionSnapshot s = record(QStringLiteral("processing"));
  s.media = ProjectFileReference(media);
  s.items = lines(3);
  s.progress = 0.7;
  // Built by hand because restored() would create and restore in one step, and the busy entry has
  // to be in place between the two.
  auto session = std::make_unique<ProjectSession>(s.id, s.updatedAt, &ProjectSession::makeDefaultTranslator, services());
  BusyState::shared().activeTasks.insert(s.id);  // as if left over from the run
  session->restore(s);
  EXPECT_EQ(session->stage(), Stage::done);
  EXPECT_DOUBLE_EQ(session->progress(), 1);
  EXPECT_EQ(session->progressLabel(), QStringLiteral("处 理 完 成"));
  EXPECT_EQ(session->errorMessage(), QStringLiteral("上次任务在完成收尾时退出，已恢复现有字幕结果"));
  EXPECT_FALSE(BusyState::shared().activeTasks.contains(s.id)) << "the stage write updates the busy set";
  // The frame is loaded because the restored stage is done, although the stored one was
  // "processing".
  EXPECT_TRUE(waitFor([&] { return !session->previewFrame().isNull(); }));
}

// makeSnapshot() writes the glossary, but restore() does not read it back: the session keeps using
// the shared store, so a record cannot bring in words from elsewhere.
TEST_F(SessionSnapshotTest, TheStoredGlossaryIsIgnored) {
  glossary_->store().add(QStringLiteral("乙方"), GlossaryStore::Source::manual);
  ProjectSessionSnapshot s = record();
  s.glossary = QStringLiteral("别的账号的词");
  EXPECT_EQ(restored(s)->glossary(), glossary_->store().text());
}

// A finished bilingual task with every part filled.
std::unique_ptr<ProjectSession> fullTask(std::unique_ptr<ProjectSession> session, const QString& folder) {
  // The session is owned by the pointer and stays at the same address, so this reference remains
  // valid until the pointer is returned to the caller.
  ProjectSession& t = *session;
  t.setProjectName(QStringLiteral("访谈 / 第一集"));
  t.setSubtitleMode(Mode::bilingual);
  // No such file exists, so the restored task loads no frame. The name must agree with the base
  // name "missing" in the inputs below, as restore() derives that from this path.
  t.setMediaURL(folder + QStringLiteral("/missing.mp4"));
  t.setScriptURL(folder + QStringLiteral("/script.docx"));
  t.setPastedScript(QStringLiteral("贴入"));
  t.setFrameRateChoice(FrameRateChoice::fps29_97);
  t.setResolution(ResolutionChoice::portraitHD);
  t.setFollowSpeech(false);
  t.setZhVariant(PipelineZhVariant::simplified);
  t.setDialectOutput(ProjectSession::DialectOutput::mandarin);
  std::vector<SubtitleItem> items = {line(QStringLiteral("你好"), 0, 1), line(QStringLiteral("世界"), 1, 2.5)};
  t.setItems(items);
  PipelineQualityReport report({{1, 2}}, 0.8, {1}, {2}, {QStringLiteral("跳过")}, false,
                               {ContextualASRCorrector::Change(0, QStringLiteral("公圆"), QStringLiteral("公园"))},
                               {1}, false);
  report.completedStages = {PipelineQualityReport::Stage::asr, PipelineQualityReport::Stage::timeline};
  report.asrEngine = ASREngine::whisperQuality;
  report.semanticAudioRescueCount = 2;
  t.setReport(report);
  FCPXMLGenerator::Style style;
  // Not one of the old bilingual positions -460 and -410, so the restore leaves it alone and the
  // styles can be compared directly.
  style.posY = -300;
  style.zhSize = 60;
  t.setStyle(style);
  t.setPreviewFrameTime(1.25);
  t.setPreviewIndex(1);
  t.setTargetLanguage(Translator::TargetLanguage::german);
  // Two drafts, two sources and two translations have to agree in number, otherwise the restore
  // would rebuild the sources or drop the translation. The changed first text and the styled
  // second draft keep them from being dropped as repeats.
  std::vector<SubtitleItem> drafts = {line(QStringLiteral("你好！"), 0, 1), line(QStringLiteral("世界"), 1, 2.4)};
  drafts[1].charStyles = {CharStyleSpan(0, 1, 1.2)};
  t.setReviewDraftItems(drafts);
  t.setReviewDraftSourceIndices(std::vector<int>{0, 1});
  t.setReviewDraftTranslationSources(std::vector<std::optional<QString>>{QStringLiteral("你好"), std::nullopt});
  t.setEnglish(QStringList{QStringLiteral("Hallo"), QStringLiteral("Welt")});
  // If this were true, the restore would replace the items with the drafts and the items would no
  // longer compare equal.
  t.setChineseConfirmed(false);
  t.setAutoTranslateAfterChineseConfirmation(true);
  SubtitleItem overlay = line(QStringLiteral("片头"), 0, 3);
  overlay.isOverlay = true;
  overlay.track = 3;
  t.setOverlayItems({overlay});
  t.setRawRecognitionItems(items);
  t.setStrictReviewedItems(std::vector<SubtitleItem>{line(QStringLiteral("你好"), 0, 1.1)});
  // Has the same texts as the items. A different semantic track would replace them, because the
  // items also match the raw recognition lines.
  t.setSemanticSegmentedItems(items);
  t.cachedWords = {TimedWord(QStringLiteral("你"), 0, 0.5, 0.9), TimedWord(QStringLiteral("好"), 0.5, 1)};
  t.lastMode = PipelineAlignMode::strict;
  t.mediaInfo = MediaProbe::Info(2.5, 29.97, 1080, 1920);
  // Folder and base name are what restore() derives from the media path. The script text differs
  // from the pasted one, so the test can see that the text of the last run is the one stored.
  PipelineInputs inputs(*t.mediaURL(), QStringLiteral("文稿"), folder, QStringLiteral("missing"));
  t.lastInputs = inputs;
  RecognitionCheckpoint checkpoint;
  checkpoint.identity = QString(64, u'a');
  checkpoint.requestID = QString(32, u'B');
  checkpoint.items = items;
  checkpoint.report = ProjectQualityReportSnapshot(report);
  checkpoint.words = t.cachedWords;
  checkpoint.mediaInfo = ProjectMediaInfoSnapshot(*t.mediaInfo);
  checkpoint.speechRegions = std::vector<RecognitionCheckpoint::SpeechRegion>{{0.1, 2.4}};
  t.recognitionCheckpoint = checkpoint;
  // Done with progress 1 is what the restore gives a finished task with lines, so neither value
  // changes on the way back.
  t.setStage(Stage::done);
  t.setProgress(1);
  // Set last, so the stored time is this one whatever the setters above do to it.
  t.updatedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30, 5), Qt::UTC);
  return session;
}

// Fills every part so that no repair rule has anything to correct, then goes from session to
// record, bytes, record and session again. Any difference at the end is a lost or altered field.
TEST_F(SessionSnapshotTest, AFullTaskComesBackEqualThroughTheWorkspaceFile) {
  auto original = fullTask(makeSession(), folder_.path());
  const ProjectSessionSnapshot before = original->makeSnapshot();
  EXPECT_EQ(before.recognizedScriptText, QStringLiteral("文稿"));
  ASSERT_TRUE(before.overlayItems);

  ProjectWorkspaceSnapshot workspace;
  workspace.selectedID = before.id;
  workspace.sessions = {before};
  // Goes through the stored byte format in memory, without touching the disk.
  const ProjectWorkspaceSnapshot read = ProjectSnapshotStore::decode(ProjectSnapshotStore::encode(workspace));
  ASSERT_EQ(read.sessions.size(), 1u);
  auto back = restored(read.sessions[0]);

  EXPECT_EQ(back->id(), original->id());
  // Compared in whole seconds, so a fraction of a second that does not survive the text form makes
  // no difference.
  EXPECT_EQ(back->createdAt().toSecsSinceEpoch(), original->createdAt().toSecsSinceEpoch());
  EXPECT_EQ(back->items(), original->items());
  EXPECT_EQ(back->reviewDraftItems(), original->reviewDraftItems());
  EXPECT_EQ(back->reviewDraftTranslationSources(), original->reviewDraftTranslationSources());
  EXPECT_EQ(back->english(), original->english());
  EXPECT_EQ(back->overlayItems(), original->overlayItems());
  EXPECT_EQ(back->style(), original->style());
  EXPECT_EQ(back->targetLanguage(), Translator::TargetLanguage::german);
  EXPECT_EQ(back->mediaInfo, original->mediaInfo);
  ASSERT_TRUE(back->lastInputs);
  EXPECT_EQ(back->lastInputs->scriptText, QStringLiteral("文稿"));
  ASSERT_TRUE(back->recognitionCheckpoint);
  EXPECT_EQ(json(*back->recognitionCheckpoint), json(*original->recognitionCheckpoint));
  EXPECT_EQ(back->stage(), Stage::done);

  // Every stored field survives: the record made again is the record read.
  const ProjectSessionSnapshot again = back->makeSnapshot();
  // Compares with the record that was read and not with the first one, so this checks restore()
  // and makeSnapshot() against each other. Losses in encoding itself are left to the comparisons
  // with the original above.
  EXPECT_EQ(json(again).dump(), json(read.sessions[0]).dump());
}

// Needs no fixture, as the conversions are called on the class without a session. The texts are
// what is stored in files, so changing one would make existing records fall back to the rules for
// unknown stages and modes.
TEST(SessionSnapshotStrings, StageAndModeTextsRoundTrip) {
  for (Stage stage : {Stage::modeSelection, Stage::idle, Stage::processing, Stage::done})
    EXPECT_EQ(ProjectSession::stageFromRaw(ProjectSession::rawValue(stage)), stage);
  for (Mode mode : {Mode::chinese, Mode::bilingual})
    EXPECT_EQ(ProjectSession::subtitleModeFromRaw(ProjectSession::rawValue(mode)), mode);
  EXPECT_EQ(ProjectSession::rawValue(Stage::modeSelection), QStringLiteral("modeSelection"));
  // Matching is exact: a capital letter is enough to make a stage unknown, and a null text is no
  // mode.
  EXPECT_FALSE(ProjectSession::stageFromRaw(QStringLiteral("Done")));
  EXPECT_FALSE(ProjectSession::subtitleModeFromRaw(QString()));
}

}  // namespace
}  // namespace vorlane::test
