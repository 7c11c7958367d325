#pragma once

#include "core/char_style_span.h"
#include "core/fcpxml_style.h"
#include "core/subtitle_item.h"

#include <QList>
#include <QSet>
#include <QSharedDataPointer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace vorlane {

class ProjectSession;

// One editable line of the workbench, addressed by `id` (new at every load,
// never stored). A value: copies share their fields until one of them is
// written, so the undo history's snapshots hold only the lines that changed.
class SubtitleReviewDraft {
 public:
  // Main-track lines carry track 2; overlay lines their own (2 or more).
  static constexpr int kMainTrack = 2;

  // A line with a new id.
  SubtitleReviewDraft();
  SubtitleReviewDraft(QString text, double start, double end, int sourceIndex = -1);
  SubtitleReviewDraft(const SubtitleReviewDraft&);
  SubtitleReviewDraft& operator=(const SubtitleReviewDraft&);
  SubtitleReviewDraft(SubtitleReviewDraft&&) noexcept;
  SubtitleReviewDraft& operator=(SubtitleReviewDraft&&) noexcept;
  ~SubtitleReviewDraft();

  const QUuid& id() const;
  const QString& text() const;
  double start() const;
  double end() const;
  int sourceIndex() const;
  const std::optional<QString>& translationSourceText() const;
  const std::optional<FCPXMLGenerator::Style>& styleOverride() const;
  int track() const;
  const std::vector<CharStyleSpan>& charStyles() const;

  void setId(QUuid id);
  void setText(QString text);
  void setStart(double start);
  void setEnd(double end);
  void setSourceIndex(int sourceIndex);
  void setTranslationSourceText(std::optional<QString> text);
  void setStyleOverride(std::optional<FCPXMLGenerator::Style> style);
  void setTrack(int track);
  void setCharStyles(std::vector<CharStyleSpan> spans);

  // As staged: the fields of the line, spans limited to the text.
  SubtitleItem item(bool isOverlay) const;
  // item(false) of each line, in order.
  static std::vector<SubtitleItem> mainTrackItems(const QList<SubtitleReviewDraft>& drafts);
  // item(false).previewKey(), worked out once per set of fields.
  std::uint64_t previewKey() const;

  // Every field, id included.
  friend bool operator==(const SubtitleReviewDraft& a, const SubtitleReviewDraft& b);
  // True while the two share one set of fields (neither written since the copy).
  bool sharesFieldsWith(const SubtitleReviewDraft& other) const { return d_ == other.d_; }

 private:
  struct Data;
  QSharedDataPointer<Data> d_;
  // The fields for writing: this line's own copy, its derived values dropped.
  Data& edit();
  // The spans limited to the text, as staged.
  std::vector<CharStyleSpan> stagedCharStyles() const;
};

}  // namespace vorlane

// One shared pointer: lists move their lines as raw memory.
Q_DECLARE_TYPEINFO(vorlane::SubtitleReviewDraft, Q_RELOCATABLE_TYPE);

namespace vorlane {

using SubtitleReviewDrafts = QList<SubtitleReviewDraft>;

// The session's review fields when the workbench opened (and after each
// commit), put back when the review is discarded.
struct SubtitleReviewDiscardState {
  // Writes, in order, the review fields, the translations, the confirmation
  // and the overlay lines; the committed lines stay as they are.
  void restore(ProjectSession& session) const;

  std::optional<std::vector<SubtitleItem>> draftItems;
  std::optional<std::vector<int>> sourceIndices;
  std::optional<std::vector<std::optional<QString>>> translationSources;
  std::optional<QStringList> translations;
  bool chineseConfirmed = false;
  std::vector<SubtitleItem> overlayItems;
};

// The lines without those ids, and their translations re-indexed to the
// kept lines (missing entries as ""); absent translations stay absent.
struct RemovedDrafts {
  SubtitleReviewDrafts drafts;
  std::optional<QStringList> translations;
};
RemovedDrafts removingDrafts(const QSet<QUuid>& ids, const SubtitleReviewDrafts& drafts,
                             const std::optional<QStringList>& translations);

// The lines with `draft` inserted at `index` (limited to 0…count). With
// translations the new line is its own translation source and the
// translations, made exactly as long as the old lines (padded with "", surplus
// dropped), get "" at the same index; absent translations stay absent.
RemovedDrafts insertDraft(SubtitleReviewDraft draft, qsizetype index, SubtitleReviewDrafts drafts,
                          std::optional<QStringList> translations);

// Staged forms compared as the overlay sync does: text, exact times, track,
// own style and spans.
bool sameStagedItem(const SubtitleItem& a, const SubtitleItem& b);

}  // namespace vorlane
