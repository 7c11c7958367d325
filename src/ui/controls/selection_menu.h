#pragma once

// The drop-down picker's sizes and rows: the glass label fits its title
// within `width`, the menu fits its widest option (each measured in its own
// font at 15 points), and every measured width is kept under the key
// "<size>|<font name>|<text>" for the life of the process, since the label
// recomputes its widths on every redraw.

#include "appearance/app_skin.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vorlane {

class Scheduler;

// The font a menu text is measured in: the named font at `size` when one is
// given and installed (or has an alias), else the system font at `size`, semibold.
QFont menuTextFont(const std::optional<QString>& fontName, double size, bool* found = nullptr);

class MenuTextWidthCache {
 public:
  using Measure = std::function<double(const QString& text, const QFont& font)>;

  // The process-wide cache (main thread), measuring with the font engine.
  static MenuTextWidthCache& shared();
  explicit MenuTextWidthCache(Measure measure);

  // "15.0|Name|text": the size as a decimal with at least one fraction digit.
  static QString key(const QString& text, const std::optional<QString>& fontName, double size);

  double width(const QString& text, const std::optional<QString>& fontName, double size);
  int measureCount() const { return measureCount_; }

 private:
  Measure measure_;
  QHash<QString, double> widths_;
  int measureCount_ = 0;
};

double menuTextWidth(const QString& text, const std::optional<QString>& fontName, double size);

// The label: exactly `width` when fixed, else min(width, max(⌈title⌉ + 36, 72)).
double selectionMenuLabelWidth(MenuTextWidthCache& cache, const QString& title, double width, bool usesFixedWidth,
                               double labelFontSize);
// The menu: max(label width, ⌈widest option at 15⌉ + 52), the widest being 0 without options.
double selectionMenuWidth(MenuTextWidthCache& cache, const QStringList& options,
                          const QHash<QString, QString>& optionFontNames, double labelWidth);

struct SelectionMenuRow {
  QString text;
  bool selected = false;
  QFont font;  // the option's font at 15, else the system font at 13.5 (semibold when selected)
  QColor textColor;
  QColor fill;       // the row's base
  QColor highlight;  // over the base: always for the selected row, else while hovered
};

std::vector<SelectionMenuRow> selectionMenuRows(const QString& title, const QStringList& options,
                                                const QHash<QString, QString>& optionFontNames, AppSkin skin);

// What GreenSelectionMenu.qml binds to: the widths, the rows and the choice,
// delivered on the scheduler's next turn after the menu has closed.
class GreenSelectionMenuModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
  Q_PROPERTY(QStringList options READ options WRITE setOptions NOTIFY changed)
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
  Q_PROPERTY(bool usesFixedWidth READ usesFixedWidth WRITE setUsesFixedWidth NOTIFY changed)
  Q_PROPERTY(double labelFontSize READ labelFontSize WRITE setLabelFontSize NOTIFY changed)
  Q_PROPERTY(QVariantMap optionFontNames READ optionFontNames WRITE setOptionFontNames NOTIFY changed)
  Q_PROPERTY(double labelWidth READ labelWidth NOTIFY changed)
  Q_PROPERTY(double menuWidth READ menuWidth NOTIFY changed)
  // Each row a map: text, selected, font, color, fill, highlight.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
  // The row the keys start on when the menu opens: the current option, else the first.
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)

 public:
  explicit GreenSelectionMenuModel(QObject* parent = nullptr);
  GreenSelectionMenuModel(MenuTextWidthCache& cache, Scheduler& scheduler, QObject* parent = nullptr);

  QString title() const { return title_; }
  void setTitle(const QString& title);
  QStringList options() const { return options_; }
  void setOptions(const QStringList& options);
  double width() const { return width_; }
  void setWidth(double width);
  bool usesFixedWidth() const { return usesFixedWidth_; }
  void setUsesFixedWidth(bool fixed);
  double labelFontSize() const { return labelFontSize_; }
  void setLabelFontSize(double size);
  QVariantMap optionFontNames() const;
  void setOptionFontNames(const QVariantMap& names);

  double labelWidth() const;
  double menuWidth() const;
  QVariantList rows() const;
  QString accessibleName() const { return title_ + QStringLiteral("选项"); }
  int selectedIndex() const;

  // A row was clicked (the menu has closed): `selected` follows once, at the next turn.
  Q_INVOKABLE void choose(const QString& option);

 Q_SIGNALS:
  void changed();
  void selected(const QString& option);

 private:
  MenuTextWidthCache& cache_;
  Scheduler& scheduler_;
  QString title_;
  QStringList options_;
  double width_ = 160;
  bool usesFixedWidth_ = false;
  double labelFontSize_ = 13;
  QHash<QString, QString> optionFontNames_;
};

}  // namespace vorlane
