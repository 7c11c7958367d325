#pragma once

// The model store the store tests write in: "models" under a test's folder,
// without resource copies, and models recorded there as a verified download
// records them.

#include "stores/model_store.h"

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

}  // namespace vorlane::test
