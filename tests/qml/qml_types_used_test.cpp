// Every view type of the program is reached by the program itself. A type
// defined in a .qml file under src/ is used when another QML file of src/
// names it as a type, or C++ of src/ loads it by its URL. A type registered
// from C++ (QML_ELEMENT, QML_NAMED_ELEMENT, qmlRegisterType) is used when QML
// of src/ creates it or names it (a property of it, a singleton's member);
// types registered as uncreatable or anonymous are made by C++ and only
// handed to QML. A use inside a Loader that never loads (`active: false`)
// does not count. A view that only its own test builds is not yet in the
// window. Tests do not count as users.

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

// Types nothing in the program is to use, each with the reason it stays.
const QSet<QString> kAllowList = {
    u"AnimatedImageContainer"_s,  // an image-sequence view kept for its frames and timer; no screen shows one
    u"BakedGlowLayer"_s,          // a cached decorative glow that no view of the program places
};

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

// The index just past the brace that closes the one at `open`.
qsizetype pastClosingBrace(const QString& code, qsizetype open) {
  int depth = 0;
  for (qsizetype i = open; i < code.size(); ++i) {
    if (code[i] == u'{') ++depth;
    else if (code[i] == u'}' && --depth == 0) return i + 1;
  }
  return code.size();
}

// The QML without the Loaders that never load: a Loader whose own
// `active` is the literal false.
QString withoutIdleLoaders(const QString& code) {
  static const QRegularExpression loader(QStringLiteral(R"((?<![\w$.])Loader\s*\{)"));
  static const QRegularExpression inactive(QStringLiteral(R"(\bactive\s*:\s*false\s*(;|\n|$))"));
  QString out = code;
  for (qsizetype from = 0;;) {
    const QRegularExpressionMatch m = loader.match(out, from);
    if (!m.hasMatch()) break;
    const qsizetype open = m.capturedEnd() - 1;
    const qsizetype end = pastClosingBrace(out, open);
    // The Loader's own lines: its body without nested objects.
    QString own;
    int depth = 0;
    for (qsizetype i = open + 1; i + 1 < end; ++i) {
      if (out[i] == u'{') ++depth;
      else if (out[i] == u'}') --depth;
      else if (depth == 0) own += out[i];
    }
    if (inactive.match(own).hasMatch()) {
      out.remove(m.capturedStart(), end - m.capturedStart());
      from = m.capturedStart();
    } else {
      from = m.capturedEnd();
    }
  }
  return out;
}

// Where QML names a type: an object of it (`Name {`, also `Module.Name {`
// and an inline component based on it), a property or a list of it.
bool qmlNames(const QString& code, const QString& type) {
  const QString name = QRegularExpression::escape(type);
  const QRegularExpression use(QStringLiteral(R"((?<![\w$])%1\s*\{|\bproperty\s+%1\b|\blist\s*<\s*%1\s*>)")
                                   .arg(name));
  return use.match(code).hasMatch();
}

// Where QML reads a member of a type: `Name.member` (a singleton, an enum).
bool qmlReadsMember(const QString& code, const QString& type) {
  const QRegularExpression use(
      QStringLiteral(R"((?<![\w$.])%1\s*\.\s*\w)").arg(QRegularExpression::escape(type)));
  return use.match(code).hasMatch();
}

// Where C++ loads it: a string ending in "/Name.qml".
bool cppLoads(const QString& code, const QString& type) {
  return code.contains(u'/' + type + QStringLiteral(".qml\""));
}

// A view type registered from C++ for QML to make or name.
struct CppType {
  QString name;
  QString path;  // the file registering it
};

// The types C++ of src/ registers: QML_ELEMENT (the class's name) and
// QML_NAMED_ELEMENT in a class not marked QML_UNCREATABLE or QML_ANONYMOUS,
// and the name given to qmlRegisterType or qmlRegisterSingleton*.
std::vector<CppType> cppRegisteredTypes(const std::vector<Source>& cpp) {
  static const QRegularExpression head(
      QStringLiteral(R"(\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::[^;{}()]*)?\{)"));
  static const QRegularExpression element(QStringLiteral(R"(\bQML_(?:ELEMENT\b|NAMED_ELEMENT\s*\(\s*(\w+)\s*\)))"));
  static const QRegularExpression registered(
      QStringLiteral(R"(\bqmlRegister(?:Type|SingletonType|SingletonInstance)\s*(?:<[^>]*>)?\s*\([^;]*?"(\w+)\"[^;]*\))"));
  std::vector<CppType> found;
  for (const Source& file : cpp) {
    // Each class head to the next: the macros of one class.
    std::vector<std::pair<qsizetype, QString>> heads;
    for (auto it = head.globalMatch(file.code); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      heads.emplace_back(m.capturedStart(), m.captured(1));
    }
    for (std::size_t h = 0; h < heads.size(); ++h) {
      const qsizetype end = h + 1 < heads.size() ? heads[h + 1].first : file.code.size();
      const QString body = file.code.mid(heads[h].first, end - heads[h].first);
      const QRegularExpressionMatch m = element.match(body);
      if (!m.hasMatch() || body.contains(u"QML_UNCREATABLE"_s) || body.contains(u"QML_ANONYMOUS"_s)) continue;
      found.push_back({m.captured(1).isEmpty() ? heads[h].second : m.captured(1), file.path});
    }
    for (auto it = registered.globalMatch(file.code); it.hasNext();) found.push_back({it.next().captured(1), file.path});
  }
  return found;
}

// The types of src/ that neither QML nor C++ of src/ uses.
QStringList unusedTypes(const QString& root, QStringList* allowListed = nullptr) {
  std::vector<Source> qml = sources(root, {QStringLiteral("*.qml")}, true);
  for (Source& file : qml) file.code = withoutIdleLoaders(file.code);
  const std::vector<Source> cpp = sources(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, false);
  QStringList unused;
  const auto judge = [&](const QString& type, const QString& path, bool used) {
    if (used && kAllowList.contains(type) && allowListed) allowListed->append(type);
    if (!used && !kAllowList.contains(type)) unused.append(QDir(root).relativeFilePath(path) + u": "_s + type);
  };
  for (const Source& file : qml) {
    const QString type = typeName(file.path);
    bool used = false;
    for (const Source& other : qml) used = used || (other.path != file.path && qmlNames(other.code, type));
    for (const Source& other : cpp) used = used || cppLoads(other.code, type);
    judge(type, file.path, used);
  }
  for (const CppType& type : cppRegisteredTypes(cpp)) {
    bool used = false;
    for (const Source& file : qml) used = used || qmlNames(file.code, type.name) || qmlReadsMember(file.code, type.name);
    judge(type.name, type.path, used);
  }
  unused.sort();
  return unused;
}

TEST(QmlTypesUsed, EveryQmlTypeOfTheProgramIsUsedByTheProgram) {
  const QString root = QDir::cleanPath(vorlane::test::sourceDir() + QStringLiteral("/../src"));
  ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/app/entry/WindowContent.qml"))) << root.toStdString();
  QStringList wiredNow;
  const QStringList unused = unusedTypes(root, &wiredNow);
  EXPECT_TRUE(unused.isEmpty()) << "view types that nothing in src/ builds (wire them into the window or remove them):\n  "
                                << unused.join(QStringLiteral("\n  ")).toStdString();
  EXPECT_TRUE(wiredNow.isEmpty()) << "in use now, so take them off the allow-list: "
                                  << wiredNow.join(QStringLiteral(", ")).toStdString();
}

// The check itself, on a small tree of its own.
TEST(QmlTypesUsed, TheCheckSeesUsesAndIgnoresCommentsTextsAndIdleLoaders) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&](const QString& name, const QByteArray& text) {
    QDir().mkpath(QFileInfo(dir.filePath(name)).path());
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  write(u"a/Root.qml"_s, "import QtQuick\nItem {\n  Shown { }\n  property Typed slot: null\n"
                         "  // Commented {}\n  objectName: \"Texted {\"\n  Loader { sourceComponent: Component { M.Qualified {} } }\n"
                         "  Loader {\n    active: false\n    sourceComponent: Component { Idle { Item { active: true } } }\n  }\n"
                         "  Loader { active: false || root.ready; sourceComponent: Component { Maybe {} } }\n"
                         "  Made { x: Single.width }\n  property Named named: null\n"
                         "  Loader { active: false; Component { NeverMade {} } }\n}\n");
  write(u"a/Shown.qml"_s, "Item {}");
  write(u"a/Typed.qml"_s, "Item {}");
  write(u"a/Qualified.qml"_s, "Item {}");
  write(u"a/Commented.qml"_s, "Item {}");
  write(u"a/Texted.qml"_s, "Item {}");
  write(u"a/SelfOnly.qml"_s, "Item { SelfOnly {} }");
  write(u"a/Idle.qml"_s, "Item {}");
  write(u"a/Maybe.qml"_s, "Item {}");
  write(u"b/loader.cpp"_s, "QUrl u(QStringLiteral(\"qrc:/qt/qml/Vorlane/A/Root.qml\"));\n"
                           "// QUrl(\"qrc:/qt/qml/Vorlane/A/Gone.qml\")\n");
  write(u"a/Gone.qml"_s, "Item {}");
  write(u"b/types.h"_s, "class Made : public QQuickItem {\n  Q_OBJECT\n  QML_ELEMENT\n};\n"
                        "class Lone final : public QQuickItem {\n  Q_OBJECT\n  QML_ELEMENT\n};\n"
                        "class Single : public QObject {\n  Q_OBJECT\n  QML_ELEMENT\n  QML_SINGLETON\n};\n"
                        "class HandedOver : public QObject {\n  Q_OBJECT\n  QML_ELEMENT\n  QML_UNCREATABLE(\"made in C++\")\n};\n"
                        "class Foreign;\nstruct ForeignForQml {\n  Q_GADGET\n  QML_FOREIGN(Foreign)\n  QML_NAMED_ELEMENT(Named)\n};\n"
                        "class NeverMadeItem : public QQuickItem {\n  Q_OBJECT\n  QML_NAMED_ELEMENT(NeverMade)\n};\n");
  write(u"b/register.cpp"_s, "void f() { qmlRegisterType<Old>(\"Vorlane.B\", 1, 0, \"OldStyle\"); }\n");
  EXPECT_EQ(unusedTypes(dir.path()),
            (QStringList{u"a/Commented.qml: Commented"_s, u"a/Gone.qml: Gone"_s, u"a/Idle.qml: Idle"_s,
                         u"a/SelfOnly.qml: SelfOnly"_s, u"a/Texted.qml: Texted"_s, u"b/register.cpp: OldStyle"_s,
                         u"b/types.h: Lone"_s, u"b/types.h: NeverMade"_s}));
}

}  // namespace
