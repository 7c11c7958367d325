#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vorlane::test {

// Test media made at test time by the ffmpeg program from its built-in
// sources, never downloaded. Every maker writes `path` (replacing it) and
// throws std::runtime_error with ffmpeg's own message when it fails. Keep
// durations to seconds so suites stay fast.

// Runs `ffmpeg -hide_banner -nostdin -loglevel error -y <arguments>`.
void runFfmpeg(const QStringList& arguments);

// Audio of a sine tone at `frequency` Hz, `channels` channels at `sampleRate`,
// AAC in an MP4 (.m4a / .mp4) container.
QString makeToneAac(const QString& path, double seconds, double frequency = 440, int sampleRate = 48000,
                    int channels = 2);
// White noise (seeded, so reproducible) as AAC in MP4.
QString makeNoiseAac(const QString& path, double seconds, double amplitude = 0.5, int sampleRate = 48000);
// A 440 Hz MP3 carrying a PNG front cover (an attached picture stream).
QString makeMp3WithCoverArt(const QString& path, double seconds);
// A test pattern video (H.264, yuv420p) of the given size and rate, with a
// stereo 48 kHz AAC tone track when `withAudio`.
QString makeVideo(const QString& path, int width, int height, double fps, double seconds, bool withAudio);
// A QuickTime movie with a timecode track starting at `timecode`
// ("HH:MM:SS:FF"), a video track at `fps` and a stereo 48 kHz PCM track.
QString makeMovWithTimecode(const QString& path, const QString& timecode, int fps, double seconds);
// A copy of `source` whose video track carries a display matrix turning the
// picture by `degrees` (a multiple of 90) for display; streams copied as they are.
QString makeRotatedCopy(const QString& source, const QString& path, int degrees);
// A video whose frame n shows a flat grey of luma lumaOfFrame(n) (limited
// range; H.264 with short groups of pictures and B-frames, so finding a frame
// needs a real seek and reordering decode). No audio; at most 36 frames.
QString makeFrameCounterVideo(const QString& path, int fps, double seconds);
int lumaOfFrame(int frame);

// Raw 16-bit mono little-endian PCM at 16 kHz decoded by ffmpeg from a lavfi
// source description such as "sine=frequency=440" for `seconds`.
std::vector<int16_t> lavfiPcm16k(const QString& source, double seconds);
// The ffmpeg program's own conversion of a media file's first audio track to
// 16 kHz mono 16-bit PCM (`-ac 1 -ar 16000`), as a reference.
std::vector<int16_t> ffmpegPcm16k(const QString& mediaPath);
// A canonical 44-byte-header 16 kHz mono 16-bit WAV holding `samples`.
QByteArray wavBytes(const std::vector<int16_t>& samples, int sampleRate = 16000);
bool writeWavFile(const QString& path, const std::vector<int16_t>& samples, int sampleRate = 16000);

// The fields of a canonical 44-byte WAV header, read as written (no checks
// beyond the length), and the 16-bit samples after it.
struct WavHeader {
  QByteArray riff, wave, fmt, data;  // the four tags
  quint32 riffSize = 0, fmtSize = 0, sampleRate = 0, byteRate = 0, dataSize = 0;
  quint16 format = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
};
bool readWavHeader(const QByteArray& file, WavHeader& header);
std::vector<int16_t> wavSamples(const QByteArray& file);

}  // namespace vorlane::test
