#include "QtHost.h"

#include "EntriesModel.h"
#include "FormWindow.h"
#include "ProgramIcon.h"
#include "WindowWaiting.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <xcb/xcb.h>

namespace qtui {

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// The window draws on X11: directly, or in a Wayland session through its X server. Qt is told so
// unless it was given a platform by hand (the tests' offscreen one). A display that cannot be
// opened is reported here, before Qt would abort on it. The connection is held until Qt has its
// own: a server that resets once its last client has gone would otherwise refuse Qt meanwhile.
Connection RequireDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string_view(platform) != "xcb") return nullptr;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) throw std::runtime_error("cannot open display: DISPLAY is not set");
    Connection connection(xcb_connect(display, nullptr));
    if (xcb_connection_has_error(connection.get()) != 0)
        throw std::runtime_error("cannot open display \"" + std::string(display) + "\"");
    return connection;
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
    waiting_ = std::make_unique<WindowWaiting>();
}

QtHost::~QtHost() {
    waiting_.reset();
}

void QtHost::Attach(TApplication& application) {
    application_ = &application;
    waiting_->Attach(application);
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
    auto window = std::make_unique<FormWindow>(form, *application_);
    application_->Dispatch([&form] { form.CreateHandles(); });
    return window;
}

void QtHost::Run(TForm& mainForm, const std::function<void()>& firstReading) {
    // The window is on the screen before the lists are read: a start folder whose reading takes
    // long, or never ends, leaves a window that is drawn and can be closed. Its first drawing
    // comes from the loop, after a reading that ends at once.
    auto window = std::make_unique<FormWindow>(mainForm, *application_);
    mainWindow_ = window.get();
    window->ShowAtDesignedPlace();
    firstReading();
    QApplication::exec();
    mainWindow_ = nullptr;
    // The window goes off the screen before the form and its controls are destroyed.
}

bool QtHost::ServeWhile(platform::PendingCall& call, Clock::time_point busyAt) {
    return waiting_->ServeWhile(call, busyAt);
}

void QtHost::EndBusy() {
    waiting_->EndBusy();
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
    if (!mainWindow_ || waiting_->Close()) return;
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

void QtHost::ShowErrorBox(const std::string& caption, const std::string& text) {
    QWidget* active = QApplication::activeWindow();
    MakeErrorBox(caption, text, active)->exec();
    // The window that was active before takes the input again.
    if (active) active->activateWindow();
}

} // namespace qtui
