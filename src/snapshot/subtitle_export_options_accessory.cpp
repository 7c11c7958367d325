/*
 * Holds the state behind the subtitle export options and reports changes by signals. The
 * constructor restores the remembered choices from the defaults store, and the visibility flags
 * are derived from the selected format. The time offset changes only through the prompt loop of
 * modifyTimePosition().
 */
#include "snapshot/subtitle_export_options_accessory.h"

#include "core/user_defaults.h"
#include "export/subtitle_timecode.h"

namespace vorlane {

SubtitleExportOptionsAccessory::SubtitleExportOptionsAccessory(QStringList formatTitles, bool hasVideoChoice,
                                                               bool canEmbedMedia, UserDefaults& defaults,
                                                               QObject* parent)
    : QObject(parent),
      formatTitles_(std::move(formatTitles)),
      hasVideoChoice_(hasVideoChoice),
      canEmbedMedia_(canEmbedMedia),
      defaults_(defaults) {
  // No stored value means checked; a value of another kind means unchecked.
  if (defaults_.object(kEmbedsSourceMediaKey).isValid()) {
    embedMediaChecked_ = defaults_.boolValue(kEmbedsSourceMediaKey).value_or(false);
  }
  // The format is remembered by title, not position, so reordering the list keeps the choice. A
  // title no longer offered leaves the initial index.
  if (const auto last = defaults_.string(kLastExportFormatKey)) {
    if (const auto index = formatTitles_.indexOf(*last); index >= 0) selectedIndex_ = int(index);
  }
  // Must follow the restored index, from which both flags are worked out.
  updateVisibility();
}

void SubtitleExportOptionsAccessory::setFrameRate(double rate) {
  if (rate == frameRate_) return;
  frameRate_ = rate;
  Q_EMIT frameRateChanged();
}

// Choosing the current format again emits no signal but still runs formatChanged().
void SubtitleExportOptionsAccessory::setSelectedIndex(int index) {
  if (index != selectedIndex_) {
    selectedIndex_ = index;
    Q_EMIT selectedIndexChanged();
  }
  formatChanged();
}

// The value is stored even when unchanged, so confirming the default turns a missing entry into an
// explicit one.
void SubtitleExportOptionsAccessory::setEmbedMediaChecked(bool checked) {
  if (checked != embedMediaChecked_) {
    embedMediaChecked_ = checked;
    Q_EMIT embedMediaCheckedChanged();
  }
  embedMediaChanged();
}

void SubtitleExportOptionsAccessory::embedMediaChanged() { defaults_.set(kEmbedsSourceMediaKey, embedMediaChecked_); }

// With a video choice, index 0 hides the time row and index 1 shows it. An index outside the list
// hides the checkbox, and validTitle must be tested first because it guards the list access.
void SubtitleExportOptionsAccessory::updateVisibility() {
  const bool validTitle = selectedIndex_ >= 0 && selectedIndex_ < formatTitles_.size();
  const bool rowVisible = !(hasVideoChoice_ && selectedIndex_ == 0);
  const bool checkboxVisible =
      validTitle && canEmbedMedia_ && formatTitles_[selectedIndex_].contains(QStringLiteral("FCPXML"));
  // One signal serves both flags, so both are assigned before it is emitted and a listener sees a
  // matching pair.
  if (rowVisible == timePositionRowVisible_ && checkboxVisible == embedMediaCheckboxVisible_) return;
  timePositionRowVisible_ = rowVisible;
  embedMediaCheckboxVisible_ = checkboxVisible;
  Q_EMIT visibilityChanged();
}

void SubtitleExportOptionsAccessory::modifyTimePosition() {
  if (!prompt_) return;
  SubtitleTimecodePrompt prompt{
      QStringLiteral("设置字幕在时间线中的开始位置"),
      QStringLiteral("仅导入视频中间片段时需要。整段视频请保持从 00:00 开始。"),
      QStringLiteral("例如 01:02:03:12 或 01:02:03.500"),
      QString(),
      {QStringLiteral("使用这个时间"), QStringLiteral("从 00:00 开始"), QStringLiteral("取消")}};
  // Asks again until the time parses or another button is chosen; cancel leaves offset and label
  // alone.
  for (;;) {
    const auto answer = prompt_(prompt);
    switch (answer.button) {
      case SubtitleTimecodePrompt::Button::useThisTime:
        // Parsed with the frame rate held at this moment; a later setFrameRate() does not
        // recompute the offset.
        if (const auto seconds = SubtitleTimecode::parse(answer.text, frameRate_)) {
          setTimePosition(*seconds, QStringLiteral("从 ") + answer.text + QStringLiteral(" 开始"));
          return;
        }
        // The next round shows the error and keeps the typed text for correction.
        prompt.informativeText = kTimecodeErrorText;
        prompt.text = answer.text;
        continue;
      case SubtitleTimecodePrompt::Button::startAtZero:
        setTimePosition(0, kDefaultTimePositionLabel);
        return;
      case SubtitleTimecodePrompt::Button::cancel:
        return;
    }
  }
}

// Offset and label are compared separately, so the same time typed in another way updates only the
// label. A listener to the offset signal still sees the previous label.
void SubtitleExportOptionsAccessory::setTimePosition(double offset, const QString& label) {
  if (offset != selectedTimeOffset_) {
    selectedTimeOffset_ = offset;
    Q_EMIT selectedTimeOffsetChanged();
  }
  if (label != timePositionLabel_) {
    timePositionLabel_ = label;
    Q_EMIT timePositionLabelChanged();
  }
}

}  // namespace vorlane
