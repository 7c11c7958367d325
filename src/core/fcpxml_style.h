#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace vorlane {

struct CharStyleSpan;  // core/char_style_span.h, included at the end
struct SubtitleItem;   // core/subtitle_item.h

// A colour of four components, nominally 0...1 and stored unchanged.
struct FCPXMLFontColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;

  constexpr FCPXMLFontColor() = default;
  constexpr FCPXMLFontColor(double red, double green, double blue, double alpha)
      : red(red), green(green), blue(blue), alpha(alpha) {}

  static const FCPXMLFontColor white;  // (1, 1, 1, 1)
  static const FCPXMLFontColor black;  // (0, 0, 0, 1)
  static const FCPXMLFontColor clear;  // (0, 0, 0, 0)

  // The text FCPXML colour attributes take, e.g. "0.12 0.86 0.96 0.92".
  QString fcpxmlString() const;

  bool operator==(const FCPXMLFontColor&) const = default;
};

// The subtitle style; the member initialisers are the application's defaults.
// It and the colour live outside FCPXMLGenerator: inside it, where its cues
// hold an optional style, a nested type with member initialisers is not yet
// default-constructible to clang, and JSON reading needs that.
struct FCPXMLStyle {
  QString zhFont = QStringLiteral("PingFangSC-Medium");
  QString enFont = QStringLiteral("InaiMathi");
  FCPXMLFontColor zhColor{1, 1, 1, 1};
  FCPXMLFontColor enColor{1, 1, 1, 1};
  bool zhFillEnabled = true;
  bool enFillEnabled = true;
  bool zhStrokeEnabled = false;
  bool enStrokeEnabled = false;
  FCPXMLFontColor zhStrokeColor{0, 0, 0, 1};
  FCPXMLFontColor enStrokeColor{0, 0, 0, 1};
  int strokeWidth = 3;
  bool backgroundEnabled = false;
  FCPXMLFontColor backgroundColor{0, 0, 0, 0.56};
  bool glowEnabled = false;
  FCPXMLFontColor glowColor{0.12, 0.86, 0.96, 0.92};
  int glowRadius = 8;
  int zhSize = 55;
  int enSize = 40;
  int fontSpacing = 0;
  bool secondLanguageOnTop = false;
  std::optional<int> posX;
  std::optional<int> posY;
  std::optional<int> maxW;

  bool operator==(const FCPXMLStyle&) const = default;
};

// The FCPXML writer's generator and the value types every subtitle writer
// shares. The operations below the value types are implemented in the export
// library (src/export).
struct FCPXMLGenerator {
  // Document mode of an export.
  enum class Mode { bilingual, zh };

  // The shared value types, defined above (see FCPXMLStyle).
  using FontColor = FCPXMLFontColor;
  using Style = FCPXMLStyle;

  // A timeline frame rate: one frame lasts numerator / denominator seconds.
  struct FrameRate {
    std::int64_t numerator = 100;
    std::int64_t denominator = 2500;
    double fps = 25.0;
    QString label = QStringLiteral("25");

    FrameRate() = default;
    FrameRate(std::int64_t numerator, std::int64_t denominator, double fps, QString label)
        : numerator(numerator), denominator(denominator), fps(fps), label(std::move(label)) {}

    // The drop-frame presets (functions, so they are safe to use during static initialisation).
    static FrameRate ntsc23_976();
    static FrameRate ntsc29_97();
    static FrameRate ntsc59_94();

    // n whole frames per second: 100 / (n * 100), label the decimal text of n.
    static FrameRate integer(std::int64_t n);
    // The preset within 0.01 of fps, else the reduced fraction of fps (at least 0.001).
    static FrameRate exact(double fps);

    bool operator==(const FrameRate&) const = default;
  };

  // The media an FCPXML export references.
  struct SourceMedia {
    QString url;  // absolute local path of the media file
    double duration = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    int audioChannels = 0;
    int audioRate = 0;
    double timecodeStart = 0;
    double timelineOffset = 0;

    SourceMedia() = default;
    SourceMedia(QString url, double duration, bool hasVideo, bool hasAudio, int audioChannels, int audioRate,
                double timecodeStart, double timelineOffset)
        : url(std::move(url)),
          duration(duration),
          hasVideo(hasVideo),
          hasAudio(hasAudio),
          audioChannels(audioChannels),
          audioRate(audioRate),
          timecodeStart(timecodeStart),
          timelineOffset(timelineOffset) {}

    bool operator==(const SourceMedia&) const = default;
  };

  // --- the generator of one FCPXML document (export/fcpxml_*.cpp) ---

  // One main line in frames of the generator's frame rate.
  struct Cue {
    std::int64_t sf = 0;  // first frame
    std::int64_t ef = 0;  // end frame, exclusive
    QString zh;           // the Chinese line as stored
    QString en;           // the second-language line; empty when there is none
    std::optional<Style> style;
    std::vector<CharStyleSpan> chars;
  };

  // One overlay line; `track` groups overlay lines into lanes.
  struct OverlayCue {
    std::int64_t sf = 0;
    std::int64_t ef = 0;
    QString zh;
    QString en;
    std::optional<Style> style;
    int track = 2;
    std::vector<CharStyleSpan> chars;
  };

  // A written document and what went into it.
  struct Result {
    QString xml;
    int titleCount = 0;          // subtitle titles, the paste anchor not counted
    int wrappedZH = 0;           // titles whose Chinese text has more than one line
    int wrappedEN = 0;           // titles whose second-language text has more than one line
    int shrunk = 0;              // always 0
    std::vector<int> missingEN;  // bilingual: 1-based positions of main cues without a second line
  };

  // "▶ 对齐点（0秒，随字幕一起复制）": the title marking second 0 for pasting.
  static const QString& pasteAnchorName();
  // The "Basic Title" identifier used when the template cannot be found.
  static const QString& defaultEffectUID();

  Mode mode = Mode::zh;
  FrameRate frameRate;
  int width = 1920;
  int height = 1080;
  Style style;
  QString projectName;
  std::optional<SourceMedia> sourceMedia;
  bool includesPasteAnchor = false;
  std::vector<OverlayCue> overlayCues;

  FCPXMLGenerator(Mode mode, FrameRate frameRate, int width, int height, Style style, QString projectName);

  // The style's posY, else -520 (Chinese only) or -460 (bilingual).
  int effectivePosY() const;
  // The style's maxW, else 0.86 of the frame width, truncated.
  int effectiveMaxWidth() const;
  // Frames kept between titles with the paste anchor (at least 2, 0.08 s); 0 without it.
  std::int64_t anchorGapFrames() const;

  // seconds × fps rounded half to even; 0 for a time without a 64-bit frame index.
  std::int64_t frames(double seconds) const;
  // The overlay cue of an item (tracks below 2 become 2).
  OverlayCue overlayCue(const SubtitleItem& item) const;
  // frames × numerator + "/" + denominator + "s", e.g. "5000/2500s".
  QString fcpxmlRationalTime(std::int64_t frames) const;
  // The title lines of a text at this generator's effective maximum width and
  // font spacing, cut at word boundaries where needed.
  QStringList titleLines(const QString& text, int size) const;

  // & < > " escaped (apostrophes kept), for attribute values.
  static QString attributeEscaped(const QString& text);
  // & < > escaped, for text content.
  static QString textEscaped(const QString& text);

  // --- titles and text styles ---
  // Lengths scaled to portrait frames taller than 1080 pixels (v ÷ height/1080, rounded).
  static int scaledLength(double value, int width, int height);
  static int scaledFontSize(double value, int width, int height);
  // `font="{family}" fontFace="{face}"` when the name is an installed font's
  // family or PostScript name, else `font="{name}"`.
  static QString fontAttributes(const QString& fontName);
  // `<text-style ref="ts{index}{suffix}">{text}</text-style>`.
  static QString textStyleRun(const QString& suffix, const QString& text, int index);
  // The Chinese runs of a title: its laid-out text split where the character
  // styles change; spanList is filled with ("a" + k, span k) when empty.
  static QString styledRuns(const QString& suffix, const std::vector<CharStyleSpan>& spans, int index,
                            const QString& display, const QString& stored,
                            std::vector<std::pair<QString, CharStyleSpan>>& spanList);

  // --- documents ---
  // The document of the items (main lines) with the given overlay lines.
  Result generate(const std::vector<SubtitleItem>& items, const std::optional<QStringList>& english,
                  const QString& effectUID, const std::vector<SubtitleItem>& overlays) const;
  // The same with this generator's overlayCues.
  Result generate(const std::vector<SubtitleItem>& items, const std::optional<QStringList>& english,
                  const QString& effectUID) const;
  // The writer proper: timeline passes, titles, spine, document.
  Result render(const std::vector<Cue>& cues, const QString& effectUID) const;

  // --- FCPXML from SRT text (export/fcpxml_srt.cpp) ---
  // The document of SRT text read leniently (bilingual mode reads each cue's
  // first line as Chinese and the rest as the second language), with this
  // generator's overlay cues and source media; timing is repaired by the
  // cue timeline passes.
  Result generate(const QString& srt, const QString& effectUID) const;
  // The frame of one SRT timestamp "H:M:S[,mmm]": the three clock fields are
  // signed integers (empty pieces dropped, unreadable ones skipped), the
  // fraction's first three characters milliseconds (0 when unreadable);
  // seconds × fps rounded half to even. Frame 0 unless exactly three clock
  // fields read, or when a field, the seconds or the frame overflow 64 bits.
  static std::int64_t srtTimestampFrame(const QString& text, double fps);

  // --- text width estimate and line wrapping (export/fcpxml_line_wrapping.cpp) ---
  // Widths are in pixels for a font of `size` pixels; fontSpacing is the extra
  // space between adjacent characters. Positions count characters.

  // Where the greedy wrapper and title lines may break: ，。：；、！？ and the space.
  static bool isBreakPunctuation(const QString& character);
  // Where the balanced split may cut: ，；： , ; :
  static bool isClausePunctuation(const QString& character);

  // 0.3 × size per space, 1.0 × size per scalar from U+2E81 on, 0.55 × size
  // otherwise, plus fontSpacing between adjacent scalars.
  static double estimatedTextWidth(const QString& text, int size, double fontSpacing);
  // 0.86 of the frame width.
  static double defaultMaxWidth(int videoWidth);
  // Every "\n"-separated line wrapped by wrappedLines, joined with "\n"; the
  // text unchanged when maxWidth is not positive.
  static QString safelyWrappedText(const QString& text, int size, double maxWidth, double fontSpacing,
                                   bool preferWordBoundaries);
  // One line (without "\n") wrapped within maxWidth: first a balanced split at
  // clause punctuation (unless preferWordBoundaries), else greedily at the last
  // break opportunity. Never empty.
  static QStringList wrappedLines(const QString& line, int size, double maxWidth, double fontSpacing,
                                  bool preferWordBoundaries);
  // Two halves of similar length cut after a clause mark, or none.
  static std::optional<std::pair<QString, QString>> balancedPunctuationSplit(const QString& line, int size,
                                                                             double maxWidth, double fontSpacing);
  // The lines of a title text within the effective maximum width, cutting
  // after punctuation close before the overflow, else at one of the word
  // boundaries (character offsets) near it.
  static QStringList titleLines(const QString& text, int size, double effectiveMaxWidth, double fontSpacing,
                                const std::set<int>& wordBoundaries);
};

inline constexpr FCPXMLGenerator::FontColor FCPXMLGenerator::FontColor::white{1, 1, 1, 1};
inline constexpr FCPXMLGenerator::FontColor FCPXMLGenerator::FontColor::black{0, 0, 0, 1};
inline constexpr FCPXMLGenerator::FontColor FCPXMLGenerator::FontColor::clear{0, 0, 0, 0};

// "bilingual" / "zh".
QString toString(FCPXMLGenerator::Mode mode);
// The mode with exactly that raw text, or none.
std::optional<FCPXMLGenerator::Mode> modeFromString(const QString& raw);

// JSON: "red", "green", "blue", "alpha", all required when reading.
void to_json(nlohmann::json& j, const FCPXMLGenerator::FontColor& color);
void from_json(const nlohmann::json& j, FCPXMLGenerator::FontColor& color);

// JSON: one key per field name; "posX", "posY", "maxW" only when set. Reading
// keeps the default of every missing (or null) key, so a style stored by an
// older version stays readable; a key of the wrong type fails.
void to_json(nlohmann::json& j, const FCPXMLGenerator::Style& style);
void from_json(const nlohmann::json& j, FCPXMLGenerator::Style& style);

}  // namespace vorlane

// The span type completes the cues above.
#include "core/char_style_span.h"  // IWYU pragma: export
