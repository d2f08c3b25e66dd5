#include "MprisService.h"

#include "EntriesModel.h"
#include "QtHost.h"
#include "TextCase.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

namespace qtui {

namespace {

const QString BusName = QStringLiteral("org.mpris.MediaPlayer2.project1");
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// What the bus answers a request for a name that another connection holds.
constexpr uint NameExists = 3;
// RequestName's flag for a name that is not to wait in the queue for its owner to go.
constexpr uint DoNotQueue = 4;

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

// Answers a call before it runs: a command may show an error box or wait on the disk, and the
// caller is not kept waiting meanwhile.
void AnswerFirst(const QDBusMessage& message) {
    message.setDelayedReply(true);
    QDBusConnection::sessionBus().send(message.createReply());
}

// The player as a whole. It opens wave files by their file URIs (OpenUri).
class RootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ Yes CONSTANT)
    Q_PROPERTY(bool CanRaise READ Yes CONSTANT)
    Q_PROPERTY(bool HasTrackList READ No CONSTANT)
    Q_PROPERTY(QString Identity READ Identity CONSTANT)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry CONSTANT)
    Q_PROPERTY(QStringList SupportedUriSchemes READ UriSchemes CONSTANT)
    Q_PROPERTY(QStringList SupportedMimeTypes READ MimeTypes CONSTANT)

public:
    RootAdaptor(QObject* service, MediaControls& session, QtHost& host, QString identity)
        : QDBusAbstractAdaptor(service), session_(session), host_(host),
          identity_(std::move(identity)) {}

    bool Yes() const { return true; }
    bool No() const { return false; }
    QString Identity() const { return identity_; }
    QString DesktopEntry() const { return QStringLiteral("project1"); }
    QStringList UriSchemes() const { return {QStringLiteral("file")}; }
    QStringList MimeTypes() const {
        return {QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav"),
                QStringLiteral("audio/vnd.wave")};
    }

public slots:
    // Neither is taken while an error box is shown, as the window takes nothing then.
    void Raise() {
        if (session_.Accepts()) host_.RaiseMainWindow();
    }
    void Quit(const QDBusMessage& message) {
        if (!session_.Accepts()) return;
        AnswerFirst(message);
        // The window closes once the answer has left, after a round trip to the bus.
        auto* sent =
            new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(
                                            BusCall("org.freedesktop.DBus.Peer", "Ping"), 1000),
                                        this);
        QObject::connect(sent, &QDBusPendingCallWatcher::finished, this,
                         [this](QDBusPendingCallWatcher* call) {
                             call->deleteLater();
                             host_.CloseMainWindow();
                         });
    }

private:
    MediaControls& session_;
    QtHost& host_;
    QString identity_;
};

// The playback: Play and Stop, as the window's buttons, and a wave file opened. The player cannot
// pause, seek, change its speed or go to another sound; what asks it to answers without error
// and changes nothing, but for PlayPause, which is to fail where there is no pause.
class PlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ One WRITE Ignore)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ One CONSTANT)
    Q_PROPERTY(double MaximumRate READ One CONSTANT)
    Q_PROPERTY(bool CanGoNext READ No CONSTANT)
    Q_PROPERTY(bool CanGoPrevious READ No CONSTANT)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ No CONSTANT)
    Q_PROPERTY(bool CanSeek READ No CONSTANT)
    Q_PROPERTY(bool CanControl READ Yes CONSTANT)

public:
    PlayerAdaptor(QObject* service, MediaControls& session)
        : QDBusAbstractAdaptor(service), session_(session) {}

    QString PlaybackStatus() const { return Status(session_.Now()); }
    QVariantMap Metadata() const { return qtui::Metadata(session_.Now()); }
    double Volume() const { return session_.Now().Volume; }
    void SetVolume(double volume) { session_.SetVolume(volume); }
    qlonglong Position() const { return session_.Position(); }
    bool CanPlay() const { return session_.Now().CanPlay; }
    double One() const { return 1.0; }
    void Ignore(double) {}
    bool Yes() const { return true; }
    bool No() const { return false; }

public slots:
    void Play(const QDBusMessage& message) { Run(message, MediaControls::Command::Play); }
    void Stop(const QDBusMessage& message) { Run(message, MediaControls::Command::Stop); }
    void PlayPause(const QDBusMessage& message) {
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                     QStringLiteral("The player cannot pause")));
    }
    void Pause() {}
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    // Only a wave file of this machine is opened, as the user opens it.
    void OpenUri(const QString& uri, const QDBusMessage& message) {
        AnswerFirst(message);
        session_.Open(uri.toStdString());
    }

signals:
    void Seeked(qlonglong Position);

private:
    void Run(const QDBusMessage& message, MediaControls::Command command) {
        AnswerFirst(message);
        session_.Run(command);
    }

    MediaControls& session_;
};

} // namespace

MprisService::MprisService(MediaControls& session, QtHost& host, const std::string& identity)
    : session_(session) {
    new RootAdaptor(this, session, host, QString::fromStdString(identity));
    new PlayerAdaptor(this, session);
    session_.OnChange = [this](const MediaControls::State& before,
                               const MediaControls::State& now) { Announce(before, now); };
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
    if (!bus.isConnected() || !bus.registerObject(ObjectPath, this)) return;
    registered_ = true;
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

// The bus's adaptors answer every reading; a change is told as it happens.
void MprisService::Announce(const MediaControls::State& before, const MediaControls::State& now) {
    if (!registered_) return;
    QVariantMap changed;
    if (before.Playing != now.Playing) changed[QStringLiteral("PlaybackStatus")] = Status(now);
    if (before.CanPlay != now.CanPlay) changed[QStringLiteral("CanPlay")] = now.CanPlay;
    if (before.Volume != now.Volume) changed[QStringLiteral("Volume")] = now.Volume;
    if (before.Loaded != now.Loaded) changed[QStringLiteral("Metadata")] = Metadata(now);
    QDBusMessage signal =
        QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << PlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace qtui

#include "MprisService.moc"
