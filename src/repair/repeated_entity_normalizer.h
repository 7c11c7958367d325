#pragma once

// The last pass of contextual correction: the transcript's own vocabulary
// (short all-Chinese lines and multi-character dictionary words) grouped by
// toneless pinyin rewrites stretches that sound like a known term but are no
// word themselves, and pairs of short lines that together sound like one.
// Where the case is not strong enough the line is only marked as a suspect.
// Digits, Chinese numerals and negations are never changed.
//
// Pure; positions and lengths count characters (grapheme clusters); "all
// CJK" means a non-empty string of U+4E00…U+9FFF scalars only.

#include "core/contextual_asr_corrector.h"
#include "core/subtitle_item.h"

#include <QString>

#include <vector>

namespace vorlane::RepeatedEntityNormalizer {

// Items (same count and order; a line merged into its predecessor keeps its
// times and has empty text), the changes (the replaced stretch and the term
// that replaced it) and the suspect indices, ascending.
ContextualASRCorrector::Result normalizeRepeatedEntities(std::vector<SubtitleItem> items);

// The Latin words of the text's toneless reading joined with "|" (王小明 →
// wang|xiao|ming); readings that differ only in tone share a key. Without
// the transform the lower-cased text's letter runs are used.
QString pinyinKey(const QString& text);

// The digits, Chinese numerals and negation characters of the text, in order.
QString protectedCharacters(const QString& text);

// The word tokenizer yields exactly one token, equal to the whole text.
bool isSingleWord(const QString& text);

}  // namespace vorlane::RepeatedEntityNormalizer
