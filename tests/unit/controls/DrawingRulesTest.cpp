// What both windows draw and how they move the focus, decided by the models alone: the kind each
// control is drawn as, the tab cycle, the focus at the first activation, and the text shown for
// every caption, entry and message.
#include "FileCtrl.h"
#include "Forms.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TEST(DrawingRules, EveryControlIsDrawnAsItsKind) {
    TForm form(nullptr);
    const std::pair<std::unique_ptr<TControl>, TControlKind> cases[] = {
        {std::make_unique<TButton>(&form), TControlKind::Button},
        {std::make_unique<TCheckBox>(&form), TControlKind::CheckBox},
        {std::make_unique<TEdit>(&form), TControlKind::Edit},
        {std::make_unique<TListBox>(&form), TControlKind::ListBox},
        {std::make_unique<TFileListBox>(&form), TControlKind::ListBox},
        {std::make_unique<TDirectoryListBox>(&form), TControlKind::ListBox},
        {std::make_unique<TDriveComboBox>(&form), TControlKind::DropDownList},
    };
    for (const auto& [control, kind] : cases) {
        const TControl& drawn = *control;
        EXPECT_EQ(drawn.Kind(), kind) << typeid(drawn).name();
    }
}

// Tab goes round the tab order, Shift+Tab back; controls that are no tab stop are passed over.
TEST(DrawingRules, TabAndShiftTabGoRoundTheTabOrder) {
    TForm form(nullptr);
    auto* a = form.Place<TButton>({"A", 0, 0, 10, 10, 2, ""});
    auto* b = form.Place<TEdit>({"B", 0, 0, 10, 10, 0, ""});
    auto* c = form.Place<TListBox>({"C", 0, 0, 10, 10, 1, ""});
    auto* d = form.Place<TButton>({"D", 0, 0, 10, 10, 3, ""});
    d->TabStop = false;
    struct Step {
        TControl* from;
        TControl* forward;
        TControl* back;
    };
    const Step steps[] = {{b, c, a}, {c, a, b}, {a, b, c}, {nullptr, b, a}, {d, b, a}};
    for (const auto& [from, forward, back] : steps) {
        EXPECT_EQ(form.NextInTabOrder(from, true), forward) << (from ? from->Name : "none");
        EXPECT_EQ(form.NextInTabOrder(from, false), back) << (from ? from->Name : "none");
    }
    EXPECT_EQ(TForm(nullptr).NextInTabOrder(nullptr, true), nullptr);
}

TEST(DrawingRules, TheFirstActivationFocusesTheFirstControlInTabOrderAndNoLaterOne) {
    TForm form(nullptr);
    form.Place<TButton>({"Later", 0, 0, 10, 10, 1, ""});
    auto* first = form.Place<TButton>({"First", 0, 0, 10, 10, 0, ""});
    EXPECT_EQ(form.FirstActivation(), first);
    EXPECT_EQ(form.FirstActivation(), nullptr);
    EXPECT_EQ(TForm(nullptr).FirstActivation(), nullptr);
}

// A name is shown on one line with every byte of it visible: the same escaped text in both
// windows, for an entry, a caption and a message.
TEST(DrawingRules, NamesAreShownOnOneLineWithEveryByteVisible) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain.wav", "plain.wav"},
        {"Музыка.wav", "Музыка.wav"},
        {"\xE2\x80\xAE"
         "vaw.evil",
         "\\u202Evaw.evil"}, // right-to-left override
        {"two\nlines.wav", "two\\nlines.wav"},
        {"bell\x07.wav", "bell\\x07.wav"},
        {"stray\xFF.wav", "stray\\xFF.wav"},
    };
    struct Host final : TApplicationHost {
        TScreenMetrics Screen() override { return {}; }
        void Run(TForm&, const std::function<void()>&) override {}
        void ShowErrorBox(const std::string&, const std::string& text) override { box = text; }
        std::string box;
    } host;
    TApplication app(host, "/bin/Project1");
    for (const auto& [name, shown] : cases) {
        TListBox list(nullptr);
        list.Items().Assign({name});
        EXPECT_EQ(list.ShownItem(0), shown);
        TButton button(nullptr);
        button.SetCaption(name);
        EXPECT_EQ(button.ShownText(), shown);
        app.ShowException(name);
        EXPECT_EQ(host.box, shown.back() > '.' ? shown + "." : shown);
    }
}

} // namespace
