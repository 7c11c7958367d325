// What a media file may make the media layer do: open only itself, and only
// when it is a regular file holding one media container.
#include "core/audio_extractor.h"
#include "core/media_error.h"
#include "core/media_probe.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

// Tells whether anything opened a file while it was watched.
class OpenWatch {
 public:
  // IN_NONBLOCK lets opened() return at once when nothing has happened. If inotify is not
  // available, both members stay negative and valid() tells the test so.
  explicit OpenWatch(const QString& path) : fd_(inotify_init1(IN_NONBLOCK)) {
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN);
  }
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool valid() const { return fd_ >= 0 && watch_ >= 0; }
  // Reading takes the events out of the queue, so a second call reports just what happened since
  // the first. Without events the read fails and the answer is false.
  bool opened() const {
    alignas(inotify_event) char buffer[4096];
    return ::read(fd_, buffer, sizeof buffer) > 0;
  }

 private:
  int fd_ = -1;
  int watch_ = -1;
};

class MediaInputSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const QString& name) const { return dir.filePath(name); }
  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    // A fatal assertion inside a helper leaves the helper, not the calling test, which goes on
    // with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Every way in fails with the open error naming the file (frames give
  // nothing), and none of them blocks.
  void expectRefused(const QString& file) const {
    // Extraction is given a real output path, so the check at the end can tell that a refused
    // input leaves no out.wav behind.
    const std::function<void()> calls[] = {
        [&] { MediaProbe::probe(file); },
        [&] { MediaProbe::sourceMedia(file, 0); },
        [&] { AudioExtractor::extract16kWav(file, path("out.wav")); },
    };
    for (const auto& call : calls) {
      // Runs on its own thread, so that a call stuck in open shows up as a timeout instead of
      // hanging the test.
      auto done = std::async(std::launch::async, [&] {
        try {
          call();
          ADD_FAILURE() << "no error";
        } catch (const MediaError& e) {
          EXPECT_EQ(e.which(), MediaError::Case::openFailed) << e.what();
          EXPECT_TRUE(e.message().contains(QFileInfo(file).fileName())) << e.message().toStdString();
        }
      });
      // Opening a FIFO for writing wakes a reader waiting in open. This must come before
      // done.get(), which waits without a limit.
      if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "blocked";
        QFile unblock(file);  // let a reader blocked in open go on
        (void)unblock.open(QIODevice::WriteOnly);
      }
      done.get();
    }
    auto frame = std::async(std::launch::async, [&] { return MediaProbe::frame(file, 0.5).has_value(); });
    ASSERT_EQ(frame.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "frame blocked";
    EXPECT_FALSE(frame.get());
    EXPECT_FALSE(QFile::exists(path("out.wav")));
  }

  QTemporaryDir dir;
};

TEST_F(MediaInputSafetyTest, PlaylistsAndFileListsAreRefusedWithoutOpeningWhatTheyName) {
  // The listed files are real media, so a demuxer that followed the lists would find something to
  // play. The refusal thus comes from the list itself and not from a broken target.
  const QString other = test::makeVideo(path("other.mp4"), 64, 48, 10, 2.0, true);
  test::runFfmpeg({"-i", other, "-c", "copy", "-f", "mpegts", path("other.ts")});
  struct Case {
    const char* name;
    QByteArray contents;
    const char* referenced;
  };
  // Both list formats appear under a video name and under a playlist name, with relative and
  // absolute entries, so neither the extension nor the form of the entry decides the outcome.
  const Case cases[] = {
      {"playlist.mp4",
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\nother.ts\n"
       "#EXT-X-ENDLIST\n",
       "other.ts"},
      {"playlist.m3u8",
       "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + QFile::encodeName(path("other.ts")) + "\n#EXT-X-ENDLIST\n",
       "other.ts"},
      {"list.m3u8", "ffconcat version 1.0\nfile other.mp4\n", "other.mp4"},
      {"list.mp4", "ffconcat version 1.0\nfile '" + QFile::encodeName(path("other.mp4")) + "'\n", "other.mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(QString::fromUtf8(c.name), c.contents);
    // The watch starts after ffmpeg has written the file and ends with this round, so an open it
    // sees comes from the calls under test.
    OpenWatch watch(path(QString::fromUtf8(c.referenced)));
    ASSERT_TRUE(watch.valid());
    expectRefused(path(QString::fromUtf8(c.name)));
    EXPECT_FALSE(watch.opened()) << "the listed file was opened";
  }
  // The files they name are fine on their own.
  EXPECT_NEAR(MediaProbe::probe(path("other.ts")).duration, 2.0, 0.2);
  EXPECT_NEAR(MediaProbe::probe(other).duration, 2.0, 0.1);
}

TEST_F(MediaInputSafetyTest, OnlyRegularFilesAreOpened) {
  // Three things that are no regular file: a device that never runs out of bytes, a FIFO whose
  // open blocks while it has no writer, and a directory. The first two would hang a reader that
  // opened them before checking their type.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.mp4")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.mp4")).constData(), 0600), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mp4")));
  for (const char* name : {"zero.mp4", "fifo.mp4", "folder.mp4"}) {
    SCOPED_TRACE(name);
    expectRefused(path(QString::fromUtf8(name)));
  }
  // A link to a media file is followed.
  const QString tone = test::makeToneAac(path("tone.m4a"), 1.0);
  ASSERT_TRUE(QFile::link(tone, path("link.m4a")));
  EXPECT_NEAR(MediaProbe::probe(path("link.m4a")).duration, 1.0, 0.1);
}

}  // namespace
}  // namespace vorlane
