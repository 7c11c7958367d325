// Phonetic candidates over the dictionary the application uses (python3-jieba's).

#include "repair/asr_phonetic_candidate_generator.h"

#include "platform/language/word_dictionary.h"
#include "platform/transform/characters.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vorlane {
namespace {

namespace Gen = ASRPhoneticCandidateGenerator;

// Each candidate is the sentence with one character doubled or with exactly
// one character replaced.
bool isOneStepVariant(const QString& sentence, const QString& candidate) {
  // Splitting by grapheme cluster makes the lengths and positions count whole characters, not
  // UTF-16 units.
  const QStringList c = graphemeClusters(sentence);
  const QStringList d = graphemeClusters(candidate);
  if (d.size() == c.size()) {
    int differing = 0;
    for (int k = 0; k < c.size(); ++k) differing += c[k] != d[k] ? 1 : 0;
    // Exactly one difference is needed, so the unchanged sentence is not a variant of itself.
    return differing == 1;
  }
  if (d.size() != c.size() + 1) return false;
  // Doubles each position in turn and compares the whole list: for 慢地走, k = 0 gives 慢慢地走.
  for (int k = 0; k < c.size(); ++k) {
    QStringList doubled = c;
    doubled.insert(k + 1, c[k]);
    if (doubled == d) return true;
  }
  return false;
}

TEST(PhoneticCandidatesInstalledDictionary, ProposesTheIntendedWording) {
  // A missing dictionary fails the test instead of skipping it, because the candidates below
  // depend on its words.
  ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(WordDictionary::kDefaultPath)))
      << "python3-jieba is not installed (scripts/install-deps.sh)";
  const struct {
    const char* sentence;
    const char* intended;
    const char* why;
  } cases[] = {
      {"他慢地走了过来", "他慢慢地走了过来", "a doubled adverb heard once"},
      {"观众渐变少了", "观众渐渐变少了", "渐 before 变少"},
      {"我们去公圆玩", "我们去公园玩", "a same-syllable character that forms a word"},
      {"他在图书官看书", "他在图书馆看书", "the replacement completes a three-character word"},
  };
  for (const auto& c : cases) {
    const QString sentence = QString::fromUtf8(c.sentence);
    // No guides are given. The intended wording may stand anywhere among the candidates, since its
    // rank depends on the installed words.
    const QStringList candidates = Gen::generate(sentence, {}, 32);
    EXPECT_TRUE(candidates.contains(QString::fromUtf8(c.intended))) << c.why << ": " << candidates.join(u'|').toStdString();
    EXPECT_LE(candidates.size(), 32);
    // The set drops repeats, so equal sizes mean that no candidate occurs twice.
    EXPECT_EQ(QSet<QString>(candidates.begin(), candidates.end()).size(), candidates.size()) << "duplicates";
    for (const QString& candidate : candidates)
      EXPECT_TRUE(isOneStepVariant(sentence, candidate)) << c.sentence << " -> " << candidate.toStdString();
  }
  // 好 can be doubled in other places, but the particle 的 right after it blocks that here.
  EXPECT_TRUE(Gen::reduplicationCandidates(QStringLiteral("这个很好的"), 8).isEmpty());
}

}  // namespace
}  // namespace vorlane
