#pragma once

#include "core/timed_word.h"
#include "ui/workbench/subtitle_review_draft.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>
#include <vector>

namespace vorlane {

class ChineseSubtitleReviewView;

// Where a split puts the time boundary, from the recognised words: the two
// trimmed halves are aligned with the words' letters and digits; none when
// the words do not place the seam (too few matches, a seam at an edge).
// Returns (end of the left half, start of the right half).
std::optional<std::pair<double, double>> splitBoundaryFromWords(const QString& left, const QString& right,
                                                                const std::vector<TimedWord>& words, double start,
                                                                double end);

// The character index at which "split near the middle" cuts: just after the
// break mark nearest to `middle` (the earlier one on a tie), else `middle`.
int splitIndexNearMiddle(const QString& text, int middle);

// Two texts joined, with one space only where ASCII letters or digits meet.
QString joinedSubtitleText(const QString& first, const QString& second);

// The commands on one main-track line of a workbench (split, merge, move to
// a track) and the bindings of its row fields (text, times, translation).
// One per workbench, a child of it: `of` finds or makes it. Refusals beep
// through the workbench's beeper and change nothing. Main thread.
class SubtitleLineCommands : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("one per workbench, from SubtitleLineCommands::of")

 public:
  enum class TimeKey { start, end };
  Q_ENUM(TimeKey)

  static SubtitleLineCommands& of(ChineseSubtitleReviewView& view);
  ChineseSubtitleReviewView& view() const { return view_; }

  // Split and merge.
  void splitDraft(const QUuid& id, int utf16Offset);
  void splitDraftNearMiddle(const QUuid& id);
  void mergeWithPrevious(const QUuid& id);

  // Row fields.
  QString draftText(const QUuid& id) const;
  // Writes to one line less than 1 s apart, with no other edit between, are
  // one undo step: one burst of typing.
  // The id by value: a caller may name the line by its own draft's id, which the edit replaces.
  void setDraftText(const QString& text, QUuid id);
  double draftTime(const QUuid& id, TimeKey key) const;
  void setDraftTime(double seconds, const QUuid& id, TimeKey key);
  QString translationText(int row) const;
  void setTranslationText(const QString& text, int row);

  // Row menu.
  struct RowMenu {
    bool splitEnabled = false;
    bool mergeEnabled = false;
    std::vector<int> tracks;  // the overlay tracks offered, ascending
  };
  RowMenu rowMenuButton(const SubtitleReviewDraft& draft, int index) const;
  // The row's line alone, or the selection it belongs to.
  QSet<QUuid> commandTargets(const QUuid& id) const;
  void moveDrafts(const QSet<QUuid>& ids, int track);
  void moveToNewTrack(const QUuid& id);
  static constexpr int kMaxExtraTracks = 6;

  // The line whose per-character style panel is open.
  const std::optional<QUuid>& charStylePopoverID() const { return charStylePopoverID_; }
  void setCharStylePopoverID(std::optional<QUuid> id);

  // For QML: ids as strings.
  Q_INVOKABLE void split(const QString& id, int utf16Offset);
  Q_INVOKABLE void splitNearMiddle(const QString& id);
  Q_INVOKABLE void mergePrevious(const QString& id);
  Q_INVOKABLE QString textOf(const QString& id) const;
  Q_INVOKABLE void setText(const QString& id, const QString& text);
  Q_INVOKABLE double startOf(const QString& id) const;
  Q_INVOKABLE double endOf(const QString& id) const;
  Q_INVOKABLE void setStart(const QString& id, double seconds);
  Q_INVOKABLE void setEnd(const QString& id, double seconds);
  Q_INVOKABLE QString translationOf(int row) const;
  Q_INVOKABLE void setTranslation(int row, const QString& text);
  // {splitEnabled, mergeEnabled, tracks: [n…], trackTitles: ["字幕轨 n"…]}
  Q_INVOKABLE QVariantMap rowMenu(const QString& id, int index) const;
  Q_INVOKABLE void moveToTrack(const QString& id, int track);
  Q_INVOKABLE void moveToNewTrackFor(const QString& id);
  Q_INVOKABLE void deleteTargets(const QString& id);

 Q_SIGNALS:
  void charStylePopoverIDChanged();

 private:
  explicit SubtitleLineCommands(ChineseSubtitleReviewView& view);
  void beep() const;
  void bringPlayheadToLine(double start) const;
  void pointPreviewAt(int sourceIndex) const;

  ChineseSubtitleReviewView& view_;
  std::optional<QUuid> charStylePopoverID_;
};

}  // namespace vorlane
