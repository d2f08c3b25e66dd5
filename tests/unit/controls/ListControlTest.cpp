#include "Controls.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A list of single selection keeps its entry: the user can move the selection, not take it away.
// The window is told to show the selection again whenever it differs from what the user chose
// (a choice it drew itself), and once when the selection moved.
TEST(ListSelection, TheUserMovesTheSelectionButCannotTakeItAway) {
    struct Shown : TControlView {
        void SelectionChanged() override { ++told; }
        int told = 0;
    };
    struct Case {
        int chosen, kept, told;
    };
    const Case cases[] = {{1, 1, 0}, {2, 2, 1}, {0, 0, 1}, {-1, 1, 1}, {3, 1, 1}, {-7, 1, 1}};
    for (const auto& [chosen, kept, told] : cases) {
        TListBox list(nullptr);
        list.Items().Assign({"a", "b", "c"});
        list.SetItemIndex(1);
        Shown view;
        list.SetView(&view);
        list.UserSelect(chosen);
        EXPECT_EQ(list.ItemIndex(), kept) << chosen;
        EXPECT_EQ(view.told, told) << chosen;
        list.SetView(nullptr);
    }
}

} // namespace

// A double click chooses the entry it is on before the selected entry is opened; on no entry it
// opens what is selected.
TEST(ListSelection, ADoubleClickOpensTheEntryItIsOnNotTheOneSelectedBefore) {
    struct Opening : TListBox {
        using TListBox::TListBox;
        void UserOpen() override { opened.push_back(ItemIndex()); }
        std::vector<int> opened;
    };
    const std::pair<int, int> cases[] = {{0, 0}, {2, 2}, {1, 1}, {-1, 1}, {3, 1}};
    for (const auto& [clicked, opened] : cases) {
        Opening list(nullptr);
        list.Items().Assign({"a", "b", "c"});
        list.SetItemIndex(1);
        list.UserDoubleClick(clicked);
        EXPECT_EQ(list.opened, std::vector<int>{opened}) << clicked;
    }
}
