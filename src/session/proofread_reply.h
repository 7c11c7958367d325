#pragma once

// The session's decisions on a proofreading reply: which revisions are taken
// outright, which lines are repaired and doubted, which doubted lines the
// audio review hears again with which candidate wordings, how its revisions
// land, how line references follow a re-cut, and which failures of the call
// are worth another attempt. Shared by the recognition run and the
// evaluation's review stages. Pure; any thread.

#include "core/contextual_asr_corrector.h"
#include "core/pipeline_types.h"
#include "core/subtitle_item.h"
#include "engines/whisper_runner.h"
#include "service/translator.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <set>
#include <vector>

namespace vorlane {

// What applying a reply does to the lines.
struct ProofreadApplication {
  QStringList texts;  // the new text of every line
  std::vector<ContextualASRCorrector::Change> changes;  // in the order made
  std::vector<int> repairedLines;  // lines repaired instead of taken, ascending
};

// Line by line: a revision (trailing subtitle punctuation removed) that is
// empty or unchanged does nothing; one the revision tests allow is taken
// outright; any other is merged through sound-preserving repair and its line
// doubted. `mandarinOutput`: Cantonese wording is turned into Mandarin.
// The reply holds one sentence per sent sentence.
ProofreadApplication applyProofreadReply(const QStringList& sent, const Translator::ProofreadResult& reply,
                                         bool mandarinOutput);

// The indices inside the lines whose text may hold a misheard number or
// offers a reduplication candidate (limit 8).
std::set<int> reviewableSuspects(const std::set<int>& indices, const QStringList& texts);

// One candidate list per sent sentence: the reply's lists when it has one
// per sentence (else empty ones), each suspect's extended by up to 32
// generated wordings (guided by its proofread sentence and its list) not
// yet in it.
std::vector<QStringList> reviewCandidateSentences(const QStringList& sentences, const QStringList& proofread,
                                                  const std::vector<QStringList>& candidates,
                                                  const std::set<int>& suspects);

// The audio review's revisions applied in order (a later one sees an
// earlier one's text): out-of-range lines, empty or unchanged texts and
// texts that would repeat a neighbour across the boundary are skipped.
struct AudioRevisionOutcome {
  std::vector<SubtitleItem> items;
  std::vector<ContextualASRCorrector::Change> changes;
  std::vector<int> revisedLines;  // the line of each change
};
AudioRevisionOutcome applyAudioRevisions(std::vector<SubtitleItem> items,
                                         const std::vector<WhisperRunner::SemanticAudioRevision>& revisions);

// The report's line references moved onto re-cut lines: the lines cut from
// a suspect are suspects; a correction moves to the first line cut from its
// line, or is dropped when none is.
void reindexReport(PipelineQualityReport& report, const std::vector<int>& sourceIndices,
                   const std::set<int>& suspects, const std::vector<ContextualASRCorrector::Change>& corrections);

// How a failed proofreading call goes on.
enum class ProofreadFailure {
  inProgress,  // 409 with "inProgress" true: wait and ask again, no attempt used
  transient,   // worth another attempt
  final,       // thrown on
};
ProofreadFailure classifyProofreadFailure(const std::exception_ptr& error);

}  // namespace vorlane
