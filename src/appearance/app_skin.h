#pragma once

#include <QString>

#include <optional>

namespace vorlane {

class UserDefaults;

// One of the application's visual skins. `mint` can be put in force from the
// menu but is read back as `business` at the next start.
class AppSkin {
 public:
  enum Value { mint, business, forest };

  constexpr AppSkin(Value value) : value_(value) {}  // NOLINT: a skin is its case
  constexpr Value value() const { return value_; }
  constexpr operator Value() const { return value_; }  // NOLINT: switch and compare like the enum

  QString rawValue() const;
  // Only the three raw values, exactly (case-sensitive).
  static std::optional<AppSkin> fromString(const QString& raw);

  // The skin in force for the whole process, read by every palette function.
  // The first read takes it from "uiSkin" of the standard user defaults
  // (exact raw value, else business); safe from any thread.
  static AppSkin current();
  // Written only by the skin controller.
  static void setCurrent(AppSkin skin);
  // Lets the next read of `current` read the user defaults again.
  static void forgetCurrentForTesting();

 private:
  Value value_;
};

}  // namespace vorlane
