/*
 * Loads each .qml file built into the program's resources under Vorlane and fails with the
 * problems that componentProblems reports. The list is read from the resources at run time, so a
 * new file is covered once it is linked in. A second test gives the same checker short snippets,
 * good and bad, to show that it tells them apart.
 */
#include "support/view/view_test.h"

#include <QDirIterator>
#include <QQmlEngine>

#include <gtest/gtest.h>

using vorlane::test::componentProblems;

namespace {

QStringList projectComponents() {
  QStringList urls;
  QDirIterator it(QStringLiteral(":/qt/qml/Vorlane"), {QStringLiteral("*.qml")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) urls << QStringLiteral("qrc") + it.next();
  // Directory order is not guaranteed; sorting keeps failures in a stable order.
  urls.sort();
  return urls;
}

}  // namespace

TEST(QmlComponents, EveryComponentOfEveryModuleLoads) {
  vorlane::test::ensureViewApplication();
  const QStringList urls = projectComponents();
  // With an empty list the loop below would pass without checking anything.
  ASSERT_FALSE(urls.isEmpty()) << "no QML module was linked in";
  for (const QString& url : urls) {
    // A new engine for each file keeps types and singletons loaded by one from affecting the next.
    QQmlEngine engine;
    vorlane::test::prepareEngine(engine);
    const QStringList problems = componentProblems(engine, QUrl(url));
    EXPECT_TRUE(problems.isEmpty()) << url.toStdString() << ":\n" << problems.join(u'\n').toStdString();
  }
}

// The check itself: what it must catch.
TEST(QmlComponents, UnknownTypesPropertiesAndBadBindingsAreProblems) {
  vorlane::test::ensureViewApplication();
  QQmlEngine engine;
  vorlane::test::prepareEngine(engine);
  EXPECT_TRUE(componentProblems(engine, "import QtQuick\nItem { Rectangle { color: \"red\" } }").isEmpty());
  EXPECT_FALSE(componentProblems(engine, "import QtQuick\nItem { NoSuchItem {} }").isEmpty());
  EXPECT_FALSE(componentProblems(engine, "import QtQuick\nItem { noSuchProperty: 1 }").isEmpty());
  // The missing member shows only when the binding is evaluated, so compiling the snippet is not
  // enough.
  EXPECT_FALSE(componentProblems(engine, "import QtQuick\nimport Vorlane.Appearance\n"
                                         "Rectangle { color: Skin.noSuchColour }")
                   .isEmpty());
  // A required property left unset is no problem here: its value comes from whoever uses the
  // component.
  EXPECT_TRUE(componentProblems(engine, "import QtQuick\nItem { required property int n }").isEmpty());
}
