// Waiting for the disk with the window alive: a system call that does not end at once goes on in
// the platform's worker while the window goes on being drawn and can be closed; user input that
// arrives meanwhile is held and handled once the running handler has ended, in the order it came.
// After a moment the window shows the busy cursor.
#pragma once

#include "Service.h"
#include "Waiting.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>

class QEvent;

namespace qtui {

class WindowWaiting final : public QObject, public platform::Waiting {
public:
    WindowWaiting();
    ~WindowWaiting() override;

    long Make(const platform::SystemCall& call) override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    void EndWait();
    void Replay();
    [[noreturn]] static void EndProgram();

    platform::Service<platform::Waiting>::Replace inPlace_{*this};
    platform::SystemWorker worker_;
    bool noWorker_ = false; // the system gave none
    int waits_ = 0;
    bool replayPosted_ = false;
    std::deque<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

} // namespace qtui
