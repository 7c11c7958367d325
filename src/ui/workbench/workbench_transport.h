#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class ChineseSubtitleReviewView;
class SubtitleReviewAudioPlayer;

// What the transport bar shows and does: undo and redo, ±5 s, play and
// pause, the rate menu, the loop of the current line and the fine-tune
// switch, and the clock texts. It owns only the fine-tune panel's switch
// and hover; everything else is read from the workbench and its player.
class WorkbenchTransport : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench makes its transport")
  Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
  Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
  Q_PROPERTY(QString rateTitle READ rateTitle NOTIFY rateChanged)
  Q_PROPERTY(QStringList rateOptions READ rateOptions CONSTANT)
  Q_PROPERTY(bool hasCurrentLine READ hasCurrentLine NOTIFY currentLineChanged)
  Q_PROPERTY(bool isLooping READ isLooping NOTIFY loopingChanged)
  Q_PROPERTY(bool showsTimingFineTune READ showsTimingFineTune WRITE setShowsTimingFineTune NOTIFY
                 showsTimingFineTuneChanged)
  Q_PROPERTY(bool timingFineTuneHovered READ timingFineTuneHovered WRITE setTimingFineTuneHovered NOTIFY
                 timingFineTuneHoveredChanged)
  // The time the clock and the seek slider run over: the player's duration,
  // or for a task of subtitles alone the time its lines span.
  Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
  Q_PROPERTY(QString durationText READ durationText NOTIFY durationChanged)

 public:
  explicit WorkbenchTransport(ChineseSubtitleReviewView& view, QObject* parent = nullptr);

  // The preview's clock (PreviewCanvasView::formatPreviewTime), so that one
  // playhead reads the same in both: 62:05.9.
  Q_INVOKABLE static QString clockText(double seconds);
  // The rate with two significant digits and "×": 1.2× at 1.25.
  static QString rateTitle(double rate);

  bool canUndo() const;
  bool canRedo() const;
  QString rateTitle() const;
  static QStringList rateOptions();
  bool hasCurrentLine() const;
  bool isLooping() const;
  bool showsTimingFineTune() const { return showsTimingFineTune_; }
  void setShowsTimingFineTune(bool shows);
  bool timingFineTuneHovered() const { return timingFineTuneHovered_; }
  // Only while there is a current line.
  void setTimingFineTuneHovered(bool hovered);
  double duration() const;
  QString durationText() const;

  Q_INVOKABLE void undo();
  Q_INVOKABLE void redo();
  // ±5 s, within the duration.
  Q_INVOKABLE void seekBack();
  Q_INVOKABLE void seekForward();
  Q_INVOKABLE void togglePlayback();
  // An option's text: "×" dropped, the rest read as a number (else 1).
  Q_INVOKABLE void chooseRate(const QString& option);
  // Off when looping (playback goes on); else loops the current line's range
  // (when it has one) and plays from its start.
  Q_INVOKABLE void toggleLoopCurrentLine();
  Q_INVOKABLE void timingFineTuneToggle() { setShowsTimingFineTune(!showsTimingFineTune_); }

 Q_SIGNALS:
  void historyChanged();
  void rateChanged();
  void currentLineChanged();
  void loopingChanged();
  void showsTimingFineTuneChanged();
  void timingFineTuneHoveredChanged();
  void durationChanged();

 private:
  SubtitleReviewAudioPlayer& player() const;
  void seekBy(double delta);

  ChineseSubtitleReviewView& view_;
  bool showsTimingFineTune_ = false;
  bool timingFineTuneHovered_ = false;
};

}  // namespace vorlane
