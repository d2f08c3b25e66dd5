#include "HeadlessForm.h"
#include "Unit1.h"

#include <gtest/gtest.h>

namespace {

TEST(MainWindow, HasTheDesignedCaptionPlaceAndClientArea) {
    headless::RecordingHost host;
    TApplication app(host, "/bin/Project1");
    app.CreateForm(Form1);
    EXPECT_EQ(app.MainForm(), Form1);
    EXPECT_EQ(Form1->Caption, "Мой музыкальный проигрователь");
    EXPECT_EQ(Form1->Left, 191);
    EXPECT_EQ(Form1->Top, 145);
    EXPECT_EQ(Form1->ClientWidth, 537);
    EXPECT_EQ(Form1->ClientHeight, 344);
    EXPECT_EQ(Form1->ContentWidth(), 537);
    EXPECT_EQ(Form1->ContentHeight(), 345);
    EXPECT_EQ(Form1->Font.Name, "MS Sans Serif");
    EXPECT_EQ(Form1->Font.Height, -11);
    EXPECT_TRUE(Form1->AutoScroll);
    EXPECT_FALSE(Form1->BorderIconMaximize);
    EXPECT_EQ(AddIndex, 0);
}

TEST(MainWindow, CreatesItsTwelveComponentsInStoredOrderWithTheirLayout) {
    headless::RecordingHost host;
    TApplication app(host, "/bin/Project1");
    app.CreateForm(Form1);
    struct Row {
        TComponent* component;
        const char* name;
        int left, top, width, height, tab;
        const char* caption;
    };
    const Row rows[] = {
        {Form1->Button1, "Button1", 0, 104, 161, 33, 0, "Play"},
        {Form1->Button2, "Button2", 160, 104, 153, 33, 1, "Stop"},
        {Form1->Edit1, "Edit1", 0, 144, 537, 21, 2, "*.wav"},
        {Form1->DirectoryListBox1, "DirectoryListBox1", 344, 168, 193, 177, 3, ""},
        {Form1->FileListBox1, "FileListBox1", 0, 168, 193, 177, 4, ""},
        {Form1->DriveComboBox1, "DriveComboBox1", 192, 320, 153, 19, 5, ""},
        {Form1->ListBox1, "ListBox1", 312, 0, 225, 145, 6, ""},
        {Form1->Button3, "Button3", 0, 64, 161, 33, 7, "Очистить выбранную музыку"},
        {Form1->Button4, "Button4", 160, 64, 153, 33, 8, "Играть выбранную музыку"},
        {Form1->Button5, "Button5", 192, 168, 153, 49, 9, "Добавить выбранную музыку"},
        {Form1->CheckBox1, "CheckBox1", 192, 0, 121, 17, 10, "Enter"},
    };
    const auto& components = Form1->Components();
    ASSERT_EQ(components.size(), 12u);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(components[i], row.component);
        auto* control = dynamic_cast<TControl*>(row.component);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Name, row.name);
        const TRect& r = control->BoundsRect();
        EXPECT_EQ((std::vector<int>{r.Left, r.Top, r.Width, r.Height, control->TabOrder}),
                  (std::vector<int>{row.left, row.top, row.width, row.height, row.tab}));
        EXPECT_EQ(control->Caption(), row.caption);
        EXPECT_TRUE(control->TabStop);
    }
    EXPECT_EQ(components[11], Form1->LMDWaveComp1);
    EXPECT_EQ(Form1->LMDWaveComp1->Name, "LMDWaveComp1");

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

} // namespace
