#pragma once

// Real Chinese prose for the growth benchmarks of the line cutting: the text
// of the Simplified Chinese manual pages Debian ships in manpages-zh
// (scripts/install-deps.sh), their formatting stripped, about 870,000
// ideographs; and recogniser-like words cut from it. The pages differ (short
// command summaries, long prose about file formats), so the sentences come in
// a fixed shuffled order: every length of the growth benchmarks then holds
// the same mix, and the figure is the stage's growth, not the later pages'.

#include "core/timed_word.h"
#include "platform/transform/characters.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>
#include <vector>

namespace vorlane::bench {

// The prose lines of one page's source: macro names, font and character
// escapes and comments removed; a line without an ideograph (an option
// name, a macro's arguments) is left out, and one without a final mark ends
// with 。, as a heading or an item stands alone.
inline QString proseOfManualPage(const QString& source) {
  static const QRegularExpression comment(QStringLiteral(R"(\\".*$)"));
  static const QRegularExpression escape(QStringLiteral(R"(\\(f(\(..|\[[^\]]*\]|.)|\(..|\*(\(..|.)|[,/&|^]))"));
  static const QRegularExpression ideograph(QStringLiteral("[\\x{4E00}-\\x{9FFF}]"));
  QString out;
  for (QString line : source.split(QLatin1Char('\n'))) {
    line.remove(comment);
    if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\''))) {
      const qsizetype space = line.indexOf(QLatin1Char(' '));
      line = space < 0 ? QString() : line.mid(space + 1);
    }
    line.remove(escape);
    line.replace(QStringLiteral("\\-"), QStringLiteral("-")).replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    line.remove(QLatin1Char('"'));
    line = line.trimmed();
    if (!line.contains(ideograph)) continue;
    out += line;
    if (!QStringLiteral("。！？；：，.!?;:").contains(line.back())) out += QStringLiteral("。");
  }
  return out;
}

inline const QString& manualPageProse() {
  static const QString text = [] {
    QStringList pages;
    for (QDirIterator it(QStringLiteral("/usr/share/man/zh_CN"), {QStringLiteral("*.gz")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
      pages.append(it.next());
    std::sort(pages.begin(), pages.end());
    QStringList sentences;
    for (const QString& page : pages) {
      QProcess gzip;
      gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), page});
      if (!gzip.waitForFinished(10000)) continue;
      const QString prose = proseOfManualPage(QString::fromUtf8(gzip.readAllStandardOutput()));
      qsizetype start = 0;
      for (qsizetype i = 0; i < prose.size(); ++i) {
        if (!QStringLiteral("。！？").contains(prose.at(i))) continue;
        sentences.append(prose.mid(start, i + 1 - start));
        start = i + 1;
      }
      if (start < prose.size()) sentences.append(prose.mid(start) + QStringLiteral("。"));
    }
    std::mt19937 order(20261231);
    for (qsizetype i = sentences.size() - 1; i > 0; --i) {
      std::swap(sentences[i], sentences[static_cast<qsizetype>(order() % static_cast<std::uint32_t>(i + 1))]);
    }
    return sentences.join(QString());
  }();
  return text;
}

// Recogniser-like words of the text: one or two characters each (one every
// third word), the marks after them attached, 0.15 s a character and a
// pause after a full stop; at most `count` words.
inline std::vector<TimedWord> recognisedWordsOf(const QString& text, int count) {
  const QStringList chars = graphemeClusters(text);
  std::vector<TimedWord> words;
  double t = 0;
  for (qsizetype i = 0; i < chars.size() && static_cast<int>(words.size()) < count;) {
    const qsizetype length = std::min<qsizetype>(i % 3 == 0 ? 1 : 2, chars.size() - i);
    QString word = chars.mid(i, length).join(QString());
    i += length;
    while (i < chars.size() && chars[i].size() == 1 && chars[i][0].isPunct()) word += chars[i++];
    words.emplace_back(word, t, t + 0.15 * static_cast<double>(length), 0.9);
    t += 0.15 * static_cast<double>(length) + (word.endsWith(u'。') ? 0.7 : 0.02);
  }
  return words;
}

}  // namespace vorlane::bench
