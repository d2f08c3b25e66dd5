#include "QtHost.h"

#include "EntriesModel.h"
#include "FormWindow.h"
#include "ProgramIcon.h"
#include "WindowServing.h"

#include <QDir>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace qtui {

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// The X display named by DISPLAY, opened, or why it cannot be.
Connection OpenX11(std::string& why) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        why = "cannot open display: DISPLAY is not set";
        return nullptr;
    }
    Connection connection(xcb_connect(display, nullptr));
    if (xcb_connection_has_error(connection.get()) == 0) return connection;
    why = "cannot open display \"" + std::string(display) + "\"";
    return nullptr;
}

// The Wayland display named by WAYLAND_DISPLAY (a socket in XDG_RUNTIME_DIR, or a path), as
// its name in a message, or empty where none is named.
std::string WaylandName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? "Wayland display \"" + std::string(name) + "\"" : std::string();
}

// Whether the compositor named by WAYLAND_DISPLAY answers.
bool ReachWayland() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return false;
    std::string path = name;
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + '/' + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return false;
    const bool reached =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return reached;
}

// Whether Qt has its Wayland platform plugin where it looks for platform plugins.
bool HasWaylandPlugin() {
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        folders << own;
    for (const QString& path :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        folders << path + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString& folder : folders)
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    return false;
}

std::runtime_error MissingPlugin() {
    return std::runtime_error("cannot show a window on " + WaylandName() +
                              ": Qt's Wayland platform plugin is missing (install qt6-wayland)");
}

// The window draws where the session draws, as Qt programs choose: natively on Wayland where the
// session has a Wayland display, on X11 otherwise, and on X11 too where Qt has no Wayland plugin
// but the session has an X server. QT_QPA_PLATFORM names one by hand (the tests' offscreen one).
// A display that cannot be opened is reported here, before Qt would abort on it. An X connection
// is held until Qt has its own: a server that resets once its last client has gone would
// otherwise refuse Qt meanwhile.
Connection RequireDisplay() {
    const std::string given = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    if (given.starts_with("wayland")) {
        if (WaylandName().empty())
            throw std::runtime_error("cannot open Wayland display: WAYLAND_DISPLAY is not set");
        if (!ReachWayland()) throw std::runtime_error("cannot open " + WaylandName());
        if (!HasWaylandPlugin()) throw MissingPlugin();
        return nullptr;
    }
    if (!given.empty() && given != "xcb") return nullptr;
    const bool onWayland = given.empty() && ReachWayland();
    if (onWayland && HasWaylandPlugin()) {
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        return nullptr;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::string why;
    Connection connection = OpenX11(why);
    if (connection) return connection;
    if (onWayland) throw MissingPlugin();
    if (given.empty() && !WaylandName().empty())
        throw std::runtime_error("cannot open " + WaylandName() + "; " + why);
    throw std::runtime_error(why);
}

// The form scales itself by its own rule, so Qt must not scale as well. Without a session bus
// named in the environment, the first part of Qt that asks for one would have the bus library
// start one (dbus-launch): an address of no known kind makes every connection fail at once.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
    return app;
}

} // namespace

QtHost::QtHost(const char* programName) : programName_(programName ? programName : "") {
    argv_[0] = programName_.data();
    const Connection display = RequireDisplay();
    qapp_ = MakeApplication(argc_, argv_);
    serving_ = std::make_unique<WindowServing>();
}

QtHost::~QtHost() {
    serving_.reset();
    // Qt's Wayland client may hang in its display's teardown, its event thread waiting for a read
    // of the connection's events that never comes. The program ends here anyway: the application
    // and its connection are left to the end of the process, still reachable.
    if (QGuiApplication::platformName().startsWith(u"wayland")) {
        static QApplication* const keptToTheEnd = qapp_.release();
        (void)keptToTheEnd;
    }
}

void QtHost::Attach(TApplication& application) {
    application_ = &application;
    serving_->Attach(application);
    // The window system's class of our windows (X11 WM_CLASS) names the program by its title,
    // which is what a taskbar groups and labels it by.
    QCoreApplication::setApplicationName(QString::fromStdString(application.Title()));
    // The desktop entry the windows belong to (the Wayland app id; task bars match it).
    QGuiApplication::setDesktopFileName(QStringLiteral("project1"));
}

QFont FontFor(const TFont& font) {
    // The designed font is missing here; this one has metrics that fit every caption. Asking
    // for it by name spares the font lookup a search for the missing one first.
    QFont f(font.Name == "MS Sans Serif" ? QStringLiteral("Liberation Sans")
                                         : QString::fromStdString(font.Name));
    f.setPixelSize(std::abs(font.Height));
    return f;
}

TScreenMetrics QtHost::Screen() {
    TScreenMetrics metrics;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        metrics.PixelsPerInch = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    metrics.TextHeight = [](const TFont& font) { return QFontMetrics(FontFor(font)).height(); };
    return metrics;
}

std::unique_ptr<FormWindow> QtHost::CreateWindow(TForm& form) {
    return Open(form, [this, &form](FormWindow&) {
        application_->Dispatch([&form] { form.CreateHandles(); });
    });
}

std::unique_ptr<FormWindow> QtHost::Open(TForm& form,
                                         const std::function<void(FormWindow&)>& firstReading) {
    // The window is on the screen before the lists are read: a start folder whose reading takes
    // long, or never ends, leaves a window that is drawn and can be closed. Its first drawing
    // comes from the loop, after a reading that ends at once.
    auto window = std::make_unique<FormWindow>(form, *application_);
    window->ShowAtDesignedPlace();
    firstReading(*window);
    return window;
}

void QtHost::Run(TForm& mainForm, const std::function<void()>& firstReading) {
    const auto window = Open(mainForm, [this, &firstReading](FormWindow& shown) {
        mainWindow_ = &shown;
        firstReading();
    });
    QApplication::exec();
    mainWindow_ = nullptr;
    // The window goes off the screen before the form and its controls are destroyed.
}

bool QtHost::ServeWhile(platform::PendingCall& call, Clock::time_point busyAt) {
    return serving_->ServeWhile(call, busyAt);
}

void QtHost::EndBusy() {
    serving_->EndBusy();
}

void QtHost::HideWindows() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        window->hide();
}

void QtHost::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(
        qapp_.get(), [call = std::move(call)] { call(); }, Qt::QueuedConnection);
}

void QtHost::RaiseMainWindow() {
    if (!mainWindow_) return;
    mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void QtHost::CloseMainWindow() {
    if (!mainWindow_ || serving_->Close()) return;
    mainWindow_->close();
}

std::unique_ptr<QMessageBox> MakeErrorBox(const std::string& caption, const std::string& text,
                                          QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromStdString(caption),
                                             Shown(text), QMessageBox::Ok, parent);
    // Messages hold file names, which are shown as they are, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

namespace {

// Keeps a modal box on top of the windows it blocks. A Wayland client cannot raise a window: a
// compositor that stacks the box as a window of its own (sway's floating windows) lets a click
// on the blocked window bury it. A window comes to the top when it is mapped, so the box is shown
// anew whenever a window it blocks is activated; hidden so, it stays open.
class KeepOnTop final : public QObject {
public:
    explicit KeepOnTop(QWidget& box) : box_(box) {
        if (QGuiApplication::platformName().startsWith(u"wayland"))
            QApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched != &box_ &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            box_.isVisible())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    box_.hide();
                    box_.show();
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    QWidget& box_;
};

} // namespace

void QtHost::ShowErrorBox(const std::string& caption, const std::string& text) {
    QWidget* active = QApplication::activeWindow();
    // The box belongs to the window it is about from before it is shown, so that every window
    // system keeps it above that window: the active one, or the main window where none is.
    QWidget* owner = active ? active : mainWindow_;
    const auto box = MakeErrorBox(caption, text, owner);
    const KeepOnTop onTop(*box);
    // Its own loop rather than exec(), which ends when the box is hidden.
    QEventLoop loop;
    QObject::connect(box.get(), &QDialog::finished, &loop, &QEventLoop::quit);
    box->show();
    loop.exec();
    // The window that was active before takes the input again.
    if (active) active->activateWindow();
}

} // namespace qtui
