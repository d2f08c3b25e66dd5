/*
 * Creates the main form without showing it and checks its stored design: captions, sizes, links
 * between controls, tab order and geometry. The fixture builds a new form for each test and
 * reaches it through the global Form1. The expected values are literals, while the tab and
 * geometry tests walk the controls gathered from the form's component list, so a control added to
 * the form is covered by them without being named.
 */
#include "HeadlessForm.h"
#include "Unit1.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// The main form as the program creates it, on a host that draws nothing.
class MainWindow : public testing::Test {
protected:
    // CreateForm fills in Form1 itself, and the first form created becomes the application's main
    // form.
    void SetUp() override { app.CreateForm(Form1); }
    testsupport::RecordingHost host;
    TApplication app{host, "/bin/Project1"};
};

TEST_F(MainWindow, HasTheDesignedCaptionPlaceAndClientArea) {
    EXPECT_EQ(app.MainForm(), Form1);
    EXPECT_EQ(Form1->Caption, "Мой музыкальный проигрователь");
    EXPECT_EQ(Form1->Left, 191);
    EXPECT_EQ(Form1->Top, 145);
    EXPECT_EQ(Form1->ClientWidth, 537);
    EXPECT_EQ(Form1->ClientHeight, 344);
    EXPECT_EQ(Form1->ContentWidth(), 537);
    // The content is one pixel taller than the client area (345 against 344), so the form depends
    // on AutoScroll to reach its last row.
    EXPECT_EQ(Form1->ContentHeight(), 345);
    EXPECT_EQ(Form1->Font.Name, "MS Sans Serif");
    EXPECT_EQ(Form1->Font.Height, -11);
    EXPECT_TRUE(Form1->AutoScroll);
    EXPECT_FALSE(Form1->BorderIconMaximize);
    EXPECT_EQ(AddIndex, 0);
}

// The form's controls, in the order it stores them.
std::vector<TControl*> Controls() {
    std::vector<TControl*> controls;
    // The cast drops components that are not controls: of the twelve stored, LMDWaveComp1 is left
    // out and eleven remain.
    for (TComponent* component : Form1->Components())
        if (auto* control = dynamic_cast<TControl*>(component)) controls.push_back(control);
    return controls;
}

TEST_F(MainWindow, CreatesItsTwelveComponentsByNameInStoredOrderWithTheirCaptions) {
    // Each by the name the accessibility bus and the stored order know it by.
    const std::pair<TComponent*, const char*> stored[] = {
        {Form1->Button1, "Button1"},
        {Form1->Button2, "Button2"},
        {Form1->Edit1, "Edit1"},
        {Form1->DirectoryListBox1, "DirectoryListBox1"},
        {Form1->FileListBox1, "FileListBox1"},
        {Form1->DriveComboBox1, "DriveComboBox1"},
        {Form1->ListBox1, "ListBox1"},
        {Form1->Button3, "Button3"},
        {Form1->Button4, "Button4"},
        {Form1->Button5, "Button5"},
        {Form1->CheckBox1, "CheckBox1"},
        {Form1->LMDWaveComp1, "LMDWaveComp1"},
    };
    const auto& components = Form1->Components();
    // Stops the test on a different count, since the loop below indexes the stored table by the
    // component's position.
    ASSERT_EQ(components.size(), std::size(stored));
    for (std::size_t i = 0; i < components.size(); ++i) {
        EXPECT_EQ(components[i], stored[i].first) << stored[i].second;
        EXPECT_EQ(components[i]->Name, stored[i].second);
    }
    const std::pair<TControl*, const char*> captions[] = {
        {Form1->Button1, "Play"},
        {Form1->Button2, "Stop"},
        {Form1->Button3, "Очистить выбранную музыку"},
        {Form1->Button4, "Играть выбранную музыку"},
        {Form1->Button5, "Добавить выбранную музыку"},
        {Form1->CheckBox1, "Enter"},
        {Form1->Edit1, "*.wav"},
    };
    for (const auto& [control, caption] : captions) {
        SCOPED_TRACE(control->Name);
        EXPECT_EQ(control->Caption(), caption);
    }

    // These links carry a choice onward: drive to directory list, directory list to file list,
    // file list to edit box. The mask matches the edit box's initial text.
    EXPECT_EQ(Form1->DirectoryListBox1->FileList, Form1->FileListBox1);
    EXPECT_EQ(Form1->FileListBox1->FileEdit, Form1->Edit1);
    EXPECT_EQ(Form1->DriveComboBox1->DirList, Form1->DirectoryListBox1);
    EXPECT_EQ(Form1->FileListBox1->Mask(), "*.wav");
    EXPECT_EQ(Form1->DirectoryListBox1->ItemHeight, 16);
    EXPECT_EQ(Form1->FileListBox1->ItemHeight, 13);
    EXPECT_EQ(Form1->ListBox1->ItemHeight, 13);
    EXPECT_FALSE(Form1->CheckBox1->Checked());
    EXPECT_EQ(Form1->ListBox1->Items().Count(), 0);
}

// The keyboard visits every control, in the order the form stores them.
TEST_F(MainWindow, TabOrderFollowsTheStoredOrderAndReachesEveryControl) {
    const std::vector<TControl*> controls = Controls();
    ASSERT_EQ(controls.size(), 11u);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(controls[i]->Name);
        // Tab positions count from zero without gaps, so the eleven controls hold 0 to 10 in
        // stored order.
        EXPECT_EQ(controls[i]->TabOrder, static_cast<int>(i));
        EXPECT_TRUE(controls[i]->TabStop);
    }
}

// Neighbours may share a border line, as designed; no control covers part of another.
TEST_F(MainWindow, NoControlCoversAnother) {
    const std::vector<TControl*> controls = Controls();
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const TRect& a = controls[i]->BoundsRect();
            const TRect& b = controls[j]->BoundsRect();
            // The overlap on one axis is the smaller far edge minus the larger near edge, and it
            // is negative when there is a gap. With a spanning 0 to 10 and b starting at 9, across
            // is 1, a shared border.
            const int across = std::min(a.Right(), b.Right()) - std::max(a.Left, b.Left);
            const int down = std::min(a.Bottom(), b.Bottom()) - std::max(a.Top, b.Top);
            // Two rectangles cover each other only when they overlap on both axes, so one axis at
            // 1 or less is enough to pass.
            EXPECT_TRUE(across <= 1 || down <= 1)
                << controls[i]->Name << " and " << controls[j]->Name << " share " << across
                << " by " << down << " pixels";
        }
}

// Each control lies inside the client area, or below it where the scroll bar reaches; the
// scrolled area ends at the controls' far edges.
TEST_F(MainWindow, EveryControlIsInTheClientAreaOrReachedByTheScrollBar) {
    int right = 0, bottom = 0;
    for (TControl* control : Controls()) {
        SCOPED_TRACE(control->Name);
        const TRect& r = control->BoundsRect();
        EXPECT_GE(r.Left, 0);
        EXPECT_GE(r.Top, 0);
        EXPECT_GT(r.Width, 0);
        EXPECT_GT(r.Height, 0);
        // The width has no scrolling alternative here, unlike the height: a control ending at 345
        // passes the next check only because AutoScroll is on.
        EXPECT_LE(r.Right(), Form1->ClientWidth);
        EXPECT_TRUE(r.Bottom() <= Form1->ClientHeight || Form1->AutoScroll);
        right = std::max(right, r.Right());
        bottom = std::max(bottom, r.Bottom());
    }
    // Equality, not just a bound, keeps the scrolled area from cutting off a control or leaving
    // empty space past the last one.
    EXPECT_EQ(Form1->ContentWidth(), right);
    EXPECT_EQ(Form1->ContentHeight(), bottom);
}

} // namespace
