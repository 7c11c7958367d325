/*
 * Turns a proofreading reply into edits of the sent lines, selects and equips the doubtful lines
 * for the audio review, and applies what that review returns. The functions keep no state between
 * calls: each works from its arguments and hands back a new value, except the one that rewrites
 * two fields of the report it is given. A line's position in the list ties them together, so a
 * change, a repaired line and a suspect name the same line until the re-cut, when the references
 * are mapped onto the new positions. Failures of the call are sorted separately, into those that
 * wait, those that retry and those that end the stage.
 */
#include "session/proofread_reply.h"

#include "core/pipeline.h"
#include "core/text_util.h"
#include "core/text_util_proofreading.h"
#include "core/text_util_revision.h"
#include "repair/asr_phonetic_candidate_generator.h"
#include "repair/lexical_repair.h"
#include "service/account_client.h"
#include "service/http_client_session.h"

#include <QNetworkReply>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vorlane {

ProofreadApplication applyProofreadReply(const QStringList& sent, const Translator::ProofreadResult& reply,
                                         bool mandarinOutput) {
  ProofreadApplication out;
  out.texts = sent;
  const QStringList& proofread = reply.sentences;
  const std::set<int> doubted(reply.suspectIndices.begin(), reply.suspectIndices.end());
  // The shorter list bounds the loop, so sent lines without a proofread counterpart keep their
  // text.
  const int count = int(std::min(sent.size(), proofread.size()));
  // The repeated-entity tests look at every line: answered for all at once.
  std::optional<std::vector<bool>> latin;
  // Both optionals are filled by the first line that reaches their test and reused by later ones,
  // so a reply settled by the earlier tests doesn't pay for them.
  std::optional<std::vector<bool>> homophone;
  for (int i = 0; i < count; ++i) {
    const QString& original = sent[i];
    const QString revision = TextUtil::removingTrailingSubtitlePunctuation(proofread[i]);
    if (revision.isEmpty() || revision == original) continue;
    const bool cantoneseAttempt = TextUtil::isCantoneseNormalizationAttempt(original, revision);

    bool taken = false;
    const bool textOnly = TextUtil::isTextOnlyProofreadRevision(original, revision);
    // With mandarinOutput false, a text-only revision that normalizes Cantonese is refused here
    // and can still pass through the negation and entity tests below; failing those, it goes to
    // repair.
    if (textOnly && (!cantoneseAttempt || mandarinOutput)) taken = true;
    else if (!textOnly && !cantoneseAttempt && LexicalRepair::isSoundPreservingRevision(original, revision))
      taken = true;
    else if (doubted.count(i) && TextUtil::isSingleNegationRestoration(original, revision)) taken = true;
    else if ((latin ? *latin : *(latin = TextUtil::repeatedLatinEntityNormalizations(sent, proofread)))[size_t(i)])
      taken = true;
    else if ((homophone ? *homophone
                        : *(homophone = TextUtil::repeatedHomophoneEntityNormalizations(sent, proofread)))[size_t(i)])
      taken = true;
    else if (mandarinOutput && TextUtil::isCantoneseToMandarinRevision(original, revision)) taken = true;

    // A taken revision replaces the whole line and skips repair, so its line isn't reported as
    // repaired.
    if (taken) {
      out.changes.push_back({i, original, revision});
      out.texts[i] = revision;
      continue;
    }
    // The text is still the original here. A repair becomes the starting point of the
    // substitutions below, so one line can yield two changes, the second starting from the first
    // one's result.
    if (const auto repaired = LexicalRepair::repair(out.texts[i], revision)) {
      out.changes.push_back({i, out.texts[i], *repaired});
      out.texts[i] = *repaired;
    }
    if (!cantoneseAttempt) {
      if (const auto substituted = LexicalRepair::soundPreservingSubstitutions(out.texts[i], revision)) {
        out.changes.push_back({i, out.texts[i], *substituted});
        out.texts[i] = *substituted;
      }
    }
    // Recorded even when neither step changed anything: a refused revision alone makes the line
    // doubtful.
    out.repairedLines.push_back(i);
  }
  return out;
}

std::set<int> reviewableSuspects(const std::set<int>& indices, const QStringList& texts) {
  std::set<int> kept;
  for (const int i : indices) {
    if (i < 0 || i >= texts.size()) continue;
    if (Pipeline::containsNumericRisk(texts[i]) || !ASRPhoneticCandidateGenerator::reduplicationCandidates(texts[i], 8).isEmpty())
      kept.insert(i);
  }
  return kept;
}

std::vector<QStringList> reviewCandidateSentences(const QStringList& sentences, const QStringList& proofread,
                                                  const std::vector<QStringList>& candidates,
                                                  const std::set<int>& suspects) {
  const size_t n = size_t(sentences.size());
  // Lists are looked up by sentence position, so a set of another size can't be matched up: 4
  // lists for 5 sentences are dropped for 5 empty ones.
  std::vector<QStringList> lists = candidates.size() == n ? candidates : std::vector<QStringList>(n);
  for (const int i : suspects) {
    if (i < 0 || size_t(i) >= n) continue;
    QStringList seeds;
    if (i < proofread.size()) seeds.push_back(proofread[i]);
    seeds += lists[size_t(i)];
    // The check runs against the growing list, so a wording generated twice is added once.
    for (const QString& wording : ASRPhoneticCandidateGenerator::generate(sentences[i], seeds, 32))
      if (!lists[size_t(i)].contains(wording)) lists[size_t(i)].push_back(wording);
  }
  return lists;
}

AudioRevisionOutcome applyAudioRevisions(std::vector<SubtitleItem> items,
                                         const std::vector<WhisperRunner::SemanticAudioRevision>& revisions) {
  AudioRevisionOutcome out;
  for (const auto& revision : revisions) {
    const int i = revision.itemIndex;
    if (i < 0 || i >= int(items.size())) continue;
    const QString text = TextUtil::removingTrailingSubtitlePunctuation(revision.replacement);
    if (text.isEmpty() || text == items[size_t(i)].text) continue;
    // Tested against the items as already revised, so a neighbour changed earlier in this loop
    // counts with its new text.
    if (TextUtil::introducesAdjacentBoundaryDuplicate(items, i, text)) continue;
    out.changes.push_back({i, items[size_t(i)].text, text});
    items[size_t(i)].text = text;
    // Pushed together with the change, so both vectors have equal length and a caller may pair
    // them by index.
    out.revisedLines.push_back(i);
  }
  out.items = std::move(items);
  return out;
}

void reindexReport(PipelineQualityReport& report, const std::vector<int>& sourceIndices,
                   const std::set<int>& suspects, const std::vector<ContextualASRCorrector::Change>& corrections) {
  // With sourceIndices 0, 1, 1, 2 and suspect 1, the new suspects are 1 and 2, both pieces of the
  // old line. The result is ascending because j is.
  report.semanticSuspects.clear();
  for (size_t j = 0; j < sourceIndices.size(); ++j)
    if (suspects.count(sourceIndices[j])) report.semanticSuspects.push_back(int(j));
  report.semanticCorrections = ContextualASRCorrector::changesRestricted(corrections, sourceIndices);
}

// Rethrows the error to sort it by type, so the pointer must hold an exception.
ProofreadFailure classifyProofreadFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AccountClient::ClientError& e) {
    if (e.errorCase() != AccountClient::ClientError::Case::http) return ProofreadFailure::final;
    // A 409 without a true boolean flag falls through to the status list, which doesn't hold 409,
    // and ends as final.
    if (e.status() == 409 && e.reply() && e.reply()->is_object()) {
      const auto it = e.reply()->find("inProgress");
      if (it != e.reply()->end() && it->is_boolean() && it->get<bool>()) return ProofreadFailure::inProgress;
    }
    for (const int status : {408, 429, 500, 502, 503, 504})
      if (e.status() == status) return ProofreadFailure::transient;
  } catch (const TransportError& e) {
    // A time-out, a lost or refused connection, an unknown host or a
    // failed lookup, no network.
    switch (QNetworkReply::NetworkError(e.code())) {
      case QNetworkReply::TimeoutError:
      case QNetworkReply::OperationCanceledError:  // the transfer time-out; a cancel is a CancellationError
      case QNetworkReply::RemoteHostClosedError:
      case QNetworkReply::ConnectionRefusedError:
      case QNetworkReply::HostNotFoundError:
      case QNetworkReply::TemporaryNetworkFailureError:
      case QNetworkReply::NetworkSessionFailedError:
        return ProofreadFailure::transient;
      default:
        break;
    }
  } catch (...) {
  }
  // Reached by unlisted statuses, other network errors and exceptions of other types.
  return ProofreadFailure::final;
}

}  // namespace vorlane
