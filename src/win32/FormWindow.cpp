#include "FormWindow.h"

#include "ControlWindows.h"
#include "WideText.h"
#include "Win32Host.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace win32ui {

namespace {

// Posted to the form once entries have changed: the lists draw again when the loop is idle.
constexpr UINT ThawMessage = WM_APP + 1;
// Pixels one step of a scroll bar's arrow moves the content.
constexpr int LineStep = 8;

// The scroll bars the AutoScroll rule asks for. The client area without bars is the designed one;
// a bar takes its room from it, and may then bring the other bar too.
struct Bars {
    bool Vertical = false, Horizontal = false;
};

Bars BarsOf(const TForm& form) {
    const int contentWidth = form.ContentWidth(), contentHeight = form.ContentHeight();
    Bars bars;
    for (int pass = 0; pass < 3 && form.AutoScroll; ++pass) {
        bars.Vertical = contentHeight >
                        form.ClientHeight - (bars.Horizontal ? GetSystemMetrics(SM_CYHSCROLL) : 0);
        bars.Horizontal =
            contentWidth > form.ClientWidth - (bars.Vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    }
    return bars;
}

// The window is made with the bars it opens with, rather than given them once made.
DWORD StyleOf(const TForm& form) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (form.BorderIconMinimize) style |= WS_MINIMIZEBOX;
    if (form.BorderIconMaximize) style |= WS_MAXIMIZEBOX;
    if (form.BorderStyle == TBorderStyle::bsSizeable) style |= WS_THICKFRAME;
    const Bars bars = BarsOf(form);
    if (bars.Vertical) style |= WS_VSCROLL;
    if (bars.Horizontal) style |= WS_HSCROLL;
    return style;
}

// The window class of a form is named by the form's class: T and the form's name. Its windows
// bear its icons, the application window's.
std::wstring ClassOf(const TForm& form, HINSTANCE instance, HICON icon, HICON smallIcon,
                     WNDPROC proc) {
    const std::wstring name = L"T" + platform::win32::ShownWide(form.Name);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (!GetClassInfoExW(instance, name.c_str(), &existing))
        RegisterWindowClass({instance, name.c_str(), proc, icon, smallIcon, CS_DBLCLKS,
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)});
    return name;
}

} // namespace

FormWindow::FormWindow(TForm& form, TApplication& application, Win32Host& host)
    : form_(form), application_(application), host_(host) {
    const HINSTANCE instance = host.Instance();
    const HWND owner = host.ApplicationWindow();
    const auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(owner, GCLP_HICON));
    const auto smallIcon = reinterpret_cast<HICON>(GetClassLongPtrW(owner, GCLP_HICONSM));
    const std::wstring className = ClassOf(form, instance, icon, smallIcon, Proc);
    const DWORD style = StyleOf(form);
    // The outer size follows from the client area and the system's frame.
    RECT outer{0, 0, form.ClientWidth, form.ClientHeight};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    font_ = MakeFont(form.Font);
    window_ =
        CreateWindowExW(0, className.c_str(), platform::win32::ShownWide(form.Caption).c_str(),
                        style, form.Left, form.Top, outer.right - outer.left,
                        outer.bottom - outer.top, owner, nullptr, instance, this);
    if (!window_) {
        DeleteObject(font_);
        throw std::runtime_error("cannot create the window of " + form.Name);
    }
    UpdateScrollBars();
    try {
        int id = 0;
        for (TControl* control : form.Controls())
            controls_.push_back(CreateControlWindow(*control, *this, ++id));
    } catch (...) {
        // No destructor runs for a window half made: the window goes here, and first forgets
        // this object, to which a message meanwhile (an error box's loop) would come otherwise.
        controls_.clear();
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        DeleteObject(font_);
        throw;
    }
}

FormWindow::~FormWindow() {
    controls_.clear();
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    DeleteObject(font_);
}

LRESULT CALLBACK FormWindow::Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, w, l);
    return self->Handle(message, w, l);
}

LRESULT FormWindow::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
        if (ControlWindow* view = ViewOf(reinterpret_cast<HWND>(l))) {
            view->Command(HIWORD(w));
            return 0;
        }
        break;
    case WM_DRAWITEM:
        if (ControlWindow* view = ViewOf(reinterpret_cast<const DRAWITEMSTRUCT*>(l)->hwndItem))
            if (view->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(l))) return TRUE;
        break;
    case WM_CHARTOITEM:
        if (ControlWindow* view = ViewOf(reinterpret_cast<HWND>(l)))
            return view->CharToItem(static_cast<wchar_t>(LOWORD(w)), static_cast<short>(HIWORD(w)));
        break;
    case WM_ACTIVATE:
        if (LOWORD(w) == WA_INACTIVE) {
            if (HWND focus = GetFocus(); focus && IsChild(window_, focus)) savedFocus_ = focus;
            return 0;
        }
        // The first activation focuses the control the form names; a later one the control that
        // had the focus, as long as it is there, else the first in tab order.
        if (const TControl* first = form_.FirstActivation())
            Focus(first);
        else if (IsWindow(savedFocus_) && IsChild(window_, savedFocus_))
            SetFocus(savedFocus_);
        else
            Focus(form_.NextInTabOrder(nullptr, true));
        return 0;
    case WM_SYSCOMMAND:
        // Minimised, the program goes to the taskbar entry: the application's window.
        if ((w & 0xFFF0) == SC_MINIMIZE) {
            if (HWND owner = GetWindow(window_, GW_OWNER)) {
                ShowWindow(owner, SW_MINIMIZE);
                // Hidden until the entry is restored, as the system hides the windows of a
                // minimised owner.
                ShowWindow(window_, SW_HIDE);
                return 0;
            }
        }
        break;
    case WM_NCACTIVATE:
        // Until the frame is first painted the change is only recorded (an lParam of -1 asks for
        // no drawing): that first painting, due anyway, draws the frame as it now is.
        if (!framePainted_) return DefWindowProcW(window_, message, w, -1);
        break;
    case WM_NCPAINT:
        framePainted_ = true;
        break;
    case WM_CLOSE:
        // While the window is served a close ends the program at once; else the window goes.
        if (host_.CloseWhileServed()) return 0;
        break;
    case WM_APPCOMMAND:
        if (host_.MediaCommand(GET_APPCOMMAND_LPARAM(l))) return TRUE;
        break;
    case WM_SETCURSOR:
        // Busy over the controls and the client area; the frame keeps its own cursors, as it
        // can still be moved and closed.
        if (host_.BusyCursorShown() &&
            (reinterpret_cast<HWND>(w) != window_ || LOWORD(l) == HTCLIENT)) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
        if (l == 0) {
            ScrollBy(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(w));
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        // Small deltas (a touchpad's) add up to notches, as the system's own controls count
        // them; what is left of a notch waits for the next turn.
        wheelRest_ += GET_WHEEL_DELTA_WPARAM(w);
        const int notches = wheelRest_ / WHEEL_DELTA;
        wheelRest_ -= notches * WHEEL_DELTA;
        if (notches != 0) ScrollTo({scroll_.x, scroll_.y - notches * 3 * LineStep});
        return 0;
    }
    case ThawMessage:
        thawPosted_ = false;
        ThawAll();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, w, l);
}

ControlWindow* FormWindow::ViewOf(HWND window) const {
    for (const auto& view : controls_)
        if (view->Handle() == window) return view.get();
    return nullptr;
}

ControlWindow* FormWindow::ViewOf(const TControlView* view) const {
    for (const auto& c : controls_)
        if (c.get() == view) return c.get();
    return nullptr;
}

bool FormWindow::PreTranslate(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
    const bool control = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    // The keyboard's media keys, whichever control has the focus.
    if (host_.MediaKey(message.wParam)) return true;
    if (message.wParam == VK_TAB && !control && !alt) {
        MoveFocus(GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    if (message.wParam == VK_RETURN) {
        if (ControlWindow* view = ViewOf(GetFocus())) return view->Enter(message);
    }
    return false;
}

void FormWindow::AfterDispatch(const MSG& message) {
    if (ControlWindow* view = ViewOf(message.hwnd)) view->AfterInput(message);
}

void FormWindow::MoveFocus(bool forward) {
    const ControlWindow* focused = ViewOf(GetFocus());
    const TControl* to = form_.NextInTabOrder(focused ? &focused->Control() : nullptr, forward);
    if (ControlWindow* view = to ? ViewOf(to->View()) : nullptr) {
        SetFocus(view->Handle());
        view->TabbedInto();
    }
}

void FormWindow::Focus(const TControl* control) {
    if (ControlWindow* view = control ? ViewOf(control->View()) : nullptr) SetFocus(view->Handle());
}

POINT FormWindow::MessagePoint() const {
    return host_.MessagePoint();
}

void FormWindow::Guarded(const std::function<void()>& handler) {
    application_.Dispatch(handler);
}

void FormWindow::ScheduleThaw() {
    if (thawPosted_) return;
    thawPosted_ = PostMessageW(window_, ThawMessage, 0, 0) != 0;
}

void FormWindow::ThawAll() {
    for (const auto& view : controls_)
        view->Thaw();
}

void FormWindow::UpdateScrollBars() {
    const auto [vertical, horizontal] = BarsOf(form_);
    const int visibleWidth = form_.ClientWidth - (vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int visibleHeight =
        form_.ClientHeight - (horizontal ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    const int contentWidth = form_.ContentWidth(), contentHeight = form_.ContentHeight();
    auto set = [this](int bar, bool shown, int content, int page, LONG& position) {
        position = shown ? std::clamp<LONG>(position, 0, content - page) : 0;
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMax = shown ? content - 1 : 0;
        info.nPage = shown ? static_cast<UINT>(page) : 0;
        info.nPos = static_cast<int>(position);
        SetScrollInfo(window_, bar, &info, TRUE);
        ShowScrollBar(window_, bar, shown);
    };
    set(SB_VERT, vertical, contentHeight, visibleHeight, scroll_.y);
    set(SB_HORZ, horizontal, contentWidth, visibleWidth, scroll_.x);
}

void FormWindow::ScrollBy(int bar, int code) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window_, bar, &info);
    int position = info.nPos;
    switch (code) {
    case SB_LINEUP:
        position -= LineStep;
        break;
    case SB_LINEDOWN:
        position += LineStep;
        break;
    case SB_PAGEUP:
        position -= static_cast<int>(info.nPage);
        break;
    case SB_PAGEDOWN:
        position += static_cast<int>(info.nPage);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = info.nMin;
        break;
    case SB_BOTTOM:
        position = info.nMax;
        break;
    default:
        return;
    }
    ScrollTo(bar == SB_VERT ? POINT{scroll_.x, position} : POINT{position, scroll_.y});
}

void FormWindow::ScrollTo(POINT to) {
    const POINT before = scroll_;
    scroll_ = to;
    UpdateScrollBars(); // keeps the offsets within the bars' ranges
    if (scroll_.x == before.x && scroll_.y == before.y) return;
    for (const auto& view : controls_)
        view->BoundsChanged();
    InvalidateRect(window_, nullptr, TRUE);
}

} // namespace win32ui
