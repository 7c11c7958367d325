/*
 * Implements a subtitle line as a value whose copies share their fields until one of them is
 * written. Every setter goes through edit(), which separates the draft from its copies and drops
 * the cached preview key. Drafts become SubtitleItems for staging, with their character styles
 * limited to the length of the text. The free functions remove or insert lines and keep an
 * optional list of translations parallel to the drafts by position.
 */
#include "ui/workbench/subtitle_review_draft.h"

#include "platform/transform/characters.h"

#include <algorithm>
#include <cstring>

#include <QRandomGenerator>

namespace vorlane {

namespace {

// A random (version 4) id from the seeded generator: the system's random
// source, which QUuid::createUuid reads, costs microseconds per id, and a
// workbench makes thousands at a load or a commit.
QUuid newDraftID() {
  quint32 words[4];
  QRandomGenerator::global()->fillRange(words);
  uchar tail[8];
  std::memcpy(tail, &words[2], sizeof tail);
  // Keeps twelve random bits and puts the version in the top four: 0xabcd becomes 0x4bcd.
  const auto version = static_cast<ushort>((words[1] & 0x0fffu) | 0x4000u);
  // The top two bits become binary 10, the variant of a standard UUID: 0xff becomes 0xbf.
  tail[0] = static_cast<uchar>((tail[0] & 0x3fu) | 0x80u);
  return QUuid(words[0], static_cast<ushort>(words[1] >> 16), version, tail[0], tail[1], tail[2], tail[3], tail[4],
               tail[5], tail[6], tail[7]);
}

}  // namespace

struct SubtitleReviewDraft::Data : QSharedData {
  // Values worked out from the fields on first use. Drafts live on the main
  // thread, so a lazy fill needs no lock; a copy of the fields starts
  // without them, and every write drops them.
  struct Derived {
    std::optional<std::uint64_t> previewKey;

    Derived() = default;
    Derived(const Derived&) {}
    Derived& operator=(const Derived&) {
      previewKey.reset();
      return *this;
    }
  };

  // Drawn only for newly built fields. The copy made when a shared draft is written keeps the id,
  // so an edited copy still counts as the same line until setId is called.
  QUuid id = newDraftID();
  QString text;
  double start = 0;
  double end = 0;
  int sourceIndex = -1;
  std::optional<QString> translationSourceText;
  std::optional<FCPXMLGenerator::Style> styleOverride;
  int track = kMainTrack;
  std::vector<CharStyleSpan> charStyles;
  mutable Derived derived;
};

SubtitleReviewDraft::SubtitleReviewDraft() : d_(new Data) {}

SubtitleReviewDraft::SubtitleReviewDraft(QString text, double start, double end, int sourceIndex) : d_(new Data) {
  d_->text = std::move(text);
  d_->start = start;
  d_->end = end;
  d_->sourceIndex = sourceIndex;
}

// Defaulted here and not where the class is declared, because copying and destroying the fields
// needs Data to be complete.
SubtitleReviewDraft::SubtitleReviewDraft(const SubtitleReviewDraft&) = default;
SubtitleReviewDraft& SubtitleReviewDraft::operator=(const SubtitleReviewDraft&) = default;
SubtitleReviewDraft::SubtitleReviewDraft(SubtitleReviewDraft&&) noexcept = default;
SubtitleReviewDraft& SubtitleReviewDraft::operator=(SubtitleReviewDraft&&) noexcept = default;
SubtitleReviewDraft::~SubtitleReviewDraft() = default;

const QUuid& SubtitleReviewDraft::id() const { return d_->id; }
const QString& SubtitleReviewDraft::text() const { return d_->text; }
double SubtitleReviewDraft::start() const { return d_->start; }
double SubtitleReviewDraft::end() const { return d_->end; }
int SubtitleReviewDraft::sourceIndex() const { return d_->sourceIndex; }
const std::optional<QString>& SubtitleReviewDraft::translationSourceText() const { return d_->translationSourceText; }
const std::optional<FCPXMLGenerator::Style>& SubtitleReviewDraft::styleOverride() const { return d_->styleOverride; }
int SubtitleReviewDraft::track() const { return d_->track; }
const std::vector<CharStyleSpan>& SubtitleReviewDraft::charStyles() const { return d_->charStyles; }

SubtitleReviewDraft::Data& SubtitleReviewDraft::edit() {
  Data& d = *d_;  // detaches when shared
  // A draft that shares its fields with no other is written in place, without a copy that would
  // start with no key, so the key has to be dropped here. A write that bypassed edit() would leave
  // previewKey() answering for the old fields.
  d.derived = {};
  return d;
}

// None of the setters compares first: writing an equal value still detaches a shared draft and
// costs it its cached key. Callers that touch many lines do well to test for a change themselves.
void SubtitleReviewDraft::setId(QUuid id) { edit().id = id; }
void SubtitleReviewDraft::setText(QString text) { edit().text = std::move(text); }
void SubtitleReviewDraft::setStart(double start) { edit().start = start; }
void SubtitleReviewDraft::setEnd(double end) { edit().end = end; }
void SubtitleReviewDraft::setSourceIndex(int sourceIndex) { edit().sourceIndex = sourceIndex; }
void SubtitleReviewDraft::setTranslationSourceText(std::optional<QString> text) {
  edit().translationSourceText = std::move(text);
}
void SubtitleReviewDraft::setStyleOverride(std::optional<FCPXMLGenerator::Style> style) {
  edit().styleOverride = std::move(style);
}
void SubtitleReviewDraft::setTrack(int track) { edit().track = track; }
void SubtitleReviewDraft::setCharStyles(std::vector<CharStyleSpan> spans) { edit().charStyles = std::move(spans); }

std::vector<CharStyleSpan> SubtitleReviewDraft::stagedCharStyles() const {
  // Without spans there is nothing to limit, and counting characters is
  // the dearest part of a staged line.
  const Data& d = *d_;
  // The limit is a count from characterCount, not the QString's size, which counts UTF-16 units.
  return d.charStyles.empty() ? std::vector<CharStyleSpan>()
                              : CharStyleSpan::clamped(d.charStyles, characterCount(d.text));
}

// The draft's own track is used only for an overlay item; otherwise the item is put on the main
// track whatever the draft says.
SubtitleItem SubtitleReviewDraft::item(bool isOverlay) const {
  const Data& d = *d_;
  return SubtitleItem(d.text, d.start, d.end, d.styleOverride, isOverlay, isOverlay ? d.track : kMainTrack,
                      stagedCharStyles());
}

std::vector<SubtitleItem> SubtitleReviewDraft::mainTrackItems(const QList<SubtitleReviewDraft>& drafts) {
  // Built in place: a staged line is large, and thousands are staged per edit.
  std::vector<SubtitleItem> items;
  items.reserve(static_cast<std::size_t>(drafts.size()));
  for (const SubtitleReviewDraft& draft : drafts) {
    const Data& d = *draft.d_;
    // The same arguments as item(false) passes. The two have to stay in step, since previewKey()
    // is worked out from item(false) and should describe the line staged here.
    items.emplace_back(d.text, d.start, d.end, d.styleOverride, false, kMainTrack, draft.stagedCharStyles());
  }
  return items;
}

std::uint64_t SubtitleReviewDraft::previewKey() const {
  std::optional<std::uint64_t>& key = d_->derived.previewKey;
  // Reading through the const pointer does not detach, so the key is stored in the shared fields
  // and serves all copies until one is edited. It is always the key of the main-track form, also
  // for a draft on another track.
  if (!key) key = item(false).previewKey();
  return *key;
}

bool operator==(const SubtitleReviewDraft& a, const SubtitleReviewDraft& b) {
  if (a.d_ == b.d_) return true;
  const auto& x = *a.d_;
  const auto& y = *b.d_;
  // The cached key is left out, so a draft that has worked it out equals one that has not. The id
  // takes part: two lines with the same text and times but their own ids differ.
  return x.id == y.id && x.text == y.text && x.start == y.start && x.end == y.end &&
         x.sourceIndex == y.sourceIndex && x.translationSourceText == y.translationSourceText &&
         x.styleOverride == y.styleOverride && x.track == y.track && x.charStyles == y.charStyles;
}

RemovedDrafts removingDrafts(const QSet<QUuid>& ids, const SubtitleReviewDrafts& drafts,
                             const std::optional<QStringList>& translations) {
  RemovedDrafts result;
  // A given list yields a list even when no draft is left; without one the result has none either.
  if (translations) result.translations.emplace();
  result.drafts.reserve(drafts.size());
  for (qsizetype position = 0; position < drafts.size(); ++position) {
    const SubtitleReviewDraft& draft = drafts[position];
    if (ids.contains(draft.id())) continue;
    result.drafts.append(draft);
    // A list that is too short is filled up with empty strings: drafts a, b, c with the single
    // translation A, less b, give A and an empty string. Translations beyond the last draft are
    // dropped.
    if (translations)
      result.translations->append(position < translations->size() ? translations->at(position) : QString());
  }
  return result;
}

RemovedDrafts insertDraft(SubtitleReviewDraft draft, qsizetype index, SubtitleReviewDrafts drafts,
                          std::optional<QStringList> translations) {
  // With three lines, an index of 9 appends and one of -1 inserts at the front.
  index = std::clamp<qsizetype>(index, 0, drafts.size());
  RemovedDrafts result;
  if (translations) {
    draft.setTranslationSourceText(draft.text());
    QStringList& parallel = *translations;
    // The list is brought to the drafts' length before either insertion, so that one index fits
    // both. With three drafts, one translation and index 2, it is padded to three and the
    // insertion makes four, as many as the drafts then have.
    if (parallel.size() > drafts.size()) parallel.resize(drafts.size());
    while (parallel.size() < drafts.size()) parallel.append(QString());
    parallel.insert(index, QString());
    result.translations = std::move(translations);
  } else {
    draft.setTranslationSourceText(std::nullopt);
  }
  drafts.insert(index, std::move(draft));
  result.drafts = std::move(drafts);
  return result;
}

// No draft id takes part, so two different lines with equal values count as the same; nor does the
// overlay flag passed when an item is built.
bool sameStagedItem(const SubtitleItem& a, const SubtitleItem& b) {
  return a.text == b.text && a.start == b.start && a.end == b.end && a.track == b.track &&
         a.styleOverride == b.styleOverride && a.charStyles == b.charStyles;
}

}  // namespace vorlane
