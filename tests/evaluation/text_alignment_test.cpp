/*
 * Checks the character-level comparison of a reference and a recognised text. Texts are normalised
 * into lists of characters, alignCharacters turns two such lists into differences, and each
 * substitution is sorted into an error kind by script, digits or pinyin. The alignment is held
 * against a plain full-table version kept here and against the edit distance, so its choice
 * between equally short alignments is fixed as well as its length. The remaining tests cover
 * numerals, pinyin and the stored form of the differences.
 */
#include "evaluation/text_alignment.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>

namespace vorlane::EvalMetrics {
namespace {

QStringList chars(const QString& s) { return graphemeClusters(s); }

// The kind comes from the classifier under test, so the alignment tests check positions and pairs,
// while ErrorKinds checks the kinds themselves.
Difference sub(const QString& r, const QString& h, int position) {
  return {classifySubstitution(r, h), r, h, position};
}
Difference del(const QString& r, int position) { return {ErrorKind::deletion, r, QString(), position}; }
// The position is the number of reference characters before the insertion, so text added at the
// end gets the reference length.
Difference ins(const QString& h, int position) { return {ErrorKind::insertion, QString(), h, position}; }

std::string describe(const std::vector<Difference>& ds) {
  std::string out;
  for (const Difference& d : ds) {
    out += toString(d.kind).toStdString() + "(" + d.reference.toStdString() + "," + d.hypothesis.toStdString() +
           "," + std::to_string(d.position) + ") ";
  }
  return out;
}

// The alignment exactly as written down: two full tables, then the backtrack.
std::vector<Difference> literalAlignment(const QStringList& r, const QStringList& h) {
  enum Op { none, equal, substitute, remove, insert };
  const std::size_t n = r.size(), m = h.size();
  if (n == 0 && m == 0) return {};
  std::vector<std::vector<int>> dist(n + 1, std::vector<int>(m + 1));
  std::vector<std::vector<Op>> op(n + 1, std::vector<Op>(m + 1, none));
  // Against an empty hypothesis the reference can only be removed, and against an empty reference
  // the hypothesis can only be inserted. These borders also lead the backtrack to the origin.
  for (std::size_t i = 1; i <= n; ++i) dist[i][0] = static_cast<int>(i), op[i][0] = remove;
  for (std::size_t j = 1; j <= m; ++j) dist[0][j] = static_cast<int>(j), op[0][j] = insert;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      // Equal characters take the diagonal at no cost, without weighing the neighbouring cells.
      if (r[i - 1] == h[j - 1]) {
        dist[i][j] = dist[i - 1][j - 1];
        op[i][j] = equal;
        continue;
      }
      const int s = dist[i - 1][j - 1] + 1, d = dist[i - 1][j] + 1, a = dist[i][j - 1] + 1;
      const int best = std::min({s, d, a});
      dist[i][j] = best;
      // Ties go to substitution, then removal, then insertion. For "ab" against "ba" the three
      // options cost 2 in the last cell, so the result is two substitutions. A different order
      // would give other differences of the same number.
      op[i][j] = best == s ? substitute : best == d ? remove : insert;
    }
  }
  std::vector<Difference> out;
  std::size_t i = n, j = m;
  // Walks from the last cell back to the origin, so the differences are collected in reverse and
  // turned round afterwards.
  while (i > 0 || j > 0) {
    switch (op[i][j]) {
      case equal: --i, --j; break;
      case substitute: out.push_back(sub(r[i - 1], h[j - 1], static_cast<int>(i - 1))); --i, --j; break;
      case remove: out.push_back(del(r[i - 1], static_cast<int>(i - 1))); --i; break;
      case insert: out.push_back(ins(h[j - 1], static_cast<int>(i))); --j; break;
      // Only the origin keeps this value and the loop ends there, so this case merely completes
      // the switch.
      case none: i = j = 0; break;
    }
  }
  std::reverse(out.begin(), out.end());
  return out;
}

TEST(Alignment, Table) {
  struct Case {
    QString reference, hypothesis;
    std::vector<Difference> expected;
  };
  // Two insertions at one place share a position: in "axyd" both x and y stand before the d, at 1.
  const Case cases[] = {
      {"", "", {}},
      {"", "ab", {ins("a", 0), ins("b", 0)}},
      {"abc", "", {del("a", 0), del("b", 1), del("c", 2)}},
      {"ab", "ba", {sub("a", "b", 0), sub("b", "a", 1)}},
      {"abc", "ac", {del("b", 1)}},
      {"ac", "abc", {ins("b", 1)}},
      {"ab", "abc", {ins("c", 2)}},
      {"abc", "abc", {}},
      {"ad", "axyd", {ins("x", 1), ins("y", 1)}},
      {"今天天气", "今天天汽", {sub("气", "汽", 3)}},
  };
  for (const Case& c : cases) {
    const auto got = alignCharacters(chars(c.reference), chars(c.hypothesis));
    EXPECT_EQ(got, c.expected) << c.reference.toStdString() << " / " << c.hypothesis.toStdString() << ": "
                               << describe(got);
  }
}

TEST(Alignment, MatchesTheFullTablesAndTheEditDistanceOnRandomStrings) {
  // The fixed seed repeats the same texts on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(7);
  // Six characters make matches and ties frequent, and their pairs fall into several error kinds.
  const QStringList alphabet = chars(QStringLiteral("ab的得一衣"));
  auto randomText = [&](int maxLength) {
    QStringList out;
    // Both ends are included, so empty texts occur as well.
    const int n = std::uniform_int_distribution<int>(0, maxLength)(random);
    for (int k = 0; k < n; ++k) out << alphabet[std::uniform_int_distribution<int>(0, alphabet.size() - 1)(random)];
    return out;
  };
  for (int round = 0; round < 2300; ++round) {
    // Mostly short strings; some span several 64-character words of the table.
    const int maxLength = round < 2000 ? 12 : 300;
    const QStringList r = randomText(maxLength), h = randomText(maxLength);
    const auto got = alignCharacters(r, h);
    ASSERT_EQ(got, literalAlignment(r, h)) << r.join("").toStdString() << " / " << h.join("").toStdString();
    // The characters of this alphabet are single code points, so taking the first scalar loses
    // nothing.
    std::vector<char32_t> a, b;
    for (const QString& c : r) a.push_back(firstScalar(c));
    for (const QString& c : h) b.push_back(firstScalar(c));
    // Each difference costs one, so their number must equal the smallest possible distance.
    ASSERT_EQ(static_cast<int>(got.size()), editDistance(a, b));
  }
}

TEST(Alignment, LongTextsWithFewDifferences) {
  // 200 characters (four words of the table) with a change at each end and
  // one across a word boundary.
  QString r;
  // The text cycles through a to g, so x, y and z below cannot match anything in it.
  for (int k = 0; k < 200; ++k) r += QChar(u'a' + k % 7);
  QString h = r;
  // The order of the edits matters. Removing index 64 shifts what follows by one and leaves 199
  // characters. Inserting at 128 restores the length and the alignment from there on, so index 199
  // exists again and is the last character.
  h[0] = u'x';
  h.remove(64, 1);
  h.insert(128, u'y');
  h[199] = u'z';
  const auto got = alignCharacters(chars(r), chars(h));
  EXPECT_EQ(got, literalAlignment(chars(r), chars(h))) << describe(got);
  EXPECT_EQ(got.size(), 4u);
}

TEST(Normalize, Examples) {
  struct Case {
    QString text;
    bool itn;
    QString expected;  // the characters joined
  };
  // Width, case and traditional forms are unified, and punctuation, spaces and emoji are dropped.
  // Numerals change only with the flag set: 两 stays when alone but counts in 两百, and 一 is replaced
  // even inside 一起.
  const Case cases[] = {
      {"Ｈｅｌｌｏ，世界！", false, "hello世界"},
      {"這個", false, "这个"},
      {"二〇二四年", true, "2024年"},
      {"二〇二四年", false, "二〇二四年"},
      {"一个", true, "1个"},
      {"一个", false, "一个"},
      {"两", true, "两"},
      {"两百人", true, "200人"},
      {"十五", true, "15"},
      {"我们一起走", true, "我们1起走"},
      {"A b\n\tC 😀 …", false, "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize(c.text, c.itn).join(QString()), c.expected) << c.text.toStdString();
  }
  // A converted number is split into its digits, so one wrong digit counts as one error.
  EXPECT_EQ(normalize(QStringLiteral("二〇二四年"), true), QStringList({"2", "0", "2", "4", "年"}));
}

TEST(Normalize, CombiningMarksStayWithTheirLetter) {
  // The e and its accent form one entry, so a difference there counts once, not twice.
  EXPECT_EQ(normalize(QStringLiteral("Cafe\u0301!"), false), QStringList({"c", "a", "f", "é"}));
}

TEST(ChineseNumerals, RunsAreReplacedWhereverTheyStand) {
  EXPECT_EQ(normalizeChineseNumerals(QStringLiteral("二〇二四年三月十五日")), QStringLiteral("2024年3月15日"));
  // Units are added up, 10000 + 2000, whereas 二〇二四 above is read digit by digit.
  EXPECT_EQ(normalizeChineseNumerals(QStringLiteral("一万二千块")), QStringLiteral("12000块"));
  EXPECT_EQ(normalizeChineseNumerals(QStringLiteral("两个")), QStringLiteral("两个"));
  EXPECT_EQ(normalizeChineseNumerals(QStringLiteral("")), QString());
}

TEST(ErrorKinds, Classification) {
  struct Case {
    QString reference, hypothesis;
    ErrorKind expected;
  };
  // Pairs that fit several kinds show which check wins: 一 and 衣 sound the same but count as digit,
  // and 的 against a letter is latin, not deDiDe.
  const Case cases[] = {
      {"的", "得", ErrorKind::deDiDe},
      {"地", "的", ErrorKind::deDiDe},
      {"3", "8", ErrorKind::digit},
      {"一", "衣", ErrorKind::digit},
      {"万", "完", ErrorKind::digit},
      {"a", "b", ErrorKind::latin},
      {"的", "a", ErrorKind::latin},
      {"中", "𠀀", ErrorKind::latin},
      {"蓝", "南", ErrorKind::nearHomophone},    // lan / nan
      {"是", "丝", ErrorKind::otherSubstitution},  // shi / si
      {"是", "事", ErrorKind::homophone},          // shi / shi
      {"他", "她", ErrorKind::homophone},
      {"山", "上", ErrorKind::nearHomophone},  // shan / shang: same first two letters
      {"好", "猫", ErrorKind::nearHomophone},      // hao / mao: only the initial differs
      {"好", "狗", ErrorKind::otherSubstitution},
      {"", "猫", ErrorKind::otherSubstitution},
      {"猫", "", ErrorKind::otherSubstitution},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classifySubstitution(c.reference, c.hypothesis), c.expected)
        << c.reference.toStdString() << "/" << c.hypothesis.toStdString() << " gave "
        << toString(classifySubstitution(c.reference, c.hypothesis)).toStdString();
  }
}

TEST(ErrorKinds, TonelessPinyin) {
  // The two dots of the ü are dropped along with the tone, so lü becomes lu.
  EXPECT_EQ(tonelessPinyin(QStringLiteral("绿")), QStringLiteral("lu"));
  EXPECT_EQ(tonelessPinyin(QStringLiteral("中")), QStringLiteral("zhong"));
  EXPECT_EQ(tonelessPinyin(QStringLiteral("ABC")), QStringLiteral("abc"));
}

TEST(ErrorKinds, RawValuesAndJSON) {
  QStringList names;
  for (ErrorKind k : allErrorKinds()) {
    names << toString(k);
    EXPECT_EQ(errorKindFromString(toString(k)), k);
  }
  // Fixes the spelling and order of the names, which also appear in the JSON.
  EXPECT_EQ(names, QStringList({"homophone", "nearHomophone", "deDiDe", "digit", "latin", "otherSubstitution",
                                "deletion", "insertion"}));
  // Names are case-sensitive, and an unknown one gives an empty result instead of an exception.
  EXPECT_EQ(errorKindFromString(QStringLiteral("Homophone")), std::nullopt);

  const Difference d{ErrorKind::nearHomophone, "蓝", "南", 3};
  const nlohmann::ordered_json j = d;
  EXPECT_EQ(j.dump(), R"({"kind":"nearHomophone","reference":"蓝","hypothesis":"南","position":3})");
  EXPECT_EQ(nlohmann::json::parse(j.dump()).get<Difference>(), d);
  // An unknown kind, a missing position and a fractional one must be refused. The JSON library
  // would by itself cut 1.5 down to 1 when asked for an integer.
  for (const char* bad : {R"({"kind":"typo","reference":"","hypothesis":"","position":0})",
                          R"({"kind":"digit","reference":"","hypothesis":""})",
                          R"({"kind":"digit","reference":"","hypothesis":"","position":1.5})"}) {
    EXPECT_ANY_THROW(nlohmann::json::parse(bad).get<Difference>()) << bad;
  }
}

}  // namespace
}  // namespace vorlane::EvalMetrics
