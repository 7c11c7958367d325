/*
 * Builds a WAV file in memory whose samples encode which character is being spoken. Words are laid
 * out in list order over a silent buffer, with one character counter running through all of them,
 * and the header is then written by hand in little-endian order. The script lists the same words,
 * so both must be made from the same list.
 */
#include "support/coded_wav.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace vorlane::test {
namespace {

constexpr int kRate = 16000;

void appendLE(QByteArray& out, quint32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

int16_t codedSample(int index) {
  // The low byte has its top bit set and the high byte has it clear, so a sample is never 0 and
  // swapped bytes are recognisable. Index 200 gives 0x01C8; values repeat after 16384 indices.
  return int16_t(uint16_t(0x80 | (index & 0x7F) | ((index >> 7) & 0x7F) << 8));
}

QByteArray codedWavBytes(const QList<CodedWord>& words, double duration) {
  double end = duration;
  // A word ending after the requested duration lengthens the file.
  for (const auto& w : words) end = std::max(end, w.end);
  const qsizetype count = qsizetype(std::llround(end * kRate));
  QList<int16_t> samples(count, 0);
  int index = 0;
  for (const auto& w : words) {
    const QList<uint> points = w.text.toUcs4();
    const double span = w.end - w.start;
    for (qsizetype j = 0; j < points.size(); ++j) {
      ++index;
      // A word from 1.0 to 1.5 s with two characters fills samples 16000 to 19999 and 20000 to
      // 23999; neighbours share a rounded boundary, leaving no gap.
      const auto from = qsizetype(std::llround((w.start + span * double(j) / points.size()) * kRate));
      const auto to = qsizetype(std::llround((w.start + span * double(j + 1) / points.size()) * kRate));
      for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min(to, count); ++i) samples[i] = codedSample(index);
    }
  }
  QByteArray out;
  const quint32 dataBytes = quint32(count * 2);
  out.append("RIFF");
  // The RIFF size leaves out its own first 8 bytes, hence 36 of the 44 header bytes.
  appendLE(out, 36 + dataBytes, 4);
  out.append("WAVEfmt ");
  appendLE(out, 16, 4);
  appendLE(out, 1, 2);  // PCM
  appendLE(out, 1, 2);  // mono
  appendLE(out, kRate, 4);
  appendLE(out, kRate * 2, 4);
  appendLE(out, 2, 2);
  appendLE(out, 16, 2);
  out.append("data");
  appendLE(out, dataBytes, 4);
  for (int16_t s : samples) appendLE(out, quint16(s), 2);
  return out;
}

bool writeCodedWav(const QString& path, const QList<CodedWord>& words, double duration) {
  QFile file(path);
  const QByteArray bytes = codedWavBytes(words, duration);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QJsonArray codedScript(const QList<CodedWord>& words) {
  QJsonArray script;
  for (const auto& w : words) script.append(w.text);
  return script;
}

}  // namespace vorlane::test
