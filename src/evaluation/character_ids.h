#pragma once

// Small integer identities for characters, so that long character sequences
// compare and search as integers instead of strings. Ids are only meaningful
// within one CharacterIds instance.

#include <QHash>
#include <QString>
#include <QStringList>

#include <string>

namespace vorlane::EvalMetrics {

class CharacterIds {
 public:
  char32_t id(const QString& character) {
    auto it = ids_.constFind(character);
    if (it != ids_.constEnd()) return *it;
    const char32_t next = static_cast<char32_t>(characters_.size());
    ids_.insert(character, next);
    characters_.append(character);
    return next;
  }

  std::u32string ids(const QStringList& characters) {
    std::u32string out;
    out.reserve(static_cast<std::size_t>(characters.size()));
    for (const QString& c : characters) out.push_back(id(c));
    return out;
  }

  char32_t size() const { return static_cast<char32_t>(characters_.size()); }

  const QString& character(char32_t id) const { return characters_.at(static_cast<qsizetype>(id)); }

  QString text(const std::u32string& ids) const {
    QString out;
    for (char32_t id : ids) out.append(character(id));
    return out;
  }

 private:
  QHash<QString, char32_t> ids_;
  QStringList characters_;
};

}  // namespace vorlane::EvalMetrics
