// Whether one suspect line may change wording, and to what: only a wording the
// accurate decode of its audio supports, never one that only the text side
// (draft, proofreading candidates) or only the audio side proposes.

#include "semantic_review/evidence_arbitration.h"

#include "engines/whisper_runner.h"
#include "repair/asr_phonetic_candidate_generator.h"
#include "semantic_review/audio_reduplication.h"
#include "semantic_review/evidence_measures.h"
#include "semantic_review/review_comparison.h"
#include "semantic_review/strict_window_consensus.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vorlane {

// std::to_chars without a precision writes the shortest digits that read back as the same double,
// and leaves out the fraction of a whole number: 1.0 comes out as "1" and gets ".0" here. Infinity
// and NaN also lack a point, so the isfinite test keeps them from gaining one.
QString shortestDecimal(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
  if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
    text += QStringLiteral(".0");
  }
  return text;
}

namespace {

struct Chosen {
  QString text;
  double score = 0;
};

bool keepsDigitsAndNegations(const QString& a, const QString& b) {
  return decimalDigitScalars(a) == decimalDigitScalars(b) && negationCharacters(a) == negationCharacters(b);
}

// The divisor must not be zero. Both uses come after step 2, which has turned away current and raw
// wordings of fewer than two scalars.
double ratio(std::size_t part, std::size_t whole) { return static_cast<double>(part) / static_cast<double>(whole); }

// The sound forms phoneticSimilarity and toneSimilarity compare, made once per
// text that is compared with many candidates.
Scalars tonelessSound(const QString& text) { return comparisonScalars(tonelessLatinForm(text)); }
Scalars tonedSound(const QString& text) { return comparisonScalars(tonedLatinForm(text)); }

}  // namespace

std::optional<QString> WhisperRunner::bestEvidenceBackedSemanticCandidate(
    const QString& current, const QString& raw, const QString& audio, const QString& deepSeekDraft,
    const QStringList& semanticCandidates, double originalConfidence, double candidateConfidence,
    bool preferDeepSeekWording, const ReviewDiagnostic& diagnostic) {
  auto report = [&](const QString& reason, const QString& text) {
    if (diagnostic) diagnostic(reason, text);
  };
  const Scalars c = comparisonScalars(current);
  const Scalars r = comparisonScalars(raw);
  const Scalars a = comparisonScalars(audio);
  const Scalars d = comparisonScalars(deepSeekDraft);

  // 1. Confidence gate (a NaN is below).
  if (!(candidateConfidence >= 0.60)) {
    report(QStringLiteral("confidence_below_0.60"), audio);
    return std::nullopt;
  }
  // 2. Source validity.
  if (c.size() < 2 || r.size() < 2 || a.size() < 2 || isLowDiversity(a) ||
      introducesInstructionPhrase(audio, {current, raw})) {
    report(QStringLiteral("invalid_audio_or_source"), audio);
    return std::nullopt;
  }
  // 3. The window began one or two characters into the line.
  if (r.size() > a.size() && r.size() - a.size() <= 2) {
    // The sizes are unsigned, so the test that raw is longer has to come before the subtraction,
    // which would otherwise wrap round.
    const std::size_t dropped = r.size() - a.size();
    const int suffix = commonSuffixLength(a, d);
    // A decode of eight scalars must share its last seven with the draft, and one of three must
    // share all three. With two scalars the needed three cannot be reached, so this case never
    // applies.
    const int neededSuffix = a.size() > 3 ? static_cast<int>(a.size()) - 1 : 3;
    // The audio must be exactly raw without its first one or two scalars, and no proofreading
    // candidate may equal it; otherwise the line goes on to the ordinary steps.
    const bool boundary =
        std::equal(r.begin() + static_cast<long>(dropped), r.end(), a.begin()) && candidateConfidence >= 0.82 &&
        d != c && suffix >= neededSuffix &&
        std::none_of(semanticCandidates.begin(), semanticCandidates.end(),
                     [&](const QString& s) { return comparisonScalars(s) == a; }) &&
        keepsDigitsAndNegations(current, audio);
    if (boundary) {
      // Once the boundary case holds it settles the line either way, so the clipped audio never
      // enters the candidate list as a wording of its own.
      const std::optional<QString> restored = restoringDroppedLeadingCharacters(raw, audio, current);
      if (!restored) {
        report(QStringLiteral("boundary_prefix_trim_rejected"), audio);
        return std::nullopt;
      }
      if (comparisonScalars(*restored) == c) {
        report(QStringLiteral("boundary_prefix_only_no_revision"), *restored);
        return std::nullopt;
      }
      report(QStringLiteral("accepted_boundary_prefix_preserved"), *restored);
      return restored;
    }
  }
  // 4. A doubled word heard by a very confident decode.
  if (candidateConfidence >= 0.90) {
    if (std::optional<QString> doubled = audioReduplication(current, audio)) {
      report(QStringLiteral("accepted_audio_reduplication"), *doubled);
      return doubled;
    }
  }
  // 5. Text and audio both confirm the current wording.
  if (c != r && d == c && a == c) {
    // Only a current wording that already departs from raw ends here. If it still equals raw, the
    // proofreading candidates are tried even though draft and audio agree with it.
    report(QStringLiteral("current_confirmed_by_text_and_audio"), current);
    return std::nullopt;
  }

  // 6, 7. The candidates: draft, proofreading candidates, then the audio span when admitted.
  std::vector<ArbitrationCandidate> candidates;
  // The order of the list matters: the first of several equal forms is the one that is tested, and
  // the first of equal scores wins. The draft therefore goes in front.
  if (d != c) candidates.push_back({deepSeekDraft, 0, true});
  for (qsizetype i = 0; i < semanticCandidates.size(); ++i) {
    candidates.push_back({semanticCandidates[i], static_cast<int>(i), false});
  }
  {
    const double lengthRatio = c.empty() ? 0.0 : ratio(a.size(), c.size());
    const double similarity = phoneticSimilarity(current, audio);
    // The audio may compete only if the draft equals it or shares a new pair of neighbouring
    // scalars with it. For a current wording of 10 scalars, an audio of 16 (ratio 1.6) passes the
    // length test only when originalConfidence is below 0.5. A changed digit or negation needs
    // both higher confidence and closer sound.
    const bool admitted =
        a != c && !isLowDiversity(a) && !introducesInstructionPhrase(audio, {current}) && lengthRatio >= 0.55 &&
        lengthRatio <= (originalConfidence < 0.5 ? 1.85 : 1.55) &&
        (d == a || audioCorroboratesDraftEdit(current, audio, deepSeekDraft)) && similarity >= 0.32 &&
        (keepsDigitsAndNegations(current, audio) || (candidateConfidence >= 0.76 && similarity >= 0.5));
    if (admitted) {
      candidates.push_back({audio, 0, false});
    } else {
      // This drops the audio span alone; the draft and the proofreading candidates are still
      // judged against the audio below. It is also reported when the audio merely equals the
      // current wording.
      report(QStringLiteral("audio_consensus_rejected"), audio);
    }
  }
  // 8.
  if (candidates.empty()) {
    report(QStringLiteral("no_candidate_above_0.86"), QString());
    return std::nullopt;
  }

  // 9. Each candidate in turn.
  std::optional<QStringList> reduplications;
  // The list is made on first need and kept, since several candidates may ask for it and many
  // lines never do.
  auto isReduplicationOfCurrent = [&](const QString& text) {
    if (!reduplications) reduplications = ASRPhoneticCandidateGenerator::reduplicationCandidates(current, 8);
    return reduplications->contains(text);
  };
  const Scalars audioSound = tonelessSound(audio);
  const Scalars rawSound = tonelessSound(raw);
  const Scalars audioTone = tonedSound(audio);
  QSet<QString> seen;
  std::optional<Chosen> best;
  std::optional<Chosen> confirmedDraft;
  for (const ArbitrationCandidate& entry : candidates) {
    const QString t = TextUtil::strip(entry.text);
    const Scalars n = comparisonScalars(t);
    // 9.1 Validity; the seen test also records the form.
    const auto isRepeat = [&] {
      const QString key = scalarText(n);
      if (seen.contains(key)) return true;
      seen.insert(key);
      return false;
    };
    // The order of these tests decides what is recorded: forms that are too short or unchanged
    // stop before isRepeat, while one refused by a later test stays recorded. Forms are compared
    // by scalars, so an audio span that differs from the draft only in punctuation is skipped, and
    // the draft entry keeps its bonus.
    if (n.size() < 2 || n == c || isRepeat() || isLowDiversity(n) || introducesInstructionPhrase(t, {current, raw}) ||
        !hasBalancedBrackets(t)) {
      report(QStringLiteral("unchanged_duplicate_or_invalid"), t);
      continue;
    }
    // 9.2, 9.3 Exact audio support.
    const bool confirmed = entry.fromDraft && audioCoversDraftEdits(n, c, a);
    // Support means the same scalars as the audio, the same after numeral folding (三个 and 3个), a
    // known doubling that the audio holds, or draft edits that lie wholly inside a slightly
    // shorter audio.
    const bool supported = n == a || numeralFolded(n) == numeralFolded(a) ||
                           (isReduplicationOfCurrent(t) && audioHearsDoubledCharacter(t, audio)) || confirmed;
    if (!supported) {
      report(entry.fromDraft ? QStringLiteral("text_candidate_lacks_exact_audio_support")
                             : QStringLiteral("generated_candidate_lacks_exact_audio_support"),
             t);
      continue;
    }
    // 9.4 Length and distance against raw.
    const double rawRatio = ratio(n.size(), r.size());
    const int rawLength = static_cast<int>(r.size());
    // The measure is raw, not the current wording, so repeated revisions cannot drift away from
    // what was first recognised. For a raw of 10 scalars, 7 to 12 are allowed, or 13 when
    // originalConfidence is below 0.5, with at most 3 edits; a raw of 20 allows 4 edits.
    if (!(rawRatio >= 0.70 && rawRatio <= (originalConfidence < 0.5 ? 1.45 : 1.28) &&
          editDistance(r, n) <= (rawLength > 14 ? rawLength / 5 : 3))) {
      report(QStringLiteral("length_or_edit_distance"), t);
      continue;
    }
    // 9.5 Sound agreement.
    const Scalars sound = tonelessSound(t);
    const double ap = sequenceSimilarity(sound, audioSound);
    const double rp = sequenceSimilarity(sound, rawSound);
    const double tn = sequenceSimilarity(tonedSound(t), audioTone);
    // The toneless forms are compared with both audio and raw, the toned form with the audio alone
    // and under a slightly lower limit. Over 40 Latin letters, 5 edits give 0.875 and pass the
    // 0.86 limit, while 6 give 0.85 and fail.
    if (!(ap >= 0.86 && rp >= 0.86 && tn >= 0.82)) {
      report(QStringLiteral("phonetic audio=") + shortestDecimal(ap) + QStringLiteral(" raw=") + shortestDecimal(rp) +
                 QStringLiteral(" tone=") + shortestDecimal(tn),
             t);
      continue;
    }
    // 9.6 The wording: the current one with the candidate's proven part put in.
    const std::optional<QString> restored = restoringDroppedLeadingCharacters(raw, t, current);
    // Putting just the changed characters into the current wording keeps its punctuation and its
    // other differences from raw.
    const std::optional<QString> transplanted = transplantingSubstitutions(raw, t, current);
    QString chosen;
    // A candidate shorter than the current wording is not taken as it stands, because that would
    // delete characters without proof. One that is at least as long may be used whole when neither
    // alignment works.
    if (n.size() < c.size()) {
      if (!restored && !transplanted) {
        report(QStringLiteral("shorter_candidate_lacks_boundary_alignment"), t);
        continue;
      }
      chosen = restored ? *restored : *transplanted;
    } else {
      chosen = restored ? *restored : transplanted ? *transplanted : t;
    }
    // 9.7 Repetition.
    if (introducesAdjacentRepetition(c, r, comparisonScalars(chosen)) && !isReduplicationOfCurrent(t)) {
      report(QStringLiteral("candidate_introduces_adjacent_repetition"), chosen);
      continue;
    }
    // 9.8 Protected content.
    if (!keepsDigitsAndNegations(current, chosen) && comparisonScalars(chosen) != a) {
      report(QStringLiteral("protected_number_or_negation"), t);
      continue;
    }
    // 9.9 Score, summed in this order.
    const double coverage = changedSpanWordCoverage(raw, t);
    // Ranks 0 to 4 earn 0.03, 0.025, 0.02, 0.015 and 0.01, and later ranks stay at 0.01.
    const double rankBonus = std::max(0.03 - 0.005 * std::min(entry.rank, 4), 0.01);
    const double draftBonus = preferDeepSeekWording && entry.fromDraft ? 0.02 : 0.0;
    // Floating-point sums depend on their order, so reordering the terms could shift a tie or the
    // 0.86 limit. At the lowest passing sounds (0.86, 0.82, 0.86) with rank 0, coverage 0.5 gives
    // 0.857 and fails; the draft bonus lifts it to 0.877, and it passes.
    const double score = 0.3 * ap + 0.4 * tn + 0.1 * rp + 0.15 * coverage + rankBonus + draftBonus + 0.08;
    report(QStringLiteral("score=") + shortestDecimal(score), chosen);
    // 9.10 Bookkeeping: on equal scores the earlier entry stays.
    if (!best || score > best->score) best = Chosen{chosen, score};
    // Kept apart from best because a later entry may outscore the draft. Only one entry has
    // fromDraft set, so this is assigned at most once.
    if (confirmed) confirmedDraft = Chosen{chosen, score};
  }

  // 10. Final selection.
  if (confirmedDraft && confirmedDraft->score >= 0.86 && best &&
      comparisonScalars(best->text).size() < comparisonScalars(confirmedDraft->text).size()) {
    // A confirmed draft is one or two scalars longer than the audio, so the audio span can win on
    // score and still lose the line's edge characters. The longer draft is preferred then,
    // provided it reaches 0.86 itself.
    report(QStringLiteral("accepted_audio_confirmed_draft"), confirmedDraft->text);
    return confirmedDraft->text;
  }
  if (!best) {
    report(QStringLiteral("no_candidate_above_0.86"), QString());
    return std::nullopt;
  }
  if (best->score < 0.86) {
    report(QStringLiteral("no_candidate_above_0.86"), best->text);
    return std::nullopt;
  }
  if (comparisonScalars(best->text) != d) {
    // A winner other than the draft keeps only those substitutions that the draft makes too. If
    // none is left, the change rested on one side alone and is refused; if some are left, they are
    // returned in the current wording. Without a value from agreedSubstitutions the winner stands.
    const std::optional<QString> agreed = agreedSubstitutions(current, best->text, deepSeekDraft);
    if (agreed && *agreed != best->text) {
      if (comparisonScalars(*agreed) == c) {
        report(QStringLiteral("audio_only_rewrite_rejected"), best->text);
        return std::nullopt;
      }
      report(QStringLiteral("accepted_text_agreed_part"), *agreed);
      return agreed;
    }
  }
  report(QStringLiteral("accepted"), best->text);
  return best->text;
}

}  // namespace vorlane
