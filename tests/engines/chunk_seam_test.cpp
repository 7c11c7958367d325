// Words cut by the seam between two chunks that touch.

#include "engines/chunk_seam.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vorlane {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(ChunkSeam, AWordHeardOnBothSidesOfTheSeamIsOneWord) {
  struct Case {
    const char* name;
    TimedWord before;
    TimedWord after;
    bool joined;
  };
  // Length separates a cut fragment from a spoken syllable: pieces of 0.04 s and 0.08 s after the
  // seam are joined, while 0.2 s on both sides stays two words. One short side is enough, as 态
  // shows with 0.03 s before the seam and 0.2 s after it.
  const Case cases[] = {
      {"a fragment after the seam", {q("问"), 59.82, 60.0}, {q("问"), 60.0, 60.04}, true},
      {"a fragment before the seam", {q("态"), 29.97, 30.0}, {q("态"), 30.0, 30.2}, true},
      {"a fragment as long as they come", {q("再"), 59.8, 60.0}, {q("再"), 60.0, 60.08}, true},
      {"two syllables spoken in full", {q("谢"), 59.8, 60.0}, {q("谢"), 60.0, 60.2}, false},
      {"another word", {q("问"), 59.82, 60.0}, {q("题"), 60.0, 60.04}, false},
      {"a mark", {q("，"), 59.98, 60.0}, {q("，"), 60.0, 60.01}, false},
      {"away from the seam", {q("问"), 59.5, 59.7}, {q("问"), 60.0, 60.04}, false},
      {"heard again later", {q("问"), 59.82, 60.0}, {q("问"), 60.2, 60.24}, false},
  };
  for (const Case& c : cases) {
    // The pair under test sits at indexes 1 and 2 between two unrelated words, so the index 2
    // passed below is the first word after the seam. A join removes exactly one entry, which turns
    // four words into three.
    std::vector<TimedWord> words = {{q("这个"), 59.4, 59.8}, c.before, c.after, {q("啊"), 60.5, 60.7}};
    ChunkSeam::joinWordCutBySeam(words, 2, c.before.text == u"态" ? 30.0 : 60.0);
    QStringList texts;
    for (const TimedWord& w : words) texts.append(w.text);
    ASSERT_EQ(words.size(), c.joined ? 3u : 4u) << c.name << ": " << texts.join(u'|').toStdString();
    if (c.joined) {
      // The joined word covers both pieces: in the first row it runs from 59.82 to 60.04.
      EXPECT_DOUBLE_EQ(words[1].start, c.before.start) << c.name;
      EXPECT_DOUBLE_EQ(words[1].end, c.after.end) << c.name;
    }
  }
  // No word before the chunk, or none in it: nothing to join.
  std::vector<TimedWord> one = {{q("问"), 60.0, 60.04}};
  ChunkSeam::joinWordCutBySeam(one, 0, 60.0);
  ChunkSeam::joinWordCutBySeam(one, 1, 60.0);
  EXPECT_EQ(one.size(), 1u);
}

}  // namespace
}  // namespace vorlane
