#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vorlane {

// One entry of a timeline block's context menu: a title and the action it
// runs, or a separator. The menu shows them in a Controls Menu; the values
// the action captured are those of the moment the menu was built.
class TimelineMenuItem : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench builds the block menu")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(bool separator READ separator CONSTANT)

 public:
  TimelineMenuItem(QString title, std::function<void()> handler, QObject* parent = nullptr)
      : QObject(parent), title_(std::move(title)), handler_(std::move(handler)) {}
  static TimelineMenuItem* makeSeparator(QObject* parent) {
    auto* item = new TimelineMenuItem(QString(), {}, parent);
    item->separator_ = true;
    return item;
  }

  const QString& title() const { return title_; }
  bool separator() const { return separator_; }
  Q_INVOKABLE void run() {
    if (handler_) handler_();
  }

 private:
  QString title_;
  std::function<void()> handler_;
  bool separator_ = false;
};

}  // namespace vorlane
