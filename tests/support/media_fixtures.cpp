/*
 * Makes test media by running ffmpeg, and writes and reads plain WAV data by hand. The makers
 * build an argument list and pass it through runFfmpeg to runFfmpegCapturing, which blocks until
 * the process ends and throws on failure. The two PCM functions use the same path but take
 * ffmpeg's standard output as samples. The WAV functions need no ffmpeg: wavBytes lays out the
 * 44-byte header that readWavHeader and wavSamples expect, so the offsets on both sides must stay
 * in step.
 */
#include "support/media_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

namespace vorlane::test {

namespace {

// Ten significant digits in the C locale, so filter strings get a decimal point whatever the
// user's locale: 0.5 gives "0.5" and 30.0 gives "30".
QString number(double value) { return QString::number(value, 'g', 10); }

QByteArray runFfmpegCapturing(const QStringList& arguments) {
  QProcess process;
  process.setProgram(QStringLiteral("ffmpeg"));
  process.setArguments(QStringList{"-hide_banner", "-nostdin", "-loglevel", "error", "-y"} + arguments);
  process.start();
  if (!process.waitForStarted(30000)) throw std::runtime_error("ffmpeg cannot be started");
  process.closeWriteChannel();
  QByteArray output;
  while (!process.waitForFinished(100)) {
    output += process.readAllStandardOutput();
    // waitForFinished also returns false when the process is no longer running, not just on a
    // timeout; without this check the loop could spin forever.
    if (process.state() == QProcess::NotRunning) break;
  }
  // Picks up what arrived after the last pass of the loop, or everything if the process ended
  // within the first wait.
  output += process.readAllStandardOutput();
  // The exit code means something only after a normal exit, so a crash is tested first and counts
  // as a failure too.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    throw std::runtime_error("ffmpeg " + arguments.join(' ').toStdString() + " failed: " +
                             process.readAllStandardError().toStdString());
  return output;
}

}  // namespace

void runFfmpeg(const QStringList& arguments) { runFfmpegCapturing(arguments); }

QString makeToneAac(const QString& path, double seconds, double frequency, int sampleRate, int channels) {
  runFfmpeg({"-f", "lavfi", "-i",
             QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                 .arg(number(frequency), QString::number(sampleRate), number(seconds)),
             "-ac", QString::number(channels), "-c:a", "aac", "-b:a", "128k", path});
  return path;
}

QString makeNoiseAac(const QString& path, double seconds, double amplitude, int sampleRate) {
  runFfmpeg({"-f", "lavfi", "-i",
             QStringLiteral("anoisesrc=color=white:seed=7:amplitude=%1:sample_rate=%2:duration=%3")
                 .arg(number(amplitude), QString::number(sampleRate), number(seconds)),
             "-c:a", "aac", "-b:a", "128k", path});
  return path;
}

QString makeMp3WithCoverArt(const QString& path, double seconds) {
  // The maps take the sound from the first input and the picture from the second. One video frame
  // is enough, and attached_pic marks it as cover art instead of a playable track.
  runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(number(seconds)),
             "-f", "lavfi", "-i", "testsrc2=size=64x64:rate=1:duration=1", "-map", "0:a", "-map", "1:v",
             "-frames:v", "1", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v", "attached_pic",
             "-metadata:s:v", "title=Album cover", "-metadata:s:v", "comment=Cover (front)", "-id3v2_version", "3",
             path});
  return path;
}

QString makeVideo(const QString& path, int width, int height, double fps, double seconds, bool withAudio) {
  QStringList arguments{"-f", "lavfi", "-i",
                        QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
                            .arg(QString::number(width), QString::number(height), number(fps), number(seconds))};
  // The tone has to be added before the codec options below: ffmpeg applies options to the next
  // file named, so both inputs must precede the output's settings.
  if (withAudio)
    arguments += QStringList{"-f", "lavfi", "-i",
                             QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(number(seconds)),
                             "-ac", "2", "-c:a", "aac"};
  arguments += QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path};
  runFfmpeg(arguments);
  return path;
}

// No format is passed, so ffmpeg picks the container from the extension of `path`; a .mov name
// gives the QuickTime file.
QString makeMovWithTimecode(const QString& path, const QString& timecode, int fps, double seconds) {
  runFfmpeg({"-f", "lavfi", "-i",
             QStringLiteral("testsrc2=size=160x90:rate=%1:duration=%2").arg(QString::number(fps), number(seconds)),
             "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(number(seconds)),
             "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le",
             "-timecode", timecode, path});
  return path;
}

QString makeRotatedCopy(const QString& source, const QString& path, int degrees) {
  // "-map 0" keeps every stream of the source; by default ffmpeg would take just one of each type.
  runFfmpeg({"-i", source, "-map", "0", "-c", "copy", "-metadata:s:v:0", QStringLiteral("rotate=%1").arg(degrees), path});
  return path;
}

// Steps of 6 keep neighbouring frames apart despite small coding errors: frame 0 is 16, frame 1 is
// 22 and frame 35, the last one allowed, is 226, still below limited-range white at 235.
int lumaOfFrame(int frame) { return 16 + 6 * frame; }

QString makeFrameCounterVideo(const QString& path, int fps, double seconds) {
  // Checked before ffmpeg runs, and with a different exception type from an ffmpeg failure. 12 fps
  // for 3 seconds is exactly 36 and passes; 12 fps for 3.5 seconds is 42 and throws.
  if (fps * seconds > 36) throw std::invalid_argument("makeFrameCounterVideo: at most 36 frames fit the luma range");
  // geq's N is the frame number; the formula must match lumaOfFrame. Forced
  // B-frames and a group of 12 make the decoder reorder and the seek matter.
  runFfmpeg({"-f", "lavfi", "-i",
             QStringLiteral("color=black:size=64x48:rate=%1:duration=%2,format=yuv420p,geq=lum='16+6*N':cb=128:cr=128")
                 .arg(QString::number(fps), number(seconds)),
             "-c:v", "libx264", "-preset", "veryfast", "-qp", "4", "-g", "12", "-x264-params", "bframes=2:b-adapt=0",
             "-pix_fmt", "yuv420p", path});
  return path;
}

std::vector<int16_t> lavfiPcm16k(const QString& source, double seconds) {
  // "-t" ends sources that would otherwise run on without limit. The output "-" is standard
  // output, which has no extension to go by, so the raw format must be named.
  const QByteArray raw = runFfmpegCapturing({"-f", "lavfi", "-i", source, "-t", number(seconds), "-ac", "1", "-ar",
                                             "16000", "-f", "s16le", "-c:a", "pcm_s16le", "-"});
  // Two bytes make a sample, so half a second arrives as 16000 bytes and becomes 8000 samples.
  std::vector<int16_t> samples(size_t(raw.size() / 2));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = qFromLittleEndian<qint16>(raw.constData() + 2 * i);
  return samples;
}

std::vector<int16_t> ffmpegPcm16k(const QString& mediaPath) {
  // "0:a:0" selects the first audio stream and leaves out video or cover art. A file without audio
  // makes ffmpeg fail, so this throws instead of returning an empty vector.
  const QByteArray raw = runFfmpegCapturing({"-i", mediaPath, "-map", "0:a:0", "-ac", "1", "-ar", "16000", "-f",
                                             "s16le", "-c:a", "pcm_s16le", "-"});
  std::vector<int16_t> samples(size_t(raw.size() / 2));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = qFromLittleEndian<qint16>(raw.constData() + 2 * i);
  return samples;
}

QByteArray wavBytes(const std::vector<int16_t>& samples, int sampleRate) {
  const quint32 dataBytes = quint32(samples.size() * 2);
  QByteArray bytes(44, '\0');
  // Valid only until the first append below, which may move the buffer, so the whole header is
  // filled in before any sample is added.
  char* h = bytes.data();
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file. Three samples are 6 data bytes, giving
  // 42 here and a file of 50 bytes.
  qToLittleEndian<quint32>(dataBytes + 36, h + 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  qToLittleEndian<quint32>(16, h + 16);
  qToLittleEndian<quint16>(1, h + 20);
  qToLittleEndian<quint16>(1, h + 22);
  qToLittleEndian<quint32>(quint32(sampleRate), h + 24);
  // Bytes per second: one channel of 2-byte samples, so 16000 Hz gives 32000.
  qToLittleEndian<quint32>(quint32(sampleRate) * 2, h + 28);
  qToLittleEndian<quint16>(2, h + 32);
  qToLittleEndian<quint16>(16, h + 34);
  std::memcpy(h + 36, "data", 4);
  qToLittleEndian<quint32>(dataBytes, h + 40);
  for (int16_t s : samples) {
    char le[2];
    qToLittleEndian<qint16>(s, le);
    bytes.append(le, 2);
  }
  return bytes;
}

bool writeWavFile(const QString& path, const std::vector<int16_t>& samples, int sampleRate) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = wavBytes(samples, sampleRate);
  // Flushing here makes a failed write of buffered data show up in the result; the destructor
  // could not report it. Failures return false and do not throw, so callers must check.
  return file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace vorlane::test

namespace vorlane::test {

bool readWavHeader(const QByteArray& file, WavHeader& header) {
  // A file that is too short leaves `header` untouched.
  if (file.size() < 44) return false;
  const char* h = file.constData();
  header.riff = file.mid(0, 4);
  header.riffSize = qFromLittleEndian<quint32>(h + 4);
  header.wave = file.mid(8, 4);
  header.fmt = file.mid(12, 4);
  header.fmtSize = qFromLittleEndian<quint32>(h + 16);
  header.format = qFromLittleEndian<quint16>(h + 20);
  header.channels = qFromLittleEndian<quint16>(h + 22);
  header.sampleRate = qFromLittleEndian<quint32>(h + 24);
  header.byteRate = qFromLittleEndian<quint32>(h + 28);
  header.blockAlign = qFromLittleEndian<quint16>(h + 32);
  header.bitsPerSample = qFromLittleEndian<quint16>(h + 34);
  // Read at a fixed offset, not searched for: with another chunk ahead of the samples, this holds
  // that chunk's tag instead of "data".
  header.data = file.mid(36, 4);
  header.dataSize = qFromLittleEndian<quint32>(h + 40);
  return true;
}

std::vector<int16_t> wavSamples(const QByteArray& file) {
  std::vector<int16_t> samples;
  if (file.size() <= 44) return samples;
  // Takes everything after the header and ignores its data size field. A 50-byte file gives 3
  // samples, and so does one of 51 bytes, as an odd last byte is dropped.
  samples.resize(size_t((file.size() - 44) / 2));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = qFromLittleEndian<qint16>(file.constData() + 44 + 2 * i);
  return samples;
}

}  // namespace vorlane::test
