/*
 * Builds the sample workspace that the snapshot tests save, load and spoil, and reads the bytes it
 * should encode to. Small helpers supply dates, a report and subtitle lines, which
 * goldenWorkspace() assembles into one full and one sparse task. The expected bytes come from a
 * file in the source tree rather than from the encoder, so the two are independent and a changed
 * value here needs the same change there.
 */
#include "workspace_fixture.h"

#include "support/test_paths.h"

#include <QFile>
#include <QTimeZone>

namespace vorlane::test {

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  // The zone is given explicitly, so the dates do not depend on the time zone of the machine
  // running the tests.
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

PipelineQualityReport everyStageReport() {
  PipelineQualityReport r({{1, 2}, {5, 5}}, 0.875, {3}, {4, 6}, {QStringLiteral("没说的一句")}, false,
                          {ContextualASRCorrector::Change(1, QStringLiteral("公圆"), QStringLiteral("公园"))}, {2},
                          false);
  // Completed in pipeline order, written in name order.
  for (auto stage : PipelineQualityReport::allStages) r.completedStages.insert(stage);
  r.semanticAudioRescueCount = 2;
  r.asrEngine = ASREngine::senseVoiceMandarinFast;
  return r;
}

std::vector<SubtitleItem> mainLines() {
  // The name is allowed for a variable: override has its special meaning only after the declarator
  // of a member function.
  FCPXMLGenerator::Style override;
  override.zhColor = FCPXMLGenerator::FontColor(1, 0.5, 0, 1);
  override.posY = 120;
  // The first line uses just the text and the times. The second adds a style of its own and a
  // styled span of characters, so both the short and the long form of a line get encoded.
  return {
      SubtitleItem(QStringLiteral("今天我们去公园"), 0.5, 2.25),
      SubtitleItem(QStringLiteral("看 https://example.com/a 的花"), 2.25, 4.0, override, false, 2,
                   {CharStyleSpan(0, 1, 1.25, FCPXMLGenerator::FontColor(1, 0, 0, 1))}),
  };
}

}  // namespace

ProjectWorkspaceSnapshot goldenWorkspace() {
  ProjectSessionSnapshot a;
  // The ids are fixed because they are part of the expected bytes; a generated one would differ on
  // each run.
  a.id = QUuid::fromString(QStringLiteral("6f1d3c1a-2b4e-4c8d-9a0f-1e2d3c4b5a69"));
  a.projectName = QStringLiteral("访谈 01/终稿");
  a.createdAt = utc(2025, 3, 1, 8, 0, 0);
  a.stage = QStringLiteral("done");
  a.subtitleMode = QStringLiteral("bilingual");
  a.media = ProjectFileReference(QStringLiteral("/home/user/视频/访谈.mp4"));
  a.script = ProjectFileReference(QStringLiteral("/home/user/文稿.docx"));
  // The length has to be given: the first byte is zero, and without a length the constructor would
  // stop there and yield an empty array.
  a.script->bookmark = QByteArray("\x00\x01\x02", 3);
  a.pastedScript = QString();
  a.glossary = QStringLiteral("张三\n李四");
  a.progress = 1;
  a.frameRate = QStringLiteral("29.97");
  a.resolution = QStringLiteral("横屏 1080p");
  a.followSpeech = true;
  a.zhVariant = QStringLiteral("auto");
  a.dialectOutput = QStringLiteral("不转换");
  a.items = mainLines();
  a.report = ProjectQualityReportSnapshot(everyStageReport());
  FCPXMLGenerator::Style style;
  style.posX = 960;
  style.maxW = 1600;
  a.style = ProjectStyleSnapshot(style);
  a.previewFrameTime = 12.5;
  a.previewIndex = 1;
  a.english = QStringList{QStringLiteral("Today we go to the park"), QStringLiteral("and see the flowers")};
  a.chineseConfirmed = true;
  a.targetLanguage = QStringLiteral("en");
  a.autoTranslateAfterChineseConfirmation = true;
  a.cachedWords = {TimedWord(QStringLiteral("今天"), 0.5, 0.9, 0.98), TimedWord(QStringLiteral("公园"), 1.6, 2.25)};
  a.alignMode = QStringLiteral("hybrid");
  a.recognizedScriptText = QString();
  a.mediaInfo = ProjectMediaInfoSnapshot(MediaProbe::Info(3600.5, 29.97, 1920, 1080));
  a.reviewDraftItems = mainLines();
  // One index for each of the two draft lines set just above.
  a.reviewDraftSourceIndices = std::vector<int>{0, 1};
  a.rawRecognitionItems = std::vector<SubtitleItem>{SubtitleItem(QStringLiteral("今天我们去公圆"), 0.5, 2.25)};
  a.strictReviewedItems = std::vector<SubtitleItem>{SubtitleItem(QStringLiteral("今天我们去公园"), 0.5, 2.25)};
  a.semanticSegmentedItems = mainLines();
  a.updatedAt = utc(2025, 3, 2, 9, 30, 15, 750);  // written to the second
  RecognitionCheckpoint checkpoint;
  checkpoint.identity = QString(64, u'a');
  checkpoint.requestID = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
  checkpoint.items = {SubtitleItem(QStringLiteral("今天我们去公圆"), 0.5, 2.25)};
  checkpoint.report = ProjectQualityReportSnapshot(PipelineQualityReport());
  // Words and media information are copied from the task, so this has to come after both were set;
  // dereferencing mediaInfo without a value would be undefined.
  checkpoint.words = a.cachedWords;
  checkpoint.mediaInfo = *a.mediaInfo;
  checkpoint.speechRegions = std::vector<RecognitionCheckpoint::SpeechRegion>{{0.4, 2.3}, {2.4, 4.1}};
  // The checkpoint is stored by value once it is complete, so a later change to the local variable
  // would not reach the task.
  a.recognitionCheckpoint = checkpoint;
  a.importedSubtitle = ProjectFileReference(QStringLiteral("/home/user/旧字幕.srt"));
  // Again one entry for each draft line; the second has no value, which puts a null inside the
  // list.
  a.reviewDraftTranslationSources = std::vector<std::optional<QString>>{QStringLiteral("今天我们去公园"), std::nullopt};
  a.overlayItems = std::vector<SubtitleItem>{SubtitleItem(QStringLiteral("片头"), 0, 1.5, std::nullopt, true, 3)};

  ProjectSessionSnapshot b;
  b.id = QUuid::fromString(QStringLiteral("0a9b8c7d-6e5f-4a3b-8c2d-1e0f9a8b7c6d"));
  b.projectName = QString();
  b.createdAt = utc(2025, 2, 1, 0, 0, 0);
  b.deletedAt = utc(2025, 3, 3, 12, 0, 0);
  b.stage = QStringLiteral("idle");
  b.pastedScript = QStringLiteral("第一句。\n第二句。");
  b.glossary = QString();
  b.progress = 0.25;
  b.frameRate = QStringLiteral("25");
  b.resolution = QStringLiteral("竖屏 4K");
  b.zhVariant = QStringLiteral("traditional");
  b.dialectOutput = QStringLiteral("粤语转普通话");
  // The style is filled field by field here, not converted from a generator style as in the first
  // task, so optional fields that are not named stay without a value.
  b.style.zhFont = QStringLiteral("SourceHanSerifCN-Heavy");
  b.style.enFont = QStringLiteral("InaiMathi");
  b.style.zhColor = {1, 1, 1, 1};
  b.style.enColor = {1, 1, 0.5, 1};
  b.style.zhSize = 55;
  b.style.enSize = 40;
  b.style.fontSpacing = 2;
  b.style.secondLanguageOnTop = true;
  b.previewFrameTime = 0;
  b.targetLanguage = QStringLiteral("ja");
  b.autoTranslateAfterChineseConfirmation = false;
  b.alignMode = QStringLiteral("strict");
  b.updatedAt = utc(2025, 3, 3, 12, 0, 0);
  // speechRegions, items and words are left alone, so this checkpoint shows how the fields look
  // when nothing was assigned to them.
  RecognitionCheckpoint bare;
  bare.identity = QString(64, u'0');
  bare.requestID = QString(32, u'F');
  bare.report = ProjectQualityReportSnapshot(PipelineQualityReport());
  bare.mediaInfo = ProjectMediaInfoSnapshot(MediaProbe::Info(12));
  b.recognitionCheckpoint = bare;

  ProjectWorkspaceSnapshot w;
  w.selectedID = a.id;
  w.openSessionIDs = std::vector<QUuid>{a.id};
  // The order is relied on: tests reach the full task as sessions[0] and the sparse one as
  // sessions[1], and pop_back() removes the sparse one.
  w.sessions = {a, b};
  return w;
}

QByteArray goldenWorkspaceBytes() {
  QFile file(sourceDir() + QStringLiteral("/snapshot/golden_workspace.json"));
  // If the file cannot be opened the result is empty, so the comparisons with encoded bytes fail
  // instead of the program stopping.
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Trimming drops a line end that an editor may leave at the end of the file and that would
  // otherwise break the exact comparison.
  return file.readAll().trimmed();
}

}  // namespace vorlane::test
