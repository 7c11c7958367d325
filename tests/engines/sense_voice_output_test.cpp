#include "engines/sense_voice_runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <vector>

namespace vorlane {
namespace {

using Case = SenseVoiceRunner::RunError::Case;

template <class F>
void expectRunError(F&& f, Case expected, const QString& text = {}) {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const SenseVoiceRunner::RunError& e) {
    EXPECT_EQ(e.errorCase(), expected) << e.what();
    EXPECT_EQ(e.text(), text);
  }
}

TEST(ParsePayloads, ReadsEveryResultLineAndIgnoresTheLog) {
  const QByteArray output =
      "/tmp/a.wav\n"
      "{\"lang\": \"<|zh|>\", \"emotion\": \"<|NEUTRAL|>\", \"text\": \"你好\", \"timestamps\": [0.12, 0.48], "
      "\"tokens\": [\"你\", \" 好\"], \"words\": []}\r\n"
      " {\"lang\": \"<|en|>\", \"text\": \"indented lines are log text\"}\n"
      "progress 50%\u2028{\"lang\": \"<|en|>\", \"text\": \"hi\", \"timestamps\": [1, 2], \"tokens\": [\"hi\", \"!\"]}\n"
      "\n"
      // Only lang and text: no tokens or timestamps.
      "{\"lang\": \"<|ja|>\", \"text\": \"短い\"}\n"
      // Keys of another type fall back to their defaults, a mixed array too.
      "{\"lang\": 7, \"text\": [\"x\"], \"tokens\": [\"a\", 1], \"timestamps\": [0.5, \"b\"]}";
  const auto payloads = SenseVoiceRunner::parsePayloads(output);
  ASSERT_EQ(payloads.size(), 4u);

  EXPECT_EQ(payloads[0].language, QStringLiteral("<|zh|>"));
  EXPECT_EQ(payloads[0].text, QStringLiteral("你好"));
  EXPECT_EQ(payloads[0].tokens, (QStringList{QStringLiteral("你"), QStringLiteral(" 好")}));
  EXPECT_EQ(payloads[0].timestamps, (std::vector<double>{0.12, 0.48}));

  EXPECT_EQ(payloads[1].text, QStringLiteral("hi"));
  EXPECT_EQ(payloads[1].timestamps, (std::vector<double>{1.0, 2.0}));

  EXPECT_EQ(payloads[2].language, QStringLiteral("<|ja|>"));
  EXPECT_TRUE(payloads[2].tokens.isEmpty());
  EXPECT_TRUE(payloads[2].timestamps.empty());

  EXPECT_FALSE(payloads[3].language.has_value());
  EXPECT_TRUE(payloads[3].text.isEmpty());
  EXPECT_TRUE(payloads[3].tokens.isEmpty());
  EXPECT_TRUE(payloads[3].timestamps.empty());
}

TEST(ParsePayloads, FailsOnUnusableOutput) {
  expectRunError([] { SenseVoiceRunner::parsePayloads("log only\n{\"text\": \"no lang first\"}\n"); },
                 Case::badOutput, QStringLiteral("no result payload"));
  expectRunError([] { SenseVoiceRunner::parsePayloads(QByteArray()); }, Case::badOutput,
                 QStringLiteral("no result payload"));
  // A character cut in half is not UTF-8, wherever it is.
  expectRunError([] { SenseVoiceRunner::parsePayloads("{\"lang\": \"zh\", \"text\": \"\xe4\xbd\"}\n"); },
                 Case::badOutput, QStringLiteral("utf8"));
  expectRunError([] { SenseVoiceRunner::parsePayloads("log \xff\n{\"lang\": \"zh\"}\n"); }, Case::badOutput,
                 QStringLiteral("utf8"));

  // A result line cut off mid-way fails the whole call, even after a good one.
  EXPECT_THROW(SenseVoiceRunner::parsePayloads("{\"lang\": \"zh\", \"text\": \"a\"}\n{\"lang\": \"zh\", \"te"),
               SenseVoiceRunner::ResultLineError);
}

// A RIFF/WAVE file with the given chunks after the header.
QByteArray riff(const std::vector<std::pair<QByteArray, QByteArray>>& chunks,
                const std::vector<quint32>& declaredSizes = {}) {
  QByteArray out("RIFF\0\0\0\0WAVE", 12);
  for (size_t i = 0; i < chunks.size(); ++i) {
    const auto& [id, body] = chunks[i];
    const quint32 size = i < declaredSizes.size() ? declaredSizes[i] : static_cast<quint32>(body.size());
    char sizeBytes[4];
    qToLittleEndian(size, sizeBytes);
    out += id;
    out += QByteArray(sizeBytes, 4);
    out += body;
    if (i >= declaredSizes.size() && body.size() % 2 == 1) out += '\0';
  }
  return out;
}

// The range as read from the same bytes stored in a file.
std::pair<qint64, qint64> fileDataRange(const QByteArray& bytes) {
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("audio.wav")));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return SenseVoiceRunner::wavDataRange(file);
}

TEST(WavDataRange, FindsTheSamplesWhereverTheDataChunkIs) {
  const QByteArray fmt(16, '\x01');
  const QByteArray samples(64000, '\x02');

  // The canonical 44-byte header: samples from byte 44, 2 s of audio.
  QByteArray canonical = riff({{"fmt ", fmt}, {"data", samples}});
  EXPECT_EQ(SenseVoiceRunner::wavDataRange(canonical), (std::pair<qsizetype, qsizetype>{44, 44 + 64000}));
  EXPECT_DOUBLE_EQ(SenseVoiceRunner::wavDuration(canonical), 2.0);

  // An odd-sized chunk of another kind is padded to an even length.
  const QByteArray list = riff({{"fmt ", fmt}, {"LIST", QByteArray(5, 'x')}, {"data", QByteArray(10, 'd')}});
  EXPECT_EQ(SenseVoiceRunner::wavDataRange(list), (std::pair<qsizetype, qsizetype>{12 + 24 + 8 + 6 + 8, list.size()}));

  // A data chunk announcing more than the file holds is cut at the end.
  const QByteArray truncated = riff({{"fmt ", fmt}, {"data", QByteArray(100, 'd')}}, {16, 1000000});
  EXPECT_EQ(SenseVoiceRunner::wavDataRange(truncated), (std::pair<qsizetype, qsizetype>{44, 144}));

  // Read from a file a chunk header at a time, the answers are the same.
  for (const QByteArray& bytes : {canonical, list, truncated}) {
    EXPECT_EQ(fileDataRange(bytes), SenseVoiceRunner::wavDataRange(bytes));
  }
  QTemporaryDir dir;
  QFile unopened(dir.filePath(QStringLiteral("audio.wav")));
  ASSERT_TRUE(unopened.open(QIODevice::WriteOnly));
  unopened.write(canonical);
  unopened.close();
  EXPECT_THROW(SenseVoiceRunner::wavDataRange(unopened), SenseVoiceRunner::FileError);
}

TEST(WavDataRange, RefusesFilesWithoutUsableSamples) {
  const QByteArray fmt(16, '\x01');
  struct Bad {
    QByteArray bytes;
    const char* detail;
  };
  QByteArray notWave = riff({{"fmt ", fmt}});
  notWave.replace(8, 4, "AVI ");
  const std::vector<Bad> cases = {
      {QByteArray("RIFF\0\0\0\0WAV", 11), "wav header"},
      {QByteArray(), "wav header"},
      {notWave, "wav header"},
      {QByteArray("RIFX") + riff({}).mid(4), "wav header"},
      {riff({{"fmt ", fmt}}), "wav data chunk"},
      {riff({{"fmt ", fmt}}) + "dat", "wav data chunk"},
      // A chunk whose size runs past the end leaves no room for a data chunk.
      {riff({{"fmt ", fmt}, {"data", {}}}, {0xFFFFFFF0u}), "wav data chunk"},
      {riff({{"fmt ", fmt}, {"data", {}}}), "empty wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    expectRunError([&] { SenseVoiceRunner::wavDataRange(c.bytes); }, Case::badOutput, QString::fromUtf8(c.detail));
    expectRunError([&] { SenseVoiceRunner::wavDuration(c.bytes); }, Case::badOutput, QString::fromUtf8(c.detail));
    expectRunError([&] { fileDataRange(c.bytes); }, Case::badOutput, QString::fromUtf8(c.detail));
  }
}

}  // namespace
}  // namespace vorlane
