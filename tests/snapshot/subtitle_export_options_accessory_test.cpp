/*
 * Checks the options form shown for subtitle exports: which rows are visible for a format, what is
 * remembered between forms, and how a typed timecode becomes an offset and a label. The forms are
 * built by a fixture over one settings file in a temporary folder, so a choice stored through one
 * form can be read by the next. The timecode dialog is replaced by a scripted runner that hands
 * out prepared answers in order and records the prompts. It has to be set on the form before
 * modifyTimePosition() is called.
 */
#include "snapshot/subtitle_export_options_accessory.h"

#include "core/user_defaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace vorlane {
namespace {

using Button = SubtitleTimecodePrompt::Button;

const QString kVideo = QStringLiteral("带字幕视频（MP4 / MOV / M4V）");
const QString kSrt = QStringLiteral("SRT（剪映 / 通用）");
const QString kFcpxml = QStringLiteral("FCPXML（Final Cut Pro）");
const QString kAll = QStringLiteral("全部字幕格式（SRT + ASS + VTT + FCPXML）");

// The order matters to the cases below: FCPXML sits at index 3 here and at index 4 in the video
// list, which puts the video title in front.
QStringList audioTitles() {
  return {kSrt, QStringLiteral("ASS（含字幕样式）"), QStringLiteral("WebVTT（网页 / 播放器）"), kFcpxml, kAll};
}
QStringList videoTitles() { return QStringList{kVideo} + audioTitles(); }

class ExportOptionsTest : public ::testing::Test {
 protected:
  UserDefaults& defaults() { return defaults_; }
  // Each call makes a new form over the same defaults_, which is how the cases imitate closing the
  // form and opening it again.
  std::unique_ptr<SubtitleExportOptionsAccessory> make(bool video, bool media = true) {
    return std::make_unique<SubtitleExportOptionsAccessory>(video ? videoTitles() : audioTitles(), video, media,
                                                            defaults_);
  }

  QTemporaryDir dir_;
  // Must stay below dir_: its initializer asks dir_ for a path, and members are built in the order
  // in which they are declared.
  UserDefaults defaults_{dir_.filePath(QStringLiteral("defaults.json"))};
};

TEST_F(ExportOptionsTest, AudioTaskShowsTimeRowAndFcpxmlCheckboxOnlyWithMedia) {
  for (const bool media : {true, false}) {
    const auto form = make(false, media);
    for (int i = 0; i < form->formatTitles().size(); ++i) {
      form->setSelectedIndex(i);
      // The title for all formats also contains FCPXML, so the checkbox is expected at two
      // indexes, 3 and 4, and at neither when there is no media.
      const bool fcpxml = form->formatTitles()[i].contains(QStringLiteral("FCPXML"));
      EXPECT_TRUE(form->timePositionRowVisible()) << i;
      EXPECT_EQ(form->embedMediaCheckboxVisible(), media && fcpxml) << i << media;
      EXPECT_EQ(form->embedMediaHintVisible(), form->embedMediaCheckboxVisible());
    }
  }
}

TEST_F(ExportOptionsTest, VideoTaskHidesTimeRowForVideoAndShowsCheckboxForAllFormats) {
  const auto form = make(true);
  EXPECT_EQ(form->selectedIndex(), 0);
  EXPECT_FALSE(form->timePositionRowVisible());
  EXPECT_FALSE(form->embedMediaCheckboxVisible());
  QSignalSpy visibility(form.get(), &SubtitleExportOptionsAccessory::visibilityChanged);
  form->setSelectedIndex(int(form->formatTitles().indexOf(kAll)));
  EXPECT_TRUE(form->timePositionRowVisible());
  EXPECT_TRUE(form->embedMediaCheckboxVisible());
  // Two rows become visible at once, but the change is announced with a single signal.
  EXPECT_EQ(visibility.count(), 1);
  form->setSelectedIndex(-1);  // no valid title
  EXPECT_FALSE(form->embedMediaCheckboxVisible());
}

TEST_F(ExportOptionsTest, CheckboxRemembersItsStateAndStartsUncheckedOnForeignValue) {
  // Nothing is stored yet, so this is the default state: checked.
  EXPECT_TRUE(make(false)->embedMediaChecked());
  {
    const auto form = make(false);
    QSignalSpy changed(form.get(), &SubtitleExportOptionsAccessory::embedMediaCheckedChanged);
    form->setEmbedMediaChecked(false);
    EXPECT_EQ(changed.count(), 1);
  }
  EXPECT_EQ(defaults().boolValue(SubtitleExportOptionsAccessory::kEmbedsSourceMediaKey), false);
  EXPECT_FALSE(make(false)->embedMediaChecked());
  // A stored value that is not a boolean counts as unchecked. It does not fall back to the checked
  // default of a missing value.
  defaults().set(SubtitleExportOptionsAccessory::kEmbedsSourceMediaKey, QStringLiteral("yes"));
  EXPECT_FALSE(make(false)->embedMediaChecked());
}

TEST_F(ExportOptionsTest, LastFormatSelectedOnlyWhenItMatchesATitle) {
  defaults().set(SubtitleExportOptionsAccessory::kLastExportFormatKey, kFcpxml);
  EXPECT_EQ(make(false)->selectedIndex(), 3);
  EXPECT_EQ(make(true)->selectedIndex(), 4);
  // The video title is missing from the audio list, so that form falls back to index 0, which
  // there is SRT and shows the time row. In the video list index 0 is the remembered title itself.
  defaults().set(SubtitleExportOptionsAccessory::kLastExportFormatKey, kVideo);
  const auto audio = make(false);
  EXPECT_EQ(audio->selectedIndex(), 0);
  EXPECT_TRUE(audio->timePositionRowVisible());
  const auto video = make(true);
  EXPECT_EQ(video->selectedIndex(), 0);
  EXPECT_FALSE(video->timePositionRowVisible());
}

// Answers the timecode dialog from a script and records what it was shown.
struct ScriptedPrompt {
  std::deque<SubtitleTimecodePrompt::Answer> answers;
  std::vector<SubtitleTimecodePrompt> shown;
  // The returned function keeps a pointer to this object, so the prompt must stay alive as long as
  // the form may call it.
  SubtitleTimecodePromptRunner runner() {
    return [this](const SubtitleTimecodePrompt& prompt) {
      shown.push_back(prompt);
      // front() on an empty deque is undefined, so a script needs at least as many answers as the
      // dialog will be shown times.
      auto answer = answers.front();
      answers.pop_front();
      return answer;
    };
  }
};

TEST_F(ExportOptionsTest, TimecodesSetOffsetAndLabel) {
  const struct {
    QString text;
    // Both start from 3600 + 120 + 3 = 3723 seconds. The 12 after the last colon are frames, and
    // with no rate set they count at 25 a second: 12 / 25 = 0.48. The .500 is a plain fraction of
    // a second.
    double seconds;
  } cases[] = {{QStringLiteral("01:02:03:12"), 3723.48}, {QStringLiteral("01:02:03.500"), 3723.5}};
  for (const auto& c : cases) {
    const auto form = make(false);
    ScriptedPrompt prompt{{{Button::useThisTime, c.text}}};
    form->setTimecodePrompt(prompt.runner());
    QSignalSpy offset(form.get(), &SubtitleExportOptionsAccessory::selectedTimeOffsetChanged);
    form->modifyTimePosition();
    EXPECT_NEAR(form->selectedTimeOffset(), c.seconds, 1e-9) << c.text.toStdString();
    EXPECT_EQ(form->timePositionLabel(), QStringLiteral("从 ") + c.text + QStringLiteral(" 开始"));
    EXPECT_EQ(offset.count(), 1);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].buttons,
              (QStringList{QStringLiteral("使用这个时间"), QStringLiteral("从 00:00 开始"), QStringLiteral("取消")}));
    EXPECT_EQ(prompt.shown[0].placeholder, QStringLiteral("例如 01:02:03:12 或 01:02:03.500"));
  }
}

TEST_F(ExportOptionsTest, FramesFollowTheFrameRate) {
  const auto form = make(false);
  form->setFrameRate(30);
  ScriptedPrompt prompt{{{Button::useThisTime, QStringLiteral("00:00:01:27")}}};
  form->setTimecodePrompt(prompt.runner());
  form->modifyTimePosition();
  // 27 frames at 30 a second are 0.9 seconds, added to the one full second.
  EXPECT_NEAR(form->selectedTimeOffset(), 1.9, 1e-9);
}

TEST_F(ExportOptionsTest, InvalidTimecodeAsksAgainWithTextKeptThenCancelChangesNothing) {
  const auto form = make(false);
  // The first answer is refused, so the dialog is shown a second time and takes the second answer.
  // The cancel ends it even though its text is still invalid.
  ScriptedPrompt prompt{{{Button::useThisTime, QStringLiteral("1:99:00")}, {Button::cancel, QStringLiteral("1:99:00")}}};
  form->setTimecodePrompt(prompt.runner());
  QSignalSpy label(form.get(), &SubtitleExportOptionsAccessory::timePositionLabelChanged);
  form->modifyTimePosition();
  ASSERT_EQ(prompt.shown.size(), 2u);
  EXPECT_EQ(prompt.shown[0].informativeText,
            QStringLiteral("仅导入视频中间片段时需要。整段视频请保持从 00:00 开始。"));
  EXPECT_TRUE(prompt.shown[0].text.isEmpty());
  EXPECT_EQ(prompt.shown[1].informativeText, SubtitleExportOptionsAccessory::kTimecodeErrorText);
  // The refused text is handed back to the second dialog, so the user can correct it instead of
  // typing it again.
  EXPECT_EQ(prompt.shown[1].text, QStringLiteral("1:99:00"));
  EXPECT_EQ(form->selectedTimeOffset(), 0);
  EXPECT_EQ(form->timePositionLabel(), SubtitleExportOptionsAccessory::kDefaultTimePositionLabel);
  EXPECT_EQ(label.count(), 0);
}

TEST_F(ExportOptionsTest, StartAtZeroResetsAndCancelKeepsAPosition) {
  const auto form = make(false);
  // One answer for each of the three calls below. The second carries a valid time of 20 seconds
  // along with cancel, and the offset must remain 10.
  ScriptedPrompt prompt{{{Button::useThisTime, QStringLiteral("00:00:10.000")},
                         {Button::cancel, QStringLiteral("00:00:20.000")},
                         {Button::startAtZero, QString()}}};
  form->setTimecodePrompt(prompt.runner());
  form->modifyTimePosition();
  form->modifyTimePosition();
  EXPECT_EQ(form->selectedTimeOffset(), 10);
  EXPECT_EQ(form->timePositionLabel(), QStringLiteral("从 00:00:10.000 开始"));
  form->modifyTimePosition();
  EXPECT_EQ(form->selectedTimeOffset(), 0);
  EXPECT_EQ(form->timePositionLabel(), SubtitleExportOptionsAccessory::kDefaultTimePositionLabel);
}

}  // namespace
}  // namespace vorlane
