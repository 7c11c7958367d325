// Every QML type of the program (each .qml file under src/) is reached by the
// program itself: another QML file of src/ names it as a type, or C++ of
// src/ loads it by its URL. A view that only its own test builds is not yet
// in the window. Tests do not count as users.

#include "support/test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Types the program is about to use; each entry says who wires it.
const QSet<QString> kNotYetWired = {};

struct Source {
  QString path;
  QString code;  // without comments (and, for QML, without string contents)
};

// Drops comments; `blankStrings` also empties string literals, so names in
// texts and object names are not mistaken for uses.
QString stripped(const QString& text, bool blankStrings) {
  QString out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = text[i];
    const QChar next = i + 1 < n ? text[i + 1] : QChar();
    if (c == u'/' && next == u'/') {
      while (i < n && text[i] != u'\n') ++i;
    } else if (c == u'/' && next == u'*') {
      const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? n : end + 2;
      out += u' ';
    } else if (c == u'R' && next == u'"') {  // a C++ raw string: R"delim( ... )delim"
      const qsizetype open = text.indexOf(u'(', i + 2);
      const QString close = u')' + text.mid(i + 2, open - i - 2) + u'"';
      const qsizetype end = open < 0 ? -1 : text.indexOf(close, open);
      const qsizetype stop = end < 0 ? n : end + close.size();
      out += blankStrings ? QStringLiteral("\"\"") : text.mid(i, stop - i);
      i = stop;
    } else if (c == u'"' || c == u'\'' || c == u'`') {
      qsizetype j = i + 1;
      while (j < n && text[j] != c && text[j] != u'\n') j += text[j] == u'\\' ? 2 : 1;
      const qsizetype stop = std::min(j + 1, n);
      out += blankStrings ? QString(c) + c : text.mid(i, stop - i);
      i = stop;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::vector<Source> sources(const QString& root, const QStringList& patterns, bool blankStrings) {
  std::vector<Source> found;
  QDirIterator it(root, patterns, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "cannot read " << path.toStdString();
      continue;
    }
    found.push_back({path, stripped(QString::fromUtf8(file.readAll()), blankStrings)});
  }
  return found;
}

QString typeName(const QString& path) { return QFileInfo(path).completeBaseName(); }

// Where QML names a type: an object of it (`Name {`, also `Module.Name {`
// and an inline component based on it), a property or a list of it.
bool qmlNames(const QString& code, const QString& type) {
  const QString name = QRegularExpression::escape(type);
  const QRegularExpression use(QStringLiteral(R"((?<![\w$])%1\s*\{|\bproperty\s+%1\b|\blist\s*<\s*%1\s*>)")
                                   .arg(name));
  return use.match(code).hasMatch();
}

// Where C++ loads it: a string ending in "/Name.qml".
bool cppLoads(const QString& code, const QString& type) {
  return code.contains(u'/' + type + QStringLiteral(".qml\""));
}

// The types of src/ that neither QML nor C++ of src/ uses.
QStringList unusedTypes(const QString& root, QStringList* allowListed = nullptr) {
  const std::vector<Source> qml = sources(root, {QStringLiteral("*.qml")}, true);
  const std::vector<Source> cpp = sources(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, false);
  QStringList unused;
  for (const Source& file : qml) {
    const QString type = typeName(file.path);
    bool used = false;
    for (const Source& other : qml) used = used || (other.path != file.path && qmlNames(other.code, type));
    for (const Source& other : cpp) used = used || cppLoads(other.code, type);
    if (used && kNotYetWired.contains(type) && allowListed) allowListed->append(type);
    if (!used && !kNotYetWired.contains(type)) unused.append(QDir(root).relativeFilePath(file.path));
  }
  unused.sort();
  return unused;
}

TEST(QmlTypesUsed, EveryQmlTypeOfTheProgramIsUsedByTheProgram) {
  const QString root = QDir::cleanPath(vorlane::test::sourceDir() + QStringLiteral("/../src"));
  ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/app/entry/WindowContent.qml"))) << root.toStdString();
  QStringList wiredNow;
  const QStringList unused = unusedTypes(root, &wiredNow);
  EXPECT_TRUE(unused.isEmpty()) << "QML types that nothing in src/ builds (wire them into the window or remove them):\n  "
                                << unused.join(QStringLiteral("\n  ")).toStdString();
  EXPECT_TRUE(wiredNow.isEmpty()) << "in use now, so take them off the allow-list: "
                                  << wiredNow.join(QStringLiteral(", ")).toStdString();
}

// The check itself, on a small tree of its own.
TEST(QmlTypesUsed, TheCheckSeesUsesAndIgnoresCommentsAndTexts) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&](const QString& name, const QByteArray& text) {
    QDir().mkpath(QFileInfo(dir.filePath(name)).path());
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  write(u"a/Root.qml"_s, "import QtQuick\nItem {\n  Shown { }\n  property Typed slot: null\n"
                         "  // Commented {}\n  objectName: \"Texted {\"\n  Loader { sourceComponent: Component { M.Qualified {} } }\n}\n");
  write(u"a/Shown.qml"_s, "Item {}");
  write(u"a/Typed.qml"_s, "Item {}");
  write(u"a/Qualified.qml"_s, "Item {}");
  write(u"a/Commented.qml"_s, "Item {}");
  write(u"a/Texted.qml"_s, "Item {}");
  write(u"a/SelfOnly.qml"_s, "Item { SelfOnly {} }");
  write(u"b/loader.cpp"_s, "QUrl u(QStringLiteral(\"qrc:/qt/qml/Vorlane/A/Root.qml\"));\n"
                           "// QUrl(\"qrc:/qt/qml/Vorlane/A/Gone.qml\")\n");
  write(u"a/Gone.qml"_s, "Item {}");
  EXPECT_EQ(unusedTypes(dir.path()), (QStringList{u"a/Commented.qml"_s, u"a/Gone.qml"_s, u"a/SelfOnly.qml"_s,
                                                   u"a/Texted.qml"_s}));
}

}  // namespace
