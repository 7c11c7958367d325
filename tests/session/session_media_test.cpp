/*
 * Checks how a session takes in material from outside: probing a media file, importing a subtitle
 * file as a finished task, and replacing the reference script of a recognised one. The tests put a
 * session into a known state through its setters and fields, call the entry point and compare the
 * state afterwards. Probes answer later and need the event loop turned until their future
 * finishes, while imports and script replacements are checked as soon as the call returns. Some
 * tests pass in services that record what the session asks for, and others run the real work on
 * files written to the test folder. Revision and export counters read before a call show whether
 * it changed the task once or not at all.
 */
#include "session_test_support.h"

#include "core/user_defaults.h"
#include "platform/language/word_dictionary.h"
#include "snapshot/busy_state.h"
#include "support/document_fixtures.h"
#include "support/media_fixtures.h"
#include "support/resource_use.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFuture>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

using Stage = ProjectSession::Stage;
using Mode = ProjectSession::SubtitleMode;

class SessionMediaTest : public SessionTest {
 protected:
  // Turns the loop until the future has finished (ten seconds at most).
  static bool finish(QFuture<void> future) {
    // A probe that never lands makes this return false after the deadline, so the caller's ASSERT
    // fails instead of the test hanging.
    QDeadlineTimer deadline(10'000);
    while (!future.isFinished() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more turn delivers events that were posted just as the future finished, before the
    // caller looks at the session.
    QCoreApplication::processEvents();
    return future.isFinished();
  }

  // EXPECT is used because gtest's ASSERT macros only work in functions returning void. After a
  // failed write the path is still returned and the test goes on, already marked as failed.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = folder_.filePath(name);
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }
};

// Two cues of one text line each, the second ending on a half second. The text is spelled as UTF-8
// bytes, so what lands on disk does not depend on how this source file is encoded.
const QByteArray chineseSrt = QByteArrayLiteral(
    "1\n00:00:01,000 --> 00:00:02,000\n\xe4\xbd\xa0\xe5\xa5\xbd\n\n"
    "2\n00:00:03,000 --> 00:00:04,500\n\xe5\x86\x8d\xe8\xa7\x81\n");

TEST_F(SessionMediaTest, AProbeSetsTheNearestChoicesAndRunsTheResolutionRule) {
  const QString video = makeVideo(folder_.filePath(QStringLiteral("wide.mp4")), 1280, 720, 30, 0.5, true);
  std::vector<ResolutionChoice> relaidFor;
  // The fake service below needs the session, but the session can only be made once the services
  // exist. The lambda therefore captures this pointer by reference, and it must be set before
  // anything can trigger a relayout.
  ProjectSession* session = nullptr;
  SessionServices given;
  given.resegment = [&](const std::vector<SubtitleItem>& base, const std::vector<TimedWord>&, int, int) {
    relaidFor.push_back(session->resolution());
    return RelayoutCut{base, true};
  };
  auto owned = makeSession(given);
  session = owned.get();
  session->setItems({line(QStringLiteral("你好"), 0, 1)});
  session->setStage(Stage::done);
  session->setMediaURL(video);
  // Read after the setters, so that only what the probe itself does is counted.
  const int exportsCleared = session->exportSuccessGeneration;

  ASSERT_TRUE(finish(session->probeMedia(video)));
  EXPECT_EQ(session->frameRateChoice(), FrameRateChoice::fps30);
  // 1280 x 720 is 921,600 pixels and 1080 x 1080 is 1,166,400, a gap of 244,800. A 1920 x 1080
  // frame has 2,073,600 pixels, a gap of 1,152,000, so the square wins although the video is wide.
  EXPECT_EQ(session->resolution(), ResolutionChoice::square) << "1280 x 720 is nearest in area to 1080 x 1080";
  ASSERT_TRUE(session->mediaInfo);
  EXPECT_EQ(session->mediaInfo->width, 1280);
  EXPECT_EQ(session->mediaInfo->height, 720);
  // The fake notes the resolution the session reports during the call, so this also proves that
  // the new choice was stored before the lines were laid out again.
  EXPECT_EQ(relaidFor, std::vector<ResolutionChoice>{ResolutionChoice::square}) << "the rule saw the change";
  EXPECT_EQ(session->exportSuccessGeneration, exportsCleared + 1);

  // Probing again to the same choice runs nothing more.
  ASSERT_TRUE(finish(session->probeMedia(video)));
  EXPECT_EQ(relaidFor.size(), 1u);
}

TEST_F(SessionMediaTest, AudioOnlyStaleAndFailedProbes) {
  const QString audio = makeToneAac(folder_.filePath(QStringLiteral("tone.m4a")), 0.5);
  auto session = makeSession();
  // Both choices differ from the ones a new session starts with (25 fps and landscape HD, as seen
  // further down), so a probe that reset them would be noticed.
  session->setFrameRateChoice(FrameRateChoice::fps50);
  session->setResolution(ResolutionChoice::portrait4K);
  session->setMediaURL(audio);
  ASSERT_TRUE(finish(session->probeMedia(audio)));
  ASSERT_TRUE(session->mediaInfo);
  // AAC stores sound in whole frames, so the length of the file need not be exactly the half
  // second asked for.
  EXPECT_NEAR(session->mediaInfo->duration, 0.5, 0.1);
  // With no picture there is nothing to choose from, and the frame rate and resolution set above
  // must stay.
  EXPECT_FALSE(session->mediaInfo->height);
  EXPECT_EQ(session->frameRateChoice(), FrameRateChoice::fps50);
  EXPECT_EQ(session->resolution(), ResolutionChoice::portrait4K);

  // The user chose another file before the result came back.
  const QString portrait = makeVideo(folder_.filePath(QStringLiteral("tall.mp4")), 1080, 1920, 25, 0.5, false);
  auto stale = makeSession();
  stale->setMediaURL(portrait);
  // The probe is started for the video, and the media is switched before the event loop turns.
  // When the result arrives its path is no longer the session's media, so it must be dropped: no
  // media info, and the resolution still at its initial value.
  QFuture<void> probing = stale->probeMedia(portrait);
  stale->setMediaURL(audio);
  ASSERT_TRUE(finish(probing));
  EXPECT_FALSE(stale->mediaInfo);
  EXPECT_EQ(stale->resolution(), ResolutionChoice::landscapeHD);
  // Choosing the same video again and probing it does apply the result, which shows that the
  // earlier one was dropped for being out of date and not because of the file.
  stale->setMediaURL(portrait);
  ASSERT_TRUE(finish(stale->probeMedia(portrait)));
  EXPECT_EQ(stale->resolution(), ResolutionChoice::portraitHD);
  EXPECT_EQ(stale->frameRateChoice(), FrameRateChoice::fps25);

  // A file that is no media, or none at all.
  for (const QString& bad : {write(QStringLiteral("notes.mp4"), "not a movie"), folder_.filePath("none.mov")}) {
    auto failed = makeSession();
    failed->setMediaURL(bad);
    ASSERT_TRUE(finish(failed->probeMedia(bad)));
    EXPECT_FALSE(failed->mediaInfo);
    EXPECT_EQ(failed->frameRateChoice(), FrameRateChoice::fps25);
    // A failed probe is silent: the user gets no message, and the choices keep their initial
    // values.
    EXPECT_FALSE(failed->errorMessage());
  }

  // A session closed before its probe lands is left alone.
  auto closed = makeSession();
  closed->setMediaURL(audio);
  // The session goes away while its probe is pending. The future must finish all the same, or
  // whoever waits on it would wait in vain.
  QFuture<void> orphan = closed->probeMedia(audio);
  closed.reset();
  EXPECT_TRUE(finish(orphan));
}

TEST_F(SessionMediaTest, AnImportIsRefusedWhileTranslatingOrExporting) {
  const QString file = write(QStringLiteral("访谈.srt"), chineseSrt);
  // Translation and export are separate conditions, a flag and a task token, so each pass sets
  // just one of them and proves that it is enough to refuse the import.
  for (const bool translating : {true, false}) {
    auto session = makeSession();
    const std::vector<SubtitleItem> lines = {line(QStringLiteral("原来的"), 0, 1)};
    session->setItems(lines);
    if (translating) session->setTranslating(true);
    else session->exportTask = CancellationToken::create();
    EXPECT_FALSE(session->importSubtitleFile(file));
    EXPECT_EQ(session->errorMessage(), QStringLiteral("请等待翻译或导出完成后再导入字幕"));
    EXPECT_EQ(session->items(), lines);
    EXPECT_FALSE(session->importedSubtitleURL());
    session->setTranslating(false);
    session->exportTask.reset();
    // No real work runs here that could end either state, so both are undone by hand. The export
    // token is a plain field, so the busy state is brought up to date explicitly before the
    // session is destroyed.
    session->updateBusyState();
  }
}

TEST_F(SessionMediaTest, UnreadableUndecodableAndMalformedFilesChangeNothing) {
  struct Row {
    const char* name;
    std::optional<QByteArray> bytes;  // none: no file
    const char* reason;               // part of the message after the prefix
  };
  // Each row fails at a different stage: no file to open, bytes that do not decode, a timing line
  // with the wrong arrow, and a valid header without a single cue. In latin1.srt the byte E9 would
  // open a three-byte UTF-8 sequence, but a newline follows it.
  const Row rows[] = {
      {"missing.srt", std::nullopt, "无法读取文件"},
      {"latin1.srt", QByteArrayLiteral("1\n00:00:01,000 --> 00:00:02,000\ncaf\xe9\n"), "不是 UTF-8"},
      {"broken.srt", QByteArrayLiteral("1\n00:00:01,000 -> nonsense\n\xe4\xbd\xa0\n"), ""},
      {"empty.vtt", QByteArrayLiteral("WEBVTT\n\n"), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString path = row.bytes ? write(QString::fromUtf8(row.name), *row.bytes) : folder_.filePath(row.name);
    auto session = makeSession();
    const std::vector<SubtitleItem> lines = {line(QStringLiteral("原来的"), 0, 1)};
    session->setItems(lines);
    session->setStage(Stage::done);
    // A token that is not cancelled plays the part of a running task. The import has to read and
    // parse the file before it stops anything, so a bad file must leave this token alone.
    session->runTask = CancellationToken::create();
    const int revision = session->reviewRevision();
    EXPECT_FALSE(session->importSubtitleFile(path));
    ASSERT_TRUE(session->errorMessage());
    EXPECT_TRUE(session->errorMessage()->startsWith(QStringLiteral("读取字幕失败：")));
    EXPECT_GT(session->errorMessage()->size(), QStringLiteral("读取字幕失败：").size());
    EXPECT_TRUE(session->errorMessage()->contains(QString::fromUtf8(row.reason)));
    // U+FFFD is what decoders put in place of bytes they cannot read; it must not leak into the
    // text shown to the user.
    EXPECT_FALSE(session->errorMessage()->contains(QChar(0xFFFD)));
    EXPECT_EQ(session->items(), lines);
    EXPECT_EQ(session->stage(), Stage::done);
    EXPECT_EQ(session->reviewRevision(), revision);
    EXPECT_FALSE(session->runTask->isCancelled()) << "nothing was stopped";
  }
}

TEST_F(SessionMediaTest, AChineseFileBecomesAFinishedConfirmedTaskReplacingEverything) {
  const QString file = write(QStringLiteral("访谈.srt"), QByteArrayLiteral("\xef\xbb\xbf") + chineseSrt);
  const QString media = makeToneAac(folder_.filePath(QStringLiteral("a.m4a")), 0.3);
  auto session = makeSession();
  // A task with media, a checkpoint, results, a run and a frame on its way.
  session->setProjectName(QStringLiteral("旧名"));
  // The fields set from here on get values unlike those expected after the import, so one that the
  // import forgets to reset fails its own check below.
  session->setMediaURL(media);
  session->mediaInfo = MediaProbe::Info(0.3);
  session->lastInputs = PipelineInputs(media, QStringLiteral("稿"), folder_.path(), QStringLiteral("a"));
  session->recognitionCheckpoint = RecognitionCheckpoint{};
  session->setScriptURL(folder_.filePath(QStringLiteral("稿.txt")));
  session->setPastedScript(QStringLiteral("贴"));
  session->setSubtitleMode(Mode::bilingual);
  session->setItems({line(QStringLiteral("旧"), 0, 1)});
  session->setOverlayItems({line(QStringLiteral("片头"), 0, 1)});
  session->setReport(PipelineQualityReport{});
  session->setEnglish(QStringList{QStringLiteral("old")});
  session->setRawRecognitionItems(session->items());
  session->setStrictReviewedItems(session->items());
  session->setSemanticSegmentedItems(session->items());
  session->setExportedURLs({folder_.filePath(QStringLiteral("a.srt"))});
  session->setExportSuccessMessage(QStringLiteral("已导出"));
  session->setAlignmentNotice(QStringLiteral("旧提示"));
  session->setErrorMessage(QStringLiteral("旧错误"));
  session->setPreviewIndex(3);
  session->setPreviewFrame(QImage(4, 4, QImage::Format_RGB32));
  session->cachedWords = {TimedWord(QStringLiteral("旧"), 0, 1)};
  session->setStage(Stage::processing);
  session->setIsPaused(true);
  // The flag and the gate are separate pieces of state. Both are set to imitate a paused run, and
  // the import has to release both.
  session->pauseGate->pause();
  // The tokens are also kept in locals, because the session lets go of its own pointer to the
  // frame task and the cancellation must still be visible afterwards.
  auto run = session->runTask = CancellationToken::create();
  auto frame = session->previewFrameTask = CancellationToken::create();
  const int revision = session->reviewRevision();
  const int exports = session->exportSuccessGeneration;

  ASSERT_TRUE(session->importSubtitleFile(file));
  EXPECT_TRUE(run->isCancelled()) << "the run was stopped first";
  EXPECT_TRUE(frame->isCancelled());
  EXPECT_FALSE(session->previewFrameTask);
  EXPECT_EQ(session->stage(), Stage::done);
  // The busy state is shared between sessions and keyed by id, so the task has to leave it as well
  // as change its own stage.
  EXPECT_FALSE(BusyState::shared().activeTasks.contains(session->id()));
  EXPECT_FALSE(session->isPaused());
  EXPECT_TRUE(session->chineseConfirmed());
  EXPECT_EQ(session->subtitleMode(), Mode::chinese);
  EXPECT_EQ(session->projectName(), QStringLiteral("访谈"));
  EXPECT_EQ(session->importedSubtitleURL(), file);
  ASSERT_EQ(session->items().size(), 2u);
  EXPECT_EQ(session->items()[0].text, QStringLiteral("你好")) << "the byte-order mark is not text";
  EXPECT_EQ(session->items()[1].end, 4.5);
  EXPECT_EQ(session->reviewDraftItems(), session->items());
  EXPECT_EQ(session->reviewDraftSourceIndices(), (std::vector<int>{0, 1}));
  EXPECT_EQ(session->reviewDraftTranslationSources(),
            (std::vector<std::optional<QString>>{QStringLiteral("你好"), QStringLiteral("再见")}));
  // Many fields are reset, yet the import counts as a single change to the review and a single one
  // to the exports.
  EXPECT_EQ(session->reviewRevision(), revision + 1);
  EXPECT_EQ(session->exportSuccessGeneration, exports + 1);
  EXPECT_FALSE(session->english());
  EXPECT_FALSE(session->mediaURL());
  EXPECT_FALSE(session->mediaInfo);
  EXPECT_FALSE(session->lastInputs);
  EXPECT_FALSE(session->recognitionCheckpoint);
  EXPECT_FALSE(session->scriptURL());
  EXPECT_EQ(session->pastedScript(), QString());
  EXPECT_FALSE(session->report());
  EXPECT_TRUE(session->overlayItems().empty());
  EXPECT_FALSE(session->rawRecognitionItems());
  EXPECT_FALSE(session->strictReviewedItems());
  EXPECT_FALSE(session->semanticSegmentedItems());
  EXPECT_TRUE(session->exportedURLs().isEmpty());
  EXPECT_FALSE(session->exportSuccessMessage());
  EXPECT_FALSE(session->alignmentNotice());
  EXPECT_FALSE(session->errorMessage());
  EXPECT_EQ(session->previewIndex(), 0);
  EXPECT_TRUE(session->previewFrame().isNull());
  EXPECT_TRUE(session->cachedWords.empty());
  EXPECT_DOUBLE_EQ(session->progress(), 0);
  // The gate is checked only after the event loop has turned, whereas the state above must hold as
  // soon as the import returns.
  settle();
  EXPECT_FALSE(session->pauseGate->isPaused());
}

TEST_F(SessionMediaTest, SecondLanguageLinesMakeABilingualTask) {
  // The first cue has two text lines and the second only one. The timings leave out the hours,
  // which WebVTT allows.
  const QString file = write(QStringLiteral("Interview 01.final.vtt"),
                             QByteArrayLiteral("WEBVTT\n\n00:01.000 --> 00:02.000\n\xe4\xbd\xa0\xe5\xa5\xbd\nHello\n\n"
                                               "00:03.000 --> 00:04.000\n\xe5\x86\x8d\xe8\xa7\x81\n"));
  auto session = makeSession();
  ASSERT_TRUE(session->importSubtitleFile(file));
  EXPECT_EQ(session->subtitleMode(), Mode::bilingual);
  // The list keeps one entry per subtitle line, so a cue without a second language gives an empty
  // string. Leaving it out would shift later translations onto the wrong lines.
  EXPECT_EQ(session->english(), (QStringList{QStringLiteral("Hello"), QString()}));
  EXPECT_EQ(session->projectName(), QStringLiteral("Interview 01.final")) << "only the last extension goes";
  EXPECT_TRUE(session->chineseConfirmed());
}

// Script replacement.

std::vector<TimedWord> spoken(const QString& text, double step = 0.3) {
  // Makes one word per QChar, laid end to end from zero: with the default step, two characters
  // give 0 to 0.3 and 0.3 to 0.6. A character outside the basic plane would be split into two
  // words, so the text should not contain any.
  std::vector<TimedWord> words;
  double t = 0;
  for (const QChar c : text) {
    words.emplace_back(QString(c), t, t + step, 0.9);
    t += step;
  }
  return words;
}

class ScriptReplacementTest : public SessionMediaTest {
 protected:
  // gtest runs this once, before the first test of the suite, so the path to the small test
  // dictionary is in place before any script is aligned.
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt"));
  }

  // A finished bilingual task with exports and recognised words.
  std::unique_ptr<ProjectSession> recognised(SessionServices given = {}) {
    auto session = makeSession(given);
    session->setSubtitleMode(Mode::bilingual);
    session->setItems({line(QStringLiteral("旧的一句"), 0, 1)});
    session->setReviewDraftTranslationSources(std::vector<std::optional<QString>>{QStringLiteral("旧的一句")});
    session->setEnglish(QStringList{QStringLiteral("old")});
    session->setChineseConfirmed(true);
    session->setExportedURLs({folder_.filePath(QStringLiteral("a.srt"))});
    session->setExportSuccessMessage(QStringLiteral("已导出"));
    // Only the path matters here; this helper creates no file there. It must be set before
    // lastInputs below, which dereferences it.
    session->setMediaURL(folder_.filePath(QStringLiteral("a.mp4")));
    session->recognitionCheckpoint = RecognitionCheckpoint{};
    session->lastInputs = PipelineInputs(*session->mediaURL(), QStringLiteral("旧稿"), folder_.path(), "a");
    // A new script is aligned against these words, not against the old subtitle line. There are 14
    // characters, so they run from 0 to about 4.2 seconds.
    session->cachedWords = spoken(QStringLiteral("今天天气很好我们去公园散步吧"));
    session->setStage(Stage::done);
    return session;
  }
};

TEST_F(ScriptReplacementTest, WithoutWordsOrTextNothingIsRealigned) {
  auto session = recognised();
  // Without recognised words there is nothing to align to. The user is told to generate again, and
  // the new script must not be stored either.
  session->cachedWords.clear();
  session->replaceReferenceScript(std::nullopt, QStringLiteral("新稿"));
  EXPECT_EQ(session->errorMessage(), QStringLiteral("识别结果已失效，请点「再来一条」重新生成"));
  EXPECT_EQ(session->pastedScript(), QString());
  EXPECT_EQ(session->items().at(0).text, QStringLiteral("旧的一句"));

  session = recognised();
  const int revision = session->reviewRevision();
  // No value and an empty string both count as no text. Neither may touch the review or take back
  // the confirmation.
  for (const std::optional<QString>& text : {std::optional<QString>(), std::optional<QString>(QString())}) {
    session->replaceReferenceScript(std::nullopt, text);
    EXPECT_FALSE(session->errorMessage()) << "not even a message";
    EXPECT_EQ(session->reviewRevision(), revision);
    EXPECT_TRUE(session->chineseConfirmed());
  }

  // An unreadable file keeps the old script.
  session->setScriptURL(folder_.filePath(QStringLiteral("old.txt")));
  session->replaceReferenceScript(folder_.filePath(QStringLiteral("missing.txt")));
  ASSERT_TRUE(session->errorMessage());
  EXPECT_TRUE(session->errorMessage()->startsWith(QStringLiteral("读取文稿失败：")));
  EXPECT_EQ(session->scriptURL(), folder_.filePath(QStringLiteral("old.txt")));
  EXPECT_EQ(session->reviewRevision(), revision);

  // A document the unzip program refuses is named, in the user's words.
  session->setErrorMessage(std::nullopt);
  // The file opens with the signature of a zip entry, but the 512 bytes after it are filler. It
  // therefore looks like a .docx and fails only when it is unpacked.
  session->replaceReferenceScript(write(QStringLiteral("稿.docx"), QByteArray("PK\x03\x04", 4) + QByteArray(512, 'Z')));
  EXPECT_EQ(session->errorMessage(),
            QStringLiteral("读取文稿失败：文档“稿.docx”无法解压或内容过大，请确认它是完好的 Word 文档，或另存为 .txt 后再试"));
  EXPECT_EQ(session->scriptURL(), folder_.filePath(QStringLiteral("old.txt")));
  EXPECT_EQ(session->reviewRevision(), revision);
}

TEST_F(ScriptReplacementTest, HugeSubtitleFilesAndScriptsAreRefusedByName) {
  // The LL suffix makes the product 64-bit: 2,147,483,648 is one more than a 32-bit int can hold.
  // The files are sparse, so they report this size without filling the disk.
  constexpr qint64 twoGB = 2LL * 1024 * 1024 * 1024;
  const QString srt = folder_.filePath(QStringLiteral("巨大.srt"));
  const QString txt = folder_.filePath(QStringLiteral("巨大.txt"));
  ASSERT_TRUE(makeSparseFile(srt, twoGB));
  ASSERT_TRUE(makeSparseFile(txt, twoGB));
  // Taken after the files are made and before the session exists, so the growth measured at the
  // end covers both refusals.
  const std::int64_t peakBefore = peakResidentBytes();

  auto session = recognised();
  const std::vector<SubtitleItem> lines = session->items();
  const int revision = session->reviewRevision();
  EXPECT_FALSE(session->importSubtitleFile(srt));
  ASSERT_TRUE(session->errorMessage());
  EXPECT_TRUE(session->errorMessage()->startsWith(QStringLiteral("读取字幕失败：")));
  EXPECT_TRUE(session->errorMessage()->contains(srt));
  EXPECT_TRUE(session->errorMessage()->contains(QStringLiteral("太大")));
  EXPECT_EQ(session->items(), lines);

  session->setErrorMessage(std::nullopt);
  session->replaceReferenceScript(txt);
  ASSERT_TRUE(session->errorMessage());
  EXPECT_TRUE(session->errorMessage()->startsWith(QStringLiteral("读取文稿失败：")));
  EXPECT_TRUE(session->errorMessage()->contains(txt));
  EXPECT_EQ(session->items(), lines);
  EXPECT_EQ(session->reviewRevision(), revision);
  // The peak is a high-water mark, so a buffer that was filled and freed again would still show.
  // The 32 MiB allowance is a small fraction of either 2 GiB file.
  EXPECT_LT(peakResidentBytes() - peakBefore, 32LL * 1024 * 1024) << "the files were read";
}

TEST_F(ScriptReplacementTest, TheNewLinesReplaceTheReviewAndInvalidateExports) {
  QStringList scripts;
  std::vector<std::pair<int, int>> budgets;
  SessionServices given;
  given.realign = [&](const QString& script, const std::vector<TimedWord>&, PipelineAlignMode, PipelineZhVariant,
                      int target, int hardMax) {
    scripts << script;
    budgets.emplace_back(target, hardMax);
    RealignedLines out;
    for (int i = 0; i < 42; ++i) out.items.push_back(line(i == 7 ? QStringLiteral("最长的一行字幕") : QStringLiteral("短句"), i, i + 1));
    out.report.anchorRatio = 0.5;
    return out;
  };
  auto session = recognised(given);
  const int revision = session->reviewRevision();
  const int exports = session->exportSuccessGeneration;
  const auto words = session->cachedWords;

  session->replaceReferenceScript(std::nullopt, QStringLiteral("  贴入的\n\n文稿【注】 "));
  ASSERT_EQ(scripts.size(), 1);
  EXPECT_EQ(scripts[0], QStringLiteral("  贴入的\n\n文稿【注】 ")) << "pasted text as it stands";
  EXPECT_EQ(budgets[0], (std::pair<int, int>{18, 22})) << "1080p at 55: 30 / 20, narrowed";
  EXPECT_EQ(session->alignmentNotice(), QStringLiteral("已按新文稿更新 42 条字幕。"));
  ASSERT_EQ(session->items().size(), 42u);
  EXPECT_EQ(session->reviewDraftItems(), session->items());
  std::vector<int> identity(42);
  for (int i = 0; i < 42; ++i) identity[i] = i;
  // The old task had one line and the new one has 42, so the source indices must be rebuilt as 0
  // to 41 and not carried over.
  EXPECT_EQ(session->reviewDraftSourceIndices(), identity);
  // The English text is dropped below, so the record of which Chinese text it was made from has to
  // go too.
  EXPECT_FALSE(session->reviewDraftTranslationSources());
  EXPECT_EQ(session->reviewRevision(), revision + 1);
  EXPECT_EQ(session->exportSuccessGeneration, exports + 1);
  ASSERT_TRUE(session->report());
  EXPECT_DOUBLE_EQ(session->report()->anchorRatio, 0.5);
  // The preview moves to the longest line, which the fake put at index 7.
  EXPECT_EQ(session->previewIndex(), 7);
  EXPECT_EQ(session->lastInputs->scriptText, QStringLiteral("  贴入的\n\n文稿【注】 "));
  EXPECT_FALSE(session->english());
  EXPECT_FALSE(session->chineseConfirmed());
  EXPECT_TRUE(session->exportedURLs().isEmpty());
  EXPECT_FALSE(session->exportSuccessMessage());
  EXPECT_EQ(session->pastedScript(), QStringLiteral("  贴入的\n\n文稿【注】 "));
  EXPECT_FALSE(session->scriptURL());
  // What the replacement leaves alone.
  EXPECT_EQ(session->stage(), Stage::done);
  EXPECT_EQ(session->mediaURL(), folder_.filePath(QStringLiteral("a.mp4")));
  EXPECT_TRUE(session->recognitionCheckpoint);
  EXPECT_EQ(session->cachedWords.size(), words.size());

  // A file's text is cleaned; a .docx goes through unzip.
  const QString docx = folder_.filePath(QStringLiteral("稿.docx"));
  // A .docx is a zip archive with its text in word/document.xml. This one has two paragraphs, the
  // second with spaces around it and a note in 【】 brackets.
  ASSERT_TRUE(writeFile(docx, storedZip({{QStringLiteral("word/document.xml"),
                                          QByteArrayLiteral("<w:document><w:body><w:p><w:r><w:t>\xe7\xac\xac\xe4\xb8\x80"
                                                            "</w:t></w:r></w:p><w:p><w:r><w:t> \xe3\x80\x90\xe6\xb3\xa8\xe3\x80\x91"
                                                            "\xe7\xac\xac\xe4\xba\x8c </w:t></w:r></w:p></w:body></w:document>")}})));
  session->replaceReferenceScript(docx);
  ASSERT_EQ(scripts.size(), 2);
  // Each paragraph becomes a line, and the outer spaces and the bracketed note are gone. The
  // pasted text above kept the same kind of note, since only text from files is cleaned.
  EXPECT_EQ(scripts[1], QStringLiteral("第一\n第二"));
  // File and pasted text exclude each other: pasting cleared the file path earlier, and choosing a
  // file now clears the pasted text.
  EXPECT_EQ(session->scriptURL(), docx);
  EXPECT_EQ(session->pastedScript(), QString());
  EXPECT_EQ(session->lastInputs->scriptText, QStringLiteral("第一\n第二"));
}

TEST_F(ScriptReplacementTest, TheRealAlignerFollowsTheNewScriptInBothModes) {
  for (const PipelineAlignMode mode : {PipelineAlignMode::strict, PipelineAlignMode::hybrid}) {
    SCOPED_TRACE(toString(mode).toStdString());
    // A fresh session for each mode, so the second pass does not start from lines the first one
    // produced.
    auto session = recognised();
    session->lastMode = mode;
    const QString script = folder_.filePath(QStringLiteral("新稿.txt"));
    // The script has the same 14 characters as the cached words, with only punctuation and line
    // breaks added, so the aligner can match all of it.
    ASSERT_TRUE(writeFile(script, QStringLiteral("今天天气很好。\n\n我们去公园散步吧。\n").toUtf8()));
    session->replaceReferenceScript(script);
    ASSERT_FALSE(session->items().empty());
    // Where the aligner cuts is left open, so the lines are joined before searching; a word split
    // across two lines is still found.
    QString joined;
    for (const SubtitleItem& item : session->items()) joined += item.text;
    EXPECT_TRUE(joined.contains(QStringLiteral("公园"))) << joined.toStdString();
    EXPECT_FALSE(joined.contains(QStringLiteral("旧的"))) << joined.toStdString();
    EXPECT_FALSE(session->report()->noScript);
    // The number in the notice is taken from the actual result, because the count depends on the
    // cuts.
    EXPECT_EQ(session->alignmentNotice(),
              QStringLiteral("已按新文稿更新 ") + QString::number(session->items().size()) + QStringLiteral(" 条字幕。"));
  }
}

}  // namespace
}  // namespace vorlane::test
