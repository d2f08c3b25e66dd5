/*
 * Checks reading, writing and refusing entries of a TListBox through Items(), and what a write
 * does to the selection and to an attached view. Each test builds a fresh list. Where notices
 * matter, a RecordingView is attached, its log is compared with the expected calls, and it is
 * detached before it is destroyed. Raised errors are compared by their message text.
 */
#include "Controls.h"
#include "SysUtils.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Records what a view would be told.
struct RecordingView : TControlView {
    // Notices are kept as text in the order they arrive, so one comparison checks kind, position,
    // count and order together.
    std::vector<std::string> calls;
    void RowsReplaced(int first, int count) override {
        calls.push_back("replaced " + std::to_string(first) + "+" + std::to_string(count));
    }
    void RowsInserted(int first, int count) override {
        calls.push_back("inserted " + std::to_string(first) + "+" + std::to_string(count));
    }
    void RowsReset() override { calls.push_back("reset"); }
    void SelectionChanged() override { calls.push_back("selection"); }
};

// Catches EStringListError alone: any other exception passes through and fails the test. A call
// that raises nothing yields "no error", which then shows up as a text mismatch.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EStringListError& e) {
        return e.Message();
    }
    return "no error";
}

TEST(ListEntries, ReadsInsideTheListAndRaisesTheIndexErrorOutside) {
    TListBox list(nullptr);
    list.Items().Assign({"a", "b"});
    EXPECT_EQ(list.Items()[0], "a");
    EXPECT_EQ(list.Items()[1], "b");
    // Index 2 equals the count: reading refuses it, although Put takes that same index as an
    // append.
    for (const int index : {-1, 2, 3, -7, INT32_MIN, INT32_MAX})
        EXPECT_EQ(ErrorOf([&] { (void)list.Items()[index]; }),
                  "List index out of bounds (" + std::to_string(index) + ")");
}

TEST(ListEntries, WritesReplaceOrAppendAndRefuseGaps) {
    TListBox list(nullptr);
    RecordingView view;
    list.SetView(&view);
    // An index equal to the count appends: 0 on the empty list, then 1 with one entry. The third
    // write meets an existing entry and replaces it.
    list.Items().Put(0, "x");
    list.Items().Put(1, "y");
    list.Items().Put(0, "z");
    EXPECT_EQ(list.Items().Count(), 2);
    EXPECT_EQ(list.Items()[0], "z");
    EXPECT_EQ(list.Items()[1], "y");
    // With two entries, 2 would append; 3 would leave a gap.
    EXPECT_EQ(ErrorOf([&] { list.Items().Put(3, "gap"); }), "List index out of bounds (3)");
    EXPECT_EQ(ErrorOf([&] { list.Items().Put(-1, "neg"); }), "List index out of bounds (-1)");
    EXPECT_EQ(list.Items().Count(), 2);
    // Five writes but three notices: the refused ones must tell the view nothing.
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"inserted 0+1", "inserted 1+1", "replaced 0+1"}));
    list.SetView(nullptr);
}

// A write keeps the selected position: none stays none, a replaced selected entry stays
// selected, any other selected entry stays selected. No selection event is raised.
TEST(ListEntries, WritesKeepTheSelectedPosition) {
    struct Case {
        int selected;
        int writeAt;
    } cases[] = {{-1, 0}, {-1, 3}, {1, 1}, {2, 0}, {0, 3}, {2, 3}};
    for (const Case& c : cases) {
        TListBox list(nullptr);
        list.Items().Assign({"a", "b", "c"});
        list.SetItemIndex(c.selected);
        RecordingView view;
        // Attached after the selection is set, so the log holds only what the write causes.
        list.SetView(&view);
        list.Items().Put(c.writeAt, "new");
        EXPECT_EQ(list.ItemIndex(), c.selected) << "write at " << c.writeAt;
        EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "selection"), 0);
        list.SetView(nullptr);
    }
}

TEST(ListEntries, RefusedAppendRaisesOutOfResourcesAndKeepsTheEntries) {
    TListBox list(nullptr);
    // Two entries fill the list, so the append at 2 fails for want of room, not for its index.
    list.Items().SetCapacity(2);
    list.Items().Put(0, "a");
    list.Items().Put(1, "b");
    try {
        list.Items().Put(2, "c");
        FAIL() << "append beyond the capacity was taken";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), "Unable to insert a line");
    }
    // Replacing needs no additional entry, so it still works in a full list.
    list.Items().Put(1, "still replaceable");
    EXPECT_EQ(list.Items().Count(), 2);
    EXPECT_EQ(list.Items()[1], "still replaceable");
}

TEST(ListEntries, NewReadingClearsTheSelection) {
    TListBox list(nullptr);
    list.Items().Assign({"a", "b"});
    list.SetItemIndex(1);
    list.Items().Assign({"c"});
    EXPECT_EQ(list.ItemIndex(), -1);
}

// Entries written over and over, longer and shorter, keep every byte of each, as the playlist is
// written again from its top after each directory change.
TEST(ListEntries, RewrittenEntriesKeepTheirBytes) {
    TListBox list(nullptr);
    // The explicit length 10 keeps the bytes after the NUL; without it the string would end at
    // "nul".
    std::vector<std::string> expected = {"first", "", std::string("nul\0inside", 10)};
    list.Items().Assign(expected);
    for (int round = 0; round < 40; ++round) {
        for (std::size_t i = 0; i < 30; ++i) {
            // Lengths shift by 7 each round, modulo 23, so one position both grows and shrinks:
            // entry 2 has 13 letters in round 1, 20 in round 2 and 4 in round 3, each followed by
            // the round number.
            std::string entry(static_cast<std::size_t>((round * 7 + static_cast<int>(i) * 3) % 23),
                              static_cast<char>('a' + (round + static_cast<int>(i)) % 26));
            entry += std::to_string(round);
            // Mirrors Put's rule: entries 3 to 29 are appended in round 0, and from then on every
            // write replaces.
            if (i < expected.size())
                expected[i] = entry;
            else
                expected.push_back(entry);
            list.Items().Put(static_cast<int>(i), entry);
        }
        ASSERT_EQ(list.Items().Count(), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(list.Items()[static_cast<int>(i)], expected[i]) << "round " << round;
    }
}

} // namespace
