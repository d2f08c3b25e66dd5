// A system call that waits keeps the window served: events are handled meanwhile, user input (an
// input method's commits too) is held until the handler that waited has ended and then handled in
// order, and the busy cursor shows after a moment.
#include "DirectorySearch.h"
#include "HeadlessForm.h"
#include "ShownForm.h"
#include "TempTree.h"
#include "Waiting.h"
#include "WaveWriter.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

TEST(WindowServing, ServesTheWindowHoldsInputUntilTheHandlerEndsAndShowsTheBusyCursor) {
    if (!platform::posix::CallsAreHandedOff()) GTEST_SKIP() << qttest::NoWorker;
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
        // An input method's commit, as Qt sends it: to the object with the focus.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral(" ещё"));
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
        textWhileWaiting = edit->text();
        log.push_back("served");
        ASSERT_EQ(::write(pipe[1], "x", 1), 1);
    });
    QString textAtHandlersEnd;
    form.app->Dispatch([&] {
        char byte = 0;
        EXPECT_EQ(platform::posix::WaitFor(SYS_read, pipe[0], platform::posix::Arg(&byte), 1), 1);
        textAtHandlersEnd = edit->text();
        log.push_back("handler ends");
    });
    EXPECT_EQ(log, (std::vector<std::string>{"served", "handler ends"}));
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(textWhileWaiting, "*.wav");
    EXPECT_EQ(textAtHandlersEnd, "*.wav");
    // Replayed from the loop once the handler has ended; a key that comes before that is held
    // behind what was held.
    EXPECT_TRUE(form.app->HoldsInput());
    QTest::keyClick(form.window->windowHandle(), '!');
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.app->HoldsInput(); }, 10000));
    EXPECT_EQ(edit->text(), "typed ещё!");
    EXPECT_EQ(Form1->Edit1->Text(), "typed ещё!");
    ::close(pipe[0]);
    ::close(pipe[1]);
}

// Many calls, each shorter than the allowance for a quick call, still leave the window served:
// the allowance counts over the whole handler.
TEST(WindowServing, ServesTheWindowDuringAHandlerOfManyShortCalls) {
    if (!platform::posix::CallsAreHandedOff()) GTEST_SKIP() << qttest::NoWorker;
    testsupport::TempTree tree;
    tree.Enter();
    qttest::ShownForm form;
    ASSERT_NO_FATAL_FAILURE(form.Show());
    bool timerRan = false;
    QTimer::singleShot(50, [&timerRan] { timerRan = true; });
    int calls = 0;
    form.app->Dispatch([&] {
        // 15 ms each, until the timer has run, or for 30 s at most.
        const timespec pause{0, 15'000'000};
        for (; !timerRan && calls < 2000; ++calls)
            EXPECT_EQ(platform::posix::WaitFor(SYS_nanosleep, platform::posix::Arg(&pause), 0), 0);
    });
    EXPECT_TRUE(timerRan) << "not served in " << calls << " calls";
}

// Reads the tree only once a pipe has been written to.
class ReadingThatWaits final : public platform::DirectorySearch {
public:
    ReadingThatWaits() { EXPECT_EQ(::pipe(pipe_), 0); }
    ~ReadingThatWaits() override {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    std::vector<platform::FoundEntry> List(const std::string& directory) override {
        if (!released_) {
            char byte = 0;
            EXPECT_EQ(platform::posix::WaitFor(SYS_read, pipe_[0], platform::posix::Arg(&byte), 1),
                      1);
        }
        return Default().List(directory);
    }
    void Release() {
        released_ = true;
        EXPECT_EQ(::write(pipe_[1], "x", 1), 1);
    }

private:
    int pipe_[2] = {-1, -1};
    bool released_ = false;
};

// An event that is not user input (an accessibility action presses a button) during the first
// reading is handled after the reading, as during any other handler.
TEST(WindowServing, AnActionDuringTheFirstReadingRunsAfterIt) {
    if (!platform::posix::CallsAreHandedOff()) GTEST_SKIP() << qttest::NoWorker;
    testsupport::TempTree tree;
    for (const char* name : {"a.wav", "b.wav"})
        testsupport::WriteFile(tree.Path(name), testsupport::MakeWave({}, {1, 2}));
    tree.Enter();
    ReadingThatWaits reading;
    const platform::Service<platform::DirectorySearch>::Replace inPlace(reading);
    AddIndex = 0;
    TApplication app(*qttest::host, "/bin/Project1");
    qttest::host->Attach(app);
    app.CreateForm(Form1);
    std::vector<std::string> playlistAtPress;
    // Once the window is served during the reading: the action, then the reading ends; once
    // everything is handled, the window closes.
    QTimer::singleShot(0, [&] {
        QPushButton* add = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!add) add = top->findChild<QPushButton*>("Button5");
        ASSERT_NE(add, nullptr);
        add->click();
        playlistAtPress = testsupport::Entries(*Form1->ListBox1);
        reading.Release();
        QTimer::singleShot(0, [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible()) top->close();
        });
    });
    app.Run();
    EXPECT_TRUE(playlistAtPress.empty()) << "the press was handled inside the reading";
    EXPECT_EQ(testsupport::Entries(*Form1->ListBox1),
              (std::vector<std::string>{tree.Path("a.wav"), tree.Path("b.wav")}));
    Form1 = nullptr;
    AddIndex = 0;
}

} // namespace
