#include "WindowWaiting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace qtui {

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// Sends held input to its window as if it came now: a window that a modal box blocks takes none.
void Replay(const QPointer<QObject>& receiver, QEvent& event) {
    const QWindow* modal = QGuiApplication::modalWindow();
    const auto* window = qobject_cast<QWindow*>(receiver.data());
    if (!window || (modal && modal != window && !modal->isAncestorOf(window))) return;
    QCoreApplication::sendEvent(receiver, &event);
}

} // namespace

WindowWaiting::WindowWaiting() {
    QCoreApplication::instance()->installEventFilter(this);
}

WindowWaiting::~WindowWaiting() = default;

bool WindowWaiting::ServeWhile(platform::PendingCall& call,
                               TApplicationHost::Clock::time_point busyAt) {
    QEventLoop loop;
    loop_ = &loop;
    closed_ = false;
    QSocketNotifier notifier(static_cast<qintptr>(call.EndedSignal()), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&call, &loop] {
        if (call.Ended()) loop.quit();
    });
    QTimer cursor;
    cursor.setSingleShot(true);
    QObject::connect(&cursor, &QTimer::timeout, [this] {
        if (busy_) return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        busy_ = true;
    });
    const auto untilBusy =
        std::chrono::ceil<std::chrono::milliseconds>(busyAt - TApplicationHost::Clock::now());
    cursor.start(std::max<std::chrono::milliseconds>(untilBusy, {}));
    // One round of what is pending at least, also for a call that has ended already.
    QCoreApplication::processEvents();
    while (!closed_ && !call.Ended())
        loop.exec();
    loop_ = nullptr;
    return !closed_;
}

void WindowWaiting::EndBusy() {
    if (!busy_) return;
    busy_ = false;
    QGuiApplication::restoreOverrideCursor();
}

bool WindowWaiting::Close() {
    if (!loop_) return false;
    closed_ = true;
    loop_->quit();
    return true;
}

bool WindowWaiting::eventFilter(QObject* receiver, QEvent* event) {
    // Only what the window system brings to a window, spontaneously, while the window is served;
    // held input sent again comes from here and is not spontaneous.
    if (!loop_ || !event->spontaneous() || !receiver->isWindowType()) return false;
    if (event->type() == QEvent::Close) return Close();
    if (!IsUserInput(event->type()) || !application_) return false;
    application_->Hold([target = QPointer<QObject>(receiver),
                        held = std::shared_ptr<QEvent>(event->clone())] { Replay(target, *held); });
    return true;
}

} // namespace qtui
