// A double click opens the entry it is on, whatever came just before it: a click that the window
// system pairs with its first press, the arrow keys, input held while a handler waits. The mouse
// comes as the window system brings it, with times of the test's own, so that Qt pairs presses
// into double clicks by its own interval and distance.
#include "FakeVolumes.h"
#include "ShownForm.h"
#include "TempTree.h"
#include "Waiting.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

// What the user does, each step at a time in milliseconds from the start of the sequence.
struct Click {
    const char* list;
    const char* entry;
    int at;
};
struct DoubleClick {
    const char* list;
    const char* entry;
    int at;
};
struct Key {
    const char* list;
    Qt::Key key;
};
using Step = std::variant<Click, DoubleClick, Key>;

// The mouse of the window system: presses and releases with the times given, to the window.
class Pointer {
public:
    explicit Pointer(QWidget& window) : window_(window) {
        // Far from any time Qt has seen: nothing before pairs with the first press.
        start_ = QTest::lastMouseTimestamp + 10 * Interval();
    }
    ~Pointer() {
        // The later tests' clicks start after these.
        QTest::lastMouseTimestamp = last_ + 10 * Interval();
    }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    static int Interval() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

    void Click(QListView& list, int row, int at) {
        Send(list, row, QEvent::MouseButtonPress, at);
        Send(list, row, QEvent::MouseButtonRelease, at + Hold);
    }
    // Two clicks within the interval, at one place.
    void DoubleClick(QListView& list, int row, int at) {
        Click(list, row, at);
        Click(list, row, at + Interval() / 4);
    }

private:
    static constexpr int Hold = 20; // from a press to its release

    void Send(QListView& list, int row, QEvent::Type type, int at) {
        const QPoint inList = list.visualRect(list.model()->index(row, 0)).center();
        const QPoint inWindow = list.viewport()->mapTo(&window_, inList);
        last_ = start_ + at;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        qt_handleMouseEvent(window_.windowHandle(), inWindow, window_.mapToGlobal(inWindow), held,
                            Qt::LeftButton, type, {}, static_cast<int>(last_));
    }

    QWidget& window_;
    int start_ = 0;
    int last_ = 0;
};

// The program in a folder with three subdirectories and three wave files, driven by the steps.
class DoubleClicks : public testing::Test {
protected:
    void SetUp() override {
        for (const char* path : {"top/a.wav", "top/b.wav", "top/c.wav", "top/one/1.wav",
                                 "top/three/3.wav", "top/two/2.wav"})
            tree.File(path);
        tree.Enter("top");
        ASSERT_NO_FATAL_FAILURE(form.Show());
        pointer = std::make_unique<Pointer>(*form.window);
    }

    QListView& List(const char* name) {
        auto* list = form.window->findChild<QListView*>(name);
        EXPECT_NE(list, nullptr) << name;
        return *list;
    }
    static int Row(const QListView& list, const char* entry) {
        for (int row = 0; row < list.model()->rowCount(); ++row)
            if (list.model()->index(row, 0).data().toString() == entry) return row;
        ADD_FAILURE() << "no entry " << entry;
        return 0;
    }
    void Do(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            if (const auto* click = std::get_if<Click>(&step)) {
                QListView& list = List(click->list);
                pointer->Click(list, Row(list, click->entry), click->at);
            } else if (const auto* twice = std::get_if<DoubleClick>(&step)) {
                QListView& list = List(twice->list);
                pointer->DoubleClick(list, Row(list, twice->entry), twice->at);
            } else {
                // Keys go to the window, to the control with the focus.
                const Key& key = std::get<Key>(step);
                ASSERT_TRUE(List(key.list).hasFocus()) << key.list;
                QTest::keyClick(form.window->windowHandle(), key.key);
            }
        }
    }

    testsupport::TempTree tree;
    testsupport::FakeVolumes volumes{testsupport::MountLine("/", "ext4", "/dev/sda1")};
    qttest::ShownForm form;
    std::unique_ptr<Pointer> pointer;
};

// Within the double-click interval, and past it.
int Soon() {
    return Pointer::Interval() / 4;
}
int Later() {
    return Pointer::Interval() * 3 / 2;
}

struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* directory; // below the tree, after the steps
    const char* edit;      // what Edit1 shows
};

TEST_F(DoubleClicks, OpenTheEntryUnderThePointerWhateverCameBefore) {
    const char* dirs = "DirectoryListBox1";
    const char* files = "FileListBox1";
    const std::vector<Case> cases{
        {"a click, Down, a double click on the clicked entry (its first press pairs with the "
         "click)",
         {Click{dirs, "one", 0}, Key{dirs, Qt::Key_Down}, DoubleClick{dirs, "one", Soon()}},
         "top/one",
         nullptr},
        {"a click, Up, a double click on the clicked entry",
         {Click{dirs, "two", 0}, Key{dirs, Qt::Key_Up}, DoubleClick{dirs, "two", Soon()}},
         "top/two",
         nullptr},
        {"the keys, then a double click on another entry",
         {Click{dirs, "top", 0}, Key{dirs, Qt::Key_Down}, Key{dirs, Qt::Key_Down},
          DoubleClick{dirs, "two", Soon()}},
         "top/two",
         nullptr},
        {"a click on one entry, at once a double click on the next",
         {Click{dirs, "one", 0}, DoubleClick{dirs, "three", Soon()}},
         "top/three",
         nullptr},
        {"a double click on the chosen directory after Down opens nothing",
         {Click{dirs, "top", 0}, Key{dirs, Qt::Key_Down}, DoubleClick{dirs, "top", Soon()}},
         "top",
         "*.wav"},
        {"two clicks on one entry further apart than the interval only select it",
         {Click{dirs, "one", 0}, Click{dirs, "one", Later()}},
         "top",
         "*.wav"},
        {"in the file list: a click, Down, a double click on the clicked file chooses it",
         {Click{files, "a.wav", 0}, Key{files, Qt::Key_Down}, DoubleClick{files, "a.wav", Soon()}},
         "top",
         "a.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.Close();
        tree.Enter("top");
        ASSERT_NO_FATAL_FAILURE(form.Show());
        pointer = std::make_unique<Pointer>(*form.window);
        Do(c.steps);
        EXPECT_EQ(Form1->DirectoryListBox1->Directory(), tree.Path(c.directory));
        EXPECT_EQ(Form1->Edit1->Text(), c.edit ? c.edit : tree.Path(c.directory));
        // The views show what the models hold.
        EXPECT_EQ(List(dirs).selectionModel()->selectedRows().value(0).row(),
                  Form1->DirectoryListBox1->ItemIndex());
        EXPECT_EQ(List(files).selectionModel()->selectedRows().value(0).row(),
                  Form1->FileListBox1->ItemIndex());
    }
}

// Held while a handler waits on the system, the same input is handled afterwards, in order,
// with the same result.
TEST_F(DoubleClicks, HeldWhileAHandlerWaitsOpenTheEntryUnderThePointerAfterwards) {
    if (!platform::posix::CallsAreHandedOff()) GTEST_SKIP() << qttest::NoWorker;
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const char* dirs = "DirectoryListBox1";
    Do({Click{dirs, "top", 0}});
    QTimer::singleShot(100, [&] {
        // The keys are held too: they go to the list that the held click focuses.
        Do({Click{dirs, "one", Later()}});
        QTest::keyClick(form.window->windowHandle(), Qt::Key_Down);
        Do({DoubleClick{dirs, "one", Later() + Soon()}});
        EXPECT_EQ(Form1->DirectoryListBox1->Directory(), tree.Path("top"));
        ASSERT_EQ(::write(pipe[1], "x", 1), 1);
    });
    form.app->Dispatch([&] {
        char byte = 0;
        EXPECT_EQ(platform::posix::WaitFor(SYS_read, pipe[0], platform::posix::Arg(&byte), 1), 1);
    });
    // Handled from the event loop once the handler has ended.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Form1->DirectoryListBox1->Directory() != tree.Path("top"); }, 10000));
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), tree.Path("top/one"));
    EXPECT_EQ(Form1->Edit1->Text(), tree.Path("top/one"));
    ::close(pipe[0]);
    ::close(pipe[1]);
}

} // namespace
