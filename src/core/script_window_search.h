#pragma once

#include <cstddef>
#include <vector>

namespace vorlane {

// Finds, for each script sentence in turn, the stretch of the recognised
// scalar stream that agrees best with it position by position, near where the
// sentence is expected. The strict aligner and the script coverage report
// share this search so that both judge a script the same way.
//
// The expected position of a sentence is the share of script scalars before
// it, applied to the stream. The window reaches 20 scalars before the smaller
// of the cursor and that position and 3 * size + 60 beyond the larger. A
// candidate's score counts the equal positions, without shifting; the first
// highest score wins and a score of at least 0.85 * size ends the search. A
// ratio of at least 0.5 moves the cursor past the match.
struct ScriptWindowSearch {
  struct Match {
    int sentence = 0;  // index into the sentences passed in
    int position = 0;  // start of the best window in the stream
    int size = 0;      // scalars of the sentence (never 0)
    int matched = 0;   // equal positions of the best window

    double ratio() const { return static_cast<double>(matched) / size; }
  };

  // The candidate starts [first, stop) of a sentence of `size` scalars, with
  // `consumed` of the script's `total` scalars before it, over a stream of
  // `streamSize` scalars whose search cursor stands at `cursor`. stop is
  // always above first.
  struct Candidates {
    long long first = 0;
    long long stop = 1;
  };
  static Candidates candidates(long long consumed, long long total, long long cursor, long long size,
                               long long streamSize);

  // One match per sentence that has scalars, in sentence order; sentences
  // without scalars are skipped. An empty stream gives no matches.
  static std::vector<Match> run(const std::vector<std::vector<char32_t>>& sentences,
                                const std::vector<char32_t>& stream);

  // Equal positions of `sentence` laid on `stream` from `position` on
  // (0 when the window starts at or past the end of the stream).
  static int score(const std::vector<char32_t>& sentence, const std::vector<char32_t>& stream,
                   std::size_t position);
};

}  // namespace vorlane
