// Random UUIDs drawn in bulk: each a distinct version 4 UUID of the RFC 4122
// variant, as QUuid::createUuid makes them.

#include "core/random_uuids.h"

#include <gtest/gtest.h>

#include <QSet>

namespace vorlane {
namespace {

TEST(RandomUuids, DistinctVersionFourUuids) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5000}}) {
    const std::vector<QUuid> ids = randomUuids(count);
    ASSERT_EQ(ids.size(), count);
    QSet<QUuid> seen;
    for (const QUuid& id : ids) {
      EXPECT_FALSE(id.isNull());
      EXPECT_EQ(id.version(), QUuid::Random);
      EXPECT_EQ(id.variant(), QUuid::DCE);
      seen.insert(id);
    }
    EXPECT_EQ(static_cast<std::size_t>(seen.size()), count);
  }
  // Two draws share nothing either.
  const std::vector<QUuid> a = randomUuids(100);
  const std::vector<QUuid> b = randomUuids(100);
  const QSet<QUuid> first(a.begin(), a.end());
  for (const QUuid& id : b) EXPECT_FALSE(first.contains(id));
}

}  // namespace
}  // namespace vorlane
