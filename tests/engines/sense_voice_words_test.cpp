#include "engines/sense_voice_runner.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

QStringList texts(const std::vector<TimedWord>& words) {
  QStringList out;
  for (const auto& w : words) out.append(w.text);
  return out;
}

std::vector<TimedWord> words(const QStringList& texts) {
  std::vector<TimedWord> out;
  double t = 0;
  for (const QString& text : texts) {
    out.emplace_back(text, t, t + 0.2);
    t += 0.2;
  }
  return out;
}

TEST(RemoveFullStopsBeforeParticles, DropsOnlyAStopBetweenAnIdeographAndAParticle) {
  struct Case {
    QStringList input;
    QStringList expected;
  };
  const Case cases[] = {
      {{"好", "。", "的"}, {"好", "的"}},
      {{"跑", "。", "得", "快", "。", "之"}, {"跑", "得", "快", "之"}},
      {{"说", "。", "地"}, {"说", "地"}},
      {{"好", "。", "好"}, {"好", "。", "好"}},    // no particle after it
      {{"A", "。", "的"}, {"A", "。", "的"}},      // no ideograph before it
      {{"好", ".", "的"}, {"好", ".", "的"}},      // only the full-width stop
      {{"。", "的", "好"}, {"。", "的", "好"}},    // nothing before it
      {{"好", "。"}, {"好", "。"}},                // fewer than three words
      {{"很好", "。", "的"}, {"很好", "的"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.join('|').toStdString());
    const auto result = SenseVoiceRunner::removeFullStopsBeforeParticles(words(c.input));
    EXPECT_EQ(texts(result), c.expected);
  }
  // Timing of the kept words is untouched.
  const auto kept = SenseVoiceRunner::removeFullStopsBeforeParticles(words({"好", "。", "的"}));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_DOUBLE_EQ(kept[1].start, 0.4);
}

}  // namespace
}  // namespace vorlane
