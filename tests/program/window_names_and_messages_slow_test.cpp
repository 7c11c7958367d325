// What the user's files mean and what went wrong, read through the window:
// subtitle files without blank lines between cues import cue by cue, and a
// negative time or UTF-16 text is refused saying why; an export is saved
// under exactly the name the save dialog shows or the user types, quotes and
// all; a script that cannot be unpacked, media moved away during
// recognition and a sign-in that expires during a translation each say so
// in the user's words.

#include "support/program/program_under_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages; internal linkage, found by argument lookup.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::button;
using test::FakeService;
using test::named;
using test::ProgramUnderTest;

const QList<test::CodedWord> kSpeech = {{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}};

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// The text's UTF-16 code units, low byte first, without a byte-order mark.
QByteArray utf16LittleEndian(const QString& text) {
  QByteArray bytes;
  for (const QChar c : text) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return bytes;
}

// The texts of the review list's lines, top to bottom.
QStringList lineTexts(ProgramUnderTest& program) {
  QStringList found;
  for (const auto& node : program.findAllTopToBottom(named("中文字幕"))) found << program.tree().text(node);
  return found;
}

TEST(WindowNamesAndMessages, SubtitleFilesImportAsTheyMeanOrAreRefusedSayingWhy) {
  ProgramUnderTest program({kSpeech, {}});
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.signIn());

  // Refused with the block's number: a start before zero is never read as after it.
  const QString negative = program.files("negative.srt");
  ASSERT_TRUE(writeBytes(negative, "1\n00:00:01,000 --> 00:00:02,000\n大家好\n\n"
                                   "2\n-00:00:01,000 --> 00:00:04,000\n今天开会\n"));
  // UTF-16 whose bytes all lie below 0x80 (大 好 天 are 0x5927 0x597D 0x5929) would read as UTF-8.
  const QString wide = program.files("wide.srt");
  ASSERT_TRUE(writeBytes(wide, utf16LittleEndian("1\r\n00:00:01,000 --> 00:00:02,000\r\n大好天\r\n")));
  const struct {
    QString path;
    QString message;
  } refused[] = {
      {negative, "读取字幕失败：第 2 个字幕块的时间或正文无效，未导入文件"},
      {wide, "读取字幕失败：文件“" + wide + "”不是 UTF-8 编码的文本。"},
  };
  for (const auto& file : refused) {
    SCOPED_TRACE(file.path.toStdString());
    ASSERT_TRUE(program.clickButton("已有字幕"));
    ASSERT_TRUE(program.answerFileDialog(file.path));
    EXPECT_EQ(program.errorAlertMessage("读取字幕失败"), file.message) << program.dump().toStdString();
    ASSERT_TRUE(program.clickButton("关闭"));
    EXPECT_FALSE(program.find(button("导出"))) << "a refused file made a task";
  }

  // No blank line between the cues, Windows line ends: three cues.
  ASSERT_TRUE(program.openSubtitles("1\r\n00:00:01,000 --> 00:00:02,500\r\n大家好，今天开会\r\n"
                                    "2\r\n00:00:03,000 --> 00:00:04,500\r\n谢谢各位\r\n"
                                    "3\r\n00:00:05,000 --> 00:00:06,000\r\n散会\r\n"));
  EXPECT_TRUE(program.waitUntil([&] { return lineTexts(program).size() == 3; }, 10s))
      << lineTexts(program).join('|').toStdString();
  EXPECT_EQ(lineTexts(program), QStringList({"大家好，今天开会", "谢谢各位", "散会"}));
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

TEST(WindowNamesAndMessages, AnExportIsSavedUnderTheNameTheDialogShowsOrTheUserTypes) {
  ProgramUnderTest program({kSpeech, {}});
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.signIn());
  // Quotes, spaces and a semicolon: a name Qt's dialog would read as a list of names.
  const QString name = QStringLiteral("老王's \"会议\" 纪要; 第 1 段");
  const QString media = program.makeCodedMedia(name, 3.0, false);
  ASSERT_FALSE(media.isEmpty());
  ASSERT_TRUE(program.clickButton("音频 / 视频"));
  ASSERT_TRUE(program.pickInFileDialog(media));
  if (program.waitFor(button("知道了"), 5s)) ASSERT_TRUE(program.clickButton("知道了"));
  ASSERT_TRUE(program.clickButton("生成字幕"));
  ASSERT_TRUE(program.waitFor(button("导出"), 240s)) << program.notFound("the result screen").message();

  const auto exportSrt = [&]() -> std::optional<test::AccessibleTree::Node> {
    if (!program.chooseExportFormat("SRT（剪映 / 通用）") || !program.clickButton("继续")) return std::nullopt;
    test::AccessibleTree::Query dialog;
    dialog.role = AccessibleRole::dialog;
    const auto shown = program.waitFor(dialog);
    if (!shown) return std::nullopt;
    test::AccessibleTree::Query field;
    field.role = AccessibleRole::text;
    return program.waitFor(field, 10s, shown);
  };

  // The proposed name, as shown, accepted with Return.
  const auto proposed = exportSrt();
  ASSERT_TRUE(proposed) << program.notFound("the save dialog's name field").message();
  EXPECT_EQ(program.tree().text(*proposed), name);
  program.input().key("Return");
  const QString saved = program.files(name + "_中文.srt");
  EXPECT_TRUE(program.waitUntil([&] { return QFileInfo(saved).size() > 0; }, 30s))
      << QDir(program.files()).entryList(QDir::Files).join(" | ").toStdString();

  // A name the user types, with quotes of their own.
  const auto typed = exportSrt();
  ASSERT_TRUE(typed) << program.notFound("the save dialog's name field").message();
  program.input().click(program.tree().extents(*typed).center());
  program.input().key("ctrl+a");
  program.input().type("Tom's \"notes\"; v2");
  ASSERT_TRUE(program.waitUntil([&] { return program.tree().text(*typed) == "Tom's \"notes\"; v2"; }, 5s));
  program.input().key("Return");
  const QString typedFile = program.files("Tom's \"notes\"; v2_中文.srt");
  EXPECT_TRUE(program.waitUntil([&] { return QFileInfo(typedFile).size() > 0; }, 30s))
      << QDir(program.files()).entryList(QDir::Files).join(" | ").toStdString();
  // Nothing under a name cut out of the quotes.
  EXPECT_TRUE(QDir(program.files()).entryList({"会议*", "notes*"}, QDir::Files).isEmpty())
      << QDir(program.files()).entryList(QDir::Files).join(" | ").toStdString();
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

TEST(WindowNamesAndMessages, AScriptThatCannotBeUnpackedSaysSoInTheUsersWords) {
  ProgramUnderTest program({kSpeech, {}});
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.signIn());
  const QString media = program.makeCodedMedia("talk", 3.0, false);
  // A zip's signature over bytes that are no archive.
  const QString script = program.files("script.docx");
  ASSERT_TRUE(writeBytes(script, QByteArray("PK\x03\x04", 4) + QByteArray(4096, 'Z')));
  ASSERT_TRUE(program.clickButton("音频 / 视频"));
  ASSERT_TRUE(program.answerFileDialog(media));
  if (program.waitFor(button("知道了"), 5s)) ASSERT_TRUE(program.clickButton("知道了"));
  ASSERT_TRUE(program.clickButton("逐字稿"));
  ASSERT_TRUE(program.answerFileDialog(script));
  ASSERT_TRUE(program.clickButton("生成字幕"));

  const QString message = program.errorAlertMessage("读取文稿失败");
  EXPECT_EQ(message, "读取文稿失败：文档“script.docx”无法解压或内容过大，请确认它是完好的 Word 文档，或另存为 .txt 后再试")
      << program.dump().toStdString();
  EXPECT_FALSE(message.contains("ReaderError") || message.contains("unzipFailed")) << message.toStdString();
  ASSERT_TRUE(program.clickButton("关闭"));
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

TEST(WindowNamesAndMessages, MediaMovedAwayDuringRecognitionIsNamedAsMissing) {
  // A line with a number in it: the audio review hears it again from the media.
  ProgramUnderTest program({{{"我们", 0.5, 0.9}, {"开了", 0.9, 1.3}, {"三十", 1.3, 1.8}, {"分钟", 1.8, 2.4}}, {}});
  // Proofreading, held until the media is gone, doubts that line.
  program.service().scriptHandler("/v1/proofread", [](const FakeService::Recorded& request) {
    const nlohmann::json sentences = request.json().value("sentences", nlohmann::json::array());
    return FakeService::Reply::json(200, {{"sentences", sentences}, {"suspectIndices", nlohmann::json::array({0})}}).held();
  });
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.signIn());
  const QString media = program.makeCodedMedia("talk", 3.0, true);
  ASSERT_TRUE(program.clickButton("音频 / 视频"));
  ASSERT_TRUE(program.answerFileDialog(media));
  if (program.waitFor(button("知道了"), 5s)) ASSERT_TRUE(program.clickButton("知道了"));
  ASSERT_TRUE(program.clickButton("生成字幕"));
  ASSERT_TRUE(program.waitUntil([&] { return !program.service().requests("/v1/proofread").empty(); }, 240s))
      << program.errors().toStdString();
  ASSERT_TRUE(QFile::rename(media, program.files("moved.mkv")));
  program.service().releaseHeld();

  EXPECT_EQ(program.errorAlertMessage("找不到原音频或视频"),
            "找不到原音频或视频“talk.mkv”：文件已被删除或移动。请把它放回原处，或重新选择源文件后再识别")
      << program.dump().toStdString();
  ASSERT_TRUE(program.clickButton("关闭"));
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

TEST(WindowNamesAndMessages, ASignInThatExpiresDuringATranslationSaysSoOnTheSignInScreen) {
  ProgramUnderTest program({kSpeech, {}});
  program.service().script("/v1/translate", FakeService::Reply::json(401, {{"error", "token expired"}}));
  ASSERT_TRUE(program.startOnAFinishedTask(3.0));
  ASSERT_TRUE(program.clickButton("确认中文"));
  ASSERT_TRUE(program.waitFor(button("修改中文"))) << program.notFound("the confirmed Chinese").message();
  ASSERT_TRUE(program.click(named("翻译", AccessibleRole::checkBox)));
  ASSERT_TRUE(program.clickButton("生成译文"));

  ASSERT_TRUE(program.waitFor(named("邮箱地址"), 30s)) << program.notFound("the sign-in screen").message();
  EXPECT_TRUE(program.waitFor(named("登录已失效，请重新登录", AccessibleRole::label), 10s))
      << program.notFound("the reason on the sign-in screen").message();
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
