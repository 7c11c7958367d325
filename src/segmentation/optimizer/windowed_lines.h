#pragma once

// Lines of a text too long to be judged as a whole (a script without
// punctuation is one sentence of any length): the text is cut window by
// window, so the work and memory grow with the text, not with its square.

#include "core/cancellation_token.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vorlane {
namespace SemanticBoundaryOptimizer {

// The lines of characters [from, to) of a text (0 <= from < to <= its count), in text order.
using WindowCut = std::function<QStringList(int from, int to)>;

// The lines of `text` by `cut`: a text of at most `window` characters is cut
// whole. A longer one is cut `window` characters at a time; of each window's
// lines those ending at least `margin` characters before the window's end
// are kept (the first line always), since the rules judged them with enough
// of the text after them, and the next window starts where the last kept
// line ends. `cut` is given windows trimmed of whitespace. Checks the token
// before each window and throws CancellationError when it is cancelled.
QStringList cutInWindows(const QString& text, int window, int margin, const WindowCut& cut,
                         const std::shared_ptr<CancellationToken>& cancel = nullptr);

}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane
