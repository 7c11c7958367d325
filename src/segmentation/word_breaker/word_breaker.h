#pragma once

// The WordBreaker tests in one include.

#include "core/word_breaker_quantity.h"
#include "segmentation/word_breaker/evaluative_asides.h"
#include "segmentation/word_breaker/legal_boundary.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/phrase_cut_predicates.h"
#include "segmentation/word_breaker/semantic_boundaries.h"
#include "segmentation/word_breaker/semantic_cut_predicates.h"
#include "segmentation/word_breaker/word_boundaries.h"
