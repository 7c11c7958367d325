// Source media that cannot be read, made at test time, through every class
// whose failure the user reads: the probe (import and the run's start), the
// audio extraction (the run) and the burned-in video export. Each message
// names the file, says why in Chinese and what to do; FFmpeg's own English
// text stays out of it.

#include "core/audio_extractor.h"
#include "core/media_error.h"
#include "core/media_probe.h"
#include "export/subtitle_video_exporter.h"

#include "support/gui_application.h"
#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace vorlane {
namespace {

using Exporter = SubtitleVideoExporter;

// What an operation gives for a file: its user message, "" when it succeeds.
using Operation = std::function<QString(const QString& file)>;

QString messageOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const AudioExtractor::ExtractError& e) {
    if (e.meansNoSound()) return QStringLiteral("(no sound)");  // the session words this one itself
    return e.message().isEmpty() ? QString::fromUtf8(e.what()) : e.message();
  } catch (const Error& e) {
    return e.message().isEmpty() ? QString::fromUtf8(e.what()) : e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

// Latin letters left once the file's name and the formats named in the
// advice are taken out: English that reached the user.
QString englishIn(QString message, const QString& fileName) {
  message.remove(QStringLiteral("“") + fileName + QStringLiteral("”"));
  for (const char* format : {"MP4", "H.264", "AAC"}) message.remove(QString::fromLatin1(format));
  QString letters;
  for (const QChar c : message)
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) letters += c;
  return letters;
}

class UnreadableMediaMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureGuiApplication();
    ASSERT_TRUE(dir.isValid());
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path(name);
  }
  QByteArray readAll(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }

  QTemporaryDir dir;
};

TEST_F(UnreadableMediaMessagesTest, EachFailureNamesTheFileAndSaysWhyInChinese) {
  // A video whose index comes first, cut in half: it opens, and then ends early.
  test::makeVideo(path("whole.mp4"), 160, 90, 25, 4.0, true);
  test::runFfmpeg({"-i", path("whole.mp4"), "-c", "copy", "-movflags", "+faststart", path("faststart.mp4")});
  const QByteArray faststart = readAll(path("faststart.mp4"));
  const QByteArray indexLast = readAll(path("whole.mp4"));
  // A video in a format FFmpeg has no decoder for: its codec tag replaced.
  test::runFfmpeg({"-f", "lavfi", "-i", "color=c=gray:size=64x48:rate=10:duration=1", "-c:v", "ffv1", path("ffv1.avi")});
  QByteArray unknownVideo = readAll(path("ffv1.avi"));
  unknownVideo.replace("FFV1", "ZZZZ");
  // A WAV whose format tag names no codec.
  QByteArray unknownAudio = test::wavBytes(std::vector<int16_t>(16000, 0));
  unknownAudio[20] = char(0x77);
  unknownAudio[21] = char(0x77);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp4"));

  const QString damaged = QStringLiteral("文件已损坏，或不是可以识别的音视频格式");
  const QString unsupportedCodec = QStringLiteral("不支持文件里的音视频编码。请先用转换工具转成常见的 MP4（H.264 / AAC）后再试");
  const QString missing = QStringLiteral("文件不存在或已被移走。请重新选择源文件");
  const QString notAFile = QStringLiteral("这个位置不是普通文件。请选择一个音频或视频文件");
  const QString list = QStringLiteral("不支持这种文件格式");
  const QString endsEarly = QStringLiteral("后面的部分缺失了");
  struct Case {
    QString file;
    QString probe, extract, video;  // what each message says; "" when the step succeeds
  };
  const Case cases[] = {
      {write("garbage.mp4", QByteArray(4096, 'Z')), damaged, damaged, damaged},
      {write("text.mp4", "this is not a media file\n"), damaged, damaged, damaged},
      {write("cut-index.mp4", indexLast.left(indexLast.size() / 2)), damaged, damaged, damaged},
      {write("cut.mp4", faststart.left(faststart.size() / 2)), "", endsEarly, ""},
      {write("unknown.avi", unknownVideo), "", "(no sound)", unsupportedCodec},
      {write("unknown.wav", unknownAudio), "", unsupportedCodec, QStringLiteral("源文件没有可导出的视频画面")},
      {write("list.mp4", "ffconcat version 1.0\nfile whole.mp4\n"), list, list, list},
      {path("missing.mp4"), missing, missing, missing},
      {path("folder.mp4"), notAFile, notAFile, notAFile},
  };
  const struct {
    const char* name;
    QString Case::*expected;
    QString prefix;  // how the step's messages about reading the file begin
    Operation run;
  } operations[] = {
      {"probe", &Case::probe, QStringLiteral("^无法打开媒体文件“"),
       [](const QString& file) { return messageOf([&] { MediaProbe::probe(file); }); }},
      {"extract", &Case::extract, QStringLiteral("^(无法打开媒体文件|读取媒体文件)“"),
       [this](const QString& file) {
         return messageOf([&] { AudioExtractor::extract16kWav(file, path("out.wav")); });
       }},
      {"video", &Case::video, QStringLiteral("^视频导出失败：无法读取源视频“"),
       [this](const QString& file) {
         Exporter::Request request;
         request.sourcePath = file;
         request.outputPath = path("out.mp4");
         SubtitleItem item;
         item.text = QStringLiteral("字幕");
         item.start = 0.2;
         item.end = 0.8;
         request.items = {item};
         request.format = Exporter::Format::mp4;
         return messageOf([&] { Exporter::export_(request); });
       }},
  };
  for (const Case& c : cases) {
    const QString name = QFileInfo(c.file).fileName();
    for (const auto& operation : operations) {
      SCOPED_TRACE(name.toStdString() + " / " + operation.name);
      const QString message = operation.run(c.file);
      const QString& expected = c.*(operation.expected);
      if (expected.isEmpty()) {
        EXPECT_EQ(message, QString());
      } else {
        EXPECT_TRUE(message.contains(expected)) << message.toStdString();
      }
      QFile::remove(path("out.wav"));
      QFile::remove(path("out.mp4"));
      if (expected.isEmpty() || expected.startsWith(u'(') || expected == QStringLiteral("源文件没有可导出的视频画面"))
        continue;
      EXPECT_TRUE(message.contains(QStringLiteral("“") + name + QStringLiteral("”"))) << message.toStdString();
      // Which step failed comes first.
      EXPECT_TRUE(QRegularExpression(operation.prefix).match(message).hasMatch()) << message.toStdString();
      EXPECT_EQ(englishIn(message, name), QString()) << message.toStdString();
    }
  }
  // Nothing was left where the outputs were to go.
  EXPECT_FALSE(QFile::exists(path("out.wav")));
  EXPECT_FALSE(QFile::exists(path("out.mp4")));
}

}  // namespace
}  // namespace vorlane
