// Serving the window while a call waits on the system: the window goes on being drawn, read by
// assistive technology and closed; user input that the window system brings meanwhile goes to
// the application's queue, to be handled once the running handler has ended. After a moment
// the window shows the busy cursor.
#pragma once

#include "Forms.h"

#include <QObject>

class QEvent;
class QEventLoop;

namespace qtui {

class WindowWaiting final : public QObject {
public:
    WindowWaiting();
    ~WindowWaiting() override;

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
    TApplication* application_ = nullptr;
    QEventLoop* loop_ = nullptr; // while the window is served
    bool closed_ = false;
    bool busy_ = false;
};

} // namespace qtui
