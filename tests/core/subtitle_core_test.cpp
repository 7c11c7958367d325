/*
 * Pins the version constant, so a bump must edit this expectation too.
 */
#include "core/subtitle_core.h"

#include <gtest/gtest.h>

TEST(SubtitleCore, Version) { EXPECT_EQ(vorlane::SubtitleCore::version, QStringLiteral("0.0.1")); }
