/*
 * Computes the fonts, widths and row colours of a drop-down picker and offers them to QML through
 * one model. The free functions hold the rules and take the cache and skin as arguments; the model
 * adds the stored properties and the current skin. Widths pass through a shared cache keyed by
 * text, font name and size, so a repeated query costs a lookup. Setters, skin changes and property
 * reads meet in the single `changed` signal, after which QML reads the derived values again.
 */
#include "ui/controls/selection_menu.h"

#include "appearance/skin_controller.h"
#include "core/scheduler.h"
#include "platform/text/font_catalogue.h"
#include "platform/text/font_text_measurer.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace {

QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// Points are the interface's logical pixels; fonts take whole pixel sizes.
QFont systemFont(double size, QFont::Weight weight) {
  QFont font = QGuiApplication::font();
  // 13.5 becomes 14 pixels, as lround takes halves away from zero. The floor of 1 is there because
  // Qt rejects a pixel size of zero or less.
  font.setPixelSize(std::max(1, int(std::lround(size))));
  font.setWeight(weight);
  return font;
}

}  // namespace

// A missing name, an empty one and one that resolves only to the fallback all count as not found.
// `found` lets a caller tell that case apart and pick a system font of its own instead of the
// semibold one returned here.
QFont menuTextFont(const std::optional<QString>& fontName, double size, bool* found) {
  const bool named = fontName && !fontName->isEmpty() &&
                     FontCatalogue::shared().resolve(*fontName).resolution != FontResolution::fallback;
  if (found) *found = named;
  if (!named) return systemFont(size, QFont::DemiBold);
  return FontTextMeasurer::font(*fontName, std::max(1, int(std::lround(size))));
}

MenuTextWidthCache& MenuTextWidthCache::shared() {
  static MenuTextWidthCache cache(
      [](const QString& text, const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); });
  return cache;
}

MenuTextWidthCache::MenuTextWidthCache(Measure measure) : measure_(std::move(measure)) {}

QString MenuTextWidthCache::key(const QString& text, const std::optional<QString>& fontName, double size) {
  // As a double prints: 15.0, 13.5.
  QString number = QString::number(size, 'g', 15);
  // 15 prints as "15" and gains ".0", 13.5 stays as it is, and an exponent form such as "1e+20" is
  // left alone.
  if (!number.contains(u'.') && !number.contains(u'e')) number += QStringLiteral(".0");
  // A missing name and an empty one give the same key, which is sound because menuTextFont picks
  // the same font for both.
  return number + u'|' + fontName.value_or(QString()) + u'|' + text;
}

double MenuTextWidthCache::width(const QString& text, const std::optional<QString>& fontName, double size) {
  const QString k = key(text, fontName, size);
  const auto found = widths_.constFind(k);
  if (found != widths_.constEnd()) return *found;
  // Counts misses only: asking twice for the same text, font name and size raises it once.
  ++measureCount_;
  const double measured = measure_(text, menuTextFont(fontName, size));
  widths_.insert(k, measured);
  return measured;
}

double menuTextWidth(const QString& text, const std::optional<QString>& fontName, double size) {
  return MenuTextWidthCache::shared().width(text, fontName, size);
}

// With a width of 160, a title measuring 40.2 gives 41 + 36 = 77, one measuring 20 gives the
// minimum of 72, and one measuring 150 is capped at 160. The cap is applied last, so a width of 60
// gives 60 despite the minimum.
double selectionMenuLabelWidth(MenuTextWidthCache& cache, const QString& title, double width, bool usesFixedWidth,
                               double labelFontSize) {
  if (usesFixedWidth) return width;
  const double text = cache.width(title, std::nullopt, labelFontSize);
  return std::min(width, std::max(std::ceil(text) + 36, 72.0));
}

// An option without a font name is measured in the semibold system font at 15, although its row is
// drawn at 13.5. With a widest option of 120.3 and a label of 160, the menu is 121 + 52 = 173
// wide; a label of 200 would win.
double selectionMenuWidth(MenuTextWidthCache& cache, const QStringList& options,
                          const QHash<QString, QString>& optionFontNames, double labelWidth) {
  double widest = 0;
  for (const QString& option : options) {
    const auto name = optionFontNames.constFind(option);
    widest = std::max(widest, cache.width(option, name == optionFontNames.constEnd() ? std::nullopt
                                                                                     : std::optional(*name),
                                          15));
  }
  return std::max(labelWidth, std::ceil(widest) + 52);
}

std::vector<SelectionMenuRow> selectionMenuRows(const QString& title, const QStringList& options,
                                                const QHash<QString, QString>& optionFontNames, AppSkin skin) {
  const bool forest = skin == AppSkin::forest;
  std::vector<SelectionMenuRow> rows;
  rows.reserve(std::size_t(options.size()));
  for (const QString& option : options) {
    SelectionMenuRow row;
    row.text = option;
    // Selection is by text, not by index: a title that matches no option selects nothing, and
    // duplicate options equal to the title are all selected.
    row.selected = option == title;
    const auto name = optionFontNames.constFind(option);
    bool found = false;
    if (name != optionFontNames.constEnd()) row.font = menuTextFont(*name, 15, &found);
    // Also reached when a font name was given but not found, replacing the size 15 font that
    // menuTextFont returned.
    if (!found) row.font = systemFont(13.5, row.selected ? QFont::DemiBold : QFont::Medium);
    if (forest) {
      row.textColor = row.selected ? QColor(Qt::white) : rgb(0.918, 0.957, 0.937, 0.88);
      row.fill = rgb(0.064, 0.172, 0.135);
      // The highlight is filled in for unselected rows too, fainter, so the view can show it on
      // hover without asking the model again.
      row.highlight = rgb(0.3, 0.64, 0.5, row.selected ? 0.62 : 0.48);
    } else {
      row.textColor = rgb(0.16, 0.18, 0.22, row.selected ? 1 : 0.86);
      row.fill = QColor(Qt::white);
      row.highlight = rgb(0, 0, 0, row.selected ? 0.09 : 0.055);
    }
    rows.push_back(row);
  }
  return rows;
}

GreenSelectionMenuModel::GreenSelectionMenuModel(QObject* parent)
    : GreenSelectionMenuModel(MenuTextWidthCache::shared(), Scheduler::main(), parent) {}

// The cache and the scheduler are held by reference and must outlive the model.
GreenSelectionMenuModel::GreenSelectionMenuModel(MenuTextWidthCache& cache, Scheduler& scheduler, QObject* parent)
    : QObject(parent), cache_(cache), scheduler_(scheduler) {
  // Row colours depend on the skin, so a skin change has to make the bindings read `rows` again.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &GreenSelectionMenuModel::changed);
}

// Each setter returns early on an equal value, so a binding that writes the same value back causes
// no further `changed` and no recomputed rows.
#define VORLANE_SETTER(setter, member, type) \
  void GreenSelectionMenuModel::setter(type value) { \
    if (member == value) return;                     \
    member = value;                                  \
    Q_EMIT changed();                                \
  }
VORLANE_SETTER(setTitle, title_, const QString&)
VORLANE_SETTER(setOptions, options_, const QStringList&)
VORLANE_SETTER(setWidth, width_, double)
VORLANE_SETTER(setUsesFixedWidth, usesFixedWidth_, bool)
VORLANE_SETTER(setLabelFontSize, labelFontSize_, double)
#undef VORLANE_SETTER

QVariantMap GreenSelectionMenuModel::optionFontNames() const {
  QVariantMap names;
  for (auto it = optionFontNames_.constBegin(); it != optionFontNames_.constEnd(); ++it) names.insert(it.key(), *it);
  return names;
}

void GreenSelectionMenuModel::setOptionFontNames(const QVariantMap& names) {
  QHash<QString, QString> next;
  // Values that do not convert to a string become empty names, which menuTextFont treats as not
  // found. The comparison below is made after this conversion.
  for (auto it = names.constBegin(); it != names.constEnd(); ++it) next.insert(it.key(), it->toString());
  if (next == optionFontNames_) return;
  optionFontNames_ = std::move(next);
  Q_EMIT changed();
}

double GreenSelectionMenuModel::labelWidth() const {
  return selectionMenuLabelWidth(cache_, title_, width_, usesFixedWidth_, labelFontSize_);
}

// Starts from labelWidth, so the menu is never narrower than its label and a change of title can
// widen both.
double GreenSelectionMenuModel::menuWidth() const {
  return selectionMenuWidth(cache_, options_, optionFontNames_, labelWidth());
}

// Built anew on each read with the skin of that moment; nothing is cached but the text widths. The
// map keys are the names QML reads, so they must change together with it.
QVariantList GreenSelectionMenuModel::rows() const {
  QVariantList list;
  for (const SelectionMenuRow& row : selectionMenuRows(title_, options_, optionFontNames_, AppSkin::current()))
    list.append(QVariantMap{{QStringLiteral("text"), row.text},
                            {QStringLiteral("selected"), row.selected},
                            {QStringLiteral("font"), row.font},
                            {QStringLiteral("color"), row.textColor},
                            {QStringLiteral("fill"), row.fill},
                            {QStringLiteral("highlight"), row.highlight}});
  return list;
}

// Searches the same rows in the same order as `rows`, so the index fits that list. The first of
// several matches wins, and 0 is also the answer when nothing matches or there are no options.
int GreenSelectionMenuModel::selectedIndex() const {
  const std::vector<SelectionMenuRow> all = selectionMenuRows(title_, options_, optionFontNames_, AppSkin::current());
  const auto found = std::find_if(all.begin(), all.end(), [](const SelectionMenuRow& row) { return row.selected; });
  return found != all.end() ? int(found - all.begin()) : 0;
}

void GreenSelectionMenuModel::choose(const QString& option) {
  // The option is captured by value, since the caller's string may be gone by the next turn. The
  // title is not touched here: the selected row moves only once setTitle is called with the new
  // choice.
  scheduler_.nextTurn([this, option] { Q_EMIT selected(option); }, this);
}

}  // namespace vorlane
