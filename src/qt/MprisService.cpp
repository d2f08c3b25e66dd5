/*
 * Puts the player on the session bus as an MPRIS media player and answers the D-Bus calls to its
 * one object path by hand. Connect, run from the event loop, registers the object and then asks
 * for the bus name. handleMessage sorts calls into property access, introspection and methods, and
 * the methods end in the MediaControls session or the window host. In the other direction the
 * session's OnChange hook leads to Announce, which signals changed properties. Until registered_
 * is set, nothing is announced.
 */
#include "MprisService.h"

#include "EntriesModel.h"
#include "QtHost.h"
#include "TextCase.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

namespace qtui {

namespace {

const QString BusName = QStringLiteral("org.mpris.MediaPlayer2.project1");
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString IntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");

// What the bus answers a request for a name that another connection holds.
constexpr uint NameExists = 3;
// RequestName's flag for a name that is not to wait in the queue for its owner to go.
constexpr uint DoNotQueue = 4;

// How Call treats a method: Command goes to the session, Raise and Quit go to the window host, and
// Unsupported is answered with an error.
enum class Kind { Command, Raise, Quit, Unsupported };

struct Method {
    const QString& Interface;
    const char* Name;
    Kind What;
    // Read only when What is Kind::Command; the rows of the other kinds leave it at its default.
    MediaControls::Command Command = MediaControls::Command::Play;
};

// The unsupported methods have rows too, so that calling Next is answered with NotSupported and
// not with UnknownMethod, as the introspection does declare it.
const Method Methods[] = {
    {RootInterface, "Raise", Kind::Raise},
    {RootInterface, "Quit", Kind::Quit},
    {PlayerInterface, "Play", Kind::Command, MediaControls::Command::Play},
    {PlayerInterface, "Pause", Kind::Command, MediaControls::Command::Pause},
    {PlayerInterface, "PlayPause", Kind::Command, MediaControls::Command::PlayPause},
    {PlayerInterface, "Stop", Kind::Command, MediaControls::Command::Stop},
    {PlayerInterface, "Next", Kind::Unsupported},
    {PlayerInterface, "Previous", Kind::Unsupported},
    {PlayerInterface, "Seek", Kind::Unsupported},
    {PlayerInterface, "SetPosition", Kind::Unsupported},
    {PlayerInterface, "OpenUri", Kind::Unsupported},
};

// A call may leave out the interface: the first method of that name then answers.
const Method* Find(const QDBusMessage& message) {
    // An interface that is given has to match as well: Play asked of the root interface finds
    // nothing, while Play without an interface finds the player's row.
    for (const Method& method : Methods)
        if ((message.interface().isEmpty() || message.interface() == method.Interface) &&
            message.member() == QLatin1String(method.Name))
            return &method;
    return nullptr;
}

// The object's own interfaces; the bus's standard ones are added where the whole node is told.
const char* const Introspection = R"(
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
)";

// Describes the interfaces that handleMessage answers besides the player's own. Set is declared as
// part of the Properties interface, though setting a known property is refused as read only.
const char* const StandardInterfaces = R"(
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg direction="out" name="xml_data" type="s"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg direction="in" name="interface_name" type="s"/>
      <arg direction="in" name="property_name" type="s"/>
      <arg direction="out" name="value" type="v"/>
    </method>
    <method name="GetAll">
      <arg direction="in" name="interface_name" type="s"/>
      <arg direction="out" name="values" type="a{sv}"/>
    </method>
    <method name="Set">
      <arg direction="in" name="interface_name" type="s"/>
      <arg direction="in" name="property_name" type="s"/>
      <arg direction="in" name="value" type="v"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface_name" type="s"/>
      <arg name="changed_properties" type="a{sv}"/>
      <arg name="invalidated_properties" type="as"/>
    </signal>
  </interface>
)";

// MPRIS also knows the status Paused; it is never reported here, which agrees with CanPause being
// false.
QString Status(const MediaControls::State& state) {
    return state.Playing ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

// An empty map stands for no loaded track. With a track, the id and the title are always present,
// while the address and the length appear only when the track has them.
QVariantMap Metadata(const MediaControls::State& state) {
    QVariantMap metadata;
    if (!state.Loaded) return metadata;
    const MediaControls::Track& track = *state.Loaded;
    // MPRIS wants the id as a D-Bus object path, not as a string, so track.Id must have the form
    // of one, such as /track/1.
    metadata[QStringLiteral("mpris:trackid")] =
        QVariant::fromValue(QDBusObjectPath(QString::fromStdString(track.Id)));
    if (!track.Url.empty())
        metadata[QStringLiteral("xesam:url")] = QString::fromStdString(track.Url);
    metadata[QStringLiteral("xesam:title")] = Shown(ShownName(track.Title));
    // MPRIS reads the length as a 64-bit count of microseconds and it is passed on unconverted, so
    // 2500000 means 2.5 seconds. Zero or less is left out rather than shown as a track without
    // duration.
    if (track.Length > 0)
        metadata[QStringLiteral("mpris:length")] = static_cast<qlonglong>(track.Length);
    return metadata;
}

// A call to the bus itself.
QDBusMessage BusCall(const char* interface, const char* method) {
    return QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QString::fromLatin1(interface), QString::fromLatin1(method));
}

// Only builds the reply, bound to the call it answers; the caller still has to send it.
QDBusMessage Error(const QDBusMessage& message, const char* name, const QString& text) {
    return message.createErrorReply(QString::fromLatin1(name), text);
}

} // namespace

// The service takes over the session's OnChange hook for its whole life and calls the host from
// later events, so both must outlive it.
MprisService::MprisService(MediaControls& session, QtHost& host, const std::string& identity)
    : session_(session), host_(host), identity_(QString::fromStdString(identity)) {
    session_.OnChange = [this](const MediaControls::State& before,
                               const MediaControls::State& now) { Announce(before, now); };
    // Put off until the event loop runs, so that constructing the service does not touch the bus.
    // With this as the context object, the call is dropped if the service is destroyed first.
    QTimer::singleShot(0, this, [this] { Connect(); });
}

MprisService::~MprisService() {
    // The hook captures this, so a change reported after the destruction would otherwise run on a
    // dead object.
    session_.OnChange = nullptr;
    if (registered_) QDBusConnection::sessionBus().unregisterObject(ObjectPath);
}

void MprisService::Connect() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus, or with the path already taken, the service stays quiet: registered_
    // remains false and no name is requested. SingleNode claims this path alone, not the paths
    // beneath it.
    if (!bus.isConnected() ||
        !bus.registerVirtualObject(ObjectPath, this, QDBusConnection::SingleNode))
        return;
    registered_ = true;
    // Requested only after the object is registered, so that a client that sees the name appear
    // finds an object that answers.
    RequestName(BusName, true);
}

// Asked without waiting for the answer; a player that finds the name taken goes by another.
void MprisService::RequestName(const QString& name, bool orInstance) {
    QDBusMessage request = BusCall("org.freedesktop.DBus", "RequestName");
    // The bus expects a string and an unsigned 32-bit number, in this order. DoNotQueue is a uint
    // for that reason: an int would go out as another D-Bus type.
    request << name << DoNotQueue;
    auto* answer =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(request), this);
    // The watcher is a child of the service and the service is the context of the lambda, so an
    // answer that arrives after the service is gone runs nothing.
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, this,
                     [this, orInstance](QDBusPendingCallWatcher* call) {
                         // The watcher is still emitting its signal here, so it may not be deleted
                         // at once.
                         call->deleteLater();
                         const QDBusPendingReply<uint> reply = *call;
                         // Only the first request passes orInstance as true, so there is at most
                         // one more try. With process id 4321 that one asks for the bus name
                         // followed by .instance4321. An error reply is not valid and leads to no
                         // second try.
                         if (orInstance && reply.isValid() && reply.value() == NameExists)
                             RequestName(BusName + QStringLiteral(".instance") +
                                             QString::number(QCoreApplication::applicationPid()),
                                         false);
                     });
}

// Gives the interfaces without an enclosing node element; handleMessage wraps them when it answers
// Introspect. The path is ignored because only one node is served.
QString MprisService::introspect(const QString&) const {
    return QString::fromLatin1(Introspection);
}

bool MprisService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // False leaves a message to Qt, true claims it. Each branch below therefore has to send a
    // reply itself, or the caller would wait until its timeout.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    // A call that names no interface matches neither comparison and goes on to Call, which can
    // find it by its member name alone.
    if (message.interface() == PropertiesInterface)
        Properties(message, connection);
    else if (message.interface() == IntrospectableInterface)
        connection.send(message.createReply(
            QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection "
                           "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                           "introspect.dtd\">\n<node>%1%2</node>\n")
                .arg(QLatin1String(StandardInterfaces), introspect(ObjectPath))));
    else
        Call(message, connection);
    return true;
}

// Every call is answered before it runs: a command may show an error box or wait on the disk,
// and the caller is not kept waiting meanwhile.
void MprisService::Call(const QDBusMessage& message, const QDBusConnection& connection) {
    const Method* method = Find(message);
    if (!method) {
        connection.send(Error(message, "org.freedesktop.DBus.Error.UnknownMethod",
                              QStringLiteral("No method %1").arg(message.member())));
        return;
    }
    if (method->What == Kind::Unsupported) {
        connection.send(Error(message, "org.freedesktop.DBus.Error.NotSupported",
                              QStringLiteral("The player cannot %1").arg(message.member())));
        return;
    }
    // Asked before the success reply, since a refusal could not be told after it. It holds for
    // Raise and Quit as well as for the commands, but an unsupported method has already had its
    // own error by now.
    if (!session_.Accepts()) {
        connection.send(Error(message, "org.mpris.MediaPlayer2.project1.Error.Refused",
                              QStringLiteral("The player shows an error box")));
        return;
    }
    connection.send(message.createReply());
    if (method->What == Kind::Command) {
        session_.Run(method->Command);
    } else if (method->What == Kind::Raise) {
        host_.RaiseMainWindow();
    } else {
        // Quit: the window closes once the answer has left, after a round trip to the bus.
        auto* sent = new QDBusPendingCallWatcher(
            connection.asyncCall(BusCall("org.freedesktop.DBus.Peer", "Ping"), 1000), this);
        // Messages on one connection keep their order, so an answer to the Ping shows that the
        // reply sent before it has reached the bus. The signal also comes on an error or after the
        // 1000 ms timeout, so a silent bus delays the closing by about a second but does not
        // prevent it.
        QObject::connect(sent, &QDBusPendingCallWatcher::finished, this,
                         [this](QDBusPendingCallWatcher* call) {
                             call->deleteLater();
                             host_.CloseMainWindow();
                         });
    }
}

// The order of the branches matters: GetAll carries no property name, so it must be handled before
// the second argument is looked up. A Set of a known property passes all the checks and ends in
// the last branch.
void MprisService::Properties(const QDBusMessage& message, const QDBusConnection& connection) {
    const QList<QVariant> arguments = message.arguments();
    // For a missing argument value(0) gives an invalid QVariant, hence an empty string, so such a
    // call ends in UnknownInterface and not in an access out of range.
    const QString interface = arguments.value(0).toString();
    const QString member = message.member();
    const QVariantMap properties = PropertiesOf(interface);
    // Both known interfaces have properties, so an empty map can only mean an unknown interface.
    if (properties.isEmpty()) {
        connection.send(Error(message, "org.freedesktop.DBus.Error.UnknownInterface",
                              QStringLiteral("No interface %1").arg(interface)));
    } else if (member == QLatin1String("GetAll")) {
        connection.send(message.createReply(properties));
    } else if (!properties.contains(arguments.value(1).toString())) {
        connection.send(Error(message, "org.freedesktop.DBus.Error.UnknownProperty",
                              QStringLiteral("No property %1").arg(arguments.value(1).toString())));
    } else if (member == QLatin1String("Get")) {
        // Get is declared to return a variant, so the value is wrapped; sent bare, Rate would go
        // out as a plain double.
        connection.send(message.createReply(
            QVariant::fromValue(QDBusVariant(properties.value(arguments.value(1).toString())))));
    } else {
        connection.send(Error(message, "org.freedesktop.DBus.Error.PropertyReadOnly",
                              QStringLiteral("The player's properties are read only")));
    }
}

// Builds the whole map at each request, even for a Get of a single property, so nothing has to be
// kept in step with the session.
QVariantMap MprisService::PropertiesOf(const QString& interface) {
    if (interface == RootInterface)
        return {
            {QStringLiteral("CanQuit"), true},
            {QStringLiteral("CanRaise"), true},
            {QStringLiteral("HasTrackList"), false},
            {QStringLiteral("Identity"), identity_},
            {QStringLiteral("DesktopEntry"), QStringLiteral("project1")},
            {QStringLiteral("SupportedUriSchemes"), QStringList{QStringLiteral("file")}},
            {QStringLiteral("SupportedMimeTypes"),
             QStringList{QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav"),
                         QStringLiteral("audio/vnd.wave")}},
        };
    if (interface != PlayerInterface) return {};
    const MediaControls::State& now = session_.Now();
    // The numbers are written as 1.0 to go out as doubles, the type the introspection declares;
    // equal minimum and maximum rates mean a fixed speed. Position is read at the moment of the
    // request and is not part of what Announce sends, as MPRIS clients ask for it when they need
    // it.
    return {
        {QStringLiteral("PlaybackStatus"), Status(now)},
        {QStringLiteral("Rate"), 1.0},
        {QStringLiteral("Metadata"), Metadata(now)},
        {QStringLiteral("Volume"), 1.0},
        {QStringLiteral("Position"), static_cast<qlonglong>(session_.Position())},
        {QStringLiteral("MinimumRate"), 1.0},
        {QStringLiteral("MaximumRate"), 1.0},
        {QStringLiteral("CanGoNext"), false},
        {QStringLiteral("CanGoPrevious"), false},
        {QStringLiteral("CanPlay"), true},
        {QStringLiteral("CanPause"), false},
        {QStringLiteral("CanSeek"), false},
        {QStringLiteral("CanControl"), true},
    };
}

void MprisService::Announce(const MediaControls::State& before, const MediaControls::State& now) {
    // Changes before the registration are dropped; a client that comes later reads the current
    // values with Get or GetAll.
    if (!registered_) return;
    QVariantMap changed;
    // Only what differs is sent: when the loaded track starts to play, PlaybackStatus goes out
    // without Metadata.
    if (before.Playing != now.Playing) changed[QStringLiteral("PlaybackStatus")] = Status(now);
    if (before.Loaded != now.Loaded) changed[QStringLiteral("Metadata")] = Metadata(now);
    QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, PropertiesInterface,
                                                     QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the new values and the names of properties changed without
    // a value. The last list stays empty because every change here carries its value.
    signal << PlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace qtui
