/*
 * Drives the folder browser's real widgets with simulated mouse clicks and keys, and checks after
 * each step that the widget and the model behind it on Form1 tell the same story. The fixture
 * builds a small tree, enters top and shows the form, so that the tests begin with top open and
 * the mask *.wav in the edit box. They then go through opening directories, choosing files, the
 * selection and undo of the edit box, and the drive selector. The last test has no fixture: it
 * makes its own tree of odd names and compares the text drawn with the bytes kept.
 */
#include "FakeVolumes.h"
#include "ShownForm.h"
#include "TempTree.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The real window over a temporary tree: mouse and keys go to the widgets, the models answer.
class FolderBrowserViews : public testing::Test {
protected:
    // The files and the current directory come before the form, which reads them as it starts. The
    // failure check around Show is needed because an ASSERT inside a called function ends only
    // that function; without it the tests would run on a window never exposed.
    void SetUp() override {
        for (const char* path :
             {"top/a.wav", "top/b.wav", "top/c.wav", "top/one/1.wav", "top/two/2.wav", "usb/u.wav"})
            tree.File(path);
        tree.Enter("top");
        ASSERT_NO_FATAL_FAILURE(form.Show());
    }

    // Looks a widget up by type and object name together. A miss is recorded but does not stop the
    // caller, which goes on with a null pointer, so both have to match a child of the window.
    template <typename Widget> Widget* Find(const char* name) {
        auto* widget = form.window->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // A double click as the window system delivers it: a click, then the double-click event.
    static void DoubleClick(QListView* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCenter(list, row));
        // The row's centre is worked out again, as the first click may have moved the rows.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowCenter(list, row));
    }
    // The middle of a list's row, in its viewport.
    static QPoint RowCenter(QListView* list, int row) {
        // visualRect answers in coordinates of the viewport, which is why the mouse events go to
        // list->viewport() and not to the list itself.
        return list->visualRect(list->model()->index(row, 0)).center();
    }

    // The order of these members counts: volumes takes the path of usb from tree, so tree is built
    // first. Destruction runs backwards, so the form closes while its volumes and files still
    // exist.
    testsupport::TempTree tree;
    testsupport::FakeVolumes volumes{testsupport::MountLine("/", "ext4", "/dev/sda1") +
                                     testsupport::MountLine(tree.Path("usb"), "vfat", "/dev/sdb1")};
    qttest::ShownForm form;
};

TEST_F(FolderBrowserViews, ClickAndArrowKeysOnlySelectADirectoryDoubleClickAndEnterOpenIt) {
    auto* dirs = Find<QListView>("DirectoryListBox1");
    auto& model = *Form1->DirectoryListBox1;
    // The row of the open directory, top. Its subdirectories follow it: one at chosen + 1, two at
    // chosen + 2.
    const int chosen = model.ItemIndex();
    const std::string top = tree.Path("top");

    QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {}, RowCenter(dirs, chosen + 1));
    EXPECT_EQ(model.ItemIndex(), chosen + 1);
    QTest::keyClick(dirs, Qt::Key_Down);
    EXPECT_EQ(model.ItemIndex(), chosen + 2);
    QTest::keyClick(dirs, Qt::Key_Up);
    EXPECT_EQ(model.ItemIndex(), chosen + 1);
    // Three changes of the selected row have left the open directory and the mask as they were.
    EXPECT_EQ(model.Directory(), top);
    EXPECT_EQ(Form1->Edit1->Text(), "*.wav");

    QTest::keyClick(dirs, Qt::Key_Return);
    EXPECT_EQ(model.Directory(), tree.Path("top/one"));
    EXPECT_EQ(Find<QLineEdit>("Edit1")->text().toStdString(), tree.Path("top/one"));
    EXPECT_EQ(dirs->currentIndex().row(), model.ItemIndex());

    // The open directory is now one, and the row above it is its parent, top.
    const int parent = model.ItemIndex() - 1;
    DoubleClick(dirs, parent);
    EXPECT_EQ(model.Directory(), top);
    EXPECT_EQ(dirs->currentIndex().row(), model.ItemIndex());
    // Opening a directory replaces the rows, so the view's count is held against the model's to
    // catch rows left over or not announced.
    EXPECT_EQ(dirs->model()->rowCount(), model.Items().Count());
}

TEST_F(FolderBrowserViews, SelectingAFileShowsItsNameInTheEditBoxAllSelected) {
    auto* files = Find<QListView>("FileListBox1");
    auto* edit = Find<QLineEdit>("Edit1");
    EXPECT_EQ(edit->text(), "*.wav");

    // The files are listed in order of name: a.wav is row 0, b.wav row 1 and c.wav row 2.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, RowCenter(files, 1));
    EXPECT_EQ(Form1->FileListBox1->ItemIndex(), 1);
    EXPECT_EQ(edit->text(), "b.wav");
    EXPECT_EQ(edit->selectedText(), "b.wav");

    QTest::keyClick(files, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "c.wav");
    EXPECT_EQ(edit->selectedText(), "c.wav");

    // Control-click does not take the selection away from a single-selection list.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCenter(files, 2));
    EXPECT_EQ(Form1->FileListBox1->ItemIndex(), 2);
    // The model's index alone would not show it if the control key had toggled the row off in the
    // view, so the view's own selection is checked as well.
    EXPECT_TRUE(files->selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(edit->selectedText(), "c.wav");
}

// The box and its model agree on the selection: a click into the box ends the selection of all
// of the text in both; the next file chosen is all selected again in both.
TEST_F(FolderBrowserViews, AClickIntoTheEditBoxEndsTheWholeSelectionInTheModelToo) {
    auto* files = Find<QListView>("FileListBox1");
    auto* edit = Find<QLineEdit>("Edit1");
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, RowCenter(files, 1));
    // Both sides must start out all selected, or the click below would prove nothing.
    ASSERT_TRUE(Form1->Edit1->AllSelected());
    ASSERT_EQ(edit->selectedText(), "b.wav");

    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "");
    EXPECT_FALSE(Form1->Edit1->AllSelected());

    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, RowCenter(files, 0));
    // The box shows its text selected without having the focus, which stays away from it when a
    // file is chosen.
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "a.wav");
    EXPECT_TRUE(Form1->Edit1->AllSelected());

    // Tab into the box: Qt selects all of it, and so does the model.
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->selectedText(), "a.wav");
    EXPECT_TRUE(Form1->Edit1->AllSelected());
}

TEST_F(FolderBrowserViews, TypingIntoTheEditBoxEditsWhereTheCursorIsAndCanBeUndone) {
    auto* edit = Find<QLineEdit>("Edit1");
    edit->setFocus();
    // Home drops any selection and puts the cursor before the asterisk, so that the letters are
    // inserted and do not replace the mask.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(edit->text(), "ab*.wav");
    EXPECT_EQ(Form1->Edit1->Text(), "ab*.wav");
    // Letters typed in a row form one undo step, so a single Ctrl+Z takes back both, in the model
    // too.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "*.wav");
    EXPECT_EQ(Form1->Edit1->Text(), "*.wav");
}

TEST_F(FolderBrowserViews, TheDriveSelectorTakesAChoiceByKeyboardAndByMouseAtOnce) {
    auto* drives = Find<QComboBox>("DriveComboBox1");
    ASSERT_EQ(drives->count(), 2);
    EXPECT_EQ(drives->currentIndex(), 0);

    // On the closed box, Down moves from row 0, the root, to row 1, usb, and the choice takes
    // effect with no Enter.
    QTest::keyClick(drives, Qt::Key_Down);
    EXPECT_EQ(Form1->DriveComboBox1->Drive(), tree.Path("usb"));
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), tree.Path("usb"));
    EXPECT_EQ(Form1->FileListBox1->Items()[0], "u.wav");

    drives->showPopup();
    QAbstractItemView* popup = drives->view();
    // Row 1 is still the current one after the key, so the choice has to follow the pointer to row
    // 0.
    const QRect first = popup->visualRect(popup->model()->index(0, 0));
    QTest::mouseMove(popup->viewport(), first.center());
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(Form1->DriveComboBox1->Drive(), "/");
    // The root is the machine's own and its contents are unknown here, so only the paths and the
    // row are checked.
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "/");
    EXPECT_EQ(drives->currentIndex(), 0);
}

} // namespace

// Names are drawn as what they hold, each on one line; the entries keep their bytes.
TEST(NameDrawing, ListsShowBrokenBytesAndControlCharactersEscapedAndKeepTheRawNames) {
    testsupport::TempTree tree;
    // The bytes FF and FE never occur in valid UTF-8, and the two names differ in that byte alone:
    // drawing both with one replacement character would make them look the same.
    for (const char* name : {"odd/x\xff.wav", "odd/x\xfe.wav", "odd/two\nlines.wav"})
        tree.File(name);
    tree.Dir("odd/sub\tdir");
    tree.Enter("odd");
    qttest::ShownForm form;
    ASSERT_NO_FATAL_FAILURE(form.Show());
    auto* files = form.window->findChild<QListView*>("FileListBox1");
    auto* dirs = form.window->findChild<QListView*>("DirectoryListBox1");
    ASSERT_TRUE(files && dirs);
    const auto shown = [](QListView* list, int role) {
        QStringList rows;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            rows << list->model()->index(row, 0).data(role).toString();
        return rows;
    };
    // Rows in order of name: t comes before x, and byte FE before FF. The doubled backslashes
    // stand for one drawn backslash each.
    const QStringList expected{"two\\nlines.wav", "x\\xFE.wav", "x\\xFF.wav"};
    EXPECT_EQ(shown(files, Qt::DisplayRole), expected);
    EXPECT_EQ(shown(files, Qt::AccessibleTextRole), expected);
    EXPECT_EQ(shown(dirs, Qt::DisplayRole).last(), "sub\\tdir");
    // Row 2 still holds the raw byte FF, so the escapes belong to the drawing and not to the name.
    EXPECT_EQ(Form1->FileListBox1->Items()[2], "x\xff.wav");

    // The file-name box shows the chosen name the same way; the playlist too.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                      files->visualRect(files->model()->index(1, 0)).center());
    EXPECT_EQ(form.window->findChild<QLineEdit*>("Edit1")->text(), "x\\xFE.wav");
    form.app->Dispatch([] { Form1->Button5->Click(); });
    auto* playlist = form.window->findChild<QListView*>("ListBox1");
    ASSERT_TRUE(playlist);
    EXPECT_EQ(shown(playlist, Qt::DisplayRole).first(),
              QString::fromUtf8(tree.Path("odd/two\\nlines.wav").c_str()));
    // Playlist row 1 comes from file row 1 and keeps the byte FE, so the path still names the file
    // on disk.
    EXPECT_EQ(Form1->ListBox1->Items()[1], tree.Path("odd/x\xfe.wav"));
}
