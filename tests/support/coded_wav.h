#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace vorlane::test {

// A word the fake recognisers hear at the given time (seconds).
struct CodedWord {
  QString text;
  double start = 0;
  double end = 0;
};

// Recognition WAV (16 kHz mono 16-bit, canonical 44-byte header) whose samples name the
// character spoken at each moment, for the fake recognisers in tests/fixtures: the k-th
// code point of the words (k = 1, 2, ... over all words in order) fills its share of its
// word's span with codedSample(k); everything else is silence (0). The fakes read the
// words back from a scenario "script" (codedScript) and time them from the samples, so a
// chunk cut at the wrong offset, or on an odd byte, is heard wrongly.
int16_t codedSample(int index);
QByteArray codedWavBytes(const QList<CodedWord>& words, double duration);
// Writes the file; false when it cannot.
bool writeCodedWav(const QString& path, const QList<CodedWord>& words, double duration);
// The "script" value of a fake recogniser scenario for these words.
QJsonArray codedScript(const QList<CodedWord>& words);

}  // namespace vorlane::test
