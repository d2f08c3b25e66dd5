#include "Controls.h"

#include <gtest/gtest.h>

namespace {

// A list of single selection keeps its entry: the user can move the selection, not take it away.
TEST(ListSelection, TheUserMovesTheSelectionButCannotTakeItAway) {
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {0, 0}, {-1, 1}, {3, 1}, {-7, 1}};
    for (const auto& [chosen, kept] : cases) {
        TListBox list(nullptr);
        list.Items().Assign({"a", "b", "c"});
        list.SetItemIndex(1);
        list.UserSelect(chosen);
        EXPECT_EQ(list.ItemIndex(), kept) << chosen;
    }
}

} // namespace
