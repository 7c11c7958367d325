// Revision of a placed script sentence toward its spoken wording.

#include "words_support.h"
#include "repair/post/hybrid_aligner.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace HybridAligner;
using test::q;
using test::spokenStretch;

TEST(HybridSpokenRevision, TheCasesOfTheRevision) {
  struct Case {
    const char* script;
    const char* spoken;
    double confidence;
    const char* expected;
  };
  const Case cases[] = {
      {"今天天气很好", "今天天气真的很好", 0.9, "今天天气真的很好"},
      {"今天天气很好", "今天天气就是很好", 0.9, "今天天气很好"},       // a filler insertion
      {"今天很好", "今天真的真的很好", 0.9, "今天很好"},               // 4 > 0.5 × 4
      {"我们去北京", "我们去南京", 0.999, "我们去南京"},
      {"我们去北京", "我们去南京", 0.99, "我们去北京"},                // not sure enough to replace
      {"我说再见大家", "我说在见大家", 0.999, "我说再见大家"},         // zai sounds like zai
      {"大家好", "嗯大家好", 0.9, "大家好"},                           // at the very start
      {"大家好", "大家好朋友", 0.9, "大家好"},                         // at the very end
      {"她说很好", "他说很好", 0.999, "她说很好"},                     // pronouns match
      {"今天天气，，很好", "今天天气真的很好", 0.9, "今天天气，真的很好"},
      {"，今天天气很好", "今天天气真的很好", 0.9, "今天天气真的很好"},
      {"，今天，，很好", "今天很好", 0.9, "，今天，，很好"},           // no edit: exactly as it was
      {"今天天气很好", "今天天气真的很好", 0.8, "今天天气很好"},       // mean below 0.85
      {"我們今天很好", "我們今天說話很好", 0.9, "我們今天說話很好"},   // a Traditional script stays Traditional
      {"我们今天很好", "我们今天說話很好", 0.9, "我们今天说话很好"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reviseSentence(q(c.script), spokenStretch(q(c.spoken), c.confidence), Options()), q(c.expected))
        << c.script << " / " << c.spoken;
  }

  // Too long a sentence is never revised.
  const QString longScript = test::ideographs(201);
  const QString longSpoken = test::ideographs(100) + q("真的") + test::ideographs(101, 100);
  EXPECT_EQ(reviseSentence(longScript, spokenStretch(longSpoken), Options()), longScript);
  const QString fitting = test::ideographs(200);
  EXPECT_EQ(reviseSentence(fitting, spokenStretch(test::ideographs(100) + q("真的") + test::ideographs(100, 100)),
                           Options()),
            test::ideographs(100) + q("真的") + test::ideographs(100, 100));
}

TEST(HybridSpokenRevision, UnspokenScriptWords) {
  // 我们今天 · pause · 开心, with the pause before 开.
  const auto spoken = [](double pause) {
    std::vector<SpokenChar> s = spokenStretch(q("我们今天开心"));
    for (std::size_t i = 4; i < s.size(); ++i) {
      s[i].st += pause;
      s[i].et += pause;
    }
    return s;
  };
  Options drop;
  drop.dropUnspokenScriptWords = true;
  EXPECT_EQ(reviseSentence(q("我们今天非常非常开心"), spoken(0.3), drop), q("我们今天开心"));
  EXPECT_EQ(reviseSentence(q("我们今天非常非常开心"), spoken(0.7), drop), q("我们今天非常非常开心"));
  EXPECT_EQ(reviseSentence(q("我们今天非常非常开心"), spoken(0.3), Options()), q("我们今天非常非常开心"));
  EXPECT_EQ(reviseSentence(q("我读了《红楼梦》这本书"), spokenStretch(q("我读了这本书")), drop),
            q("我读了《红楼梦》这本书"));
}

TEST(HybridSpokenRevision, FillersAndSounds) {
  EXPECT_EQ(fillerWords().size(), 33);
  EXPECT_TRUE(isFillerOnly(q("就是")));
  EXPECT_TRUE(isFillerOnly(q("然后就是啊")));
  EXPECT_TRUE(isFillerOnly(q("怎么样呀")));
  EXPECT_FALSE(isFillerOnly(q("真的")));
  EXPECT_FALSE(isFillerOnly(q("就是真")));
  EXPECT_EQ(latinLetters(q("北京")).join(QString()), q("beijing"));
  EXPECT_EQ(latinLetters(q("A-1 好")).join(QString()), q("a1hao"));
  EXPECT_TRUE(soundsAlike(q("再"), q("在")));
  EXPECT_FALSE(soundsAlike(q("北"), q("南")));
  EXPECT_TRUE(soundsAlike(q("，"), q("。")));   // both without letters
  EXPECT_FALSE(soundsAlike(q("，"), q("好")));
}

}  // namespace
}  // namespace vorlane
