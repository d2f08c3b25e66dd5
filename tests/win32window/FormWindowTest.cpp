// The form's window under Wine: one whose controls cannot all be made leaves no window behind
// that would still send its messages to the object that is gone.
#include "FormWindow.h"
#include "Win32Host.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A control that no system control draws.
class Undrawable final : public TControl {
public:
    using TControl::TControl;
    TControlKind Kind() const override { return static_cast<TControlKind>(-1); }
};

TEST(Win32Form, AControlThatCannotBeMadeLeavesNoWindowBehind) {
    win32ui::Win32Host host(GetModuleHandleW(nullptr));
    TApplication app(host, "C:\\Project1.exe");
    host.Attach(app);
    TForm form(nullptr);
    form.Name = "Broken";
    form.Caption = "Broken form";
    form.Place<TButton>({"Button1", 0, 0, 10, 10, 0, "Play"});
    form.Place<Undrawable>({"Odd", 0, 20, 10, 10, 1, ""});
    EXPECT_THROW(win32ui::FormWindow(form, app, host), std::logic_error);
    EXPECT_EQ(FindWindowW(L"TBroken", L"Broken form"), nullptr);
    // What comes meanwhile finds nothing of the form's.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

} // namespace
