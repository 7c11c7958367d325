#pragma once

// The stores' first files as the store tests make them under a test's
// folder: the model store ("models", without resource copies) with models
// recorded as a verified download records them, and the local glossary.

#include "stores/model_store.h"
#include "stores/remote/glossary_store.h"

#include <QDir>
#include <QString>

namespace vorlane::test {

inline ModelStore::Locations modelStoreUnder(const QString& base) {
  return {base + QStringLiteral("/models"), std::nullopt};
}

// A model of this name as the service offers it (revision 2).
inline ModelStore::RemoteModel offeredModel(const QString& name) {
  ModelStore::RemoteModel model;
  model.name = name;
  model.revision = 2;
  model.sha256 = QString(64, u'a');
  return model;
}

// Records the model in the store under base, its folder made first; the
// record's path. Throws what recordInstalled throws.
inline QString recordModel(const QString& base, const QString& name) {
  QDir().mkpath(modelStoreUnder(base).directory);
  ModelStore::recordInstalled(offeredModel(name), modelStoreUnder(base));
  return ModelStore::installedManifestPath(modelStoreUnder(base));
}

// The local account's glossary under base holding the term, added by hand;
// the glossary file's path.
inline QString glossaryWith(const QString& base, const QString& term) {
  GlossaryStore store(QStringLiteral("local"), base);
  store.add(term, GlossaryStore::Source::manual);
  return store.fileURL(QStringLiteral("local"));
}

}  // namespace vorlane::test
