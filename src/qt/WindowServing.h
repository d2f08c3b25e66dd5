// Serving the window while a call waits on the system, as InputContract.h says: what Qt brings
// is sorted by input::Kind (InputKindOf) and handled as input::RuleFor says, held input going to
// the application's queue and replayed as if it came then. After a moment the window shows the
// busy cursor.
#pragma once

#include "Forms.h"

#include <QObject>
#include <QPointer>

#include <QEvent>

class QEventLoop;

namespace qtui {

// The kind of what Qt brings, by the event's type.
input::Kind InputKindOf(QEvent::Type type);

class WindowServing final : public QObject {
public:
    WindowServing();
    ~WindowServing() override;

    // The application object that holds the input.
    void Attach(TApplication& application) { application_ = &application; }
    bool ServeWhile(platform::PendingCall& call, TApplicationHost::Clock::time_point busyAt);
    void EndBusy();
    // While the window is served: closes it as the window system's close does (ServeWhile
    // returns false). False, and nothing done, at any other time.
    bool Close();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    void Replay(const QPointer<QObject>& receiver, QEvent& event);

    TApplication* application_ = nullptr;
    QEventLoop* loop_ = nullptr; // while the window is served
    bool closed_ = false;
    bool busy_ = false;                // the busy cursor is shown
    const QEvent* replayed_ = nullptr; // held input being sent again
};

} // namespace qtui
