/*
 * Derives what a QML review list shows from the workbench it is given. Workbench, player and
 * session signals come in here and are either passed on as this object's own change signals or
 * sent through currentMayHaveChanged, which updates the current line and decides whether to ask
 * for a scroll. Row clicks travel the other way: an id string becomes a draft index, then calls on
 * the workbench. The workbench may be unset, in which case the queries give defaults and the
 * clicks do nothing.
 */
#include "ui/editor/review_list.h"

#include "session/project_session.h"

#include <QGuiApplication>

#include <limits>

namespace vorlane {

ReviewList::ReviewList(QObject* parent) : QObject(parent) {}

// A missing or non-positive dimension means there is no picture to place, hence listOnly. A
// 1080x1920 video offered 820 goes sideBySide and offered 819 is stacked; 1920x1080 or a square
// stays stacked at any width.
ReviewList::ColumnLayout ReviewList::columnLayout(const std::optional<MediaProbe::Info>& mediaInfo,
                                                  double offeredWidth) {
  if (!mediaInfo || !mediaInfo->width || !mediaInfo->height) return ColumnLayout::listOnly;
  const int width = *mediaInfo->width;
  const int height = *mediaInfo->height;
  if (width >= 1 && height > 0 && width < height && offeredWidth >= kSideBySideWidth) return ColumnLayout::sideBySide;
  if (width > 0 && height > 0) return ColumnLayout::stacked;
  return ColumnLayout::listOnly;
}

int ReviewList::layoutFor(double offeredWidth) const {
  return static_cast<int>(columnLayout(workbench_ ? workbench_->session().mediaInfo : std::nullopt, offeredWidth));
}

void ReviewList::setOfferedWidth(double width) {
  if (offeredWidth_ == width) return;
  offeredWidth_ = width;
  Q_EMIT columnLayoutChanged();
}

void ReviewList::setWorkbench(ChineseSubtitleReviewView* workbench) {
  if (workbench_ == workbench) return;
  // The old connections go first, or the previous workbench would keep driving this list.
  for (const auto& connection : std::as_const(connections_)) disconnect(connection);
  connections_.clear();
  workbench_ = workbench;
  if (workbench_) {
    auto changed = [this] { currentMayHaveChanged(); };
    // The revision has its own connection, made before `changed` on the same signal, so it is
    // bumped before the current line is worked out again.
    connections_ << connect(workbench_, &ChineseSubtitleReviewView::selectionChanged, this,
                            [this] {
                              ++selectionRevision_;
                              Q_EMIT selectionRevisionChanged();
                            })
                 << connect(workbench_, &ChineseSubtitleReviewView::selectionChanged, this, changed)
                 << connect(workbench_, &ChineseSubtitleReviewView::playheadCueIDChanged, this, changed)
                 << connect(workbench_, &ChineseSubtitleReviewView::draftsChanged, this, changed)
                 << connect(workbench_->audioPlayer(), &SubtitleReviewAudioPlayer::isPlayingChanged, this, changed);
    ProjectSession& session = workbench_->session();
    // showsBanner and editorMinimumHeight both notify through workbenchChanged, so report and
    // subtitle mode changes are forwarded to it.
    connections_ << connect(&session, &ProjectSession::reportChanged, this, &ReviewList::workbenchChanged)
                 << connect(&session, &ProjectSession::subtitleModeChanged, this, &ReviewList::workbenchChanged)
                 << connect(workbench_, &ChineseSubtitleReviewView::layoutChanged, this,
                            &ReviewList::columnLayoutChanged);
    // The list does not scroll when it is first shown.
    current_ = workbench_->currentDraftID();
  } else {
    current_.reset();
  }
  // The signals wait until current_ is set, so a binding that re-reads currentDraftId gets the new
  // workbench's line.
  Q_EMIT workbenchChanged();
  Q_EMIT currentDraftChanged();
  Q_EMIT columnLayoutChanged();
}

void ReviewList::setPointerOverSubtitleList(bool over) {
  if (pointerOver_ == over) return;
  pointerOver_ = over;
  Q_EMIT pointerChanged();
}

bool ReviewList::showsBanner() const {
  return workbench_ && workbench_->session().report() && workbench_->session().report()->semanticReviewFailed;
}

double ReviewList::editorMinimumHeight() const {
  return workbench_ && workbench_->session().subtitleMode() == ProjectSession::SubtitleMode::bilingual ? 50 : 24;
}

bool ReviewList::isSelected(const QString& id) const {
  return workbench_ && workbench_->selectedSubtitleIDs().contains(QUuid::fromString(id));
}

// Runs only from connections made in setWorkbench, which is why it uses workbench_ without a null
// test.
void ReviewList::currentMayHaveChanged() {
  std::optional<QUuid> next = workbench_->currentDraftID();
  // A current line that is gone names no row.
  if (next && !workbench_->indexOfDraft(*next)) next.reset();
  // Many signals lead here without moving the current line; stopping now keeps them from causing
  // repeated scrolls.
  if (next == current_) return;
  current_ = next;
  Q_EMIT currentDraftChanged();
  if (!current_) return;
  // While paused, a list under the pointer stays where the user has it. During playback it follows
  // the line regardless.
  if (pointerOver_ && !workbench_->audioPlayer()->isPlaying()) return;
  if (const std::optional<int> row = workbench_->indexOfDraft(*current_)) Q_EMIT scrollRequested(*row);
}

void ReviewList::tapRow(const QString& id, bool shift) {
  if (!workbench_) return;
  const QUuid line = QUuid::fromString(id);
  const std::optional<int> index = workbench_->indexOfDraft(line);
  if (!index) return;
  if (shift) return workbench_->selectRange(line);
  workbench_->setSelection({line}, workbench_->selectedSubtitleID());
  workbench_->focusMainTrackDraft(workbench_->drafts()[*index]);
}

void ReviewList::tapRowNow(const QString& id) {
  tapRow(id, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
}

// Looks for the nearest row on each side by its `index` property and stacks against the lower one
// if it exists. With rows 3, 7 and 9 present, row 8 goes right after 7; row 1 has no lower
// neighbour and goes before 3.
void ReviewList::keepInReadingOrder(QQuickItem* row) const {
  if (row == nullptr || row->parentItem() == nullptr) return;
  const QString kind = QStringLiteral("reviewRow-");
  const int index = row->property("index").toInt();
  QQuickItem* before = nullptr;
  QQuickItem* after = nullptr;
  int beforeIndex = -1;
  int afterIndex = std::numeric_limits<int>::max();
  for (QQuickItem* sibling : row->parentItem()->childItems()) {
    // The parent can hold items that are not rows; the object name prefix filters them out.
    if (sibling == row || !sibling->objectName().startsWith(kind)) continue;
    const int other = sibling->property("index").toInt();
    if (other < index && other > beforeIndex) {
      before = sibling;
      beforeIndex = other;
    } else if (other > index && other < afterIndex) {
      after = sibling;
      afterIndex = other;
    }
  }
  if (before != nullptr) row->stackAfter(before);
  else if (after != nullptr) row->stackBefore(after);
}

bool ReviewList::canPlay() const { return workbench_ && workbench_->audioPlayer()->hasMedia(); }

void ReviewList::playRow(const QString& id) {
  // canPlay also covers an unset workbench, so the dereferences below need no test of their own.
  if (!canPlay()) return;
  if (const std::optional<int> index = workbench_->indexOfDraft(QUuid::fromString(id)))
    workbench_->audioPlayer()->play(workbench_->drafts()[*index].start(), false);
}

}  // namespace vorlane
