/*
 * Checks that a free-form title becomes a single path component: separators and control characters
 * turn into underscores, and names that cannot name a file give nothing or the caller's fallback.
 */
#include "core/file_name.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(FileNameComponent, SlashesAndControlCharactersBecomeUnderscoresAndDotNamesAreNoName) {
  struct Row {
    QString name;
    std::optional<QString> expected;
  };
  // Dots are kept, so "../../x" becomes ".._.._x", which holds no separator and can no longer
  // climb directories. "." and ".." on their own are refused, but "..." is an ordinary name.
  const Row rows[] = {
      {QStringLiteral("访谈 第一集"), QStringLiteral("访谈 第一集")},
      {QStringLiteral("../../x"), QStringLiteral(".._.._x")},
      {QStringLiteral("/etc/passwd"), QStringLiteral("_etc_passwd")},
      {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QStringLiteral("a_b")},
      {QStringLiteral("line\nbreak\ttab\x7f"), QStringLiteral("line_break_tab_")},
      {QStringLiteral("c1") + QChar(0x85), QStringLiteral("c1_")},
      {QStringLiteral("..."), QStringLiteral("...")},
      {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
      {QString(), std::nullopt},
      {QStringLiteral("."), std::nullopt},
      {QStringLiteral(".."), std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(fileNameComponent(row.name), row.expected) << row.name.toStdString();
    // The fallback replaces the result in just those rows where the one-argument form gives
    // nothing.
    EXPECT_EQ(fileNameComponent(row.name, QStringLiteral("字幕")), row.expected.value_or(QStringLiteral("字幕")));
  }
}

}  // namespace
}  // namespace vorlane
