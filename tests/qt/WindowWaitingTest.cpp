// A system call that waits keeps the window served: events are handled meanwhile, user input is
// held until the handler that waited has ended and then handled in order, and the busy cursor
// shows after a moment.
#include "ShownForm.h"
#include "TempTree.h"
#include "Waiting.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

TEST(WindowWaiting, ServesTheWindowHoldsInputUntilTheHandlerEndsAndShowsTheBusyCursor) {
    testsupport::TempTree tree;
    tree.Enter();
    qttest::ShownForm form;
    ASSERT_NO_FATAL_FAILURE(form.Show());
    auto* edit = form.window->findChild<QLineEdit*>("Edit1");
    ASSERT_NE(edit, nullptr);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);

    std::vector<std::string> log;
    bool busySeen = false;
    QString textWhileWaiting;
    // While the handler waits for the pipe: the user clicks into the edit box and types; the
    // window system is served (this timer runs), then the pipe is written and the wait ends.
    QTimer::singleShot(0, [&] {
        // Served while it waits: the busy cursor comes after a moment.
        busySeen =
            QTest::qWaitFor([] { return QGuiApplication::overrideCursor() != nullptr; }, 10000);
        // As the window system brings them: to the window.
        QWindow* window = form.window->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {},
                          edit->mapTo(form.window.get(), edit->rect().center()));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const char key : {'t', 'y', 'p', 'e', 'd'})
            QTest::keyClick(window, key);
        textWhileWaiting = edit->text();
        log.push_back("served");
        ASSERT_EQ(::write(pipe[1], "x", 1), 1);
    });
    form.app->Dispatch([&] {
        char byte = 0;
        EXPECT_EQ(platform::WaitFor(SYS_read, pipe[0], platform::Arg(&byte), 1), 1);
        log.push_back("handler ends");
    });
    EXPECT_EQ(log, (std::vector<std::string>{"served", "handler ends"}));
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(textWhileWaiting, "*.wav");
    EXPECT_EQ(edit->text(), "*.wav");
    // Handled from the event loop once the handler has ended. (Qt's QTRY macros end a test
    // silently when they fail.)
    EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->text() == "typed"; }, 10000));
    EXPECT_EQ(edit->text(), "typed");
    EXPECT_EQ(Form1->Edit1->Text(), "typed");
    ::close(pipe[0]);
    ::close(pipe[1]);
}

} // namespace
