// The baseline of the Windows start-up and memory benchmark: a bare Win32 program of the form's
// size that opens one window with one button and runs the message loop. Given a folder, it also
// holds the names of the folder's waves in one list box, as the memory's floor.
// usage: bench_bare_window [FOLDER]
#include <windows.h>

#include <string>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int show) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BareWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"BareWindow", L"Bare window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 543, 369, nullptr, nullptr, instance, nullptr);
    CreateWindowW(L"BUTTON", L"Play", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 104, 161, 33,
                  window, nullptr, instance, nullptr);
    // The folder, as the whole command line after the program's name, quotes and all taken off.
    std::wstring folder = arguments;
    std::erase(folder, L'"');
    if (!folder.empty()) {
        HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0,
                                    168, 193, 177, window, nullptr, instance, nullptr);
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileExW((folder + L"\\*.wav").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.cFileName));
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    }
    ShowWindow(window, show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
