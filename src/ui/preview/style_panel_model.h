#pragma once

// The style panel of the inspector's style tab: the scope chips and note,
// the template gallery, and the custom page's controls and personal styles.
// Every control reads the session's scoped style and writes one whole edited
// style back through the scope rule; the line order and the personal styles
// work on the project style. QML only lays the panel out.

#include "core/fcpxml_style.h"
#include "session/project_session.h"
#include "ui/preview/subtitle_style_preset.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {


// A two-way binding of one colour field of the scoped style.
class StyleColorBinding : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the style panel")
  Q_PROPERTY(QColor value READ value NOTIFY changed)

 public:
  using Field = FCPXMLGenerator::FontColor FCPXMLGenerator::Style::*;
  StyleColorBinding(ProjectSession& session, Field field, QObject* parent);
  QColor value() const;
  // sRGB components; nothing when invalid or when no component moves by more than 0.0005.
  Q_INVOKABLE void set(const QColor& color);

 Q_SIGNALS:
  void changed();

 private:
  ProjectSession& session_;
  Field field_;
};

// A two-way binding of one on/off field of the scoped style; every set writes.
class StyleFlagBinding : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the style panel")
  Q_PROPERTY(bool value READ value NOTIFY changed)

 public:
  using Field = bool FCPXMLGenerator::Style::*;
  StyleFlagBinding(ProjectSession& session, Field field, QObject* parent);
  bool value() const;
  Q_INVOKABLE void set(bool on);
  Q_INVOKABLE void toggle() { set(!value()); }

 Q_SIGNALS:
  void changed();

 private:
  ProjectSession& session_;
  Field field_;
};

class StylePanelModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
  // The workbench whose undo steps a drag brackets (optional).
  Q_PROPERTY(QObject* workbench READ workbench WRITE setWorkbench NOTIFY sessionChanged)
  Q_PROPERTY(bool portraitCanvas READ portraitCanvas WRITE setPortraitCanvas NOTIFY layoutChanged)
  Q_PROPERTY(double landscapeCanvasHeight READ landscapeCanvasHeight WRITE setLandscapeCanvasHeight NOTIFY layoutChanged)
  Q_PROPERTY(double panelHeight READ panelHeight NOTIFY layoutChanged)
  Q_PROPERTY(double panelPadding READ panelPadding NOTIFY layoutChanged)
  Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
  Q_PROPERTY(bool bilingual READ bilingual NOTIFY styleChanged)

  // Scope.
  Q_PROPERTY(bool scopeAll READ scopeAll NOTIFY styleChanged)
  Q_PROPERTY(QString selectionChipLabel READ selectionChipLabel NOTIFY styleChanged)
  Q_PROPERTY(bool selectionChipEnabled READ selectionChipEnabled NOTIFY styleChanged)
  Q_PROPERTY(QString selectionChipTooltip READ selectionChipTooltip NOTIFY styleChanged)
  Q_PROPERTY(bool showsNote READ showsNote NOTIFY styleChanged)
  Q_PROPERTY(QString note READ note NOTIFY styleChanged)
  Q_PROPERTY(bool showsResetButton READ showsResetButton NOTIFY styleChanged)

  // Templates.
  Q_PROPERTY(QVariantList templates READ templates NOTIFY templatesChanged)
  Q_PROPERTY(QString selectedPresetID READ selectedPresetID NOTIFY templatesChanged)

  // Custom controls of the scoped style.
  Q_PROPERTY(int zhSize READ zhSize NOTIFY styleChanged)
  Q_PROPERTY(int enSize READ enSize NOTIFY styleChanged)
  Q_PROPERTY(int strokeWidth READ strokeWidth NOTIFY styleChanged)
  Q_PROPERTY(int fontSpacing READ fontSpacing NOTIFY styleChanged)
  Q_PROPERTY(double backgroundAlpha READ backgroundAlpha NOTIFY styleChanged)
  Q_PROPERTY(QString backgroundAlphaLabel READ backgroundAlphaLabel NOTIFY styleChanged)
  Q_PROPERTY(int glowRadius READ glowRadius NOTIFY styleChanged)
  Q_PROPERTY(bool secondLanguageOnTop READ secondLanguageOnTop NOTIFY styleChanged)
  Q_PROPERTY(QString languageName READ languageName NOTIFY styleChanged)
  Q_PROPERTY(QString chineseFontLabel READ chineseFontLabel NOTIFY styleChanged)
  Q_PROPERTY(QStringList chineseFontOptions READ chineseFontOptions NOTIFY sessionChanged)
  Q_PROPERTY(QVariantMap chineseFontNames READ chineseFontNames NOTIFY sessionChanged)
  Q_PROPERTY(QString secondLanguageFontLabel READ secondLanguageFontLabel NOTIFY styleChanged)
  Q_PROPERTY(QStringList secondLanguageFontOptions READ secondLanguageFontOptions NOTIFY styleChanged)
  Q_PROPERTY(QVariantMap secondLanguageFontNames READ secondLanguageFontNames NOTIFY styleChanged)

  // Personal styles.
  Q_PROPERTY(QStringList personalStyleNames READ personalStyleNames NOTIFY personalChanged)
  Q_PROPERTY(QString personalMenuTitle READ personalMenuTitle NOTIFY personalChanged)
  Q_PROPERTY(bool personalMenuEnabled READ personalMenuEnabled NOTIFY personalChanged)
  Q_PROPERTY(double personalMenuOpacity READ personalMenuOpacity NOTIFY personalChanged)
  Q_PROPERTY(QString styleActionFeedback READ styleActionFeedback NOTIFY personalChanged)

  // Chrome of the skin in force.
  Q_PROPERTY(QColor panelInk READ panelInk NOTIFY skinChanged)
  Q_PROPERTY(QColor dimmedInk READ dimmedInk NOTIFY skinChanged)
  Q_PROPERTY(QColor sectionFill READ sectionFill NOTIFY skinChanged)
  Q_PROPERTY(QColor sectionBorder READ sectionBorder NOTIFY skinChanged)
  Q_PROPERTY(QColor tileFill READ tileFill NOTIFY skinChanged)
  Q_PROPERTY(QColor cardTop READ cardTop NOTIFY skinChanged)
  Q_PROPERTY(QColor cardBottom READ cardBottom NOTIFY skinChanged)

 public:
  // The sizes' bounds; a stored 0 is still shown.
  static constexpr int kMinimumSize = 8;
  static constexpr int kMaximumChineseSize = 200;
  static constexpr int kMaximumSecondSize = 160;

  explicit StylePanelModel(QObject* parent = nullptr);

  ProjectSession* session() const { return session_; }
  void setSession(ProjectSession* session);
  QObject* sessionObject() const;
  void setSessionObject(QObject* session);
  QObject* workbench() const { return workbench_; }
  void setWorkbench(QObject* workbench);
  bool portraitCanvas() const { return portraitCanvas_; }
  void setPortraitCanvas(bool portrait);
  double landscapeCanvasHeight() const { return landscapeCanvasHeight_; }
  void setLandscapeCanvasHeight(double height);
  double panelHeight() const;
  double panelPadding() const { return portraitCanvas_ ? 22 : 16; }
  QString mode() const { return mode_; }
  void setMode(const QString& mode);
  bool bilingual() const;

  bool scopeAll() const;
  int selectionCount() const;
  QString selectionChipLabel() const;
  bool selectionChipEnabled() const { return selectionCount() != 0; }
  QString selectionChipTooltip() const;
  bool showsNote() const { return !scopeAll(); }
  QString note() const;
  bool showsResetButton() const;
  Q_INVOKABLE void chooseScopeAll();
  Q_INVOKABLE void chooseScopeSelected();
  // The selected lines follow the project style again.
  Q_INVOKABLE void resetToGlobalStyle();

  QVariantList templates() const;
  QString selectedPresetID() const { return selectedPresetID_; }
  Q_INVOKABLE void applyTemplate(const QString& id);
  void applyTemplate(const SubtitleStylePreset& preset);
  QString templateChineseFont(const SubtitleStylePreset& preset) const;

  Q_INVOKABLE vorlane::StyleColorBinding* styleColorBinding(const QString& field);
  Q_INVOKABLE vorlane::StyleFlagBinding* styleFlagBinding(const QString& field);

  int zhSize() const;
  int enSize() const;
  Q_INVOKABLE void setZhSize(double size);
  Q_INVOKABLE void setEnSize(double size);
  // −: 2 down, stopping at 8; +: 2 up, stopping at the maximum.
  Q_INVOKABLE void stepZhSize(int direction);
  Q_INVOKABLE void stepEnSize(int direction);
  int strokeWidth() const;
  Q_INVOKABLE void setStrokeWidth(double width);
  int fontSpacing() const;  // a stored negative shows as 0
  Q_INVOKABLE void setFontSpacing(double spacing);
  double backgroundAlpha() const;
  QString backgroundAlphaLabel() const;  // "透明度 56%"
  Q_INVOKABLE void setBackgroundAlpha(double alpha);
  int glowRadius() const;
  // Rounded, held to 2…20, and the glow switched on.
  Q_INVOKABLE void setGlowRadius(double radius);
  bool secondLanguageOnTop() const;
  QString languageName() const;
  Q_INVOKABLE void setSecondLanguageOnTop(bool onTop);
  QString chineseFontLabel() const;
  QStringList chineseFontOptions() const;
  QVariantMap chineseFontNames() const;
  Q_INVOKABLE void selectChineseFont(const QString& label);
  QString secondLanguageFontLabel() const;
  QStringList secondLanguageFontOptions() const;
  QVariantMap secondLanguageFontNames() const;
  Q_INVOKABLE void selectSecondLanguageFont(const QString& label);
  // A press and release of a slider or the colour wheel: one undo step.
  Q_INVOKABLE void beginGesture();
  Q_INVOKABLE void endGesture();

  // The fill and outline rows' texts.
  Q_INVOKABLE QString colorTooltip(const QString& label, bool on) const;
  Q_INVOKABLE QString checkBoxAccessibleName(const QString& label, bool on) const;

  QStringList personalStyleNames() const;
  QString personalMenuTitle() const;
  bool personalMenuEnabled() const { return !personalStyleNames().isEmpty(); }
  double personalMenuOpacity() const { return personalMenuEnabled() ? 1.0 : 0.55; }
  QString styleActionFeedback() const { return styleActionFeedback_.value_or(QString()); }
  const std::optional<QUuid>& selectedPersonalStyleID() const { return selectedPersonalStyleID_; }
  Q_INVOKABLE void saveCurrentStyle();
  Q_INVOKABLE void applyPersonalStyle(const QString& name);

  QColor panelInk() const;
  QColor dimmedInk() const;
  QColor sectionFill() const;
  QColor sectionBorder() const;
  QColor tileFill() const;
  QColor cardTop() const;
  QColor cardBottom() const;

 Q_SIGNALS:
  void sessionChanged();
  void layoutChanged();
  void modeChanged();
  void styleChanged();
  void templatesChanged();
  void personalChanged();
  void skinChanged();

 private:
  FCPXMLGenerator::Style scoped() const;
  void store(const FCPXMLGenerator::Style& style);
  void setSize(int FCPXMLGenerator::Style::*field, double size, int maximum);
  void stepSize(int FCPXMLGenerator::Style::*field, int direction, int maximum);

  QPointer<ProjectSession> session_;
  QPointer<QObject> workbench_;
  bool portraitCanvas_ = false;
  double landscapeCanvasHeight_ = 0;
  QString mode_ = QStringLiteral("templates");
  // Set from the session's style when the session is set.
  QString selectedPresetID_ = QStringLiteral("clean");
  std::optional<QUuid> selectedPersonalStyleID_;
  std::optional<QString> styleActionFeedback_;
  QHash<QString, StyleColorBinding*> colorBindings_;
  QHash<QString, StyleFlagBinding*> flagBindings_;
  QList<QMetaObject::Connection> connections_;
};

}  // namespace vorlane
