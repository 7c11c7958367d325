/*
 * Computes, for each position in a text, the probability that a line can end there, using an ONNX
 * model that sees one token per non-blank character. Engine::create() gathers vocabulary, runtime,
 * session, manifest and threshold, and gives up when a required piece is missing; shared() keeps
 * the one engine of the process. Engine::probabilities() turns characters into tokens, runs the
 * session and caches the result, under a lock that also serialises the runs. The free functions at
 * the end check the switch first and supply all-zero feature rows when the model expects features.
 */
#include "segmentation/boundary_model/transformer_boundary_model.h"

#include "core/application_resources.h"
#include "core/json_coding.h"
#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/boundary_model/boundary_feature_protocol.h"
#include "segmentation/boundary_model/fnv1a.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace vorlane::TransformerBoundaryModel {

namespace {

constexpr const char* kEnableVariable = "VORL_ENABLE_BOUNDARY_MODEL";
// Two more than the character limit, for the [CLS] and [SEP] tokens around the text.
constexpr int kMaxTokens = Engine::maxCharacters + 2;
const QString kRuntimeLibrary = QStringLiteral("sensevoice/lib/libonnxruntime.so.1.17.3");

// An unset variable and an empty one both give an empty path, so callers need only test isEmpty().
QString environmentPath(const char* name) { return QFile::decodeName(qgetenv(name)); }

// NaN needs its own test because every comparison with it is false, and it would otherwise pass
// through unchanged. 1.5 becomes 0.999, and so does infinity.
double clampThreshold(double value) {
  if (std::isnan(value) || value < 0.001) return 0.001;
  return value > 0.999 ? 0.999 : value;
}

// The whole value as the C library reads a number in the C locale: no leading
// whitespace (strtod would skip it), nothing left over.
std::optional<double> parseThreshold(const QByteArray& value) {
  // A private C locale keeps the decimal point a dot whatever locale the process has set; under
  // one with a decimal comma, "0.7" would be read only up to the dot.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (value.isEmpty() || !cLocale || std::isspace(static_cast<unsigned char>(value.front()))) return std::nullopt;
  char* end = nullptr;
  const double parsed = strtod_l(value.constData(), &end, cLocale);
  // Nothing was read, or something follows the number: "0.7" is accepted, "0.7x" is not.
  if (end == value.constData() || *end != '\0') return std::nullopt;
  return parsed;
}

// Token text to id (zero-based line number, a later duplicate winning); nothing when
// the file is missing or not UTF-8.
std::optional<QHash<QString, int64_t>> readVocabulary(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder(file.readAll());
  if (decoder.hasError()) return std::nullopt;
  QHash<QString, int64_t> vocabulary;
  int64_t id = 0;
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // The id advances on blank and repeated lines too, so it stays equal to the line number the
    // model was trained with. "a\nb\n" gives a = 0, b = 1 and an empty entry with id 2.
    vocabulary.insert(line, id++);
  }
  return vocabulary;
}

// Nothing when the file is missing, unreadable or does not decode (a key of the
// wrong type included).
std::optional<Engine::Manifest> readManifest(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  try {
    const nlohmann::json j = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
    json_coding::requireObject(j);
    Engine::Manifest m;
    m.threshold = json_coding::optionalNumber(j, "threshold");
    m.productionEnabled = json_coding::optionalBool(j, "production_enabled");
    m.featureDimension = json_coding::optionalInt(j, "feature_dimension");
    m.featureProtocolVersion = json_coding::optionalInt(j, "feature_protocol_version");
    return m;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The runtime library: the variable as given, else the copy in the resources folder
// (never one below the current directory, which anyone can plant).
std::optional<QString> runtimeLibrary() {
  // A configured path is returned without checking that it exists: a wrong one makes session
  // creation fail and does not fall back to the resources copy.
  const QString configured = environmentPath("VORL_ONNX_RUNTIME_PATH");
  if (!configured.isEmpty()) return configured;
  for (const QString& relative : {kRuntimeLibrary, QStringLiteral("runtime/") + kRuntimeLibrary}) {
    const QString candidate = ApplicationResources::resolve(relative);
    if (QFileInfo::exists(candidate)) return candidate;
  }
  return std::nullopt;
}

// Counted in grapheme clusters, not UTF-16 units. `characters` bounds the offsets and sizes the
// feature rows; `nonWhitespace` is what the model's length limit applies to.
struct TextCounts {
  int characters = 0;
  int nonWhitespace = 0;
};

// The segmenter asks about its whole stream at every candidate cut, so the counts of
// the last text are kept per thread; the kept copy shares the text's buffer, which
// therefore cannot change in place, so the same buffer means the same text.
TextCounts countsOf(const QString& text) {
  thread_local QString lastText;
  thread_local TextCounts lastCounts;
  thread_local bool known = false;
  if (known && lastText.size() == text.size()) {
    if (lastText.constData() == text.constData()) return lastCounts;
    // A full comparison, made only when the lengths agree but the buffers differ.
    if (lastText == text) {
      lastText = text;  // the next call with this copy is recognised by its buffer
      return lastCounts;
    }
  }
  TextCounts counts;
  for (const QString& c : graphemeClusters(text)) {
    ++counts.characters;
    if (!TextUtil::isWhitespaceCharacter(c)) ++counts.nonWhitespace;
  }
  lastText = text;
  lastCounts = counts;
  known = true;
  return counts;
}

// 64-bit FNV-1a over the text's UTF-16 units and the features' bit patterns (−0 as +0).
uint64_t featureHash(const QString& text, const std::vector<std::vector<float>>& features) {
  uint64_t h = boundary_model::fnv1a(text.constData(), static_cast<size_t>(text.size()) * sizeof(QChar));
  // Rows are hashed end to end with no separator. That is unambiguous because the caller has
  // already checked that every row has the model's dimension.
  for (const std::vector<float>& row : features) {
    for (float value : row) {
      uint32_t bits = 0;
      const float normalised = value == 0.0f ? 0.0f : value;
      std::memcpy(&bits, &normalised, sizeof bits);
      h = boundary_model::fnv1a(&bits, sizeof bits, h);
    }
  }
  return h;
}

}  // namespace

std::unique_ptr<Engine> Engine::create() {
  std::unique_ptr<Engine> engine(new Engine);

  QString folder;
  QString model;
  const QString configured = environmentPath("VORL_BOUNDARY_MODEL_PATH");
  if (!configured.isEmpty()) {
    // "/m/a.onnx" selects that file with "/m" as its folder, while "/m" selects
    // "/m/boundary.onnx". The vocabulary and the manifest are read from the folder in both cases.
    const bool isModelFile = QFileInfo(configured).suffix() == QLatin1String("onnx");
    folder = isModelFile ? QFileInfo(configured).path() : configured;
    model = isModelFile ? configured : QDir(folder).filePath(QStringLiteral("boundary.onnx"));
  } else {
    const std::optional<QString> resources = ApplicationResources::resourceDirectory();
    if (!resources) return nullptr;
    folder = QDir(*resources).filePath(QStringLiteral("boundary-model"));
    if (!QFileInfo(folder).isDir()) return nullptr;
    model = QDir(folder).filePath(QStringLiteral("boundary.onnx"));
  }

  std::optional<QHash<QString, int64_t>> vocabulary = readVocabulary(QDir(folder).filePath(QStringLiteral("vocab.txt")));
  if (!vocabulary || vocabulary->isEmpty()) return nullptr;
  // Every input starts with [CLS] and ends with [SEP], and unlisted characters become [UNK], so no
  // input can be built without these three.
  for (const char* special : {"[UNK]", "[CLS]", "[SEP]"}) {
    if (!vocabulary->contains(QLatin1String(special))) return nullptr;
  }
  engine->unknownID_ = vocabulary->value(QStringLiteral("[UNK]"));
  engine->clsID_ = vocabulary->value(QStringLiteral("[CLS]"));
  engine->sepID_ = vocabulary->value(QStringLiteral("[SEP]"));
  // Moved only after the three ids have been read, since the local map cannot be relied on
  // afterwards.
  engine->vocabulary_ = std::move(*vocabulary);

  const std::optional<QString> runtime = runtimeLibrary();
  if (!runtime) return nullptr;
  char* error = nullptr;
  // The encoded paths are temporaries that live until the end of this statement, just long enough
  // for the call.
  engine->session_ = vl_ort_boundary_session_create(QFile::encodeName(*runtime).constData(),
                                                    QFile::encodeName(model).constData(), &error);
  // The message is dropped: callers learn only that there is no engine. On success this frees
  // null, which does nothing.
  vl_ort_free_error(error);
  if (!engine->session_) return nullptr;

  // The manifest is optional; without one the engine is still returned.
  const std::optional<Manifest> manifest = readManifest(QDir(folder).filePath(QStringLiteral("boundary.manifest.json")));
  if (manifest) {
    const int dimension = manifest->featureDimension.value_or(0);
    // A model that takes features is accepted only if its dimension and protocol version match the
    // program's. An absent version counts as different. A missing or zero dimension means a model
    // without features.
    if (dimension >= 1 && (dimension != BoundaryFeatureProtocol::dimension ||
                           manifest->featureProtocolVersion != BoundaryFeatureProtocol::version))
      return nullptr;
    engine->featureDimension_ = dimension;
    engine->productionEnabled_ = manifest->productionEnabled.value_or(false);
  }
  // The environment comes before the manifest, and the manifest before the built-in 0.715. A
  // variable that does not parse falls through to the manifest, and whichever value wins is
  // clamped: "2" ends up as 0.999.
  double threshold = 0.715;
  if (const std::optional<double> fromEnvironment = parseThreshold(qgetenv("VORL_BOUNDARY_THRESHOLD"))) {
    threshold = *fromEnvironment;
  } else if (manifest && manifest->threshold) {
    threshold = *manifest->threshold;
  }
  engine->threshold_ = clampThreshold(threshold);
  return engine;
}

Engine::~Engine() { vl_ort_boundary_session_destroy(session_); }

int64_t Engine::runCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return runs_;
}

// The result has one entry more than the text has characters: entry k is the probability of a
// break after the first k characters, and entry 0 stays 0. Nothing is returned when the input is
// refused or the run fails.
std::optional<Engine::Probabilities> Engine::probabilities(const QString& text,
                                                           const std::vector<std::vector<float>>* features) {
  // Refused before any row is looked at or hashed; such texts are never cached.
  if (countsOf(text).nonWhitespace > maxCharacters) return std::nullopt;
  const QStringList characters = graphemeClusters(text);
  const int n = static_cast<int>(characters.size());
  const bool withFeatures = featureDimension_ >= 1;
  if (withFeatures) {
    // One row per character is required, blanks included, although the blanks' rows are not used.
    // A model without features ignores the argument.
    if (!features || static_cast<int>(features->size()) != n) return std::nullopt;
    for (const std::vector<float>& row : *features) {
      if (static_cast<int>(row.size()) != featureDimension_) return std::nullopt;
    }
  }

  // Held through the run as well as the cache access, because the session does no locking of its
  // own and must not be run from two threads at once.
  std::lock_guard<std::mutex> guard(lock_);
  // The feature key contains a hash that covers text and rows. An engine's feature dimension is
  // settled at creation, so it uses only one form of key and a text that looks like "f1|2" cannot
  // be mistaken for the other form.
  const QString key = withFeatures ? QStringLiteral("f%1|%2").arg(featureHash(text, *features)).arg(n) : text;
  if (const auto hit = cache_.constFind(key); hit != cache_.constEnd()) return Probabilities{*hit, threshold_};

  std::vector<int64_t> tokens{clsID_};
  std::vector<size_t> tokenOf(n);
  for (int i = 0; i < n; ++i) {
    if (TextUtil::isWhitespaceCharacter(characters[i])) {
      // A blank gets no token and shares the one of the character before it; leading blanks point
      // at token 1, the first real character. For "a b" the tokens are [CLS], a, b, [SEP] and the
      // positions 1, 1, 2. In an all-blank text token 1 is [SEP], so the index stays in range.
      tokenOf[i] = tokens.size() == 1 ? 1 : tokens.size() - 1;
      continue;
    }
    tokens.push_back(vocabulary_.value(characters[i], unknownID_));
    tokenOf[i] = tokens.size() - 1;
    // Keeps room for [SEP]: the permitted maxCharacters characters bring the count to
    // maxCharacters + 1 here, one below the limit.
    if (tokens.size() >= kMaxTokens) return std::nullopt;
  }
  tokens.push_back(sepID_);
  const size_t m = tokens.size();
  // There is no padding, so every token is attended to, and a single segment, so every type is 0.
  const std::vector<int64_t> mask(m, 1), types(m, 0);
  std::vector<float> logits(2 * m, 0.0f);

  char* error = nullptr;
  int ok = 0;
  // Counts attempts, failed ones included, but not cache hits.
  ++runs_;
  if (!withFeatures) {
    ok = vl_ort_boundary_session_run(session_, tokens.data(), mask.data(), types.data(), m, logits.data(),
                                     logits.size(), &error);
  } else {
    const size_t d = static_cast<size_t>(featureDimension_);
    // One row per token, with token t starting at t * d. The rows of [CLS] and [SEP] stay zero.
    std::vector<float> matrix(m * d, 0.0f);
    for (int i = 0; i < n; ++i) {
      // A blank's position is its neighbour's token, so copying its row would overwrite that
      // character's features.
      if (TextUtil::isWhitespaceCharacter(characters[i])) continue;
      std::copy((*features)[i].begin(), (*features)[i].end(), matrix.begin() + static_cast<ptrdiff_t>(tokenOf[i] * d));
    }
    ok = vl_ort_boundary_session_run_with_features(session_, tokens.data(), mask.data(), types.data(), matrix.data(),
                                                   m, d, logits.data(), logits.size(), &error);
  }
  vl_ort_free_error(error);
  // Failures are not cached, so the next call with the same text tries again.
  if (!ok) return std::nullopt;

  std::vector<double> result(n + 1, 0.0);
  for (int i = 0; i < n; ++i) {
    const size_t t = tokenOf[i];
    // The softmax of two logits a and b, exp(b) / (exp(a) + exp(b)), written as 1 / (1 + exp(a -
    // b)). Equal logits give 0.5; 1 and 3 give about 0.88.
    result[i + 1] = 1.0 / (1.0 + std::exp(static_cast<double>(logits[2 * t]) - static_cast<double>(logits[2 * t + 1])));
  }
  // Makes room before inserting. The oldest insertion goes first, as a hit does not renew an
  // entry. The lock has been held since the lookup missed, so the key is new and the map and the
  // order list stay in step.
  if (cacheOrder_.size() >= static_cast<size_t>(cacheCapacity)) {
    cache_.remove(cacheOrder_.front());
    cacheOrder_.pop_front();
  }
  // Stores a copy; `result` itself is moved out only in the return below.
  cache_.insert(key, result);
  cacheOrder_.push_back(key);
  return Probabilities{std::move(result), threshold_};
}

// A failed creation is remembered too: null stays the answer until the process ends, even if the
// model files appear later.
Engine* shared() {
  // Deliberately never destroyed: callers on other threads may still use it while
  // the process exits.
  static Engine* const engine = Engine::create().release();
  return engine;
}

// When the variable is set it decides alone, "1" for on and anything else, even empty, for off,
// without loading the model. Only when it is unset is the engine created, to read the manifest's
// flag.
bool isEnabled() {
  if (qEnvironmentVariableIsSet(kEnableVariable)) return qgetenv(kEnableVariable) == "1";
  const Engine* engine = shared();
  return engine && engine->productionEnabled();
}

namespace {

std::optional<std::vector<double>> zeroFeatureProbabilities(Engine& engine, const QString& text) {
  const TextCounts counts = countsOf(text);
  if (counts.nonWhitespace > Engine::maxCharacters) return std::nullopt;  // before any row is built
  const int characters = counts.characters;
  std::optional<Engine::Probabilities> result;
  if (engine.featureDimension() >= 1) {
    // One row per character, as probabilities() demands, counted with the same cluster splitting.
    const std::vector<std::vector<float>> rows(characters,
                                               std::vector<float>(static_cast<size_t>(engine.featureDimension()), 0.0f));
    result = engine.probabilities(text, &rows);
  } else {
    result = engine.probabilities(text);
  }
  if (!result) return std::nullopt;
  return std::move(result->probabilities);
}

}  // namespace

// True is also the answer whenever the model has no opinion: switched off, not loaded, offset out
// of range, or text refused. Only a probability at or above the threshold gives false: with 0.715,
// 0.6 gives true and 0.715 gives false. Offset 0 gives true because its entry is 0 and the
// threshold is at least 0.001.
bool confirmsNonBoundary(const QString& text, int offset) {
  if (!isEnabled()) return true;
  Engine* engine = shared();
  if (!engine) return true;
  // The end of the text is a valid offset, since the result has characters + 1 entries. Testing
  // first keeps the index below in range and avoids a run for a bad offset.
  if (offset < 0 || offset > countsOf(text).characters) return true;
  const std::optional<std::vector<double>> p = zeroFeatureProbabilities(*engine, text);
  if (!p) return true;
  return (*p)[static_cast<size_t>(offset)] < engine->threshold();
}

// Takes the same route as confirmsNonBoundary(), so it shows the very values that function
// compares with the threshold.
std::optional<std::vector<double>> probabilitiesForDiagnostics(const QString& text) {
  if (!isEnabled()) return std::nullopt;
  Engine* engine = shared();
  if (!engine) return std::nullopt;
  return zeroFeatureProbabilities(*engine, text);
}

}  // namespace vorlane::TransformerBoundaryModel
