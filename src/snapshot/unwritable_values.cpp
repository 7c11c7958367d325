/*
 * Repairs a workspace snapshot in place so that its numbers are finite and its dates valid, and
 * lists where it had to change something. Control descends from each session through its nested
 * records; every level that needs a name pushes a segment onto one shared path stack and pops it
 * on leaving. The leaf checks replace a bad value and then have the path spelled out from that
 * stack, so the enclosing scopes must still be open at that moment. Good values cost no string
 * building.
 */
#include "snapshot/unwritable_values.h"

#include <QTimeZone>

#include <cmath>

namespace vorlane {

namespace {

using FontColor = FCPXMLGenerator::FontColor;

// Walks the records keeping the path as plain segments, so a path is only
// spelled out for a value that has to be replaced.
class Walker {
 public:
  // Paths in the order the values were visited.
  std::vector<std::string> replaced;

  // Pops on every exit, early returns included. It must be a named local: an unnamed temporary
  // would pop its segment before the fields below it are checked.
  struct Scope {
    Walker& w;
    Scope(Walker& w, const char* key, size_t index = npos) : w(w) { w.path_.push_back({key, index}); }
    ~Scope() { w.path_.pop_back(); }
  };

  void required(double& value, const char* key) {
    if (std::isfinite(value)) return;
    value = 0;
    note(key);
  }

  // An absent value is already writable, so it stays absent and is not reported.
  void optional(std::optional<double>& value, const char* key) {
    if (!value || std::isfinite(*value)) return;
    value.reset();
    note(key);
  }

  void required(QDateTime& date, const char* key) {
    if (date.isValid()) return;
    date = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    note(key);
  }

  void optional(std::optional<QDateTime>& date, const char* key) {
    if (!date || date->isValid()) return;
    date.reset();
    note(key);
  }

  // Channels are judged one by one: (NaN, 0.5, 0.2, 1) becomes (0, 0.5, 0.2, 1), with only red
  // reported.
  void colour(FontColor& c, const char* key) {
    Scope s(*this, key);
    required(c.red, "red");
    required(c.green, "green");
    required(c.blue, "blue");
    required(c.alpha, "alpha");
  }

  void colour(std::optional<FontColor>& c, const char* key) {
    if (c) colour(*c, key);
  }

  // Opens no scope itself, so the caller must have pushed the name of the record that holds the
  // style.
  void style(FCPXMLGenerator::Style& st) {
    colour(st.zhColor, "zhColor");
    colour(st.enColor, "enColor");
    colour(st.zhStrokeColor, "zhStrokeColor");
    colour(st.enStrokeColor, "enStrokeColor");
    colour(st.backgroundColor, "backgroundColor");
    colour(st.glowColor, "glowColor");
  }

  void items(std::vector<SubtitleItem>& list, const char* key) {
    for (size_t i = 0; i < list.size(); ++i) {
      SubtitleItem& item = list[i];
      Scope s(*this, key, i);
      required(item.start, "start");
      required(item.end, "end");
      if (item.styleOverride) {
        // Ends with this block, so the character styles below are reported beside the override,
        // not inside it.
        Scope o(*this, "styleOverride");
        style(*item.styleOverride);
      }
      for (size_t k = 0; k < item.charStyles.size(); ++k) {
        CharStyleSpan& span = item.charStyles[k];
        Scope c(*this, "charStyles", k);
        optional(span.sizeScale, "sizeScale");
        colour(span.color, "color");
        colour(span.strokeColor, "strokeColor");
        colour(span.glowColor, "glowColor");
      }
    }
  }

  void items(std::optional<std::vector<SubtitleItem>>& list, const char* key) {
    if (list) items(*list, key);
  }

  void words(std::vector<TimedWord>& list, const char* key) {
    for (size_t i = 0; i < list.size(); ++i) {
      Scope s(*this, key, i);
      required(list[i].start, "start");
      required(list[i].end, "end");
      optional(list[i].confidence, "confidence");
    }
  }

  void mediaInfo(ProjectMediaInfoSnapshot& info, const char* key) {
    Scope s(*this, key);
    required(info.duration, "duration");
    optional(info.fps, "fps");
  }

  void report(ProjectQualityReportSnapshot& r, const char* key) {
    Scope s(*this, key);
    required(r.anchorRatio, "anchorRatio");
  }

  // A bad component is zeroed rather than erased, which keeps the length and the positions: [0.1,
  // inf, 0.3] becomes [0.1, 0, 0.3] and is reported as glowColor[1].
  void colourArray(std::vector<double>& c, const char* key) {
    for (size_t i = 0; i < c.size(); ++i) {
      if (std::isfinite(c[i])) continue;
      Scope s(*this, key, i);
      c[i] = 0;
      // The scope already holds both name and index, so there is no further key to add.
      note(nullptr);
    }
  }

  void colourArray(std::optional<std::vector<double>>& c, const char* key) {
    if (c) colourArray(*c, key);
  }

  void styleSnapshot(ProjectStyleSnapshot& st) {
    Scope s(*this, "style");
    colourArray(st.zhColor, "zhColor");
    colourArray(st.enColor, "enColor");
    colourArray(st.zhStrokeColor, "zhStrokeColor");
    colourArray(st.enStrokeColor, "enStrokeColor");
    colourArray(st.backgroundColor, "backgroundColor");
    colourArray(st.glowColor, "glowColor");
  }

  void checkpoint(RecognitionCheckpoint& c) {
    Scope s(*this, "recognitionCheckpoint");
    items(c.items, "items");
    report(c.report, "report");
    words(c.words, "words");
    mediaInfo(c.mediaInfo, "mediaInfo");
    // Leaves the whole method, so checks for other fields belong above this line.
    if (!c.speechRegions) return;
    for (size_t i = 0; i < c.speechRegions->size(); ++i) {
      Scope r(*this, "speechRegions", i);
      required((*c.speechRegions)[i].start, "start");
      required((*c.speechRegions)[i].end, "end");
    }
  }

  // Fields are listed by hand: a new number or date is checked only once it is added here.
  void session(ProjectSessionSnapshot& t) {
    optional(t.createdAt, "createdAt");
    optional(t.deletedAt, "deletedAt");
    required(t.progress, "progress");
    items(t.items, "items");
    if (t.report) report(*t.report, "report");
    styleSnapshot(t.style);
    required(t.previewFrameTime, "previewFrameTime");
    words(t.cachedWords, "cachedWords");
    if (t.mediaInfo) mediaInfo(*t.mediaInfo, "mediaInfo");
    items(t.reviewDraftItems, "reviewDraftItems");
    items(t.rawRecognitionItems, "rawRecognitionItems");
    items(t.strictReviewedItems, "strictReviewedItems");
    items(t.semanticSegmentedItems, "semanticSegmentedItems");
    required(t.updatedAt, "updatedAt");
    if (t.recognitionCheckpoint) checkpoint(*t.recognitionCheckpoint);
    items(t.overlayItems, "overlayItems");
  }

 private:
  // Marks a segment without an index; 0 cannot, being the first element's index.
  static constexpr size_t npos = static_cast<size_t>(-1);

  struct Segment {
    // Not copied, so the text must outlive the segment; callers pass string literals.
    const char* key;
    size_t index;
  };

  void note(const char* key) {
    std::string path;
    for (const Segment& s : path_) {
      if (!path.empty()) path += '.';
      path += s.key;
      if (s.index != npos) path += "[" + std::to_string(s.index) + "]";
    }
    // The dot is left out when no scope is open.
    if (key != nullptr) path += (path.empty() ? "" : ".") + std::string(key);
    replaced.push_back(std::move(path));
  }

  std::vector<Segment> path_;
};

}  // namespace

std::vector<std::string> replaceUnwritableValues(ProjectWorkspaceSnapshot& snapshot) {
  Walker w;
  for (size_t i = 0; i < snapshot.sessions.size(); ++i) {
    Walker::Scope s(w, "sessions", i);
    w.session(snapshot.sessions[i]);
  }
  // A member is not moved implicitly on return, so the move avoids copying the list.
  return std::move(w.replaced);
}

}  // namespace vorlane
