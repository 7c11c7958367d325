/*
 * Tells whether a text ends in a counted quantity, using two fixed lists: the units and the
 * characters a count is written with. The text must first end in a listed unit; then its last few
 * characters are searched for a numeral. Both lists are built on first use and shared by reference
 * afterwards.
 */
#include "core/word_breaker_quantity.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

namespace vorlane {
namespace WordBreaker {

const QStringList& quantityUnits() {
  static const QStringList list{QStringLiteral("个"), QStringLiteral("位"), QStringLiteral("名"),
                                QStringLiteral("人"), QStringLiteral("件"), QStringLiteral("次"),
                                QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("天"),
                                QStringLiteral("小时"), QStringLiteral("分钟")};
  return list;
}

const QStringList& numeralCharacters() {
  static const QStringList list{QStringLiteral("零"), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"),
                                QStringLiteral("八"), QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("百"),
                                QStringLiteral("千"), QStringLiteral("万"), QStringLiteral("两"), QStringLiteral("几"),
                                QStringLiteral("第")};
  return list;
}

bool hasQuantityComplementEnding(const QString& text) {
  const QString t = TextUtil::strip(text);
  // No numeral is looked for before these two endings.
  if (hasCharacterSuffix(t, QStringLiteral("倍")) || hasCharacterSuffix(t, QStringLiteral("个百分点"))) return true;
  bool hasUnit = false;
  for (const QString& unit : quantityUnits()) {
    if (hasCharacterSuffix(t, unit)) {
      hasUnit = true;
      break;  // later units are not tried
    }
  }
  if (!hasUnit) return false;
  const QStringList chars = graphemeClusters(t);
  // The window is the last eight clusters, unit included, so a numeral need not touch the unit:
  // 三大件 passes through 三. For shorter texts the start is clamped to 0, since size minus 8 is
  // negative.
  for (qsizetype i = std::max<qsizetype>(0, chars.size() - 8); i < chars.size(); ++i) {
    if (TextUtil::isNumericCharacter(chars.at(i)) || numeralCharacters().contains(chars.at(i))) return true;
  }
  return false;
}

}  // namespace WordBreaker
}  // namespace vorlane
