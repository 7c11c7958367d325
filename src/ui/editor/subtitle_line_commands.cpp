/*
 * Carries out edits on the main-track subtitle lines of a workbench: splits, merges, moves to
 * overlay tracks, and writes to text, times and translations. The edits share a path: find the
 * draft by id or row, push an undo snapshot, change a copy of the drafts, hand it back with
 * setDrafts and stage the result to the session. Translations live in a separate session list
 * matched to the drafts by row, so an edit that adds or removes a line must change both. The free
 * functions choose where a split falls in the text and in time, and how two texts join.
 */
#include "ui/editor/subtitle_line_commands.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "session/project_session.h"
#include "ui/timeline/timing_boundary_links.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// Each half of a split keeps at least this long; a seam closer to an edge
// is not taken from the words.
constexpr double kEdge = 0.05;
// A pause shorter than this goes to the left half.
constexpr double kShortPause = 0.3;
// In seconds, and shared by both split commands and the row menu, so the menu enables a split by
// the same length test that splitDraft applies.
constexpr double kMinimumSplitLength = 0.4;
// A clock within a millisecond of the target counts as already there.
constexpr double kPlayheadSlack = 0.001;

// One scalar of a recognised word with its share of the word's time.
struct TimedUnit {
  char32_t scalar;
  double start;
  double end;
};

// Line text and recognised words both go through this, so a traditional character in one can match
// its simplified form in the other.
std::vector<char32_t> units(const QString& text) { return TextUtil::alignmentScalars(TextUtil::toSimplified(text)); }

// The character boundary at or before a UTF-16 offset, as (character index,
// UTF-16 offset).
std::pair<int, int> snapToCharacter(const QString& text, int offset) {
  // upper_bound finds the first boundary past the offset, and one step back is the last at or
  // before it. In "a😀b" the boundaries are 0, 1, 3, 4, so offset 2, inside the emoji, gives
  // character 1 at offset 1.
  const std::vector<int> boundaries = graphemeBoundaries(text);
  auto after = std::upper_bound(boundaries.begin(), boundaries.end(), offset);
  if (after == boundaries.begin()) return {0, 0};
  --after;
  return {static_cast<int>(after - boundaries.begin()), *after};
}

QString ascii() { return QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"); }

// The size test rejects a letter that carries a combining mark, since such a cluster is longer
// than one unit.
bool isAsciiAlphanumeric(const QString& character) {
  return character.size() == 1 && ascii().contains(character.front());
}

QUuid idFrom(const QString& text) { return QUuid::fromString(text); }

}  // namespace

// Spreads the words into timed scalars, aligns them with both halves by longest common
// subsequence, and reads the seam from the last match in the left half and the first in the right.
// On nullopt, splitDraft falls back to a proportional cut.
std::optional<std::pair<double, double>> splitBoundaryFromWords(const QString& left, const QString& right,
                                                                const std::vector<TimedWord>& words, double start,
                                                                double end) {
  std::vector<TimedUnit> timed;
  for (const TimedWord& word : words) {
    // Keeps words that overlap the line widened by kEdge on both sides, so a word just across the
    // edge still takes part.
    if (!(word.end > start - kEdge && word.start < end + kEdge)) continue;
    const std::vector<char32_t> scalars = units(word.text);
    if (scalars.empty()) continue;
    // A word's time is shared evenly: three scalars over 1.0 to 1.6 get 1.0–1.2, 1.2–1.4 and
    // 1.4–1.6.
    const double d = (word.end - word.start) / static_cast<double>(scalars.size());
    for (std::size_t j = 0; j < scalars.size(); ++j)
      timed.push_back({scalars[j], word.start + static_cast<double>(j) * d, word.start + static_cast<double>(j + 1) * d});
  }
  const std::vector<char32_t> a = units(left);
  const std::vector<char32_t> b = units(right);
  // A half made only of punctuation can leave no scalars here, and then there is nothing to align
  // it by.
  if (a.empty() || b.empty() || timed.size() < 2) return std::nullopt;

  std::vector<char32_t> text = a;
  text.insert(text.end(), b.begin(), b.end());
  const std::size_t n = text.size();
  const std::size_t m = timed.size();
  // Longest common subsequence, table filled from the ends.
  std::vector<int> table((n + 1) * (m + 1), 0);
  // at(p, q) is the best match count between text from p on and timed from q on. The extra row and
  // column stay zero, which lets the fill read p + 1 and q + 1 at the ends.
  auto at = [&](std::size_t p, std::size_t q) -> int& { return table[p * (m + 1) + q]; };
  for (std::size_t p = n; p-- > 0;)
    for (std::size_t q = m; q-- > 0;)
      at(p, q) = text[p] == timed[q].scalar ? at(p + 1, q + 1) + 1 : std::max(at(p + 1, q), at(p, q + 1));

  std::optional<std::size_t> lastLeft;
  std::optional<std::size_t> firstRight;
  std::size_t matched = 0;
  // Because the table counts from each position to the end, the alignment can be walked forwards.
  // On a mismatch the side whose skip keeps more matches advances; on a tie the text scalar is
  // skipped.
  for (std::size_t p = 0, q = 0; p < n && q < m;) {
    if (text[p] == timed[q].scalar) {
      ++matched;
      // The last left match is overwritten as the walk goes on, while the first right match is set
      // once. Since q only grows, the left match always comes earlier in `timed` than the right
      // one.
      if (p < a.size())
        lastLeft = q;
      else if (!firstRight)
        firstRight = q;
      ++p;
      ++q;
    } else if (at(p + 1, q) < at(p, q + 1)) {
      ++q;
    } else {
      ++p;
    }
  }
  // At least half of the scalars of both halves together must match: with 9 scalars, 4 matches are
  // refused and 5 pass.
  if (static_cast<double>(matched) < 0.5 * static_cast<double>(n)) return std::nullopt;
  if (!lastLeft || !firstRight) return std::nullopt;

  const double le = timed[*lastLeft].end;
  const double rs = timed[*firstRight].start;
  if (rs <= start + kEdge || le >= end - kEdge) return std::nullopt;
  double leftCandidate = le;
  double rightCandidate = rs;
  // Overlapping words meet halfway: a left end of 2.10 and a right start of 2.00 give 2.05 for
  // both. A gap from 2.0 to 2.2 closes at 2.2, while one from 2.0 to 2.5 is kept as a pause
  // between the two lines.
  if (le > rs) {
    leftCandidate = rightCandidate = (le + rs) / 2;
  } else if (rs - le < kShortPause) {
    leftCandidate = rightCandidate = rs;
  }
  // Both times stay at least kEdge inside the line, and the right half never starts before the
  // left one ends. The minimum length checked in splitDraft keeps this range from being empty.
  const double leftEnd = std::min(end - kEdge, std::max(leftCandidate, start + kEdge));
  const double rightStart = std::min(end - kEdge, std::max(rightCandidate, leftEnd));
  return std::make_pair(leftEnd, rightStart);
}

// Positions here are characters, not UTF-16 units. With middle 4 and marks at 2 and 6 both
// distances are 2; the strict comparison keeps the first, so the cut is 3 and the mark stays with
// the left half.
int splitIndexNearMiddle(const QString& text, int middle) {
  static const std::vector<char32_t> marks = unicodeScalars(QStringLiteral("，。！？；、,.!?; "));
  const QStringList characters = graphemeClusters(text);
  std::optional<int> best;
  int bestDistance = 0;
  for (int i = 0; i < characters.size(); ++i) {
    bool isMark = false;
    // A cluster counts as a mark if any of its scalars is one, so a mark followed by a variation
    // selector still qualifies.
    forEachScalar(characters[i], [&](char32_t scalar) {
      if (std::find(marks.begin(), marks.end(), scalar) != marks.end()) isMark = true;
    });
    if (!isMark) continue;
    const int distance = std::abs(i - middle);
    if (!best || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best ? *best + 1 : middle;
}

QString joinedSubtitleText(const QString& first, const QString& second) {
  // The lookups of the last and first character below need both texts to be non-empty.
  if (first.isEmpty() || second.isEmpty()) return first + second;
  const QStringList firstCharacters = graphemeClusters(first);
  const QString last = firstCharacters.back();
  const QString next = graphemeClusters(second).front();
  if (TextUtil::isWhitespaceCharacter(last) || TextUtil::isWhitespaceCharacter(next)) return first + second;
  // "hello" and "world" become "hello world", while "你好" and "ok" become "你好ok".
  if (isAsciiAlphanumeric(last) && isAsciiAlphanumeric(next)) return first + u' ' + second;
  return first + second;
}

// The constructor makes the object a child of the view, which is how the next call finds it and
// how it gets deleted along with the view.
SubtitleLineCommands& SubtitleLineCommands::of(ChineseSubtitleReviewView& view) {
  if (auto* existing = view.findChild<SubtitleLineCommands*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
  return *new SubtitleLineCommands(view);
}

SubtitleLineCommands::SubtitleLineCommands(ChineseSubtitleReviewView& view) : QObject(&view), view_(view) {}

void SubtitleLineCommands::setCharStylePopoverID(std::optional<QUuid> id) {
  if (charStylePopoverID_ == id) return;
  charStylePopoverID_ = id;
  Q_EMIT charStylePopoverIDChanged();
}

void SubtitleLineCommands::beep() const { view_.services().beeper->beep(); }

// The target is clamped before it is compared, so a start outside the player's range does not look
// like a difference. The seek is sent even when the clock needs no update.
void SubtitleLineCommands::bringPlayheadToLine(double start) const {
  SubtitleReviewAudioPlayer* player = view_.audioPlayer();
  const double target = player->clampedTime(start);
  if (std::abs(player->clock()->time() - target) > kPlayheadSlack) player->publishClockTime(target);
  player->seek(target);
}

void SubtitleLineCommands::pointPreviewAt(int sourceIndex) const {
  // The negative test has to come before the cast, which would turn -1 into a huge index.
  ProjectSession& session = view_.session();
  if (sourceIndex >= 0 && static_cast<std::size_t>(sourceIndex) < session.items().size() &&
      session.previewIndex() != sourceIndex)
    session.setPreviewIndex(sourceIndex);
}

void SubtitleLineCommands::splitDraft(const QUuid& id, int utf16Offset) {
  const std::optional<int> found = view_.indexOfDraft(id);
  if (!found) return beep();
  const int i = *found;
  // A copy, because the stored drafts are replaced further down while `text` still refers to this
  // line.
  const SubtitleReviewDraft line = view_.drafts()[i];
  const QString& text = line.text();
  const int characters = characterCount(text);
  if (characters < 2 || line.end() - line.start() < kMinimumSplitLength || utf16Offset <= 0 ||
      utf16Offset >= text.size())
    return beep();
  // An offset inside a character moves back to that character's start, which can be 0; hence the
  // second test on the caret.
  const auto [k, caret] = snapToCharacter(text, utf16Offset);
  if (caret <= 0) return beep();
  // The raw halves are kept beside the stripped ones because the style spans count characters in
  // the unstripped text.
  const QString rawLeft = text.left(caret);
  const QString rawRight = text.mid(caret);
  const QString left = TextUtil::strip(rawLeft);
  const QString right = TextUtil::strip(rawRight);
  if (left.isEmpty() || right.isEmpty()) return beep();

  // All refusals are above this point, so a refused split leaves no empty undo step.
  view_.pushUndoSnapshot(true, false);
  ProjectSession& session = view_.session();
  double leftEnd = 0;
  double rightStart = 0;
  if (const auto boundary = splitBoundaryFromWords(left, right, session.cachedWords, line.start(), line.end())) {
    std::tie(leftEnd, rightStart) = *boundary;
  } else {
    // Without a usable seam in the words, time is divided by character count: a line from 10 to 14
    // with 8 characters, cut after 2, splits at 11 with no gap.
    leftEnd = rightStart =
        line.start() + (line.end() - line.start()) * static_cast<double>(k) / static_cast<double>(std::max(characters, 1));
  }
  const QString leftText = TextUtil::subtitleDisplayText(left);
  const QString rightText = TextUtil::subtitleDisplayText(right);
  // The spans are first cut in the original character positions, then adjusted from the raw half
  // to the text that is stored, since stripping and display clean-up can shift them.
  std::vector<CharStyleSpan> leftSpans =
      CharStyleSpan::adjusting(CharStyleSpan::slice(line.charStyles(), 0, k), rawLeft, leftText);
  std::vector<CharStyleSpan> rightSpans =
      CharStyleSpan::adjusting(CharStyleSpan::slice(line.charStyles(), k, characters), rawRight, rightText);

  // The right half is a new draft with its own id; the left half keeps the old id and start. Both
  // keep the source index and the style override.
  SubtitleReviewDraft second(rightText, rightStart, line.end(), line.sourceIndex());
  second.setStyleOverride(line.styleOverride());
  second.setCharStyles(std::move(rightSpans));
  const QUuid secondID = second.id();

  SubtitleReviewDrafts drafts = view_.drafts();
  SubtitleReviewDraft& first = drafts[i];
  first.setCharStyles(std::move(leftSpans));
  first.setText(leftText);
  first.setEnd(leftEnd);
  // The old translation was made for the whole line. mergeWithPrevious compares this field with
  // the text to tell whether a translation is current, so it must not keep the old value.
  first.setTranslationSourceText(std::nullopt);
  drafts.insert(i + 1, std::move(second));
  view_.setDrafts(std::move(drafts));

  // An empty entry for the new line keeps later translations on their own rows. A list that ends
  // before this row needs no shift.
  if (std::optional<QStringList> english = session.english(); english && i < english->size()) {
    english->insert(i + 1, QString());
    session.setEnglish(std::move(english));
  }
  // The id is set last, so anything that reacts to it finds the flag and the cursor offset in
  // place.
  view_.setSuppressFocusSelection(true);
  view_.setFocusedSubtitleEditorCursorOffset(0);
  view_.setFocusedSubtitleEditorID(secondID);
  view_.stageDraftsToSession();
}

void SubtitleLineCommands::splitDraftNearMiddle(const QUuid& id) {
  const std::optional<int> found = view_.indexOfDraft(id);
  if (!found) return;
  const SubtitleReviewDraft& line = view_.drafts()[*found];
  const int characters = characterCount(line.text());
  // Returns without a beep here, unlike the same test in splitDraft.
  if (characters < 2 || line.end() - line.start() < kMinimumSplitLength) return;
  const int cut = splitIndexNearMiddle(line.text(), characters / 2);
  const std::vector<int> boundaries = graphemeBoundaries(line.text());
  // Turns the character index into the UTF-16 offset splitDraft expects. The boundaries include
  // both ends of the text, one more entry than there are characters, so an index equal to the
  // count is still valid.
  splitDraft(id, boundaries[std::clamp(cut, 0, characters)]);
}

void SubtitleLineCommands::mergeWithPrevious(const QUuid& id) {
  const std::optional<int> found = view_.indexOfDraft(id);
  if (!found || *found == 0) return beep();
  const int i = *found;
  const SubtitleReviewDraft line = view_.drafts()[i];
  const SubtitleReviewDraft previous = view_.drafts()[i - 1];
  const QUuid previousID = previous.id();
  // Counted in UTF-16 units, since it becomes the editor's cursor offset: the end of the previous
  // text.
  const int seam = static_cast<int>(previous.text().size());

  view_.pushUndoSnapshot(true, false);
  // The joined translation counts as current only if both parts were; one stale part makes the
  // whole stale.
  const bool bothCurrent = previous.translationSourceText() == previous.text() &&
                           line.translationSourceText() == line.text();
  const QString joined = joinedSubtitleText(previous.text(), line.text());
  const int joinedCount = characterCount(joined);
  // Taken from the joined length so that an inserted space is included. For "hello" and "world" it
  // is 11 - 5 = 6, and a span at 0 in the second text moves to 6, past the space.
  const int shift = joinedCount - characterCount(line.text());
  std::vector<CharStyleSpan> spans = previous.charStyles();
  for (CharStyleSpan span : line.charStyles()) {
    span.offset += shift;
    spans.push_back(std::move(span));
  }

  SubtitleReviewDrafts drafts = view_.drafts();
  SubtitleReviewDraft& merged = drafts[i - 1];
  merged.setCharStyles(CharStyleSpan::clamped(spans, joinedCount));
  merged.setText(joined);
  merged.setTranslationSourceText(bothCurrent ? std::optional<QString>(joined) : std::nullopt);
  // Lines may overlap: merging 1–5 with 2–4 must end at 5, not 4.
  merged.setEnd(std::max(previous.end(), line.end()));
  // Copied now because `merged` refers into `drafts`, which is changed and moved away next.
  const double mergedStart = merged.start();
  drafts.remove(i);
  view_.setDrafts(std::move(drafts));

  ProjectSession& session = view_.session();
  // Row i being present implies row i - 1 is too, so one test covers both reads.
  if (std::optional<QStringList> english = session.english(); english && i < english->size()) {
    (*english)[i - 1] = joinedSubtitleText(english->at(i - 1), english->at(i));
    english->removeAt(i);
    session.setEnglish(std::move(english));
  }
  view_.setSuppressFocusSelection(true);
  view_.setFocusedSubtitleEditorCursorOffset(seam);
  view_.setFocusedSubtitleEditorID(previousID);
  bringPlayheadToLine(mergedStart);
  view_.stageDraftsToSession();
}

QString SubtitleLineCommands::draftText(const QUuid& id) const {
  const std::optional<int> index = view_.indexOfDraft(id);
  return index ? view_.drafts()[*index].text() : QString();
}

void SubtitleLineCommands::setDraftText(const QString& text, QUuid id) {
  const std::optional<int> found = view_.indexOfDraft(id);
  // Writing back the same text must not create an undo step or move the selection.
  if (!found || view_.drafts()[*found].text() == text) return;
  // Whether the line was current is decided before the edit selects it.
  const bool wasCurrent = view_.currentDraftID() == id;
  view_.pushUndoSnapshot(true, false, QStringLiteral("text:") + id.toString());
  SubtitleReviewDrafts drafts = view_.drafts();
  SubtitleReviewDraft& line = drafts[*found];
  // Adjusting compares the old text with the new, so it has to run before setText overwrites the
  // old one.
  line.setCharStyles(CharStyleSpan::adjusting(line.charStyles(), line.text(), text));
  line.setText(text);
  const int sourceIndex = line.sourceIndex();
  const double start = line.start();
  view_.setDrafts(std::move(drafts));
  view_.setSelection({id}, view_.selectedSubtitleID());
  pointPreviewAt(sourceIndex);
  // While the current line is being typed into, the playhead stays where it is; only an edit to
  // another line brings it over.
  if (!wasCurrent) bringPlayheadToLine(start);
  // Changed text withdraws an earlier confirmation of the Chinese subtitles.
  if (view_.session().chineseConfirmed()) view_.session().setChineseConfirmed(false);
  view_.stageDraftsToSession();
}

// An unknown id reads as 0, which a caller cannot tell from a line that starts at 0.
double SubtitleLineCommands::draftTime(const QUuid& id, TimeKey key) const {
  const std::optional<int> index = view_.indexOfDraft(id);
  if (!index) return 0;
  const SubtitleReviewDraft& line = view_.drafts()[*index];
  return key == TimeKey::start ? line.start() : line.end();
}

void SubtitleLineCommands::setDraftTime(double seconds, const QUuid& id, TimeKey key) {
  const std::optional<int> found = view_.indexOfDraft(id);
  if (!found || draftTime(id, key) == seconds) return;
  view_.pushUndoSnapshot(true, false);
  view_.setSelection({id}, id);
  const bool start = key == TimeKey::start;
  // Only the edited edge is passed; the other is nullopt. The media duration is handed over as
  // well.
  SubtitleReviewDrafts drafts =
      retimeDraft(view_.drafts(), *found, start ? std::optional<double>(seconds) : std::nullopt,
                  start ? std::nullopt : std::optional<double>(seconds), view_.audioPlayer()->duration(),
                  SubtitleTimingBoundaryLinks{false, false});
  const SubtitleReviewDraft& line = drafts[*found];
  const int sourceIndex = line.sourceIndex();
  // Read from the retimed line and not from `seconds`, because an edit of the end also sends the
  // playhead to the line's start.
  const double newStart = line.start();
  view_.setDrafts(std::move(drafts));
  pointPreviewAt(sourceIndex);
  bringPlayheadToLine(newStart);
  view_.stageDraftsToSession();
}

QString SubtitleLineCommands::translationText(int row) const {
  const std::optional<QStringList>& english = view_.session().english();
  // The translation list can be absent or shorter than the drafts, so the row is checked against
  // the list itself.
  if (!english || row < 0 || row >= english->size()) return {};
  return english->at(row);
}

void SubtitleLineCommands::setTranslationText(const QString& text, int row) {
  ProjectSession& session = view_.session();
  std::optional<QStringList> english = session.english();
  if (!english || row < 0 || row >= english->size() || english->at(row) == text) return;
  view_.pushUndoSnapshot(false, false);
  (*english)[row] = text;
  session.setEnglish(std::move(english));
  // Records the text this translation was written for, which is what later marks it as current in
  // a merge. The translation list may have more rows than there are drafts, hence the test.
  if (row < view_.drafts().size()) {
    SubtitleReviewDrafts drafts = view_.drafts();
    drafts[row].setTranslationSourceText(drafts[row].text());
    view_.setDrafts(std::move(drafts));
  }
  view_.stageDraftsToSession();
}

SubtitleLineCommands::RowMenu SubtitleLineCommands::rowMenuButton(const SubtitleReviewDraft& draft, int index) const {
  RowMenu menu;
  menu.splitEnabled = characterCount(draft.text()) >= 2 && draft.end() - draft.start() >= kMinimumSplitLength;
  menu.mergeEnabled = index != 0;
  // Overlay tracks are numbered from 2: two extra tracks offer 2 and 3, and none leaves the list
  // empty.
  for (int track = 2; track <= view_.extraTrackCount() + 1; ++track) menu.tracks.push_back(track);
  return menu;
}

QSet<QUuid> SubtitleLineCommands::commandTargets(const QUuid& id) const {
  const QSet<QUuid>& selection = view_.selectedSubtitleIDs();
  return selection.contains(id) ? selection : QSet<QUuid>{id};
}

void SubtitleLineCommands::moveDrafts(const QSet<QUuid>& ids, int track) {
  // Collected by walking the drafts, since a QSet has no order; the overlays are then appended in
  // line order.
  SubtitleReviewDrafts moved;
  for (const SubtitleReviewDraft& draft : view_.drafts())
    if (ids.contains(draft.id())) moved.append(draft);
  // Moving every line is refused too, as it would leave the main track empty.
  if (moved.isEmpty() || moved.size() == view_.drafts().size()) return beep();

  view_.pushUndoSnapshot(true, false);
  ProjectSession& session = view_.session();
  // Drafts and translations are filtered in one call so that their rows still match afterwards.
  RemovedDrafts kept = removingDrafts(ids, view_.drafts(), session.english());
  view_.setDrafts(std::move(kept.drafts));
  if (session.english() != kept.translations) session.setEnglish(std::move(kept.translations));
  // The moved ids no longer name main-track lines, so they leave the selection.
  QSet<QUuid> selection = view_.selectedSubtitleIDs();
  selection.subtract(ids);
  view_.setSelection(std::move(selection), view_.selectedSubtitleID());

  SubtitleReviewDrafts overlays = view_.overlayDrafts();
  overlays.reserve(overlays.size() + moved.size());
  for (const SubtitleReviewDraft& line : std::as_const(moved)) {
    // The overlay is a new draft with no source index, shown by -1. Text, times and styling are
    // carried over, and the translation source text is not.
    SubtitleReviewDraft overlay(line.text(), line.start(), line.end(), -1);
    overlay.setStyleOverride(line.styleOverride());
    overlay.setCharStyles(line.charStyles());
    overlay.setTrack(track);
    overlays.append(std::move(overlay));
  }
  // Taken before the list is moved away. `moved` is not empty here, so there is a last element.
  const QUuid last = overlays.back().id();
  view_.setOverlayDrafts(std::move(overlays));
  view_.selectOverlayDraft(last);
  view_.setActiveTrack(track);
  view_.stageDraftsToSession();
}

void SubtitleLineCommands::moveToNewTrack(const QUuid& id) {
  if (view_.extraTrackCount() >= kMaxExtraTracks) return beep();
  view_.setExtraTrackCount(view_.extraTrackCount() + 1);
  // The count is read again after being raised: from 0 it becomes 1, and the new track is number
  // 2.
  moveDrafts(commandTargets(id), view_.extraTrackCount() + 1);
}

// These wrappers convert the string id and put the arguments in the order of the typed methods,
// some of which take the value first. A malformed id becomes a null QUuid and goes through the
// same lookup.
void SubtitleLineCommands::split(const QString& id, int utf16Offset) { splitDraft(idFrom(id), utf16Offset); }
void SubtitleLineCommands::splitNearMiddle(const QString& id) { splitDraftNearMiddle(idFrom(id)); }
void SubtitleLineCommands::mergePrevious(const QString& id) { mergeWithPrevious(idFrom(id)); }
QString SubtitleLineCommands::textOf(const QString& id) const { return draftText(idFrom(id)); }
void SubtitleLineCommands::setText(const QString& id, const QString& text) { setDraftText(text, idFrom(id)); }
double SubtitleLineCommands::startOf(const QString& id) const { return draftTime(idFrom(id), TimeKey::start); }
double SubtitleLineCommands::endOf(const QString& id) const { return draftTime(idFrom(id), TimeKey::end); }
void SubtitleLineCommands::setStart(const QString& id, double s) { setDraftTime(s, idFrom(id), TimeKey::start); }
void SubtitleLineCommands::setEnd(const QString& id, double s) { setDraftTime(s, idFrom(id), TimeKey::end); }
QString SubtitleLineCommands::translationOf(int row) const { return translationText(row); }
void SubtitleLineCommands::setTranslation(int row, const QString& text) { setTranslationText(text, row); }

QVariantMap SubtitleLineCommands::rowMenu(const QString& id, int index) const {
  const std::optional<int> found = view_.indexOfDraft(idFrom(id));
  // An unknown id gives an empty map with none of the keys, not a menu with everything disabled.
  if (!found) return {};
  const RowMenu menu = rowMenuButton(view_.drafts()[*found], index);
  // `tracks` and `titles` are filled together, so the same position in both describes the same
  // track.
  QVariantList tracks;
  QStringList titles;
  for (int track : menu.tracks) {
    tracks.append(track);
    titles.append(QStringLiteral("字幕轨 %1").arg(track));
  }
  return {{QStringLiteral("splitEnabled"), menu.splitEnabled},
          {QStringLiteral("mergeEnabled"), menu.mergeEnabled},
          {QStringLiteral("tracks"), tracks},
          {QStringLiteral("trackTitles"), titles}};
}

// Acting on a row inside the selection moves the whole selection; on a row outside it, only that
// row. deleteTargets picks its lines the same way.
void SubtitleLineCommands::moveToTrack(const QString& id, int track) { moveDrafts(commandTargets(idFrom(id)), track); }
void SubtitleLineCommands::moveToNewTrackFor(const QString& id) { moveToNewTrack(idFrom(id)); }
void SubtitleLineCommands::deleteTargets(const QString& id) { view_.deleteDrafts(commandTargets(idFrom(id))); }

}  // namespace vorlane
