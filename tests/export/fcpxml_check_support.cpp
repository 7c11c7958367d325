/*
 * Reads a generated document back and reports what is wrong as text, so that an empty string means
 * success and a failing test prints the reasons. One function walks the elements once, holding the
 * open ones on a stack, and checks nesting, times and lanes as it meets them. References wait
 * until their targets can have been read: style references until their title ends, the others
 * until the document does. The other function hands the same text to the external xmllint program,
 * which judges syntax independently of Qt.
 */
#include "fcpxml_check.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace vorlane::test {

namespace {

// The empty key stands for the document itself, whose root must be fcpxml. An element that is no
// key here, such as param, may have no children, because looking it up gives an empty list.
const QHash<QString, QStringList>& allowedChildren() {
  static const QHash<QString, QStringList> children{
      {QString(), {QStringLiteral("fcpxml")}},
      {QStringLiteral("fcpxml"), {QStringLiteral("resources"), QStringLiteral("library")}},
      {QStringLiteral("resources"), {QStringLiteral("format"), QStringLiteral("effect"), QStringLiteral("asset")}},
      {QStringLiteral("asset"), {QStringLiteral("media-rep")}},
      {QStringLiteral("library"), {QStringLiteral("event")}},
      {QStringLiteral("event"), {QStringLiteral("project")}},
      {QStringLiteral("project"), {QStringLiteral("sequence")}},
      {QStringLiteral("sequence"), {QStringLiteral("spine")}},
      {QStringLiteral("spine"), {QStringLiteral("gap"), QStringLiteral("asset-clip")}},
      {QStringLiteral("gap"), {QStringLiteral("title")}},
      {QStringLiteral("asset-clip"), {QStringLiteral("title")}},
      {QStringLiteral("title"), {QStringLiteral("param"), QStringLiteral("text"), QStringLiteral("text-style-def")}},
      {QStringLiteral("text"), {QStringLiteral("text-style")}},
      {QStringLiteral("text-style-def"), {QStringLiteral("text-style")}},
  };
  return children;
}

}  // namespace

// Needs a rate whose numerator is not 0, since the time check divides by it. Problems are
// collected rather than returned at the first one, so one call can name several.
QString fcpxmlProblems(const QString& xml, const FCPXMLGenerator::FrameRate& rate) {
  QXmlStreamReader reader(xml);
  QStringList path;
  // Style ids are kept apart from the other ids, so a title whose ref names a text-style-def does
  // not count as resolved.
  QSet<QString> ids, styleIds, titleStyleRefs;
  QStringList refs, formats;
  QStringList problems;
  const QRegularExpression rational(QStringLiteral("^(-?\\d+)/(\\d+)s$"));
  const auto checkTime = [&](const QString& element, const QString& name, const QString& value) {
    if (value == u"0s") return;
    const auto m = rational.match(value);
    // At 25 fps, with 100/2500 s per frame, "2500/2500s" is frame 25, while "2550/2500s" leaves 50
    // over and is reported. An unreduced denominator is required: "1/1s" is the same moment but
    // fails.
    if (!m.hasMatch() || m.captured(2).toLongLong() != rate.denominator ||
        m.captured(1).toLongLong() % rate.numerator != 0)
      problems << element + u'.' + name + QStringLiteral(" is no frame time: ") + value;
  };
  // The reader is also at its end after a syntax error, so the loop stops there and the problems
  // found so far are still returned.
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const QString name = reader.name().toString();
      const QString parent = path.isEmpty() ? QString() : path.last();
      if (!allowedChildren().value(parent).contains(name)) problems << name + QStringLiteral(" inside ") + parent;
      const QXmlStreamAttributes attributes = reader.attributes();
      for (const QXmlStreamAttribute& a : attributes) {
        const QString key = a.name().toString();
        if (key == u"offset" || key == u"start" || key == u"duration" || key == u"tcStart")
          checkTime(name, key, a.value().toString());
      }
      if (attributes.hasAttribute(QStringLiteral("id"))) {
        const QString id = attributes.value(QStringLiteral("id")).toString();
        if (name == u"text-style-def") {
          if (styleIds.contains(id)) problems << QStringLiteral("duplicate text-style-def ") + id;
          styleIds.insert(id);
        } else {
          ids.insert(id);
        }
      }
      // A missing ref is added as an empty string, which is then reported as unresolved unless
      // some id is empty too.
      if (name == u"title" || name == u"asset-clip") refs << attributes.value(QStringLiteral("ref")).toString();
      if (attributes.hasAttribute(QStringLiteral("format"))) formats << attributes.value(QStringLiteral("format")).toString();
      // Only a text-style inside text is a reference; the one inside text-style-def holds the
      // style itself and has no ref to resolve.
      if (name == u"text-style" && parent == u"text") titleStyleRefs.insert(attributes.value(QStringLiteral("ref")).toString());
      if (name == u"title") {
        bool ok = false;
        if (attributes.value(QStringLiteral("lane")).toInt(&ok) < 1 || !ok)
          problems << QStringLiteral("lane ") + attributes.value(QStringLiteral("lane")).toString();
      }
      // Pushed after the checks above, which need the last entry to be the parent.
      path << name;
    } else if (reader.isEndElement()) {
      // The text stands before its text-style-def within a title, so its references can be
      // resolved only once the title closes.
      if (path.last() == u"title") {
        for (const QString& ref : titleStyleRefs)
          if (!styleIds.contains(ref)) problems << QStringLiteral("unresolved text-style ") + ref;
        titleStyleRefs.clear();
      }
      path.removeLast();
    }
  }
  if (reader.hasError()) problems << QStringLiteral("not well-formed: ") + reader.errorString();
  // Checked after the loop, so an id may be declared after its use.
  for (const QString& ref : refs + formats)
    if (!ids.contains(ref)) problems << QStringLiteral("unresolved ref ") + ref;
  return problems.join(u'\n');
}

// Needs xmllint on the search path. If it cannot be started the result is not empty, so the tests
// fail instead of passing unchecked.
QString xmllintProblems(const QString& xml) {
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
  if (!lint.waitForStarted(10000)) return QStringLiteral("xmllint did not start");
  lint.write(xml.toUtf8());
  // Signals the end of input; without it xmllint would go on waiting for more until the timeout.
  lint.closeWriteChannel();
  if (!lint.waitForFinished(30000)) return QStringLiteral("xmllint did not finish");
  if (lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0) return {};
  // The exit code is added so that the result is not empty even when xmllint printed nothing.
  return QString::fromUtf8(lint.readAllStandardError()) + QStringLiteral(" (exit ") +
         QString::number(lint.exitCode()) + u')';
}

}  // namespace vorlane::test
