#pragma once

#include "core/error.h"
#include "core/subtitle_item.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlane {

// Reads an SRT or WebVTT file's text into subtitle items, splitting a cue
// whose lines change script once into the Chinese text and a translation.
struct SubtitleFileImporter {
  struct Result {
    std::vector<SubtitleItem> items;
    // One entry per item (empty when the cue had none); absent unless at
    // least one entry is non-empty.
    std::optional<QStringList> translations;
  };

  class ImportError : public Error {
   public:
    enum class Case { invalidCue, nonIncreasingStart, empty };
    static ImportError invalidCue(int block);
    static ImportError nonIncreasingStart(int cue);
    static ImportError empty();

    Case errorCase() const noexcept { return case_; }
    // The block (invalidCue) or cue (nonIncreasingStart) number; 0 for empty.
    int number() const noexcept { return number_; }

   private:
    ImportError(Case c, int number, std::string name, QString message);
    Case case_;
    int number_;
  };

  enum class Language { chinese, other, ambiguous };

  // Throws ImportError on the first bad block, or when no cue is accepted.
  static Result parse(const QString& text);

  // One side of a timing line: its first word, "MM:SS.fff" taken as
  // "00:MM:SS.fff", read as a timecode at 25 fps.
  static std::optional<double> cueTime(const QString& side);
  // The same, of a side read in place from a longer text.
  static std::optional<double> cueTimeOf(QStringView side);
  // Han without other letters, letters without Han, or neither/both.
  static Language language(const QString& line);
};

}  // namespace vorlane
