#include "WindowWaiting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace qtui {

namespace {

using namespace std::chrono_literals;

// A call that ends within this is simply waited for: nothing is drawn or held for it.
constexpr auto QuickCall = 20ms;
// After this the window shows that it is busy.
constexpr auto BusyAfter = 300ms;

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

} // namespace

WindowWaiting::WindowWaiting() {
    QCoreApplication::instance()->installEventFilter(this);
}

WindowWaiting::~WindowWaiting() = default;

long WindowWaiting::Make(const platform::SystemCall& call) {
    // Off the window's thread, inside another wait, or without a worker: right here.
    if (QThread::currentThread() != QCoreApplication::instance()->thread() || waits_ > 0 ||
        noWorker_ || !(worker_.Started() || worker_.Start())) {
        noWorker_ = !worker_.Started();
        return platform::Waiting::Default().Make(call);
    }
    worker_.Begin(call);
    pollfd ended{worker_.EndedDescriptor(), POLLIN, 0};
    ::poll(&ended, 1, static_cast<int>(QuickCall.count()));
    if (!worker_.Ended()) {
        // The window is served meanwhile: drawn, read by assistive technology, closed; user
        // input is held (eventFilter).
        ++waits_;
        QEventLoop loop;
        QSocketNotifier notifier(worker_.EndedDescriptor(), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [this, &loop] {
            if (worker_.Ended())
                loop.quit();
            else
                worker_.Drain();
        });
        bool busy = false;
        QTimer cursor;
        cursor.setSingleShot(true);
        QObject::connect(&cursor, &QTimer::timeout, [&busy] {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            busy = true;
        });
        cursor.start(BusyAfter - QuickCall);
        while (!worker_.Ended())
            loop.exec();
        if (busy) QGuiApplication::restoreOverrideCursor();
        EndWait();
    }
    return worker_.Result();
}

void WindowWaiting::EndWait() {
    if (--waits_ > 0 || held_.empty() || replayPosted_) return;
    // The held input is handled from the event loop, once the handler that waited has ended.
    replayPosted_ = true;
    QTimer::singleShot(0, this, [this] { Replay(); });
}

void WindowWaiting::Replay() {
    replayPosted_ = false;
    while (!held_.empty() && waits_ == 0) {
        auto [receiver, event] = std::move(held_.front());
        held_.pop_front();
        // A window that a modal box blocks takes no input, as when the input had come just now.
        const QWindow* modal = QGuiApplication::modalWindow();
        const auto* window = qobject_cast<QWindow*>(receiver.data());
        if (!window || (modal && modal != window && !modal->isAncestorOf(window))) continue;
        QCoreApplication::sendEvent(receiver, event.get());
    }
}

bool WindowWaiting::eventFilter(QObject* receiver, QEvent* event) {
    // What the window system brings comes to a window, spontaneously; held input sent again
    // comes from here and is not.
    if (!event->spontaneous() || !receiver->isWindowType()) return false;
    if (waits_ > 0 && event->type() == QEvent::Close) EndProgram();
    if ((waits_ > 0 || replayPosted_) && IsUserInput(event->type())) {
        held_.emplace_back(receiver, event->clone());
        return true;
    }
    return false;
}

void WindowWaiting::EndProgram() {
    // Closed while a system call still waits on the disk, perhaps for ever. The window goes off
    // the screen and the program ends at once with the status of a normal close. The rest of the
    // normal shut-down is left out on purpose: the controls, the handler's state and the wave
    // player hold what the waiting call still uses (the path it resolves, the memory it reads
    // into), so none of it is destroyed; the worker that makes the call cannot be joined (it may
    // never return from the kernel), but as a process of its own it does not hold this one's end
    // up. It shares the open files, so they are closed here: the window system, the accessibility
    // bus and the sound device see the program go now, not when the call ends.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        window->hide();
    std::fflush(nullptr);
    ::close_range(3, ~0U, 0);
    ::_exit(0);
}

} // namespace qtui
