// The window system behind the application object on Windows: the system's own message loop,
// windows, controls and message box.
#pragma once

#include "Forms.h"
#include "MediaControls.h"

#include "SystemHeaders.h"
#include <array>
#include <functional>

namespace win32ui {

class FormWindow;

class Win32Host final : public TApplicationHost {
public:
    // Registers the window classes of the application window and the forms.
    explicit Win32Host(HINSTANCE instance);
    ~Win32Host() override;
    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

    // The application object whose dispatch guard every user event runs through. Creates the
    // application's own window: no visible area, titled by the application's title, bearing the
    // icon; it owns the main window and stands for the program in the taskbar.
    void Attach(TApplication& application);

    TScreenMetrics Screen() override;
    void Run(TForm& mainForm, const std::function<void()>& firstReading) override;
    void ShowErrorBox(const std::string& caption, const std::string& text) override;

    // Once the main window exists, a call that waits has the window served.
    bool ServesWindow() const override { return mainWindow_ != nullptr; }
    bool ServeWhile(platform::PendingCall& call, Clock::time_point busyAt) override;
    void EndBusy() override;
    void HideWindows() override;
    void Post(std::function<void()> call) override;

    HWND ApplicationWindow() const { return window_; }
    HINSTANCE Instance() const { return instance_; }
    // Whether the busy cursor is to show over the program's windows.
    bool BusyCursorShown() const { return busy_; }
    // Where the pointer was when the input being handled came: a held input's own point while
    // it is replayed.
    POINT MessagePoint() const;
    // A window of the program was asked to close: while the window is served that ends the
    // program (true), else the window closes as usual (false).
    bool CloseWhileServed();

    // Where the keyboard's media keys and the system's media commands go (none: nowhere).
    void SetMediaControls(MediaControls* media) { media_ = media; }
    // A media command (WM_APPCOMMAND's APPCOMMAND_MEDIA_PLAY, _PLAY_PAUSE, _STOP, _PAUSE) or
    // media key (VK_MEDIA_PLAY_PAUSE, VK_MEDIA_STOP) given to the program's windows: true when
    // it is one of those, run as the media controls run it; others go on to the system.
    bool MediaCommand(int appCommand);
    bool MediaKey(WPARAM key);

private:
    using KeyState = std::array<BYTE, 256>;

    static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    // One message through the main loop's path: the form's keys first, then the control, then
    // the characters the key typed.
    void Pump(const MSG& message);
    // Handles what is pending while a call waits: user input is held, the rest dispatched.
    void ServePending();
    // Holds user input, to be replayed once the handler has ended.
    void Hold(const MSG& message);
    // User input held while a call waited, handled as it would have been when it came.
    void Replay(MSG message, KeyState keys);
    // The cursor of the window under the pointer, set anew.
    void RefreshCursor();

    HINSTANCE instance_;
    HICON icon_;
    HICON smallIcon_;
    HWND window_ = nullptr;
    TApplication* application_ = nullptr;
    FormWindow* mainWindow_ = nullptr;
    MediaControls* media_ = nullptr;
    bool served_ = false;  // the window is served while a call waits
    bool closed_ = false;  // the user closed it meanwhile
    bool busy_ = false;    // the busy cursor is shown
    bool pumping_ = false; // a message goes through Pump
    POINT pumpedAt_{};     // the point of the message going through Pump
};

// The kind of a message, as InputContract.h sorts what the window system brings.
input::Kind InputKindOf(const MSG& message);

// A window class of the program's: the arrow cursor, the program's icons.
struct WindowClass {
    HINSTANCE Instance;
    const wchar_t* Name;
    WNDPROC Proc;
    HICON Icon, SmallIcon;
    UINT Style;
    HBRUSH Background;
};
// Raises std::runtime_error when the system refuses.
void RegisterWindowClass(const WindowClass& wanted);

// The font the controls are drawn with, for a form's font; the caller deletes it.
HFONT MakeFont(const TFont& font);

} // namespace win32ui
