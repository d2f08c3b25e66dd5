// The window of a form: a top-level window framed as the form's border says, with one system
// control per control of the form, scrolled as a whole when the controls reach beyond the client
// area.
#pragma once

#include "Forms.h"

#include "SystemHeaders.h"
#include <functional>
#include <memory>
#include <vector>

namespace win32ui {

class ControlWindow;
class Win32Host;

class FormWindow {
public:
    // The window and its controls' windows, hidden; the controls' models are read by the form's
    // CreateHandles. The host's application window owns it.
    FormWindow(TForm& form, TApplication& application, Win32Host& host);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND Handle() const { return window_; }
    HFONT Font() const { return font_; }
    // The scrolled offset of the controls: where the content's origin lies above and left of
    // the client area's.
    POINT Scroll() const { return scroll_; }

    // Keys the form handles before the focused control sees them: Tab and Shift+Tab move the
    // focus in tab order, Enter clicks a button or opens a list's entry. True when handled.
    bool PreTranslate(const MSG& message);
    // Told of every input message once the control has handled it.
    void AfterDispatch(const MSG& message);

    // Where the pointer was when the input being handled came (Win32Host::MessagePoint).
    POINT MessagePoint() const;
    // Runs one user event through the application's dispatch guard.
    void Guarded(const std::function<void()>& handler);
    // A list's redrawing is held while its entries change; it resumes once the loop is idle.
    void ScheduleThaw();

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    ControlWindow* ViewOf(HWND window) const;
    ControlWindow* ViewOf(const TControlView* view) const;
    // Tab and Shift+Tab: round the form's tab order, entering the control as by the keyboard.
    void MoveFocus(bool forward);
    void Focus(const TControl* control);
    // The scroll bars the AutoScroll rule asks for, and their ranges.
    void UpdateScrollBars();
    void ScrollBy(int bar, int code);
    void ScrollTo(POINT to);
    void ThawAll();

    TForm& form_;
    TApplication& application_;
    Win32Host& host_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    POINT scroll_{0, 0};
    int wheelRest_ = 0; // of a notch of the mouse wheel, not yet scrolled
    std::vector<std::unique_ptr<ControlWindow>> controls_;
    HWND savedFocus_ = nullptr;
    bool thawPosted_ = false;
    bool framePainted_ = false; // the frame has been painted once
};

} // namespace win32ui
