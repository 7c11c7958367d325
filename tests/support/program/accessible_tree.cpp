/*
 * Reads another program's accessibility tree with blocking D-Bus calls. The constructor asks the
 * session bus for the address of the accessibility bus and connects there; without that connection
 * the readers return empty answers. A node is just a service name and an object path, so nothing
 * is cached and each question goes to the running program afresh. Searches walk the tree through
 * children(), test nodes with matches(), and can pass over subtrees that are not showing.
 */
#include "support/program/accessible_tree.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTextStream>
#include <QUuid>

namespace vorlane::test {
namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kCallTimeoutMs = 5000;

// Blocks for up to five seconds. A failure comes back as an error message, not an exception, so
// callers must look at the reply before using it.
QDBusMessage call(const QDBusConnection& bus, const AccessibleTree::Node& node, const QString& interface,
                  const QString& method, const QList<QVariant>& arguments = {}) {
  QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
  message.setArguments(arguments);
  return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

QVariant property(const QDBusConnection& bus, const AccessibleTree::Node& node, const QString& interface,
                  const QString& name) {
  const QDBusMessage reply = call(bus, node, kProperties, QStringLiteral("Get"), {interface, name});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  // Properties.Get wraps its answer in a D-Bus variant, which has to be unwrapped once to reach
  // the value itself. A failed call gives an invalid QVariant, which value() tells apart from a
  // real 0.
  return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

}  // namespace

// The random part of the name keeps two trees in one process apart, because Qt finds its bus
// connections by name.
AccessibleTree::AccessibleTree(const QString& sessionBusAddress)
    : connectionName_(QStringLiteral("vorlane-a11y-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  QDBusConnection session = QDBusConnection::connectToBus(sessionBusAddress, connectionName_ + QStringLiteral("-session"));
  if (!session.isConnected()) return;
  QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  const QDBusMessage reply = session.call(ask, QDBus::Block, 20000);
  // The session bus was needed just for this one question, so its connection goes whether or not
  // the answer is usable.
  QDBusConnection::disconnectFromBus(connectionName_ + QStringLiteral("-session"));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
  const QString address = reply.arguments().constFirst().toString();
  QDBusConnection a11y = QDBusConnection::connectToBus(address, connectionName_);
  if (a11y.isConnected()) bus_ = a11y;
}

AccessibleTree::~AccessibleTree() {
  // Qt closes a connection once the last QDBusConnection object for it is gone, so the tree's own
  // copy is dropped before the name.
  bus_.reset();
  QDBusConnection::disconnectFromBus(connectionName_);
}

bool AccessibleTree::connected() const { return bus_.has_value(); }

std::optional<AccessibleTree::Node> AccessibleTree::application(const QString& appName) const {
  if (!bus_) return std::nullopt;
  // The registry's root object has the registered applications as its children.
  const Node registry{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};
  for (const Node& app : children(registry))
    if (name(app) == appName) return app;
  return std::nullopt;
}

QString AccessibleTree::name(const Node& node) const {
  return bus_ ? property(*bus_, node, kAccessible, QStringLiteral("Name")).toString() : QString();
}

QString AccessibleTree::description(const Node& node) const {
  return bus_ ? property(*bus_, node, kAccessible, QStringLiteral("Description")).toString() : QString();
}

quint32 AccessibleTree::role(const Node& node) const {
  if (!bus_) return 0;
  const QDBusMessage reply = call(*bus_, node, kAccessible, QStringLiteral("GetRole"));
  return reply.arguments().isEmpty() ? 0 : reply.arguments().constFirst().toUInt();
}

QString AccessibleTree::roleName(const Node& node) const {
  if (!bus_) return {};
  const QDBusMessage reply = call(*bus_, node, kAccessible, QStringLiteral("GetRoleName"));
  return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

QList<AccessibleTree::Node> AccessibleTree::children(const Node& node) const {
  QList<Node> result;
  if (!bus_) return result;
  const QDBusMessage reply = call(*bus_, node, kAccessible, QStringLiteral("GetChildren"));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return result;
  // The reply is an array of (service, path) structures. The service is read for each child, since
  // a child may belong to another service than its parent.
  const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    QString service;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    result.push_back({service, path.path()});
  }
  argument.endArray();
  return result;
}

QRect AccessibleTree::extents(const Node& node) const {
  if (!bus_) return {};
  // Coordinate type 0: the screen.
  const QDBusMessage reply = call(*bus_, node, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(quint32(0))});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
  int x = 0, y = 0, width = 0, height = 0;
  argument.beginStructure();
  argument >> x >> y >> width >> height;
  argument.endStructure();
  // Corners are scaled, not the size, so boxes that touch still touch after rounding. At scale 1.5
  // a box at x 11 and 5 wide starts at 17 (from 16.5) and its right edge is 24; its neighbour at x
  // 16 starts at 24 too. One is taken off because QRect's last corner is inclusive, so the first
  // box covers 17 to 23.
  if (scale_ == 1) return QRect(x, y, width, height);
  const QPoint topLeft(qRound(x * scale_), qRound(y * scale_));
  return QRect(topLeft, QPoint(qRound((x + width) * scale_), qRound((y + height) * scale_)) - QPoint(1, 1));
}

bool AccessibleTree::hasState(const Node& node, int state) const {
  if (!bus_) return false;
  const QDBusMessage reply = call(*bus_, node, kAccessible, QStringLiteral("GetState"));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
  QList<quint32> words;
  argument.beginArray();
  while (!argument.atEnd()) {
    quint32 word = 0;
    argument >> word;
    words << word;
  }
  argument.endArray();
  // The states arrive as 32-bit words, lowest first: state 25 is bit 25 of word 0, and state 40
  // would be bit 8 of word 1. A set too short to hold the state counts as not having it.
  const int index = state / 32;
  return index < words.size() && (words[index] & (1u << (state % 32))) != 0;
}

QString AccessibleTree::text(const Node& node) const {
  if (!bus_) return {};
  // An end offset of -1 asks for the text up to its end.
  const QDBusMessage reply = call(*bus_, node, kText, QStringLiteral("GetText"), {0, -1});
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
             ? reply.arguments().constFirst().toString()
             : QString();
}

std::optional<double> AccessibleTree::value(const Node& node) const {
  if (!bus_) return std::nullopt;
  const QVariant current = property(*bus_, node, QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"));
  if (!current.isValid()) return std::nullopt;
  return current.toDouble();
}

bool AccessibleTree::matches(const Node& node, const Query& query) const {
  // The role is compared first, and the name is fetched only when the query has one, as each is a
  // separate call to the program.
  if (query.role && role(node) != *query.role) return false;
  if (!query.name.isEmpty() || !query.nameContains.isEmpty()) {
    const QString shown = name(node);
    if (!query.name.isEmpty() && shown != query.name) return false;
    if (!query.nameContains.isEmpty() && !shown.contains(query.nameContains)) return false;
  }
  return true;
}

// Tests the nodes below `node`, parents before their children, but not `node` itself. The depth
// bound ends the walk in a tree that is very deep or leads back to itself.
void AccessibleTree::collect(const Node& node, const Query& query, QList<Node>& found, bool firstOnly,
                             int depth) const {
  if (depth > 60 || (firstOnly && !found.isEmpty())) return;
  for (const Node& child : children(node)) {
    // Skipping here drops the whole subtree, so a showing node under a parent that is not showing
    // stays unfound.
    if (query.showingOnly && !hasState(child, AccessibleState::showing)) continue;
    if (matches(child, query)) {
      found << child;
      if (firstOnly) return;
    }
    collect(child, query, found, firstOnly, depth + 1);
    // A match inside the subtree must also end this loop, or the siblings would still be asked for
    // their state and name.
    if (firstOnly && !found.isEmpty()) return;
  }
}

std::optional<AccessibleTree::Node> AccessibleTree::find(const Node& root, const Query& query) const {
  QList<Node> found;
  collect(root, query, found, true, 0);
  if (found.isEmpty()) return std::nullopt;
  return found.constFirst();
}

QList<AccessibleTree::Node> AccessibleTree::findAll(const Node& root, const Query& query) const {
  QList<Node> found;
  collect(root, query, found, false, 0);
  return found;
}

QString AccessibleTree::dump(const Node& root, int depthLimit) const {
  QString out;
  QTextStream stream(&out);
  // A std::function, so that the lambda can call itself. The limit is inclusive: 0 prints the root
  // alone.
  const std::function<void(const Node&, int)> walk = [&](const Node& node, int depth) {
    if (depth > depthLimit) return;
    const QRect box = extents(node);
    stream << QString(depth * 2, QLatin1Char(' ')) << roleName(node) << " \"" << name(node) << "\" "
           << box.x() << ',' << box.y() << ' ' << box.width() << 'x' << box.height()
           << (hasState(node, AccessibleState::showing) ? "" : " (hidden)") << '\n';
    for (const Node& child : children(node)) walk(child, depth + 1);
  };
  walk(root, 0);
  return out;
}

}  // namespace vorlane::test
