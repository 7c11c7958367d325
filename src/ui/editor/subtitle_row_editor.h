#pragma once

#include "ui/workbench/chinese_subtitle_review_view.h"

#include "core/scheduler.h"
#include "ui/editor/subtitle_split_text_editor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class SubtitleLineCommands;

// The editing area of one main-track row: its text editor wired to the
// workbench, the per-character style area (the panel's host while some of
// the line's characters are selected, else a summary of its spans on the
// current line) and, in bilingual mode, the translation line.
class SubtitleRowEditor : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vorlane::ChineseSubtitleReviewView* workbench READ workbench WRITE setWorkbench NOTIFY workbenchChanged)
  Q_PROPERTY(QString draftId READ draftId WRITE setDraftId NOTIFY draftIdChanged)
  Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
  Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY isSelectedChanged)
  Q_PROPERTY(vorlane::SubtitleSplitTextEditor* editor READ editor NOTIFY workbenchChanged)
  // The line's commands, for the row around the editor (its times and menu).
  Q_PROPERTY(vorlane::SubtitleLineCommands* commands READ commands NOTIFY workbenchChanged)
  Q_MOC_INCLUDE("ui/editor/subtitle_line_commands.h")
  // The row's TextEdit, handed to the editor.
  Q_PROPERTY(QQuickItem* textEdit READ textEdit WRITE setTextEdit NOTIFY textEditChanged)
  Q_PROPERTY(bool placeholderVisible READ placeholderVisible NOTIFY lineChanged)
  Q_PROPERTY(StyleArea styleArea READ styleArea NOTIFY styleChanged)
  Q_PROPERTY(bool showsPanelHost READ showsPanelHost NOTIFY styleChanged)
  Q_PROPERTY(bool showsSummary READ showsSummary NOTIFY styleChanged)
  Q_PROPERTY(QString summaryText READ summaryText NOTIFY styleChanged)
  Q_PROPERTY(bool panelPresented READ panelPresented NOTIFY styleChanged)
  Q_PROPERTY(int selectedOffset READ selectedOffset NOTIFY styleChanged)
  Q_PROPERTY(int selectedLength READ selectedLength NOTIFY styleChanged)
  Q_PROPERTY(bool showsTranslation READ showsTranslation NOTIFY translationChanged)
  Q_PROPERTY(bool translationHasSlot READ translationHasSlot NOTIFY translationChanged)
  Q_PROPERTY(QString translationText READ translationText NOTIFY translationChanged)
  // Behind an empty translation; empty when the line has one.
  Q_PROPERTY(QString translationStatus READ translationStatus NOTIFY translationChanged)
  // The line has a translation, made for an earlier wording of its Chinese.
  Q_PROPERTY(bool translationIsStale READ translationIsStale NOTIFY translationChanged)
  // What the row says of a stale translation; empty when it has none.
  Q_PROPERTY(QString staleTranslationMark READ staleTranslationMark NOTIFY translationChanged)

 public:
  enum class StyleArea { none, panelHost, summary };
  Q_ENUM(StyleArea)
  // The panel opens when a selection has rested this long with the mouse up.
  static constexpr std::chrono::milliseconds kOpenDelay{350};

  explicit SubtitleRowEditor(QObject* parent = nullptr);
  ~SubtitleRowEditor() override;

  ChineseSubtitleReviewView* workbench() const { return workbench_; }
  void setWorkbench(ChineseSubtitleReviewView* workbench);
  QString draftId() const { return id_.toString(QUuid::WithoutBraces); }
  void setDraftId(const QString& id);
  int index() const { return index_; }
  void setIndex(int index);
  bool isSelected() const { return isSelected_; }
  void setIsSelected(bool selected);
  SubtitleSplitTextEditor* editor() const { return editor_; }
  QQuickItem* textEdit() const { return textEdit_; }
  void setTextEdit(QQuickItem* textEdit);

  bool placeholderVisible() const;
  StyleArea styleArea() const;
  bool showsPanelHost() const { return styleArea() == StyleArea::panelHost; }
  bool showsSummary() const { return styleArea() == StyleArea::summary; }
  QString summaryText() const;
  bool panelPresented() const;
  int selectedOffset() const;
  int selectedLength() const;
  bool showsTranslation() const;
  bool translationHasSlot() const;
  QString translationText() const;
  QString translationStatus() const;
  bool translationIsStale() const;
  QString staleTranslationMark() const;

  Q_INVOKABLE void setTranslation(const QString& text);
  // Keys before the translation field sees them: Tab and Shift+Tab move the
  // focus on (a translation holds no tabs). True when handled.
  Q_INVOKABLE bool translationKeyPressed(QQuickItem* field, int key, int modifiers);
  Q_INVOKABLE void clearCharStyles();
  // The panel's own close (Escape, a press outside).
  Q_INVOKABLE void closePanel();

 Q_SIGNALS:
  void workbenchChanged();
  void textEditChanged();
  void draftIdChanged();
  void indexChanged();
  void isSelectedChanged();
  void lineChanged();
  void styleChanged();
  void translationChanged();

 private:
  SubtitleLineCommands* commands() const;
  std::optional<SubtitleSplitTextEditor::CharRange> ownRange() const;
  bool panelInUse() const;
  void refresh();
  void rangeChanged();
  SubtitleSplitTextEditor::Bindings bindings();

  QPointer<ChineseSubtitleReviewView> workbench_;
  QUuid id_;
  int index_ = 0;
  bool isSelected_ = false;
  SubtitleSplitTextEditor* editor_ = nullptr;
  QPointer<QQuickItem> textEdit_;
  QList<QMetaObject::Connection> connections_;
  StyleArea shownArea_ = StyleArea::none;
  QString openingKey_;
  ScheduledTask opening_;
};

}  // namespace vorlane
