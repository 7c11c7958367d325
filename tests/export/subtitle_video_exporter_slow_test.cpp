#include "export/subtitle_video_exporter.h"

#include "core/replace_file_atomically.h"

#include "support/failing_writes.h"
#include "support/file_modes.h"
#include "support/gui_application.h"
#include "support/media_fixtures.h"
#include "support/writer_step_hook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace vorlane {
namespace {

using Exporter = SubtitleVideoExporter;

QJsonObject probe(const QString& path) {
  QProcess process;
  process.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", path});
  process.waitForFinished(60000);
  return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// The frame at t as grey bytes, decoded by the ffmpeg program.
QByteArray greyFrame(const QString& path, double t, int width, int height) {
  QProcess process;
  process.start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-ss", QString::number(t), "-i", path,
                           "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
  process.waitForFinished(60000);
  QByteArray bytes = process.readAllStandardOutput();
  EXPECT_EQ(bytes.size(), width * height) << "frame at " << t;
  return bytes;
}

int brightPixels(const QByteArray& grey) {
  int count = 0;
  for (char c : grey) count += static_cast<unsigned char>(c) > 160;
  return count;
}

QString makeBlackVideo(const QString& path, int width, int height, double seconds) {
  test::runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=black:size=%1x%2:rate=25:duration=%3").arg(width).arg(height).arg(seconds),
                   "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                   "-ac", "2", "-c:a", "aac", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
  return path;
}

Exporter::Request lineRequest(const QString& source, const QString& output, Exporter::Format format) {
  Exporter::Request request;
  request.sourcePath = source;
  request.outputPath = output;
  SubtitleItem item;
  item.text = QStringLiteral("字幕测试");
  item.start = 0.5;
  item.end = 1.5;
  request.items = {item};
  request.style.zhSize = 60;
  request.style.posY = 0;  // the block centred on the frame
  request.format = format;
  return request;
}

class SubtitleVideoExporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureGuiApplication();
    ASSERT_TRUE(dir.isValid());
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  // A destination an export must leave as it was.
  static void writeEarlier(const QString& file) {
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier bytes");
  }
  QStringList leftovers() const { return QDir(dir.path()).entryList({".vorl-export-*"}, QDir::Hidden | QDir::Files); }
  QTemporaryDir dir;
};

TEST_F(SubtitleVideoExporterTest, BurnsTheLineInsideItsTimeOnlyInEveryFormat) {
  const QString source = makeBlackVideo(path("black.mp4"), 320, 180, 2);
  for (Exporter::Format format : Exporter::allCases) {
    SCOPED_TRACE(Exporter::displayName(format).toStdString());
    const QString output = path("out." + Exporter::fileExtension(format));
    std::vector<double> progress;
    Exporter::Request request = lineRequest(source, output, format);
    request.canvasSize = QSizeF(640, 360);  // drawn at half size
    request.progress = [&](double value) { progress.push_back(value); };
    Exporter::export_(request);

    const QJsonObject info = probe(output);
    const QJsonArray streams = info["streams"].toArray();
    ASSERT_EQ(streams.size(), 2);
    const QJsonObject video = streams[0].toObject();
    EXPECT_EQ(video["codec_name"].toString(), "h264");
    EXPECT_EQ(video["width"].toInt(), 320);
    EXPECT_EQ(video["height"].toInt(), 180);
    EXPECT_EQ(video["r_frame_rate"].toString(), "25/1");
    EXPECT_EQ(streams[1].toObject()["codec_type"].toString(), "audio");
    EXPECT_NEAR(info["format"].toObject()["duration"].toString().toDouble(), 2.0, 0.05);

    EXPECT_EQ(brightPixels(greyFrame(output, 0.2, 320, 180)), 0);
    EXPECT_GT(brightPixels(greyFrame(output, 1.0, 320, 180)), 200);
    EXPECT_EQ(brightPixels(greyFrame(output, 1.8, 320, 180)), 0);

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(leftovers().isEmpty());
  }
}

// A cue of a megabyte wraps far past the frame: only what the frame shows
// of it is drawn, and it is drawn where the whole would be, filling the
// frame from top to bottom.
TEST_F(SubtitleVideoExporterTest, ALineTallerThanTheFrameIsBurnedWhereTheFrameShowsIt) {
  const QString source = makeBlackVideo(path("black.mp4"), 320, 180, 2);
  const QString output = path("out.mp4");
  Exporter::Request request = lineRequest(source, output, Exporter::Format::mp4);
  // 21 characters of three bytes each: 16,700 times is a megabyte.
  const QString sentence = QStringLiteral("今天我们在这里讨论字幕的长度与画面的关系，");
  const QString text = sentence.repeated((1 << 20) / (3 * sentence.size()) + 1);
  request.items.front().text = text;
  request.style.zhSize = 24;
  Exporter::export_(request);

  const QByteArray frame = greyFrame(output, 1.0, 320, 180);
  ASSERT_EQ(frame.size(), 320 * 180);
  // Text in every band of rows across the frame.
  for (int band = 0; band < 4; ++band) {
    SCOPED_TRACE(band);
    EXPECT_GT(brightPixels(frame.mid(band * 45 * 320, 45 * 320)), 100);
  }
  EXPECT_EQ(brightPixels(greyFrame(output, 0.2, 320, 180)), 0);
  EXPECT_TRUE(leftovers().isEmpty());
}

// A burned-in copy is for a player, a media server or a shared folder: it
// gets the mode the umask allows, and a replaced one keeps its own.
TEST_F(SubtitleVideoExporterTest, TheCopyFollowsTheUmaskOrKeepsTheModeItReplaces) {
  const QString source = makeBlackVideo(path("short.mp4"), 160, 90, 1);
  test::ScopedUmask umask(027);
  const QString output = path("shared.mp4");
  Exporter::export_(lineRequest(source, output, Exporter::Format::mp4));
  ASSERT_TRUE(test::fileMode(output));
  EXPECT_EQ(test::fileMode(output)->permissions, 0640u);

  ASSERT_EQ(::chmod(QFile::encodeName(output).constData(), 0644), 0);
  const std::optional<gid_t> group = test::otherOwnGroup();
  if (group) ASSERT_EQ(::chown(QFile::encodeName(output).constData(), uid_t(-1), *group), 0);
  Exporter::export_(lineRequest(source, output, Exporter::Format::mp4));
  EXPECT_EQ(test::fileMode(output)->permissions, 0644u);
  if (group) EXPECT_EQ(test::fileMode(output)->group, *group);
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(SubtitleVideoExporterTest, TurnedSourceIsExportedUpright) {
  const QString plain = test::makeVideo(path("plain.mp4"), 640, 360, 25, 1, false);
  const QString turned = test::makeRotatedCopy(plain, path("turned.mp4"), 90);
  const QString output = path("upright.mp4");
  Exporter::export_(lineRequest(turned, output, Exporter::Format::mp4));
  const QJsonObject video = probe(output)["streams"].toArray()[0].toObject();
  EXPECT_EQ(video["width"].toInt(), 360);
  EXPECT_EQ(video["height"].toInt(), 640);
}

TEST_F(SubtitleVideoExporterTest, AudioTheContainerCannotTakeBecomesAac) {
  // PCM audio and a timecode track: MPEG-4 takes neither as it is.
  const QString source = test::makeMovWithTimecode(path("pcm.mov"), "01:00:00:00", 25, 1);
  const QString output = path("aac.mp4");
  Exporter::export_(lineRequest(source, output, Exporter::Format::mp4));
  const QJsonObject info = probe(output);
  const QJsonArray streams = info["streams"].toArray();
  ASSERT_EQ(streams.size(), 2);
  EXPECT_EQ(streams[0].toObject()["codec_name"].toString(), "h264");
  EXPECT_EQ(streams[1].toObject()["codec_name"].toString(), "aac");
  EXPECT_EQ(streams[1].toObject()["channels"].toInt(), 2);
  EXPECT_NEAR(streams[1].toObject()["duration"].toString().toDouble(), 1.0, 0.05);
}

TEST_F(SubtitleVideoExporterTest, CancelKeepsTheEarlierDestination) {
  const QString source = makeBlackVideo(path("long.mp4"), 320, 180, 20);
  const QString output = path("kept.mp4");
  writeEarlier(output);
  auto cancel = std::make_shared<CancellationToken>();
  Exporter::Request request = lineRequest(source, output, Exporter::Format::mp4);
  std::vector<double> progress;
  // Cancelled at the opening report, the only one sure to come before the end: on a quiet machine the
  // black picture encodes within one progress interval. The destination's temporary file exists by then.
  request.progress = [&](double value) {
    progress.push_back(value);
    cancel->cancel();
  };
  EXPECT_THROW(Exporter::export_(request, cancel), CancellationError);
  QFile kept(output);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "earlier bytes");
  EXPECT_TRUE(leftovers().isEmpty());
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0);
  EXPECT_LT(progress.back(), 1);
}

TEST_F(SubtitleVideoExporterTest, UnusableSourcesFailClearly) {
  QFile garbage(path("broken.mp4"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(4096, '\x5a'));
  garbage.close();
  const QString cover = test::makeMp3WithCoverArt(path("cover.mp3"), 1);
  test::runFfmpeg({"-f", "lavfi", "-i", "color=c=black:size=64x64:rate=25", "-frames:v", "0", "-c:v", "libx264",
                   path("empty.mp4")});
  struct Case {
    QString source;
    std::string caseName;
  } cases[] = {{path("broken.mp4"), "exportFailed"}, {cover, "noVideoTrack"}, {path("empty.mp4"), "invalidDuration"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    try {
      Exporter::export_(lineRequest(c.source, path("never.mp4"), Exporter::Format::mp4));
      ADD_FAILURE() << "no error";
    } catch (const Exporter::ExportError& error) {
      EXPECT_EQ(error.caseName(), c.caseName);
      if (c.caseName == "noVideoTrack") EXPECT_EQ(error.message(), QStringLiteral("源文件没有可导出的视频画面"));
      if (c.caseName == "invalidDuration") EXPECT_EQ(error.message(), QStringLiteral("源视频时长无效"));
    }
    EXPECT_FALSE(QFile::exists(path("never.mp4")));
    EXPECT_TRUE(leftovers().isEmpty());
  }
}

// A muxer that will not write these streams and a missing encoder, through
// the exporter's seam; both leave the earlier destination as it was.
TEST_F(SubtitleVideoExporterTest, RefusedContainersAndMissingEncodersHaveTheirMessages) {
  const QString source = makeBlackVideo(path("short.mp4"), 160, 90, 1);
  const QString output = path("kept.mov");
  writeEarlier(output);
  struct Case {
    std::optional<std::string> muxer, encoder;
    std::string caseName;
    QString message;
  } cases[] = {{"wav", std::nullopt, "unsupportedFormat", QStringLiteral("当前源视频不支持导出为 MOV")},
               {std::nullopt, "no-such-h264-encoder", "cannotCreateExportSession", QStringLiteral("当前系统无法创建视频导出任务")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caseName);
    Exporter::setSessionNamesForTesting(c.muxer, c.encoder);
    try {
      Exporter::export_(lineRequest(source, output, Exporter::Format::mov));
      ADD_FAILURE() << "no error";
    } catch (const Exporter::ExportError& error) {
      EXPECT_EQ(error.caseName(), c.caseName);
      EXPECT_EQ(error.message(), c.message);
    }
    Exporter::setSessionNamesForTesting(std::nullopt, std::nullopt);
    QFile kept(output);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier bytes");
    EXPECT_TRUE(leftovers().isEmpty());
  }
}

// The finished video is on disk before it replaces the old one: all of it
// is written through the temporary's descriptor, then synced, then closed,
// and only then renamed into place.
TEST_F(SubtitleVideoExporterTest, TheVideoIsSyncedAndClosedBeforeItReplacesTheOldOne) {
  const QString source = makeBlackVideo(path("short.mp4"), 160, 90, 1);
  const QString output = path("synced.mp4");
  writeEarlier(output);
  std::vector<std::string> steps;
  qint64 sizeAtSync = -1;
  int writes = 0;
  {
    test::WriterStepHook hook([&](const WriterStep& step) {
      if (step.name == "write") ++writes;
      if (steps.empty() || steps.back() != step.name) steps.emplace_back(step.name);
      struct stat st {};
      if (step.name == "fsync" && ::fstat(step.descriptor, &st) == 0) sizeAtSync = st.st_size;
      return 0;
    });
    Exporter::export_(lineRequest(source, output, Exporter::Format::mp4));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"created", "write", "fsync", "close", "rename"}));
  EXPECT_GT(writes, 1);
  EXPECT_EQ(sizeAtSync, QFileInfo(output).size()) << "every byte was written before the sync";
  // Fast start rewrote the front of the file through the same descriptor.
  const QJsonObject info = probe(output);
  EXPECT_EQ(info["streams"].toArray().size(), 2);
  QFile file(output);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray whole = file.readAll();
  ASSERT_GE(whole.indexOf("moov"), 0);
  EXPECT_LT(whole.indexOf("moov"), whole.indexOf("mdat")) << "the index leads the file";
  EXPECT_TRUE(leftovers().isEmpty());
}

// A write the disk refuses (the header's first one included), a failed sync
// or a failed close fails the export with the reason, names the user's file
// and keeps the earlier one.
TEST_F(SubtitleVideoExporterTest, AFailedWriteSyncOrCloseKeepsTheEarlierFileAndSaysWhy) {
  const QString source = makeBlackVideo(path("short.mp4"), 160, 90, 1);
  const QString output = path("kept.mp4");
  writeEarlier(output);
  struct Case {
    const char* step;
    int nth;  // the how-manieth of that step fails
    int error;
  } cases[] = {{"write", 1, ENOSPC}, {"write", 3, EDQUOT}, {"fsync", 1, EIO}, {"close", 1, EIO}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.nth));
    int seen = 0;
    try {
      test::WriterStepHook hook([&](const WriterStep& step) { return step.name == c.step && ++seen == c.nth ? c.error : 0; });
      Exporter::export_(lineRequest(source, output, Exporter::Format::mp4));
      ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
      EXPECT_EQ(e.systemError(), c.error);
      EXPECT_EQ(e.message(), QStringLiteral("无法写入文件“") + output + QStringLiteral("”：") + fileErrorReason(c.error));
    }
    QFile kept(output);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier bytes");
    EXPECT_TRUE(leftovers().isEmpty());
  }
}

// A folder on a full disk: the export says the disk is full (not that the
// container is refused) and names the file the user chose.
TEST_F(SubtitleVideoExporterTest, AFullDiskReadsAsAFullDisk) {
  test::SmallTmpfs disk(256);
  if (disk.folder().isEmpty()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const QString source = makeBlackVideo(path("short.mp4"), 160, 90, 1);
  const QString output = disk.folder() + QStringLiteral("/talk_带字幕.mp4");
  ASSERT_TRUE(disk.fill());
  try {
    Exporter::export_(lineRequest(source, output, Exporter::Format::mp4));
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.systemError(), ENOSPC);
    EXPECT_EQ(e.message(), QStringLiteral("无法写入文件“") + output + QStringLiteral("”：磁盘已满"));
  }
  EXPECT_EQ(test::folderEntries(disk.folder()), QStringList{QStringLiteral("filler")});
}

// A token cancelled before the encode starts stops the session through its
// box at the first frame.
TEST_F(SubtitleVideoExporterTest, AnAlreadyCancelledTokenStopsTheSession) {
  const QString source = makeBlackVideo(path("short.mp4"), 160, 90, 1);
  auto cancel = std::make_shared<CancellationToken>();
  cancel->cancel();
  Exporter::Request request = lineRequest(source, path("never.tmp.mp4"), Exporter::Format::mp4);
  std::vector<double> progress;
  request.progress = [&](double value) { progress.push_back(value); };
  // The token reaches the encode alone, so the writer itself does not stop first.
  EXPECT_THROW(replaceFileAtomically(request.outputPath,
                                     [&](TemporaryFile& output) { Exporter::encode(request, output, cancel); }),
               CancellationError);
  EXPECT_TRUE(std::find(progress.begin(), progress.end(), 1.0) == progress.end());
}

TEST(SubtitleVideoExporterLines, PreparationClosesShortGapsOnly) {
  struct Case {
    double s0, e0, s1, e1, expectedEnd0;
  } cases[] = {{0, 2, 2.5, 4, 2.5}, {0, 3, 2, 4, 2}, {0, 2, 3, 4, 2}, {1, 2, 1, 3, 2}};
  for (const Case& c : cases) {
    SubtitleItem a, b;
    a.start = c.s0, a.end = c.e0, b.start = c.s1, b.end = c.e1;
    const auto lines = SubtitleVideoExporter::preparedLines({a, b});
    EXPECT_DOUBLE_EQ(lines[0].end, c.expectedEnd0);
    EXPECT_DOUBLE_EQ(lines[1].end, c.e1);
  }
}

}  // namespace
}  // namespace vorlane
