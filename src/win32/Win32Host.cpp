#include "Win32Host.h"

#include "FormWindow.h"
#include "WideText.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace win32ui {

namespace {

constexpr wchar_t ApplicationClass[] = L"TApplication";
// Posted to the application's window when it is activated: the main window takes the input.
constexpr UINT ActivateMainMessage = WM_APP + 2;
// Posted to the application's window with a call to run from the loop (Post), which it owns.
constexpr UINT PostedCallMessage = WM_APP + 3;
// The program's icon in its resources.
constexpr int IconResource = 1;

// How the program was asked to show its window when it was started.
int StartupShow() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWNORMAL;
}

bool Minimised(int show) {
    return show == SW_MINIMIZE || show == SW_SHOWMINIMIZED || show == SW_SHOWMINNOACTIVE ||
           show == SW_FORCEMINIMIZE;
}

struct ScreenDC {
    HDC dc = GetDC(nullptr);
    ~ScreenDC() { ReleaseDC(nullptr, dc); }
};

} // namespace

input::Kind InputKindOf(const MSG& message) {
    using input::Kind;
    const UINT m = message.message;
    // Alt+F4 closes the window; so does the end of the loop, once a window has been destroyed.
    if ((m == WM_SYSKEYDOWN && message.wParam == VK_F4) || m == WM_QUIT || m == WM_CLOSE)
        return Kind::Close;
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST) return Kind::Key;
    if (m == WM_MOUSEWHEEL || m == WM_MOUSEHWHEEL) return Kind::Wheel;
    // The client areas' mouse messages; the frame's own (WM_NC...) are not among them, so the
    // window is moved and closed as at any time.
    if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) return Kind::Pointer;
    if ((m >= WM_IME_STARTCOMPOSITION && m <= WM_IME_COMPOSITION) || m == WM_IME_CHAR ||
        m == WM_IME_KEYDOWN || m == WM_IME_KEYUP)
        return Kind::InputMethod;
    if (m == WM_TOUCH || m == WM_GESTURE || (m >= WM_POINTERUPDATE && m <= WM_POINTERHWHEEL))
        return Kind::Touch;
    if (m == WM_CONTEXTMENU) return Kind::ContextMenu;
    return Kind::Other;
}

HFONT MakeFont(const TFont& font) {
    return CreateFontW(font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, platform::win32::ShownWide(font.Name).c_str());
}

void RegisterWindowClass(const WindowClass& wanted) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.style = wanted.Style;
    c.lpfnWndProc = wanted.Proc;
    c.hInstance = wanted.Instance;
    c.hIcon = wanted.Icon;
    c.hIconSm = wanted.SmallIcon;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = wanted.Background;
    c.lpszClassName = wanted.Name;
    if (!RegisterClassExW(&c)) throw std::runtime_error("cannot register the window class");
}

Win32Host::Win32Host(HINSTANCE instance) : instance_(instance) {
    icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IconResource), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                          LR_DEFAULTCOLOR));
    smallIcon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IconResource), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    RegisterWindowClass(
        {instance, ApplicationClass, ApplicationProc, icon_, smallIcon_, 0, nullptr});
}

Win32Host::~Win32Host() {
    if (IsWindow(window_)) DestroyWindow(window_);
    UnregisterClassW(ApplicationClass, instance_);
    if (icon_) DestroyIcon(icon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

void Win32Host::Attach(TApplication& application) {
    application_ = &application;
    // No visible area: a caption and a system menu for the taskbar entry, but no size. It bears
    // its class's icons.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    window_ = CreateWindowExW(0, ApplicationClass,
                              platform::win32::ShownWide(application.Title()).c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              x, y, 0, 0, nullptr, nullptr, instance_, this);
    if (!window_) throw std::runtime_error("cannot create the application's window");
}

LRESULT CALLBACK Win32Host::ApplicationProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    auto* self = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || self->window_ != window) return DefWindowProcW(window, message, w, l);
    return self->Handle(message, w, l);
}

LRESULT Win32Host::Handle(UINT message, WPARAM w, LPARAM l) {
    HWND main = mainWindow_ ? mainWindow_->Handle() : nullptr;
    switch (message) {
    case WM_CLOSE:
        // The taskbar entry's close closes the main window, which ends the program; while the
        // window is served it ends the program at once.
        if (!CloseWhileServed() && main) PostMessageW(main, WM_CLOSE, 0, 0);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(w) != WA_INACTIVE && HIWORD(w) == 0)
            PostMessageW(window_, ActivateMainMessage, 0, 0);
        return 0;
    case ActivateMainMessage:
        if (main && IsWindowVisible(main) && IsWindowEnabled(main)) SetActiveWindow(main);
        return 0;
    case PostedCallMessage: {
        const std::unique_ptr<std::function<void()>> call(
            reinterpret_cast<std::function<void()>*>(l));
        (*call)();
        return 0;
    }
    case WM_APPCOMMAND:
        // The taskbar entry has the focus.
        if (MediaCommand(GET_APPCOMMAND_LPARAM(l))) return TRUE;
        break;
    case WM_SYSCOMMAND:
        if ((w & 0xFFF0) == SC_RESTORE && main) {
            const LRESULT result = DefWindowProcW(window_, message, w, l);
            ShowWindow(main, SW_SHOW);
            SetForegroundWindow(main);
            return result;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window_, message, w, l);
}

bool Win32Host::MediaCommand(int appCommand) {
    using Command = MediaControls::Command;
    Command command;
    switch (appCommand) {
    case APPCOMMAND_MEDIA_PLAY:
        command = Command::Play;
        break;
    case APPCOMMAND_MEDIA_PLAY_PAUSE:
        command = Command::PlayPause;
        break;
    case APPCOMMAND_MEDIA_STOP:
        command = Command::Stop;
        break;
    case APPCOMMAND_MEDIA_PAUSE:
        command = Command::Pause;
        break;
    default:
        return false;
    }
    // Taken, also when refused while an error box is shown: it is the program's own command.
    if (media_) media_->Run(command);
    return media_ != nullptr;
}

bool Win32Host::MediaKey(WPARAM key) {
    if (key == VK_MEDIA_PLAY_PAUSE) return MediaCommand(APPCOMMAND_MEDIA_PLAY_PAUSE);
    if (key == VK_MEDIA_STOP) return MediaCommand(APPCOMMAND_MEDIA_STOP);
    return false;
}

TScreenMetrics Win32Host::Screen() {
    TScreenMetrics metrics;
    metrics.PixelsPerInch = GetDeviceCaps(ScreenDC().dc, LOGPIXELSY);
    metrics.TextHeight = [](const TFont& font) {
        const ScreenDC screen;
        const HFONT f = MakeFont(font);
        const HGDIOBJ previous = SelectObject(screen.dc, f);
        TEXTMETRICW tm{};
        const bool measured = GetTextMetricsW(screen.dc, &tm) != 0;
        SelectObject(screen.dc, previous);
        DeleteObject(f);
        return measured ? static_cast<int>(tm.tmHeight) : std::abs(font.Height);
    };
    return metrics;
}

void Win32Host::Run(TForm& mainForm, const std::function<void()>& firstReading) {
    if (!application_) throw std::logic_error("the host runs no application");
    // The window is on the screen before the lists are read, as the first thing the user sees.
    auto window = std::make_unique<FormWindow>(mainForm, *application_, *this);
    mainWindow_ = window.get();
    const int show = StartupShow();
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    const bool maximised = show == SW_SHOWMAXIMIZED || show == SW_MAXIMIZE;
    ShowWindow(window->Handle(), maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    SetForegroundWindow(window->Handle());
    if (Minimised(show)) ShowWindow(window_, SW_MINIMIZE);
    firstReading();

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Input that comes once a call has ended, before what was held meanwhile is replayed, is
        // held behind it.
        if (application_->HoldsInput() &&
            input::RuleFor(InputKindOf(message)) == input::WhileServed::Held)
            Hold(message);
        else
            Pump(message);
    }
    // The window goes off the screen before the form and its controls are destroyed.
    mainWindow_ = nullptr;
    window.reset();
    ShowWindow(window_, SW_HIDE);
}

void Win32Host::Pump(const MSG& message) {
    if (mainWindow_->PreTranslate(message)) return;
    const bool outer = pumping_;
    const POINT outerPoint = pumpedAt_;
    pumping_ = true;
    pumpedAt_ = message.pt;
    // The characters a key types are handled right after the key, before any other input: held
    // input replayed after it must not overtake them.
    std::vector<MSG> typed;
    if (TranslateMessage(&message)) {
        MSG typedMessage;
        for (const auto& [first, last] :
             {std::pair{WM_CHAR, WM_DEADCHAR}, std::pair{WM_SYSCHAR, WM_SYSDEADCHAR}})
            while (PeekMessageW(&typedMessage, message.hwnd, first, last, PM_REMOVE))
                typed.push_back(typedMessage);
    }
    DispatchMessageW(&message);
    mainWindow_->AfterDispatch(message);
    for (const MSG& character : typed)
        Pump(character);
    pumping_ = outer;
    pumpedAt_ = outerPoint;
}

POINT Win32Host::MessagePoint() const {
    if (pumping_) return pumpedAt_;
    const DWORD at = GetMessagePos();
    return {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
}

bool Win32Host::ServeWhile(platform::PendingCall& call, Clock::time_point busyAt) {
    const auto ended = reinterpret_cast<HANDLE>(call.EndedSignal());
    served_ = true;
    closed_ = false;
    // One round of what is pending at least, also for a call that has ended already.
    for (bool first = true; !closed_ && (first || !call.Ended()); first = false) {
        if (!busy_ && Clock::now() >= busyAt) {
            busy_ = true;
            RefreshCursor();
        }
        ServePending();
        if (closed_ || call.Ended()) break;
        DWORD wait = INFINITE;
        if (!busy_) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(busyAt - Clock::now()).count();
            wait = static_cast<DWORD>(std::clamp<long long>(left, 0, 1 << 30));
        }
        MsgWaitForMultipleObjectsEx(1, &ended, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    served_ = false;
    return !closed_;
}

void Win32Host::ServePending() {
    MSG message;
    while (!closed_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        switch (input::RuleFor(InputKindOf(message))) {
        case input::WhileServed::EndsProgram:
            closed_ = true;
            break;
        case input::WhileServed::Held:
            Hold(message);
            break;
        case input::WhileServed::HandledAsNow:
            DispatchMessageW(&message);
            break;
        }
    }
}

void Win32Host::Hold(const MSG& message) {
    // With the keys' state as it was when the input came: the form's keys and the controls read
    // it as they handle the input.
    KeyState keys{};
    GetKeyboardState(keys.data());
    application_->Hold([this, message, keys] { Replay(message, keys); });
}

void Win32Host::Post(std::function<void()> call) {
    auto posted = std::make_unique<std::function<void()>>(std::move(call));
    if (window_ &&
        PostMessageW(window_, PostedCallMessage, 0, reinterpret_cast<LPARAM>(posted.get())))
        posted.release();
}

void Win32Host::Replay(MSG message, KeyState keys) {
    if (!mainWindow_) return;
    // The keys go where the focus is now, as they would had they come now.
    if (input::GoesToFocus(InputKindOf(message))) message.hwnd = GetFocus();
    // A window that is gone, or that a modal box blocks, takes none.
    if (!message.hwnd || !IsWindow(message.hwnd) ||
        !IsWindowEnabled(GetAncestor(message.hwnd, GA_ROOT)))
        return;
    KeyState now{};
    const bool saved = GetKeyboardState(now.data()) != FALSE;
    SetKeyboardState(keys.data());
    Pump(message);
    if (saved) SetKeyboardState(now.data());
}

bool Win32Host::CloseWhileServed() {
    if (!served_) return false;
    closed_ = true;
    return true;
}

void Win32Host::EndBusy() {
    if (!busy_) return;
    busy_ = false;
    RefreshCursor();
}

void Win32Host::RefreshCursor() {
    POINT at{};
    if (!GetCursorPos(&at)) return;
    HWND under = WindowFromPoint(at);
    if (!under || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId()) return;
    const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                 MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
}

void Win32Host::HideWindows() {
    if (mainWindow_) ShowWindow(mainWindow_->Handle(), SW_HIDE);
    ShowWindow(window_, SW_HIDE);
}

void Win32Host::ShowErrorBox(const std::string& caption, const std::string& text) {
    // Modal to the window that was active, which takes the input again afterwards; with none
    // active, to every window of the program.
    HWND active = GetActiveWindow();
    MessageBoxW(active, platform::win32::ShownWide(text).c_str(),
                platform::win32::ShownWide(caption).c_str(),
                MB_ICONSTOP | MB_OK | (active ? 0 : MB_TASKMODAL));
    if (active && IsWindow(active)) SetActiveWindow(active);
}

} // namespace win32ui
