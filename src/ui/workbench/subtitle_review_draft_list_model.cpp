/*
 * Serves subtitle lines to views by role and turns each replacement list into row changes matched
 * by id. setDrafts has two paths. When the ids and their order agree, it swaps the list and
 * reports the rows whose fields differ. Otherwise it removes the rows whose id is gone, then walks
 * the target positions, moving and inserting until the rows equal the new list. The second path
 * needs ids that are unique within a list.
 */
#include "ui/workbench/subtitle_review_draft_list_model.h"

#include <QSet>

namespace vorlane {

int SubtitleReviewDraftListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent, being a row, has no children.
  return parent.isValid() ? 0 : count();
}

QVariant SubtitleReviewDraftListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const SubtitleReviewDraft& draft = rows_[index.row()];
  switch (role) {
    case IdRole:
      return draft.id().toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case TextRole:
      return draft.text();
    case StartRole:
      return draft.start();
    case EndRole:
      return draft.end();
    case SourceIndexRole:
      return draft.sourceIndex();
    case TrackRole:
      return draft.track();
    case HasStyleOverrideRole:
      return draft.styleOverride().has_value();
    default:
      return {};
  }
}

QHash<int, QByteArray> SubtitleReviewDraftListModel::roleNames() const {
  return {{IdRole, "draftId"},   {TextRole, "text"},   {StartRole, "start"},
          {EndRole, "end"},      {SourceIndexRole, "sourceIndex"}, {TrackRole, "track"},
          {HasStyleOverrideRole, "hasStyleOverride"}};
}

namespace {

bool sameIDsInOrder(const SubtitleReviewDrafts& a, const SubtitleReviewDrafts& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].id() != b[i].id()) return false;
  return true;
}

}  // namespace

void SubtitleReviewDraftListModel::setDrafts(const SubtitleReviewDrafts& next) {
  if (sameIDsInOrder(rows_, next)) {
    // Only data changed (an edit, a style): no id sets, and each run of
    // changed rows is one change.
    const SubtitleReviewDrafts previous = rows_;
    // Assigned before the signals, because views read the new values back through data() while
    // dataChanged is being delivered.
    rows_ = next;
    // The shared-fields test is a pointer comparison that spares untouched lines the
    // field-by-field one.
    const auto changed = [&](qsizetype r) { return !previous[r].sharesFieldsWith(next[r]) && !(previous[r] == next[r]); };
    for (int row = 0; row < count();) {
      if (!changed(row)) {
        ++row;
        continue;
      }
      int last = row;
      while (last + 1 < count() && changed(last + 1)) ++last;
      Q_EMIT dataChanged(index(row), index(last));
      row = last + 1;
    }
    return;
  }
  const int before = count();
  QSet<QUuid> kept;
  kept.reserve(next.size());
  for (const SubtitleReviewDraft& draft : next) kept.insert(draft.id());

  // Removals, as contiguous runs from the bottom.
  for (int row = count() - 1; row >= 0;) {
    if (kept.contains(rows_[row].id())) {
      --row;
      continue;
    }
    int first = row;
    while (first > 0 && !kept.contains(rows_[first - 1].id())) --first;
    // With rows A B C D and a new list D A, this removes rows 1 to 2 in one step; going upwards
    // keeps the lower row numbers valid.
    beginRemoveRows({}, first, row);
    rows_.remove(first, row - first + 1);
    endRemoveRows();
    row = first - 1;
  }

  // Then, position by position: the same line (data maybe changed), a line
  // further down (moved up here) or a run of new lines (inserted at once).
  QSet<QUuid> present;
  present.reserve(rows_.size());
  // Only ids that stay are left here, so a wanted id missing from this set belongs to a new line.
  for (const SubtitleReviewDraft& row : std::as_const(rows_)) present.insert(row.id());
  for (int position = 0; position < next.size(); ++position) {
    const SubtitleReviewDraft& wanted = next[position];
    if (position < count() && rows_[position].id() == wanted.id()) {
      // Worked out before the assignment, after which the two would always be equal.
      const bool changed = !rows_[position].sharesFieldsWith(wanted) && !(rows_[position] == wanted);
      rows_[position] = wanted;
      if (changed) {
        const QModelIndex at = index(position);
        Q_EMIT dataChanged(at, at);
      }
      continue;
    }
    if (present.contains(wanted.id())) {
      // Earlier positions already match the new list, so the line can only be further down and the
      // scan ends there.
      int found = position + 1;
      while (rows_[found].id() != wanted.id()) ++found;
      beginMoveRows({}, found, found, {}, position);
      rows_.move(found, position);
      endMoveRows();
      // Cancels the loop's increment. From A B C to C A B, one move of row 2 to 0 is enough; A and
      // B then match.
      --position;  // compare the data at this position again
      continue;
    }
    int last = position;
    while (last + 1 < next.size() && !present.contains(next[last + 1].id())) ++last;
    beginInsertRows({}, position, last);
    // Inserts placeholders with a throwaway id; the real lines replace them before endInsertRows
    // lets views read the rows.
    rows_.insert(position, last - position + 1, SubtitleReviewDraft());
    for (int row = position; row <= last; ++row) rows_[row] = next[row];
    endInsertRows();
    position = last;
  }
  if (count() != before) Q_EMIT countChanged();
}

}  // namespace vorlane
