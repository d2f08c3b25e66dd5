#include "WindowServing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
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

// Input as it was when it came, made again when it is replayed. A pointer's event cannot simply be
// copied: Qt shares its point with the pointing device's current one, which later input moves, so
// a copy would be replayed where the pointer went afterwards. Its values are kept instead.
std::function<std::unique_ptr<QEvent>()> Kept(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        return [type = mouse.type(), position = mouse.position(), scene = mouse.scenePosition(),
                global = mouse.globalPosition(), button = mouse.button(), buttons = mouse.buttons(),
                modifiers = mouse.modifiers(), device = mouse.pointingDevice(),
                timestamp = mouse.timestamp()] {
            auto made = std::make_unique<QMouseEvent>(type, position, scene, global, button,
                                                      buttons, modifiers, device);
            made->setTimestamp(timestamp);
            return std::unique_ptr<QEvent>(std::move(made));
        };
    }
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        return [position = wheel.position(), global = wheel.globalPosition(),
                pixels = wheel.pixelDelta(), angle = wheel.angleDelta(), buttons = wheel.buttons(),
                modifiers = wheel.modifiers(), phase = wheel.phase(), inverted = wheel.inverted(),
                source = wheel.source(), device = wheel.pointingDevice(),
                timestamp = wheel.timestamp()] {
            auto made = std::make_unique<QWheelEvent>(position, global, pixels, angle, buttons,
                                                      modifiers, phase, inverted, source, device);
            made->setTimestamp(timestamp);
            return std::unique_ptr<QEvent>(std::move(made));
        };
    }
    default:
        return [copy = std::shared_ptr<QEvent>(event.clone())] {
            return std::unique_ptr<QEvent>(copy->clone());
        };
    }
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
    if (!application_ || !application_->HoldsInput() || event == replayed_) return false;
    const input::Kind kind = InputKindOf(event->type());
    // What the window system brings to a window comes spontaneously; an input method's commit
    // is sent by Qt to the object with the focus.
    const bool brought = kind == input::Kind::InputMethod
                             ? WindowOf(receiver) != nullptr
                             : event->spontaneous() && receiver->isWindowType();
    if (!brought) return false;
    switch (input::RuleFor(kind)) {
    case input::WhileServed::EndsProgram:
        // Once the call has ended, a close is handled as at any time.
        return Close();
    case input::WhileServed::HandledAsNow:
        return false;
    case input::WhileServed::Held:
        break;
    }
    // What goes to the focus: keys get there through their window, which gives them to its focus
    // as they are replayed; an input method's commit is sent to the focus itself.
    const bool toFocus = input::GoesToFocus(kind) && kind != input::Kind::Key;
    application_->Hold([this, toFocus, target = QPointer<QObject>(receiver), held = Kept(*event)] {
        const std::unique_ptr<QEvent> again = held();
        Replay(toFocus ? QPointer<QObject>(QGuiApplication::focusObject()) : target, *again);
    });
    return true;
}

void WindowServing::Replay(const QPointer<QObject>& receiver, QEvent& event) {
    // Sent to where it came as if it came now: a window that a modal box blocks, or one that has
    // gone, takes none.
    const QWindow* modal = QGuiApplication::modalWindow();
    const QWindow* window = WindowOf(receiver.data());
    if (!window || !window->isVisible() ||
        (modal && modal != window && !modal->isAncestorOf(window)))
        return;
    const QEvent* outer = replayed_;
    replayed_ = &event;
    QCoreApplication::sendEvent(receiver, &event);
    replayed_ = outer;
}

} // namespace qtui
