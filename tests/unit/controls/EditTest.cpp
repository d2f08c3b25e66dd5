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

} // namespace
