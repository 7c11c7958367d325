/*
 * Keeps the state of one batch-replace dialog and works out its colours. The setters signal only a
 * real change, while replacing and cancelling share one flag, so the first of them delivers the
 * answer and later calls do nothing. The colours come from static functions that take an AppSkin.
 * The overloads for QML take a skin name, resolve it and call those functions.
 */
#include "ui/workbench/find_replace_dialog_model.h"

#include "appearance/app_skin.h"
#include "appearance/skin_palette.h"

namespace vorlane {

namespace {

// A name that fromString does not know falls back to the current skin, so a binding still gets a
// colour to draw with.
AppSkin skinNamed(const QString& raw) { return AppSkin::fromString(raw).value_or(AppSkin::current()); }

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)); }

}  // namespace

FindReplaceDialogModel::FindReplaceDialogModel(QString initialFind, QObject* parent)
    : QObject(parent), find_(std::move(initialFind)) {}

void FindReplaceDialogModel::setFind(const QString& find) {
  if (find_ == find) return;
  find_ = find;
  // canReplace is notified by this signal too, so whatever is bound to it follows the text as it
  // becomes empty or not.
  Q_EMIT findChanged();
}

void FindReplaceDialogModel::setReplacement(const QString& replacement) {
  if (replacement_ == replacement) return;
  replacement_ = replacement;
  Q_EMIT replacementChanged();
}

void FindReplaceDialogModel::setFocusedField(Field field) {
  if (focusedField_ == field) return;
  focusedField_ = field;
  Q_EMIT focusedFieldChanged();
}

void FindReplaceDialogModel::replace(bool addsToGlossary) {
  if (answered_ || !canReplace()) return;
  // Set before the signals, so a slot that calls replace or cancel again from inside one of them
  // returns at once and finished is not emitted twice.
  answered_ = true;
  Q_EMIT answeredChanged();
  Q_EMIT finished(FindReplaceDialogResult{find_, replacement_, addsToGlossary});
}

void FindReplaceDialogModel::cancel() {
  if (answered_) return;
  answered_ = true;
  Q_EMIT answeredChanged();
  Q_EMIT finished(std::nullopt);
}

QColor FindReplaceDialogLook::primaryInk(AppSkin skin) {
  switch (skin) {
    case AppSkin::forest:
      return white(0.96);
    case AppSkin::mint:
      return QColor::fromRgbF(0.07f, 0.12f, 0.08f);
    case AppSkin::business:
      break;
  }
  // The business skin takes its ink from the palette; the other two have theirs fixed above.
  return skinTitleInk();
}

QColor FindReplaceDialogLook::secondaryInk(AppSkin skin) {
  switch (skin) {
    case AppSkin::forest:
      return white(0.7);
    case AppSkin::mint:
      return QColor::fromRgbF(0.12f, 0.2f, 0.14f, 0.76f);
    case AppSkin::business:
      break;
  }
  return withAlpha(skinBodyInk(), 0.76);
}

QColor FindReplaceDialogLook::cardFill(AppSkin skin) { return white(skin == AppSkin::forest ? 0.055 : 0.34); }

QColor FindReplaceDialogLook::cardBorder(AppSkin skin) { return white(skin == AppSkin::forest ? 0.16 : 0.52); }

QColor FindReplaceDialogLook::fieldFill(AppSkin skin) {
  return skin == AppSkin::forest ? QColor::fromRgbF(0, 0, 0, 0.16f) : white(0.84);
}

QColor FindReplaceDialogLook::fieldBorder(AppSkin skin, bool focused) {
  if (focused) return withAlpha(skinAccentAlt(), 0.72);
  return white(skin == AppSkin::forest ? 0.14 : 0.48);
}

QColor FindReplaceDialogLook::primaryInk(const QString& skin) const { return primaryInk(skinNamed(skin)); }
QColor FindReplaceDialogLook::secondaryInk(const QString& skin) const { return secondaryInk(skinNamed(skin)); }
QColor FindReplaceDialogLook::placeholderInk(const QString& skin) const {
  QColor ink = secondaryInk(skinNamed(skin));
  // Scales the alpha the ink already has instead of replacing it: forest's 0.7 becomes about 0.5.
  ink.setAlphaF(ink.alphaF() * 0.72f);
  return ink;
}
QColor FindReplaceDialogLook::cardFill(const QString& skin) const { return cardFill(skinNamed(skin)); }
QColor FindReplaceDialogLook::cardBorder(const QString& skin) const { return cardBorder(skinNamed(skin)); }
QColor FindReplaceDialogLook::fieldFill(const QString& skin) const { return fieldFill(skinNamed(skin)); }
QColor FindReplaceDialogLook::fieldBorder(const QString& skin, bool focused) const {
  return fieldBorder(skinNamed(skin), focused);
}

}  // namespace vorlane
