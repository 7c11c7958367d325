// The arbitration's word coverage and reduplication over the dictionary the
// application uses (python3-jieba's).

#include "engines/whisper_runner.h"
#include "platform/language/word_dictionary.h"
#include "semantic_review/audio_reduplication.h"
#include "semantic_review/evidence_measures.h"
#include "semantic_review/review_text.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace vorlane {
namespace {

using test::show;
using test::u;

// Sets no dictionary path of its own, so it relies on the shared path still being the one the
// process started with.
TEST(EvidenceInstalledDictionary, WordsAroundTheChangeAndAcceptedWordings) {
  // Stops the test with an install hint, since without the word list the coverage figures below
  // would fail for an unrelated reason.
  ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(WordDictionary::kDefaultPath)))
      << "python3-jieba is not installed (scripts/install-deps.sh)";
  EXPECT_DOUBLE_EQ(changedSpanWordCoverage(u("我们去公圆玩"), u("我们去公园玩")), 2.0 / 3.0);
  EXPECT_EQ(changedSpanWordCoverage(u("我们去公园玩"), u("我们去公圆玩")), 0.0);
  EXPECT_EQ(show(audioReduplication(u("他慢地走"), u("他慢慢地走"))), "他慢慢地走");

  QStringList reasons;
  const std::optional<QString> accepted = WhisperRunner::bestEvidenceBackedSemanticCandidate(
      u("今天天汽很好，"), u("今天天汽很好"), u("今天天气很好"), u("今天天气很好。"), {}, 0.7, 0.9, false,
      [&](const QString& reason, const QString&) { reasons.append(reason); });
  // Only 汽 becomes 气: the comma of the current line stays, and the full stop that ends the draft
  // is not taken over.
  EXPECT_EQ(show(accepted), "今天天气很好，");
  ASSERT_FALSE(reasons.isEmpty());
  EXPECT_EQ(reasons.back(), u("accepted"));
}

}  // namespace
}  // namespace vorlane
