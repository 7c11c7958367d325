#pragma once

// A running program's accessibility tree, read as an assistive technology
// reads it: over the AT-SPI bus of the session bus it was started on. Tests
// find controls by role and name here and then use them with real input
// (support/program/x_input.h), never by reaching into the program.

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vorlane::test {

// AT-SPI role numbers (atspi-constants.h) that the tests look for.
namespace AccessibleRole {
constexpr quint32 alert = 2;
constexpr quint32 checkBox = 7;
constexpr quint32 comboBox = 11;
constexpr quint32 dialog = 16;
constexpr quint32 frame = 23;
constexpr quint32 label = 29;
constexpr quint32 list = 31;
constexpr quint32 listItem = 32;
constexpr quint32 menu = 33;
constexpr quint32 menuBar = 34;
constexpr quint32 menuItem = 35;
constexpr quint32 pageTab = 37;
constexpr quint32 passwordText = 40;
constexpr quint32 pushButton = 43;
constexpr quint32 radioButton = 44;
constexpr quint32 slider = 51;
constexpr quint32 text = 61;
constexpr quint32 toggleButton = 62;
constexpr quint32 window = 69;
constexpr quint32 entry = 79;
}  // namespace AccessibleRole

// AT-SPI state bits (index into the state set).
namespace AccessibleState {
constexpr int checked = 4;
constexpr int enabled = 8;
constexpr int focused = 12;
constexpr int selected = 23;
constexpr int showing = 25;
constexpr int visible = 30;
}  // namespace AccessibleState

class AccessibleTree {
 public:
  struct Node {
    QString service;
    QString path;
    bool operator==(const Node&) const = default;
  };

  // What a search matches; empty fields match anything.
  struct Query {
    std::optional<quint32> role;
    QString name;            // the whole name
    QString nameContains;    // part of the name
    bool showingOnly = true; // only what is on screen
  };

  // Reaches the AT-SPI bus through the session bus at `sessionBusAddress`.
  explicit AccessibleTree(const QString& sessionBusAddress);
  ~AccessibleTree();
  AccessibleTree(const AccessibleTree&) = delete;
  AccessibleTree& operator=(const AccessibleTree&) = delete;

  bool connected() const;
  // Qt reports a scaled program's places in its own (logical) pixels: with
  // the program's scale factor set here, extents() gives screen pixels.
  void setScale(double scale) { scale_ = scale; }

  // The application registered under this name (its root node).
  std::optional<Node> application(const QString& name) const;

  QString name(const Node& node) const;
  QString description(const Node& node) const;
  quint32 role(const Node& node) const;
  QString roleName(const Node& node) const;
  QList<Node> children(const Node& node) const;
  // Screen pixels; empty when the node has no component.
  QRect extents(const Node& node) const;
  bool hasState(const Node& node, int state) const;
  // The whole text of a text node (labels, fields).
  QString text(const Node& node) const;
  // The current value of a slider or scroll bar; none without one.
  std::optional<double> value(const Node& node) const;

  // Depth-first; none when nothing matches. Hidden subtrees are skipped when
  // the query asks only for what is showing.
  std::optional<Node> find(const Node& root, const Query& query) const;
  QList<Node> findAll(const Node& root, const Query& query) const;
  // Every node under root with its role name and name, indented (for failures).
  QString dump(const Node& root, int depthLimit = 40) const;

 private:
  bool matches(const Node& node, const Query& query) const;
  void collect(const Node& node, const Query& query, QList<Node>& found, bool firstOnly, int depth) const;

  QString connectionName_;
  std::optional<QDBusConnection> bus_;
  double scale_ = 1;
};

// What a test usually looks for: a control by its whole name (and role).
inline AccessibleTree::Query named(const QString& name, std::optional<quint32> role = std::nullopt) {
  AccessibleTree::Query query;
  query.role = role;
  query.name = name;
  return query;
}

inline AccessibleTree::Query button(const QString& name) { return named(name, AccessibleRole::pushButton); }

}  // namespace vorlane::test
