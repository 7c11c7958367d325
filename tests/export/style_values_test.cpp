// What the writers rely on of the style values: an unset placement is not the
// same style as its default number, even where both export alike.

#include "core/fcpxml_style.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Style = FCPXMLGenerator::Style;

TEST(StyleValues, UnsetPlacementDiffersFromItsDefaultNumber) {
  Style placed;
  placed.posY = -520;
  EXPECT_NE(placed, Style());
  const nlohmann::json j = placed;
  EXPECT_EQ(j.at("posY"), -520);
  EXPECT_EQ(j.get<Style>(), placed);
  EXPECT_FALSE(nlohmann::json(Style()).contains("posY"));
  EXPECT_EQ(nlohmann::json::parse(R"({"maxW":null})").get<Style>().maxW, std::nullopt);
}

}  // namespace
}  // namespace vorlane
