#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace vorlane {

class UserDefaults;

// The timecode dialog as the view shows it; the view runs it modally and
// answers with the button pressed and the field's text.
struct SubtitleTimecodePrompt {
  enum class Button { useThisTime, startAtZero, cancel };
  struct Answer {
    Button button = Button::cancel;
    QString text;
  };

  QString message;
  QString informativeText;
  QString placeholder;
  QString text;           // the field's text on opening
  QStringList buttons;    // in order; the first is the default
};
using SubtitleTimecodePromptRunner =
    std::function<SubtitleTimecodePrompt::Answer(const SubtitleTimecodePrompt&)>;

// The options form inside the export-format alert of a task: the format
// choice, an optional start position on the editing timeline and, for
// FCPXML, whether the project references the source media. Main thread only.
class SubtitleExportOptionsAccessory final : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList formatTitles READ formatTitles CONSTANT)
  Q_PROPERTY(bool hasVideoChoice READ hasVideoChoice CONSTANT)
  Q_PROPERTY(bool canEmbedMedia READ canEmbedMedia CONSTANT)
  Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
  Q_PROPERTY(bool timePositionRowVisible READ timePositionRowVisible NOTIFY visibilityChanged)
  Q_PROPERTY(bool embedMediaCheckboxVisible READ embedMediaCheckboxVisible NOTIFY visibilityChanged)
  Q_PROPERTY(bool embedMediaHintVisible READ embedMediaHintVisible NOTIFY visibilityChanged)
  Q_PROPERTY(bool embedMediaChecked READ embedMediaChecked WRITE setEmbedMediaChecked NOTIFY embedMediaCheckedChanged)
  Q_PROPERTY(QString timePositionLabel READ timePositionLabel NOTIFY timePositionLabelChanged)
  Q_PROPERTY(double selectedTimeOffset READ selectedTimeOffset NOTIFY selectedTimeOffsetChanged)
  Q_PROPERTY(double frameRate READ frameRate WRITE setFrameRate NOTIFY frameRateChanged)
  Q_PROPERTY(QString formatHeading READ formatHeading CONSTANT)
  Q_PROPERTY(QString timePositionHeading READ timePositionHeading CONSTANT)
  Q_PROPERTY(QString modifyButtonTitle READ modifyButtonTitle CONSTANT)
  Q_PROPERTY(QString embedMediaTitle READ embedMediaTitle CONSTANT)
  Q_PROPERTY(QString embedMediaHint READ embedMediaHint CONSTANT)

 public:
  static inline const QString kEmbedsSourceMediaKey = QStringLiteral("vorl.fcpxmlEmbedsSourceMedia");
  static inline const QString kLastExportFormatKey = QStringLiteral("vorl.lastExportFormat");
  static inline const QString kDefaultTimePositionLabel = QStringLiteral("从 00:00 开始（默认，无需设置）");
  static inline const QString kTimecodeErrorText =
      QStringLiteral("时间码无法识别。请输入 01:02:03:12（帧）或 01:02:03.500（毫秒）。");

  // Reads both preferences from `defaults`, which must outlive the form.
  SubtitleExportOptionsAccessory(QStringList formatTitles, bool hasVideoChoice, bool canEmbedMedia,
                                 UserDefaults& defaults, QObject* parent = nullptr);

  const QStringList& formatTitles() const { return formatTitles_; }
  bool hasVideoChoice() const { return hasVideoChoice_; }
  bool canEmbedMedia() const { return canEmbedMedia_; }
  int selectedIndex() const { return selectedIndex_; }
  bool timePositionRowVisible() const { return timePositionRowVisible_; }
  bool embedMediaCheckboxVisible() const { return embedMediaCheckboxVisible_; }
  bool embedMediaHintVisible() const { return embedMediaCheckboxVisible_; }
  bool embedMediaChecked() const { return embedMediaChecked_; }
  const QString& timePositionLabel() const { return timePositionLabel_; }
  double selectedTimeOffset() const { return selectedTimeOffset_; }
  double frameRate() const { return frameRate_; }
  void setFrameRate(double rate);

  QString formatHeading() const { return QStringLiteral("导出格式"); }
  QString timePositionHeading() const { return QStringLiteral("时间位置（可选）"); }
  QString modifyButtonTitle() const { return QStringLiteral("修改…"); }
  QString embedMediaTitle() const { return QStringLiteral("FCPXML 附带原素材（导入即与音视频对齐）"); }
  QString embedMediaHint() const { return QStringLiteral("只想把字幕放进已有时间线时取消勾选。"); }

  // The pop-up's choice; runs formatChanged.
  void setSelectedIndex(int index);
  // The checkbox's state; runs embedMediaChanged.
  void setEmbedMediaChecked(bool checked);

  // The view supplies the timecode dialog; without one, modifyTimePosition
  // does nothing.
  void setTimecodePrompt(SubtitleTimecodePromptRunner prompt) { prompt_ = std::move(prompt); }

  Q_INVOKABLE void formatChanged() { updateVisibility(); }
  Q_INVOKABLE void embedMediaChanged();
  // Runs the timecode dialog until its text parses or another button is
  // pressed.
  Q_INVOKABLE void modifyTimePosition();
  void updateVisibility();

 Q_SIGNALS:
  void selectedIndexChanged();
  void visibilityChanged();
  void embedMediaCheckedChanged();
  void timePositionLabelChanged();
  void selectedTimeOffsetChanged();
  void frameRateChanged();

 private:
  void setTimePosition(double offset, const QString& label);

  const QStringList formatTitles_;
  const bool hasVideoChoice_;
  const bool canEmbedMedia_;
  UserDefaults& defaults_;
  SubtitleTimecodePromptRunner prompt_;
  int selectedIndex_ = 0;
  bool timePositionRowVisible_ = true;
  bool embedMediaCheckboxVisible_ = false;
  bool embedMediaChecked_ = true;
  QString timePositionLabel_ = kDefaultTimePositionLabel;
  double selectedTimeOffset_ = 0;
  double frameRate_ = 25;
};

}  // namespace vorlane
