#pragma once

namespace vorlane {

// How many Chinese characters one subtitle line may hold, from the video
// frame width and the Chinese font size of the style. Stateless.
struct LineMetrics {
  // The line budget, in characters.
  struct Budget {
    int target = 0;   // preferred line length, 5...20
    int hardMax = 0;  // longest line allowed, 6...30

    bool operator==(const Budget&) const = default;
  };

  // The reading ceiling that also caps hardMax.
  static constexpr int readingMax = 30;

  // width and zhSize in the same pixel units; a font size below 2 counts as 1.
  static Budget charBudget(int width, int zhSize);
};

}  // namespace vorlane
