#include "Controls.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A new text ends the selection of all of the old one, whichever way the text was set: through
// the edit itself, through the control it is (as a form's layout sets captions) or by typing.
TEST(EditSelection, ANewTextClearsTheWholeSelectionHoweverItIsSet) {
    const std::pair<const char*, std::function<void(TEdit&)>> setters[] = {
        {"TEdit::SetText", [](TEdit& edit) { edit.SetText("new"); }},
        {"TControl::SetText", [](TEdit& edit) { static_cast<TControl&>(edit).SetText("new"); }},
        {"TControl::SetCaption",
         [](TEdit& edit) { static_cast<TControl&>(edit).SetCaption("new"); }},
        {"UserEdit", [](TEdit& edit) { edit.UserEdit("new"); }},
    };
    for (const auto& [how, set] : setters) {
        TEdit edit(nullptr);
        edit.SetText("old");
        edit.SelectAll();
        ASSERT_TRUE(edit.AllSelected()) << how;
        set(edit);
        EXPECT_EQ(edit.Text(), "new") << how;
        EXPECT_FALSE(edit.AllSelected()) << how;
    }
}

// The user's own selection in the box is the edit's selection: a click into the box leaves it
// with less than all of its text selected, until the program or the user selects all again.
TEST(EditSelection, FollowsTheUsersSelectionInTheBox) {
    TEdit edit(nullptr);
    edit.SetText("b.wav");
    edit.SelectAll();
    edit.UserSelect(false);
    EXPECT_FALSE(edit.AllSelected());
    EXPECT_EQ(edit.Text(), "b.wav");
    edit.UserSelect(true);
    EXPECT_TRUE(edit.AllSelected());
    edit.UserSelect(false);
    edit.SelectAll();
    EXPECT_TRUE(edit.AllSelected());
}

} // namespace
