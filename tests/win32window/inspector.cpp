// Reads a running player's window back as the system shows it, for the real-window test: the
// form, its child windows with their classes, texts, entries, selections and places, the focus,
// and an open message box, whose OK it can press. Also holds a file open without read sharing,
// as another program may.
//
// usage: inspector [-desktop NAME] CAPTION COMMAND [ARGUMENTS], the commands:
//   window, controls, focus, box, box-point (the middle of its text), press, minimize-button,
//   close-button, restore, close-entry, at X Y, items ID, count ID, top ID (a list's first row in
//   sight), entry ID N, selected ID, text ID, selection ID, point ID [ROW],
//   invalidate (the form and its controls are to be drawn anew), painted ("painted" once nothing
//   of them waits to be drawn, else "waiting"), ends SECONDS (writes "watching", then
//   "ended STATUS" once the program's process has ended, or "running" after SECONDS), end (ends
//   the program's process and waits for its end);
// inspector hold FILE SECONDS, inspector icons EXE, inspector textheight FACE HEIGHT,
// inspector doubleclick.
// A program started by "explorer /desktop=NAME" runs on that desktop: -desktop NAME looks there.
// ID is a control's number among the form's children (its place in the form's stored order,
// from 1). Texts are written as UTF-8, one line each.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// Writes the bytes as they are: no code page, no line-end translation.
void Out(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}
void Line(const std::string& text) {
    Out(text + "\n");
}
int Fail(const std::string& why) {
    DWORD written = 0;
    const std::string text = "inspector: " + why + "\n";
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
    return 1;
}

std::string TextOf(HWND window) {
    std::vector<wchar_t> text(65536);
    const LRESULT length =
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return Utf8(std::wstring(text.data(), static_cast<std::size_t>(length)));
}

std::string ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return Utf8(name);
}

std::string Number(long long n) {
    return std::to_string(n);
}

bool IsList(HWND control) {
    return ClassOf(control) == "ListBox";
}

LRESULT Count(HWND control) {
    return SendMessageW(control, IsList(control) ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
}

// Entry i of a list box or of a combo box's list.
std::string Entry(HWND control, LRESULT i) {
    const bool list = IsList(control);
    const LRESULT length = SendMessageW(control, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, i, 0);
    std::wstring text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
    // What was copied: a list that the program fills meanwhile may have a shorter entry there now.
    const LRESULT copied = SendMessageW(control, list ? LB_GETTEXT : CB_GETLBTEXT, i,
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length < 0 ? 0 : length)));
    return Utf8(text);
}

std::vector<std::string> Entries(HWND control) {
    std::vector<std::string> entries;
    for (LRESULT i = 0, count = Count(control); i < count; ++i)
        entries.push_back(Entry(control, i));
    return entries;
}

RECT InClient(HWND form, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string Rect(const RECT& r) {
    return Number(r.left) + " " + Number(r.top) + " " + Number(r.right - r.left) + " " +
           Number(r.bottom - r.top);
}

std::string StyleWords(HWND window) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto ex = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    const std::string cls = ClassOf(window);
    std::string words;
    auto add = [&words](bool on, const char* word) {
        if (on) words += words.empty() ? word : std::string(" ") + word;
    };
    add((style & WS_TABSTOP) != 0, "tabstop");
    add((style & WS_VISIBLE) != 0, "visible");
    add((ex & WS_EX_CLIENTEDGE) != 0, "clientedge");
    if (cls == "Button") {
        const DWORD type = style & BS_TYPEMASK;
        add(type == BS_PUSHBUTTON, "pushbutton");
        add(type == BS_DEFPUSHBUTTON, "defpushbutton");
        add(type == BS_AUTOCHECKBOX, "autocheckbox");
        add(type == BS_AUTOCHECKBOX && SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED,
            "checked");
    } else if (cls == "Edit") {
        add((style & ES_AUTOHSCROLL) != 0, "autohscroll");
    } else if (cls == "ListBox") {
        add((style & LBS_NOTIFY) != 0, "notify");
        add((style & LBS_NOINTEGRALHEIGHT) != 0, "nointegralheight");
        add((style & WS_VSCROLL) != 0, "vscroll");
        words += " itemheight=" + Number(SendMessageW(window, LB_GETITEMHEIGHT, 0, 0));
    } else if (cls == "ComboBox") {
        add((style & 3) == CBS_DROPDOWNLIST, "dropdownlist");
        words += " itemheight=" + Number(SendMessageW(window, CB_GETITEMHEIGHT, 0, 0)) +
                 " fieldheight=" +
                 Number(SendMessageW(window, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    }
    return words;
}

std::vector<HWND> Children(HWND form) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

HWND Control(HWND form, const wchar_t* id) {
    return GetDlgItem(form, static_cast<int>(std::wcstol(id, nullptr, 10)));
}

int Window(HWND form) {
    Line("caption\t" + TextOf(form));
    RECT outer{}, client{};
    GetWindowRect(form, &outer);
    GetClientRect(form, &client);
    Line("outer\t" + Rect(outer));
    Line("client\t" + Number(client.right) + " " + Number(client.bottom));
    POINT origin{0, 0};
    ClientToScreen(form, &origin);
    Line("origin\t" + Number(origin.x) + " " + Number(origin.y));
    Line("bars\t" + Number(GetSystemMetrics(SM_CXVSCROLL)) + " " +
         Number(GetSystemMetrics(SM_CYHSCROLL)));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(form, GWL_STYLE));
    std::string words;
    const std::pair<DWORD, const char*> named[] = {
        {WS_CAPTION, "caption"},      {WS_SYSMENU, "sysmenu"},    {WS_MINIMIZEBOX, "minimize"},
        {WS_MAXIMIZEBOX, "maximize"}, {WS_THICKFRAME, "sizable"}, {WS_VSCROLL, "vscroll"},
        {WS_HSCROLL, "hscroll"},      {WS_MAXIMIZE, "maximized"}, {WS_MINIMIZE, "minimized"}};
    for (const auto& [bit, word] : named)
        if ((style & bit) == bit) words += std::string(words.empty() ? "" : " ") + word;
    Line("style\t" + words);
    // The form's own scroll bars: where they stand on the screen, whether they can be used.
    for (const auto& [bar, name] :
         {std::pair{LONG(OBJID_VSCROLL), "vscroll"}, std::pair{LONG(OBJID_HSCROLL), "hscroll"}}) {
        SCROLLBARINFO info{};
        info.cbSize = sizeof info;
        if (!GetScrollBarInfo(form, bar, &info)) continue;
        const DWORD state = info.rgstate[0];
        Line(std::string(name) + "\t" +
             ((state & STATE_SYSTEM_INVISIBLE) != 0     ? "invisible"
              : (state & STATE_SYSTEM_UNAVAILABLE) != 0 ? "unavailable"
                                                        : "usable") +
             "\t" + Rect(info.rcScrollBar));
    }
    Line("class\t" + ClassOf(form));
    Line(std::string("shown\t") + (IsWindowVisible(form) ? "visible" : "hidden"));
    if (HWND owner = GetWindow(form, GW_OWNER)) {
        RECT r{};
        GetWindowRect(owner, &r);
        const auto ex = static_cast<DWORD>(GetWindowLongPtrW(owner, GWL_EXSTYLE));
        Line("owner\t" + ClassOf(owner) + "\t" + TextOf(owner) + "\t" +
             (IsWindowVisible(owner) ? "visible" : "hidden") + "\t" + Number(r.right - r.left) +
             "x" + Number(r.bottom - r.top) + "\t" +
             ((ex & WS_EX_TOOLWINDOW) != 0 ? "toolwindow" : "appwindow") + "\t" +
             (GetWindow(owner, GW_OWNER) ? "owned" : "unowned") +
             (IsIconic(owner) ? "\tminimized" : ""));
    }
    return 0;
}

int Controls(HWND form) {
    const std::vector<HWND> children = Children(form); // top of the stacking order first
    std::string order;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        order += (order.empty() ? "" : " ") + Number(GetDlgCtrlID(*it));
    Line("stacking\t" + order);
    std::vector<std::pair<int, HWND>> byId;
    for (HWND child : children)
        byId.emplace_back(GetDlgCtrlID(child), child);
    std::sort(byId.begin(), byId.end());
    for (const auto& [id, child] : byId)
        Line(Number(id) + "\t" + ClassOf(child) + "\t" + Rect(InClient(form, child)) + "\t" +
             StyleWords(child) + "\t" + TextOf(child));
    return 0;
}

int Selected(HWND control) {
    if (!control) return Fail("no such control");
    const bool list = IsList(control);
    const LRESULT index = SendMessageW(control, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    if (index < 0) {
        Line("-1");
        return 0;
    }
    Line(Number(index) + "\t" + Entry(control, index));
    return 0;
}

int Selection(HWND control) {
    if (!control) return Fail("no such control");
    DWORD start = 0, end = 0;
    SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    std::vector<wchar_t> text(65536);
    const LRESULT length =
        SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    const std::wstring all(text.data(), static_cast<std::size_t>(length));
    Line(Utf8(all.substr(std::min<std::size_t>(start, all.size()), end > start ? end - start : 0)));
    return 0;
}

DWORD ThreadOf(HWND form) {
    return GetWindowThreadProcessId(form, nullptr);
}

int Focus(HWND form) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(ThreadOf(form), &info) || !info.hwndFocus) {
        Line("none");
        return 0;
    }
    if (GetParent(info.hwndFocus) == form)
        Line(Number(GetDlgCtrlID(info.hwndFocus)));
    else if (info.hwndFocus == form)
        Line("form");
    else
        Line("other\t" + ClassOf(info.hwndFocus) + "\t" + TextOf(info.hwndFocus));
    return 0;
}

// The message box the player's thread shows, if any.
HWND Box(HWND form) {
    struct Search {
        HWND found = nullptr;
    } search;
    EnumThreadWindows(
        ThreadOf(form),
        [](HWND window, LPARAM l) -> BOOL {
            if (IsWindowVisible(window) && ClassOf(window) == "#32770") {
                reinterpret_cast<Search*>(l)->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool IsIcon(HWND child) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
    return ClassOf(child) == "Static" && (style & SS_TYPEMASK) == SS_ICON;
}

// The control of a message box that shows its text, if any.
HWND BoxText(HWND box) {
    for (HWND child : Children(box))
        if (!IsIcon(child) && ClassOf(child) == "Static" && GetDlgCtrlID(child) == 0xFFFF)
            return child;
    return nullptr;
}

int ShowBox(HWND form) {
    HWND box = Box(form);
    if (!box) return 0; // nothing printed: no box
    HWND shown = BoxText(box);
    const std::string text = shown ? TextOf(shown) : "";
    std::string buttons;
    bool icon = false;
    for (HWND child : Children(box)) {
        if (IsIcon(child))
            icon = true;
        else if (ClassOf(child) == "Button" && IsWindowVisible(child))
            // By what the button answers, not by its text, which is in the system's language.
            buttons +=
                std::string(buttons.empty() ? "" : " ") +
                (GetDlgCtrlID(child) == IDOK ? "OK" : "button " + Number(GetDlgCtrlID(child)));
    }
    HWND owner = GetWindow(box, GW_OWNER);
    Line(TextOf(box) + "\t" + text + "\t" + (icon ? "icon" : "noicon") + "\t" + buttons + "\t" +
         (owner == form ? "owned by the form"
          : owner       ? "owned by " + ClassOf(owner)
                        : "unowned") +
         "\t" + (IsWindowEnabled(form) ? "form enabled" : "form disabled"));
    return 0;
}

// The screen point at the middle of the open message box's text.
int BoxPoint(HWND form) {
    HWND box = Box(form);
    HWND text = box ? BoxText(box) : nullptr;
    if (!text) return Fail("no message box with a text");
    RECT r{};
    GetWindowRect(text, &r);
    Line(Number((r.left + r.right) / 2) + " " + Number((r.top + r.bottom) / 2));
    return 0;
}

int Press(HWND form) {
    HWND box = Box(form);
    if (!box) return Fail("no message box");
    HWND ok = GetDlgItem(box, IDOK);
    if (!ok) return Fail("the message box has no OK button");
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    return 0;
}

// The screen point at the middle of what is in sight of a control (the form's scroll bars may
// cover part of it), or at a list's row when it is in sight.
int Point(HWND form, HWND control, const wchar_t* row) {
    RECT r{};
    GetClientRect(control, &r);
    if (row) {
        const LRESULT count = SendMessageW(control, LB_GETCOUNT, 0, 0);
        long index = std::wcstol(row, nullptr, 10);
        if (index < 0) index += static_cast<long>(count);
        const LRESULT top = SendMessageW(control, LB_GETTOPINDEX, 0, 0);
        const LRESULT height = SendMessageW(control, LB_GETITEMHEIGHT, 0, 0);
        const long y = static_cast<long>((index - top) * height + height / 2);
        if (index < 0 || index >= count || y < 0 || y >= r.bottom) return Fail("row not in sight");
        POINT p{r.left + 20, y};
        ClientToScreen(control, &p);
        Line(Number(p.x) + " " + Number(p.y));
        return 0;
    }
    RECT shown{}, client{};
    GetWindowRect(control, &shown);
    GetClientRect(form, &client);
    MapWindowPoints(form, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (!IntersectRect(&shown, &shown, &client)) return Fail("control not in sight");
    Line(Number((shown.left + shown.right) / 2) + " " + Number((shown.top + shown.bottom) / 2));
    return 0;
}

// The icons an executable's first icon group holds: width, height, colours, bits per pixel.
int Icons(const wchar_t* exe) {
    HMODULE module = LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return Fail("cannot read the executable");
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    const auto* group =
        found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
    if (!group) return Fail("no icon group 1");
    const int count = group[4] | group[5] << 8;
    for (int i = 0; i < count; ++i) {
        const BYTE* entry = group + 6 + 14 * i;
        Line(Number(entry[0] ? entry[0] : 256) + "x" + Number(entry[1] ? entry[1] : 256) + " " +
             Number(entry[2]) + " colours " + Number(entry[6] | entry[7] << 8) + " bits");
    }
    HICON icon = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    if (!icon) return Fail("the icon does not load");
    // Which pixels the mask leaves out: the picture's transparent corners.
    ICONINFO info{};
    GetIconInfo(icon, &info);
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    std::vector<BYTE> bits(static_cast<std::size_t>(mask.bmWidthBytes) * mask.bmHeight);
    GetBitmapBits(info.hbmMask, static_cast<LONG>(bits.size()), bits.data());
    int transparent = 0;
    for (const BYTE b : bits)
        for (int bit = 0; bit < 8; ++bit)
            transparent += (b >> bit) & 1;
    Line("transparent " + Number(transparent));
    return 0;
}

// The screen's resolution, and the text height of a font of the given pixel height there.
int TextHeight(const wchar_t* face, const wchar_t* height) {
    HDC screen = GetDC(nullptr);
    HFONT font =
        CreateFontW(static_cast<int>(std::wcstol(height, nullptr, 10)), 0, 0, 0, FW_NORMAL, FALSE,
                    FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    Line(Number(GetDeviceCaps(screen, LOGPIXELSY)) + " " + Number(metrics.tmHeight));
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return 0;
}

// The system's double-click rule: the interval in milliseconds, the width and height of the
// rectangle around the first press that the second must fall in.
int DoubleClick() {
    Line(Number(GetDoubleClickTime()) + " " + Number(GetSystemMetrics(SM_CXDOUBLECLK)) + " " +
         Number(GetSystemMetrics(SM_CYDOUBLECLK)));
    return 0;
}

int Hold(const wchar_t* file, const wchar_t* seconds) {
    HANDLE held =
        CreateFileW(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return Fail("cannot open the file to hold");
    Line("holding");
    Sleep(static_cast<DWORD>(std::wcstol(seconds, nullptr, 10)) * 1000);
    CloseHandle(held);
    return 0;
}

// The point of a button of the form's title bar, counted from the right: close, a gap, maximise,
// minimise, each a button wide.
int TitleButton(HWND form, int fromRight) {
    TITLEBARINFO info{};
    info.cbSize = sizeof info;
    if (!GetTitleBarInfo(form, &info)) return Fail("no title bar");
    const int button = GetSystemMetrics(SM_CXSIZE);
    Line(Number(info.rcTitleBar.right - 2 - button * fromRight - button / 2) + " " +
         Number((info.rcTitleBar.top + info.rcTitleBar.bottom) / 2));
    return 0;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM windows) {
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

// The form and every window within it.
std::vector<HWND> FormAndControls(HWND form) {
    std::vector<HWND> windows{form};
    EnumChildWindows(form, AddWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

int Painted(HWND form) {
    const auto windows = FormAndControls(form);
    const bool waiting = std::any_of(windows.begin(), windows.end(), [](HWND window) {
        return GetUpdateRect(window, nullptr, FALSE) != FALSE;
    });
    Line(waiting ? "waiting" : "painted");
    return 0;
}

int Ends(HWND form, const wchar_t* seconds) {
    DWORD id = 0;
    GetWindowThreadProcessId(form, &id);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process) return Fail("cannot watch the program");
    Line("watching");
    DWORD status = 0;
    const DWORD most = static_cast<DWORD>(std::wcstol(seconds, nullptr, 10)) * 1000;
    if (WaitForSingleObject(process, most) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &status))
        Line("ended " + Number(status));
    else
        Line("running");
    CloseHandle(process);
    return 0;
}

// Ends the program's process, as a task manager does, and returns once it has ended.
int End(HWND form) {
    DWORD id = 0;
    GetWindowThreadProcessId(form, &id);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!process) return Fail("cannot end the program");
    const bool ended =
        TerminateProcess(process, 1) && WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended ? 0 : Fail("the program does not end");
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    // Aware of the screen's resolution as the program is, so that it reads the program's windows
    // where they are: a process unaware of it is shown them scaled to 96 pixels per inch (as
    // Windows does, and so does Wine 10).
    SetProcessDPIAware();
    if (argc > 2 && std::wcscmp(argv[1], L"-desktop") == 0) {
        HDESK desktop = OpenDesktopW(argv[2], 0, FALSE, GENERIC_ALL);
        if (!desktop || !SetThreadDesktop(desktop)) return Fail("no such desktop");
        argc -= 2;
        argv += 2;
    }
    if (argc == 4 && std::wcscmp(argv[1], L"hold") == 0) return Hold(argv[2], argv[3]);
    if (argc == 3 && std::wcscmp(argv[1], L"icons") == 0) return Icons(argv[2]);
    if (argc == 2 && std::wcscmp(argv[1], L"doubleclick") == 0) return DoubleClick();
    if (argc == 4 && std::wcscmp(argv[1], L"textheight") == 0) return TextHeight(argv[2], argv[3]);
    if (argc < 3) return Fail("usage: inspector CAPTION COMMAND [ARGUMENTS]"), 2;
    HWND form = FindWindowW(nullptr, argv[1]);
    if (!form) return Fail("no window captioned so");
    const std::wstring command = argv[2];
    const wchar_t* a = argc > 3 ? argv[3] : nullptr;
    const wchar_t* b = argc > 4 ? argv[4] : nullptr;
    if (command == L"window") return Window(form);
    if (command == L"controls") return Controls(form);
    if (command == L"focus") return Focus(form);
    if (command == L"box") return ShowBox(form);
    if (command == L"box-point") return BoxPoint(form);
    if (command == L"press") return Press(form);
    if (command == L"minimize-button") return TitleButton(form, 2);
    if (command == L"close-button") return TitleButton(form, 0);
    if (command == L"ends" && a) return Ends(form, a);
    if (command == L"end") return End(form);
    if (command == L"invalidate")
        return RedrawWindow(form, nullptr, nullptr,
                            RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN)
                   ? 0
                   : Fail("cannot invalidate the form");
    if (command == L"painted") return Painted(form);
    if (command == L"wheel" && b) {
        // The mouse wheel turned over the form, in steps of a delta each, as a touchpad sends
        // small ones.
        const auto delta = static_cast<short>(std::wcstol(a, nullptr, 10));
        for (long step = std::wcstol(b, nullptr, 10); step > 0; --step)
            PostMessageW(form, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0);
        return 0;
    }
    if (command == L"restore") {
        // What the taskbar entry's click sends: to the application's window, which owns the form.
        HWND owner = GetWindow(form, GW_OWNER);
        if (!owner) return Fail("the form has no owner");
        PostMessageW(owner, WM_SYSCOMMAND, SC_RESTORE, 0);
        return 0;
    }
    if (command == L"close-entry") {
        // What the taskbar entry's Close sends.
        HWND owner = GetWindow(form, GW_OWNER);
        if (!owner) return Fail("the form has no owner");
        PostMessageW(owner, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    if (command == L"at" && argc > 4) {
        // The control on top at a point of the client area.
        const POINT p{std::wcstol(argv[3], nullptr, 10), std::wcstol(argv[4], nullptr, 10)};
        HWND child = ChildWindowFromPointEx(form, p, CWP_SKIPINVISIBLE);
        Line(child && child != form ? Number(GetDlgCtrlID(child)) : "none");
        return 0;
    }
    if (!a) return Fail("which control?"), 2;
    HWND control = Control(form, a);
    if (!control) return Fail("no such control");
    if (command == L"items") {
        for (const std::string& entry : Entries(control))
            Line(entry);
        return 0;
    }
    if (command == L"count") return Line(Number(Count(control))), 0;
    if (command == L"top") return Line(Number(SendMessageW(control, LB_GETTOPINDEX, 0, 0))), 0;
    if (command == L"entry" && b) {
        // Counted from the end when negative.
        LRESULT index = std::wcstol(b, nullptr, 10);
        if (index < 0) index += Count(control);
        if (index < 0 || index >= Count(control)) return Fail("no such entry");
        return Line(Entry(control, index)), 0;
    }
    if (command == L"selected") return Selected(control);
    if (command == L"text") return Line(TextOf(control)), 0;
    if (command == L"selection") return Selection(control);
    if (command == L"point") return Point(form, control, b);
    return Fail("unknown command"), 2;
}
