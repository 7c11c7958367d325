#pragma once

// The session's decisions on a proofreading reply: which revisions are taken
// outright, which lines are repaired and doubted, which doubted lines the
// audio review hears again with which candidate wordings, and which failures
// of the call are worth another attempt. Pure; any thread.

#include "core/contextual_asr_corrector.h"
#include "core/subtitle_item.h"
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

// How a failed proofreading call goes on.
enum class ProofreadFailure {
  inProgress,  // 409 with "inProgress" true: wait and ask again, no attempt used
  transient,   // worth another attempt
  final,       // thrown on
};
ProofreadFailure classifyProofreadFailure(const std::exception_ptr& error);

}  // namespace vorlane
