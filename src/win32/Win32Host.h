// The window system behind the application object on Windows: the system's own message loop,
// windows, controls and message box.
#pragma once

#include "Forms.h"

#include "SystemHeaders.h"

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

    HWND ApplicationWindow() const { return window_; }
    HINSTANCE Instance() const { return instance_; }

private:
    static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);

    HINSTANCE instance_;
    HICON icon_;
    HICON smallIcon_;
    HWND window_ = nullptr;
    TApplication* application_ = nullptr;
    FormWindow* mainWindow_ = nullptr;
};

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
