#pragma once

// The per-character style popover ("单字样式") of one selected range: what
// each control shows, read afresh from the workbench whenever its lines or
// the session style change, and the setter each control calls. It only
// reads; every change goes through the workbench's character-style setters.

#include "core/char_style_span.h"
#include "core/fcpxml_style.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

class ChineseSubtitleReviewView;

// What the popover shows for a range, as the popover is built.
struct CharStylePopoverValues {
  static constexpr int kMinimumSize = 8;
  static constexpr int kMaximumSize = 200;
  static inline const QString kFollowLine = QStringLiteral("跟随字幕");

  bool lineExists = false;
  FCPXMLGenerator::Style lineStyle;            // the draft's own, else the session's
  std::optional<CharStyleSpan> span;           // the first span holding the first character
  double baseSize = 1;                         // the line's Chinese size, at least 1
  int size = 1;                                // base × scale, halves away from zero
  QString fontTitle;                           // a Chinese font's label, else "跟随字幕"
  FCPXMLGenerator::FontColor color;
  bool strokeOn = false;
  FCPXMLGenerator::FontColor strokeColor;
  bool glowOn = false;
  FCPXMLGenerator::FontColor glowColor;

  static CharStylePopoverValues of(const ChineseSubtitleReviewView& workbench, const QUuid& draftID, int offset);
};

class CharStylePopoverModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* workbench READ workbench WRITE setWorkbench NOTIFY workbenchChanged)
  Q_PROPERTY(QString draftId READ draftId WRITE setDraftId NOTIFY rangeChanged)
  Q_PROPERTY(int offset READ offset WRITE setOffset NOTIFY rangeChanged)
  Q_PROPERTY(int length READ length WRITE setLength NOTIFY rangeChanged)
  Q_PROPERTY(QString countLabel READ countLabel NOTIFY rangeChanged)
  Q_PROPERTY(int size READ size NOTIFY changed)
  Q_PROPERTY(QString sizeLabel READ sizeLabel NOTIFY changed)
  Q_PROPERTY(QString fontTitle READ fontTitle NOTIFY changed)
  Q_PROPERTY(QStringList fontOptions READ fontOptions NOTIFY changed)
  Q_PROPERTY(QVariantMap optionFontNames READ optionFontNames NOTIFY changed)
  Q_PROPERTY(QColor color READ color NOTIFY changed)
  Q_PROPERTY(bool strokeOn READ strokeOn NOTIFY changed)
  Q_PROPERTY(QColor strokeColor READ strokeColor NOTIFY changed)
  Q_PROPERTY(bool glowOn READ glowOn NOTIFY changed)
  Q_PROPERTY(QColor glowColor READ glowColor NOTIFY changed)
  // The skin's colours of the popover.
  Q_PROPERTY(QColor titleInk READ titleInk NOTIFY skinChanged)
  Q_PROPERTY(QColor bodyInk READ bodyInk NOTIFY skinChanged)
  Q_PROPERTY(QColor background READ background NOTIFY skinChanged)
  Q_PROPERTY(QColor border READ border NOTIFY skinChanged)

 public:
  explicit CharStylePopoverModel(QObject* parent = nullptr);

  QObject* workbench() const;
  void setWorkbench(QObject* workbench);
  void setWorkbench(ChineseSubtitleReviewView* workbench);
  QString draftId() const { return draftID_.toString(QUuid::WithoutBraces); }
  void setDraftId(const QString& id);
  void setDraftID(const QUuid& id);
  int offset() const { return offset_; }
  void setOffset(int offset);
  int length() const { return length_; }
  void setLength(int length);

  const CharStylePopoverValues& values() const { return values_; }
  QString countLabel() const { return QString::number(length_) + QStringLiteral(" 个字"); }
  int size() const { return values_.size; }
  QString sizeLabel() const { return QStringLiteral("字号 ") + QString::number(values_.size); }
  QString fontTitle() const { return values_.fontTitle; }
  // "跟随字幕", then every Chinese font's label in order.
  QStringList fontOptions() const;
  QVariantMap optionFontNames() const;
  QColor color() const;
  bool strokeOn() const { return values_.strokeOn; }
  QColor strokeColor() const;
  bool glowOn() const { return values_.glowOn; }
  QColor glowColor() const;

  QColor titleInk() const;
  QColor bodyInk() const;
  QColor background() const;
  QColor border() const;

  // The size slider; minus and plus step 2 within 8…200.
  Q_INVOKABLE void setSize(double points);
  Q_INVOKABLE void stepSize(int direction);
  Q_INVOKABLE void chooseFont(const QString& label);
  Q_INVOKABLE void applyColor(const QColor& color);
  Q_INVOKABLE void setStroke(bool on);
  Q_INVOKABLE void applyStrokeColor(const QColor& color);
  Q_INVOKABLE void setGlow(bool on);
  Q_INVOKABLE void applyGlowColor(const QColor& color);
  Q_INVOKABLE void restore();

 Q_SIGNALS:
  void workbenchChanged();
  void rangeChanged();
  void changed();
  void skinChanged();

 private:
  void refresh();
  void watch();

  QPointer<ChineseSubtitleReviewView> workbench_;
  QUuid draftID_;
  int offset_ = 0;
  int length_ = 0;
  CharStylePopoverValues values_;
  QMetaObject::Connection sessionConnection_;
};

}  // namespace vorlane
