#pragma once

// The text-rewriting rules of contextual correction. Each rule fixes a
// recognition error (a homophone, a lost reduplication, a phrase split over
// two lines, missing title marks) only where a cue in the same line, the
// next line or the whole transcript confirms the meaning. The rules are
// fixed data; many come as a simplified and a traditional twin.
//
// Every pass takes the items left by the previous one, changes only their
// text and reports each change. Contains / starts with / ends with are exact,
// case-sensitive comparisons; replacing a string replaces every
// non-overlapping occurrence, scanning from the start. All functions are
// pure and may run concurrently.

#include "core/contextual_asr_corrector.h"
#include "core/subtitle_item.h"

#include <QString>

#include <vector>

namespace vorlane::ContextualCorrectionRules {

// The items after one pass and the changes it made, in item order.
struct PassResult {
  std::vector<SubtitleItem> items;
  std::vector<ContextualASRCorrector::Change> changes;
};

// Twelve guarded phrase rules per line (爸爸妈 → 爸爸妈妈 when the line asks
// 错了吗, ...). An occurrence that is already part of the replacement is left
// alone. One change per rule that changed a line (whole texts).
PassResult applyPhraseTable(std::vector<SubtitleItem> items);

// Rules enabled by cue phrases anywhere in the transcript (the texts joined
// without separator), including the repair of a "Z" + "时代" split across two
// lines. One change per changed line (whole texts).
PassResult applyDocumentRules(std::vector<SubtitleItem> items);

// Four rules that may read the next line's text (as it was before this
// pass; empty after the last line). One change per changed line.
PassResult applyNeighbourRules(std::vector<SubtitleItem> items);

// Two titles enumerated before 的作者 are put inside one pair of title marks
// (其实红楼梦、西游记的作者 → 其实《红楼梦、西游记》的作者).
PassResult applyRegularExpressionRewrite(std::vector<SubtitleItem> items);

// A term found inside title or quotation marks in some line is marked the
// same way where it stands bare, when a cue word (这本书, 作者, 导演, ...)
// occurs in the transcript or the line. A title mark closed before the 的 of
// a longer known title is moved to the title's end.
PassResult propagateTitleMarks(std::vector<SubtitleItem> items);

// The first occurrence of the needle has, for one of the pairs 《》 「」 『』
// “”, the opening mark somewhere before it and the closing mark somewhere
// after it (not necessarily of the same title). False when the needle does
// not occur.
bool isEnclosedInQuoteMarks(const QString& needle, const QString& text);

}  // namespace vorlane::ContextualCorrectionRules
