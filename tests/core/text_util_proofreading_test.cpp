/*
 * Checks the predicates that classify a proofreading change by comparing recognised text with its
 * revision. The negation and Cantonese checks look at one line at a time. The entity checks take
 * both full lists and an index, because a respelling is accepted only with support from another
 * line. The boundary check needs the neighbouring subtitle items instead, to see whether a
 * replacement borrows a character from next door. Tables pair each input with the expected
 * verdict, and the reason printed on failure names the rule that the row isolates.
 */
#include "core/text_util_proofreading.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace vorlane {
namespace {

QStringList lines(std::initializer_list<const char*> texts) {
  QStringList out;
  for (const char* t : texts) out.append(QString::fromUtf8(t));
  return out;
}

struct PairCase {
  const char* original;
  const char* revised;
  bool expected;
  const char* why;
};

// The revision must equal the original plus exactly one negation character, compared without
// punctuation. So 我去。 and 我没去！ are read as 我去 and 我没去, and the single extra 没 qualifies.
TEST(ProofreadingPredicates, SingleNegationRestoration) {
  const PairCase cases[] = {
      {"我去", "我不去", true, "one 不 put back"},
      {"我去。", "我没去！", true, "punctuation is ignored"},
      {"去吧", "不去吧", true, "at the start"},
      {"我去", "我也去", false, "the added character is no negation"},
      {"我去", "我非去", false, "非 is not restored this way"},
      {"我去了", "我不去", false, "two differences"},
      {"我去", "我不不去", false, "two characters added"},
      {"我去", "我去", false, "nothing added"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextUtil::isSingleNegationRestoration(QString::fromUtf8(c.original), QString::fromUtf8(c.revised)),
              c.expected)
        << c.why << ": " << c.original << " -> " << c.revised;
  }
}

// Occurrences are counted, not distinct markers, so 呢度呢度 gives 2. The Cantonese checks below
// compare such counts between original and revision.
TEST(ProofreadingPredicates, CantoneseMarkerCount) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"佢喺度食咗饭", 3}, {"我在这里吃饭", 0}, {"呢度呢度", 2}, {"点解佢冇嚟", 4}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(cantoneseMarkerCount(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The two predicates are graded. An attempt only needs the marker count to fall, as from 2 to 0 in
// the first row. A Mandarin revision must also keep numbers and Latin words and leave a plausible
// amount of content, so the rows with true and false show an attempt that fails one of those
// conditions.
TEST(ProofreadingPredicates, CantoneseRevisions) {
  const struct {
    const char* original;
    const char* revised;
    bool attempt;
    bool toMandarin;
    const char* why;
  } cases[] = {
      {"佢喺度", "他在这里", true, true, "two markers down to none"},
      {"佢喺度食咗饭", "他在这里吃了饭", true, true, "a whole line rewritten"},
      {"佢喺度", "佢喺呢度", false, false, "the count rises"},
      {"我在这里", "我在那里", false, false, "no marker to begin with"},
      {"佢买咗3个", "他买了4个", true, false, "a number changed"},
      {"佢用咗iPhone", "他用了Android", true, false, "a Latin word changed"},
      {"佢嚟咗", "他来了，然后我们一起去吃饭看电影", true, false, "far more content than before"},
      {"佢", "！", true, false, "the revision has no content"},
  };
  for (const auto& c : cases) {
    const QString o = QString::fromUtf8(c.original);
    const QString r = QString::fromUtf8(c.revised);
    EXPECT_EQ(TextUtil::isCantoneseNormalizationAttempt(o, r), c.attempt) << c.why;
    EXPECT_EQ(TextUtil::isCantoneseToMandarinRevision(o, r), c.toMandarin) << c.why;
  }
}

// Support comes from two different misspellings that converge: Kubernets and Kubernates both
// become Kubernetes, so each line backs up the other.
TEST(ProofreadingPredicates, RepeatedLatinEntityNormalization) {
  const QStringList originals = lines({"我们用Kubernets部署", "今天讲Kubernates", "没有英文的一行"});
  const QStringList revised = lines({"我们用Kubernetes部署", "今天讲Kubernetes", "没有英文的一行"});
  EXPECT_TRUE(TextUtil::isRepeatedLatinEntityNormalization(originals, revised, 0));
  EXPECT_TRUE(TextUtil::isRepeatedLatinEntityNormalization(originals, revised, 1));
  EXPECT_FALSE(TextUtil::isRepeatedLatinEntityNormalization(originals, revised, 2)) << "the line is unchanged";
  // Indexes outside the list and lists of unequal length give false instead of reading past the
  // end.
  EXPECT_FALSE(TextUtil::isRepeatedLatinEntityNormalization(originals, revised, 3)) << "past the end";
  EXPECT_FALSE(TextUtil::isRepeatedLatinEntityNormalization(originals, revised, -1));
  EXPECT_FALSE(TextUtil::isRepeatedLatinEntityNormalization(originals, revised.mid(0, 2), 0)) << "lengths differ";

  const struct {
    QStringList originals;
    QStringList revised;
    const char* why;
  } refused[] = {
      {lines({"我们用Kubernets部署", "再说Kubernets"}), lines({"我们用Kubernetes部署", "再说Kubernetes"}),
       "one respelling, however often"},
      {lines({"我们用Kubernets部署", "今天讲Kubernates"}), lines({"我们用Kubernetes部署", "明天讲Kubernetes"}),
       "the other line also changed its Chinese, so it does not count"},
      {lines({"打开Githab", "登录Gitbub"}), lines({"打开GitHub", "登录GitHub"}), "names of fewer than eight letters"},
      {lines({"我们用Kuberabcde部署", "今天讲Fghijnetes"}), lines({"我们用Kubernetes部署", "今天讲Kubernetes"}),
       "the two variants do not resemble each other"},
      {lines({"看Kubernetes", "说Kubernetes"}), lines({"看KubernetesKubernetes", "说KubernetesKubernetes"}),
       "a doubled name is no respelling"},
  };
  for (const auto& c : refused) EXPECT_FALSE(TextUtil::isRepeatedLatinEntityNormalization(c.originals, c.revised, 0)) << c.why;
}

// Support is either the same fix in another line or the new form already recognised in another
// original line. The fix must also sound the same and change two to four characters: 欧阳章玮明 to
// 欧扬张伟鸣 keeps 欧 and changes four, while starting with 殴 makes it five and is refused.
TEST(ProofreadingPredicates, RepeatedHomophoneEntityNormalization) {
  const struct {
    QStringList originals;
    QStringList revised;
    int index;
    bool expected;
    const char* why;
  } cases[] = {
      {lines({"章玮来了", "我见到章玮了"}), lines({"张伟来了。", "我见到张伟了"}), 0, true, "the same fix in two lines"},
      {lines({"章玮来了", "张伟是我朋友"}), lines({"张伟来了", "张伟是我朋友"}), 0, true,
       "the new form occurs in another recognised line"},
      {lines({"章玮来了", "今天天气好"}), lines({"张伟来了", "今天天气好"}), 0, false, "one line only"},
      {lines({"章玮来了", "张伟来了"}), lines({"张飞来了", "张飞来了"}), 0, false, "the new name sounds different"},
      {lines({"我在来", "我在来"}), lines({"我再来", "我再来"}), 0, false, "a one-character fix"},
      {lines({"欧阳章玮明来了", "欧阳章玮明来了"}), lines({"欧扬张伟鸣来了", "欧扬张伟鸣来了"}), 0, true,
       "a four-character fix"},
      {lines({"欧阳章玮明来了", "欧阳章玮明来了"}), lines({"殴扬张伟鸣来了", "殴扬张伟鸣来了"}), 0, false,
       "a five-character fix"},
      {lines({"章玮来了", "章玮来了"}), lines({"张伟来了", "张伟来了"}), 2, false, "index past the end"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextUtil::isRepeatedHomophoneEntityNormalization(c.originals, c.revised, c.index), c.expected) << c.why;
}

TEST(ProofreadingPredicates, AdjacentBoundaryDuplicate) {
  // Builds back-to-back items of one second each: the first runs from 0 to 1, the second from 1 to
  // 2.
  auto items = [](std::initializer_list<const char*> texts) {
    std::vector<SubtitleItem> out;
    double t = 0;
    for (const char* text : texts) {
      out.emplace_back(QString::fromUtf8(text), t, t + 1);
      t += 1;
    }
    return out;
  };
  // True means the replacement adds, at an edge, a character that the neighbouring line already
  // has there. An index outside the items also gives true, the opposite of the entity predicates
  // above, so a caller must not read true as proof that a neighbour was compared.
  const struct {
    std::vector<SubtitleItem> items;
    int index;
    const char* replacement;
    bool expected;
    const char* why;
  } cases[] = {
      {items({"今天我们", "去公园玩"}), 0, "今天我们去", true, "the next line's first character added at the end"},
      {items({"今天我们，", "“去”公园"}), 0, "今天我们去。", true, "punctuation is ignored"},
      {items({"我们今天", "去公园玩"}), 1, "天去公园玩", true, "the previous line's last character added at the start"},
      {items({"今天我们", "去公园玩"}), 0, "今天我们来", false, "a different character"},
      {items({"今天我们", "去公园玩"}), 0, "今天他们", false, "no character added"},
      {items({"我们去", "去公园"}), 0, "我们去去", false, "the line already ended with that character"},
      {items({"今天我们", "去公园玩"}), 0, "们今天我们", false, "the first line has no previous one"},
      {items({"今天我们", "去公园玩"}), -1, "去", true, "an index before the lines"},
      {items({"今天我们", "去公园玩"}), 2, "去", true, "an index past the lines"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextUtil::introducesAdjacentBoundaryDuplicate(c.items, c.index, QString::fromUtf8(c.replacement)),
              c.expected)
        << c.why;
  }
}

}  // namespace
}  // namespace vorlane
