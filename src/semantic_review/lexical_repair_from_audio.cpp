#include "semantic_review/lexical_repair_from_audio.h"

#include "repair/lexical_repair.h"

#include <QStringList>

namespace vorlane {

std::optional<QString> lexicalRepairFromAudio(const QString& current, const QString& audio) {
  const QStringList lc = LexicalRepair::alphanumericCharacters(current);
  const QStringList la = LexicalRepair::alphanumericCharacters(audio);
  const qsizetype n = lc.size();
  const qsizetype heard = la.size();
  if (n < 2 || heard == 0) return std::nullopt;
  QString candidate;
  if (heard == n) {
    candidate = la.join(QString());
  } else if (heard < n && n - heard <= 2) {
    // The decode lost one or two characters at the window's edges: take them
    // from the wording, in front or behind, whichever filling agrees most.
    int bestMatches = -1;
    for (qsizetype front = 0; front <= n - heard; ++front) {
      const QStringList filled = lc.mid(0, front) + la + lc.mid(front + heard);
      int matches = 0;
      for (qsizetype i = 0; i < n; ++i) matches += filled[i] == lc[i] ? 1 : 0;
      if (matches > bestMatches) {
        bestMatches = matches;
        candidate = filled.join(QString());
      }
    }
  } else {
    return std::nullopt;
  }
  return LexicalRepair::repair(current, candidate);
}

}  // namespace vorlane
