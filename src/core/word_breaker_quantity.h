#pragma once

#include <QString>
#include <QStringList>

namespace vorlane {
namespace WordBreaker {

// Units that follow a count ("个", "位", ... "小时", "分钟"), in their order of use.
const QStringList& quantityUnits();
// Characters that make a count ("零" ... "九", "十", "百", "千", "万", "两", "几", "第").
const QStringList& numeralCharacters();

// The text ends in a number with a quantity unit (三个, 3天), in "倍" or in "个百分点".
bool hasQuantityComplementEnding(const QString& text);

}  // namespace WordBreaker
}  // namespace vorlane
