/*
 * Checks that forwardNamedEntityTag hands the text slice to the handler for personal, place and
 * organization tags, skips it for nullopt, and returns true either way.
 */
#include "platform/language/name_type.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vorlane {
namespace {

TEST(NamedEntityFilter, ForwardsNamesOnlyAndAlwaysGoesOn) {
  const QString text = QStringLiteral("欧阳去北京");
  QStringList names;
  auto handler = [&](const QString& name) { names << name; };
  EXPECT_TRUE(forwardNamedEntityTag(NameType::personalName, QStringView(text).mid(0, 2), handler));
  EXPECT_TRUE(forwardNamedEntityTag(std::nullopt, QStringView(text).mid(2, 1), handler));
  EXPECT_TRUE(forwardNamedEntityTag(NameType::placeName, QStringView(text).mid(3, 2), handler));
  // The same slice as the call before, so 北京 must arrive twice.
  EXPECT_TRUE(forwardNamedEntityTag(NameType::organizationName, QStringView(text).mid(3, 2), handler));
  EXPECT_EQ(names, QStringList({"欧阳", "北京", "北京"}));
}

}  // namespace
}  // namespace vorlane
