#include "WindowServing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace qtui {

namespace {

// The window an object belongs to: itself, or the window of the widget it is.
const QWindow* WindowOf(const QObject* object) {
    if (const auto* window = qobject_cast<const QWindow*>(object)) return window;
    if (object && object->isWidgetType())
        if (const QWidget* top = static_cast<const QWidget*>(object)->window())
            return top->windowHandle();
    return nullptr;
}

} // namespace

input::Kind InputKindOf(QEvent::Type type) {
    using input::Kind;
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return Kind::Key;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return Kind::Pointer;
    case QEvent::Wheel:
        return Kind::Wheel;
    case QEvent::InputMethod:
        return Kind::InputMethod;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
        return Kind::Touch;
    case QEvent::ContextMenu:
        return Kind::ContextMenu;
    case QEvent::Close:
        return Kind::Close;
    default:
        return Kind::Other;
    }
}

WindowServing::WindowServing() {
    QCoreApplication::instance()->installEventFilter(this);
}

WindowServing::~WindowServing() = default;

bool WindowServing::ServeWhile(platform::PendingCall& call,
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

void WindowServing::EndBusy() {
    if (!busy_) return;
    busy_ = false;
    QGuiApplication::restoreOverrideCursor();
}

bool WindowServing::Close() {
    if (!loop_) return false;
    closed_ = true;
    loop_->quit();
    return true;
}

bool WindowServing::eventFilter(QObject* receiver, QEvent* event) {
    if (!loop_ || event == replayed_) return false;
    const input::Kind kind = InputKindOf(event->type());
    // What the window system brings to a window comes spontaneously; an input method's commit
    // is sent by Qt to the object with the focus.
    const bool brought = kind == input::Kind::InputMethod
                             ? WindowOf(receiver) != nullptr
                             : event->spontaneous() && receiver->isWindowType();
    if (!brought) return false;
    switch (input::RuleFor(kind)) {
    case input::WhileServed::EndsProgram:
        return Close();
    case input::WhileServed::HandledAsNow:
        return false;
    case input::WhileServed::Held:
        break;
    }
    if (!application_) return false;
    // An input method's commit goes where the focus is when it is replayed, as the keys do
    // through their window.
    const bool toFocus = kind == input::Kind::InputMethod;
    application_->Hold([this, toFocus, target = QPointer<QObject>(receiver),
                        held = std::shared_ptr<QEvent>(event->clone())] {
        Replay(toFocus ? QPointer<QObject>(QGuiApplication::focusObject()) : target, *held);
    });
    return true;
}

void WindowServing::Replay(const QPointer<QObject>& receiver, QEvent& event) {
    // Sent to where it came as if it came now: a window that a modal box blocks, or one that has
    // gone, takes none.
    const QWindow* modal = QGuiApplication::modalWindow();
    const QWindow* window = WindowOf(receiver.data());
    if (!window || (modal && modal != window && !modal->isAncestorOf(window))) return;
    const QEvent* outer = replayed_;
    replayed_ = &event;
    QCoreApplication::sendEvent(receiver, &event);
    replayed_ = outer;
}

} // namespace qtui
