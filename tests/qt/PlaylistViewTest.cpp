/*
 * Checks that the playlist's view follows its model when the add button writes entries, without
 * disturbing the user's selection or scroll position. Each test adds directories of known size
 * through AddFrom. A later add writes from the first row again, replacing entries there and
 * appending only what goes past the end. The tests compare texts, signals, selection and scroll
 * bar before and after.
 */
#include "ShownForm.h"
#include "TempTree.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The real window over a temporary tree; the add button is clicked with the mouse.
class PlaylistView : public testing::Test {
protected:
    void SetUp() override {
        for (const char* path : {"two/x.wav", "two/y.wav", "five/p.wav", "five/q.wav", "five/r.wav",
                                 "five/s.wav", "five/t.wav"})
            tree.File(path);
        for (int i = 0; i < 60; ++i) {
            char name[16];
            // Two digits make the order of names the order of numbers: 7 gives 07.wav, which sorts
            // before 10.wav.
            std::snprintf(name, sizeof name, "%02d.wav", i);
            if (i < 40) tree.File(std::string("forty/") + name);
            tree.File(std::string("sixty/") + name);
        }
        tree.Enter();
        form.Show();
        list = form.window->findChild<QListView*>("ListBox1");
        add = form.window->findChild<QPushButton*>("Button5");
        ASSERT_TRUE(list && add);
    }
    // Changes to a directory of the tree and clicks the add button; the view then lays itself out.
    void AddFrom(const std::string& directory) {
        Form1->DirectoryListBox1->ChangeDirectory(tree.Path(directory));
        QTest::mouseClick(add, Qt::LeftButton);
        // Views put off their layout to the event loop; without this the scroll bar and the rows'
        // places could still be those from before the click.
        QApplication::processEvents();
    }
    QString Shown(int row) const { return list->model()->index(row, 0).data().toString(); }
    // The row at the top of what the user sees.
    int TopRow() const { return list->indexAt({2, 2}).row(); }
    void ClickRow(int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
    }

    testsupport::TempTree tree;
    qttest::ShownForm form;
    QListView* list = nullptr;
    QPushButton* add = nullptr;
};

TEST_F(PlaylistView, AClickShowsTheNewTextsAndKeepsTheUsersSelectionShown) {
    AddFrom("five");
    ASSERT_EQ(list->model()->rowCount(), 5);
    EXPECT_FALSE(list->selectionModel()->hasSelection());
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);

    ClickRow(1);
    ASSERT_EQ(Form1->ListBox1->ItemIndex(), 1);
    // The spy starts after the first add, so it records only what the second one changes.
    QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);
    AddFrom("two");
    // The two new files take rows 0 and 1, and rows 2 to 4 keep r, s and t from five: still 5
    // rows.
    EXPECT_EQ(list->model()->rowCount(), 5);
    EXPECT_EQ(Shown(0).toStdString(), tree.Path("two/x.wav"));
    EXPECT_EQ(Shown(1).toStdString(), tree.Path("two/y.wav"));
    EXPECT_EQ(Shown(2).toStdString(), tree.Path("five/r.wav"));
    // The view was told to redraw both rows written.
    QList<int> redrawn;
    // A signal carries the first and last index of a changed range. Spreading the ranges into rows
    // accepts one signal for both rows as well as one for each.
    for (const auto& signal : changed)
        for (int row = signal[0].toModelIndex().row(); row <= signal[1].toModelIndex().row(); ++row)
            redrawn.append(row);
    EXPECT_TRUE(redrawn.contains(0) && redrawn.contains(1));
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_EQ(list->selectionModel()->selectedRows(), QModelIndexList{list->model()->index(1, 0)});
}

TEST_F(PlaylistView, EntriesAppendedWithoutASelectionStayUnselectedWhenTheUserTabsToThem) {
    AddFrom("five");
    form.window->findChild<QWidget*>("DriveComboBox1")->setFocus(Qt::OtherFocusReason);
    // The list is reached by a real Tab from the control before it, as gaining the focus must not
    // select a row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
    EXPECT_FALSE(list->selectionModel()->hasSelection());
}

TEST_F(PlaylistView, AClickWhileTheUserIsScrolledLeavesTheViewWhereTheUserLooks) {
    AddFrom("forty");
    EXPECT_EQ(TopRow(), 0);
    ClickRow(2);
    QScrollBar* bar = list->verticalScrollBar();
    // The forty rows must overflow the view, or there would be nothing to scroll.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int value = bar->value(), top = TopRow();
    // The selected row 2 has to be out of sight above, so that a view jumping back to its
    // selection would be noticed.
    ASSERT_GT(top, 2);

    // Forty entries replaced and twenty appended below, then only the first two replaced.
    for (const char* directory : {"sixty", "two"}) {
        SCOPED_TRACE(directory);
        AddFrom(directory);
        EXPECT_EQ(list->model()->rowCount(), 60);
        // With sixty the bar's range grows, so its value is compared and not its share of the
        // maximum.
        EXPECT_EQ(bar->value(), value);
        EXPECT_EQ(TopRow(), top);
        EXPECT_EQ(Form1->ListBox1->ItemIndex(), 2);
        EXPECT_TRUE(list->selectionModel()->isRowSelected(2, {}));
    }
}

} // namespace
