// The Windows program's speed and memory against floors, in one run, as ratios of medians:
// - start-up: from CreateProcess to the first window painted whole (the window and each of its
//   visible children without an update region), Project1.exe in a folder of a few waves against
//   the bare window program;
// - the file list: Project1.exe started in a folder of 100,000 wave files, from its form shown to
//   its file list holding them all, against a bare FindFirstFileExW loop over the folder, and
//   against the two loops of both lists' readings (the directory list's of the folder's
//   subdirectories, then the waves); and the longest the window then took to answer a message,
//   until the playlist is filled too;
// - memory: the same program once the add button has copied them into the playlist too, both
//   lists at 100,000 entries, against the bare window holding the same names in one list box:
//   what the program holds beyond that, as a multiple of the names' bytes (UTF-16, as a list
//   box keeps them);
// - the play click on a 1 MiB file: the player's load and play up to its call into the system's
//   sound service (sndPlaySoundA, caught in this program's import table, as is the device count,
//   so that no device is needed), against reading the file bare.
//
// usage: bench_windows PROJECT1.EXE BARE.EXE SMALL_FOLDER BIG_FOLDER WAVE [RUNS]
#include "LMDWave.h"
#include "WideText.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr int Files = 100000;

double Now() {
    static const double perMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / perMs;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_windows: %s (error %lu)\n", what, GetLastError());
    std::exit(1);
}

// A program started in a folder, ended with this object.
class Started {
public:
    Started(const std::wstring& exe, const std::wstring& folder,
            const std::wstring& arguments = L"") {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring command = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder.c_str(), &startup, &process_))
            Fail("cannot start the program");
    }
    ~Started() {
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, INFINITE);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // Its visible window with an area (the taskbar's application window has none), or null.
    HWND Window() const {
        struct Search {
            DWORD id;
            HWND found;
        } search{process_.dwProcessId, nullptr};
        EnumWindows(
            [](HWND window, LPARAM l) -> BOOL {
                auto& s = *reinterpret_cast<Search*>(l);
                DWORD id = 0;
                GetWindowThreadProcessId(window, &id);
                RECT r;
                if (id != s.id || !IsWindowVisible(window) || !GetWindowRect(window, &r) ||
                    r.right <= r.left || r.bottom <= r.top)
                    return TRUE;
                s.found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // Working set and committed memory (the page file's share), in MiB.
    std::pair<double, double> Memory() const {
        PROCESS_MEMORY_COUNTERS counters{};
        if (!GetProcessMemoryInfo(process_.hProcess, &counters, sizeof counters))
            Fail("no memory counters");
        return {static_cast<double>(counters.WorkingSetSize) / (1 << 20),
                static_cast<double>(counters.PagefileUsage) / (1 << 20)};
    }

    void Idle() const { WaitForInputIdle(process_.hProcess, 10000); }

private:
    PROCESS_INFORMATION process_{};
};

std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM l) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(l)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// Painted whole: nothing of the window or of its visible children waits to be painted.
bool Painted(HWND window) {
    if (GetUpdateRect(window, nullptr, FALSE)) return false;
    const auto children = Children(window);
    return std::none_of(children.begin(), children.end(), [](HWND child) {
        return IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE);
    });
}

// How many of the window's list boxes hold all the files.
int FullLists(HWND window) {
    int full = 0;
    wchar_t name[32];
    for (HWND child : Children(window))
        if (GetClassNameW(child, name, 32) && std::wcscmp(name, L"ListBox") == 0 &&
            SendMessageW(child, LB_GETCOUNT, 0, 0) == Files)
            ++full;
    return full;
}

HWND ChildWithText(HWND window, const wchar_t* text) {
    wchar_t got[64];
    for (HWND child : Children(window))
        if (GetWindowTextW(child, got, 64) && std::wcscmp(got, text) == 0) return child;
    Fail("no such control");
}

// Waits, looking every millisecond, until ready() holds; the time it held, in ms.
template <typename Ready> double When(Ready ready) {
    const double deadline = Now() + 600000;
    while (!ready()) {
        if (Now() > deadline) Fail("waited ten minutes");
        Sleep(1);
    }
    return Now();
}

struct StartRun {
    double shown, painted;
};

StartRun StartUp(const std::wstring& exe, const std::wstring& folder) {
    const double start = Now();
    Started program(exe, folder);
    HWND window = nullptr;
    const double shown = When([&] { return (window = program.Window()) != nullptr; });
    const double painted = When([&] { return Painted(window); });
    return {shown - start, painted - start};
}

struct ListRun {
    double shownToFilled;
    double longestUnanswered;
    std::pair<double, double> memory;
};

// Asks a window, over and over on a thread of its own, to answer a message that does nothing;
// the longest it took to answer, in ms.
class Pinger {
public:
    explicit Pinger(HWND window) : window_(window) {
        thread_ = CreateThread(nullptr, 0, Main, this, 0, nullptr);
        if (!thread_) Fail("no thread to ask the window");
    }
    ~Pinger() {
        if (thread_) Stop();
    }
    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;

    double Stop() {
        InterlockedExchange(&stop_, 1);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
        return longest_;
    }

private:
    static DWORD WINAPI Main(void* self) {
        auto& p = *static_cast<Pinger*>(self);
        while (InterlockedCompareExchange(&p.stop_, 0, 0) == 0) {
            const double start = Now();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(p.window_, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
            p.longest_ = std::max(p.longest_, Now() - start);
            Sleep(1);
        }
        return 0;
    }

    HWND window_;
    HANDLE thread_ = nullptr;
    volatile LONG stop_ = 0;
    double longest_ = 0;
};

// The program in the big folder: its file list filled, then the playlist from it.
ListRun BigFolder(const std::wstring& exe, const std::wstring& folder) {
    Started program(exe, folder);
    HWND window = nullptr;
    const double shown = When([&] { return (window = program.Window()) != nullptr; });
    Pinger pinger(window);
    const double filled = When([&] { return FullLists(window) == 1; });
    PostMessageW(ChildWithText(window, L"Добавить выбранную музыку"), BM_CLICK, 0, 0);
    When([&] { return FullLists(window) == 2; });
    const double longest = pinger.Stop();
    program.Idle();
    return {filled - shown, longest, program.Memory()};
}

// The bare window holding the big folder's waves in one list box, once it is filled.
std::pair<double, double> BareHolding(const std::wstring& exe, const std::wstring& folder) {
    Started program(exe, folder, L"\"" + folder + L"\"");
    HWND window = nullptr;
    When([&] { return (window = program.Window()) != nullptr && FullLists(window) == 1; });
    program.Idle();
    return program.Memory();
}

// The names' bytes as a list box holds them: UTF-16, each with its end.
double namesMiB = 0;

// A bare FindFirstFileExW loop over the folder for mask, keeping the names of the directories or
// of the other entries; the time it took.
double BareListing(const std::wstring& folder, const wchar_t* mask, bool directories,
                   std::vector<std::wstring>& names) {
    const double start = Now();
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileExW((folder + L"\\" + mask).c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) Fail("cannot list the big folder");
    do {
        if (((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == directories)
            names.emplace_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return Now() - start;
}

// The file list's reading bare: the folder's waves.
double BareFiles(const std::wstring& folder) {
    std::vector<std::wstring> names;
    const double took = BareListing(folder, L"*.wav", false, names);
    if (names.size() != Files) Fail("the big folder holds another number of waves");
    std::size_t bytes = 0;
    for (const auto& name : names)
        bytes += (name.size() + 1) * sizeof(wchar_t);
    namesMiB = static_cast<double>(bytes) / (1 << 20);
    return took;
}

// Both lists' readings bare: the folder's subdirectories, for the directory list, then its waves.
double BareBoth(const std::wstring& folder) {
    std::vector<std::wstring> directories;
    return BareListing(folder, L"*", true, directories) + BareFiles(folder);
}

// The system's sound service as the player's calls reach it through this program's import table:
// the moment of the last play, and one device.
double played = 0;
BOOL WINAPI PlayStandIn(LPCSTR sound, UINT) {
    if (sound) played = Now();
    return TRUE;
}
UINT WINAPI DeviceCountStandIn() {
    return 1;
}

void Redirect(const char* dll, const char* function, void* standIn) {
    auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const auto& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
        auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal) ||
                std::strcmp(
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData)
                        ->Name,
                    function) != 0)
                continue;
            DWORD was = 0;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &was);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(standIn);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, was, &was);
            return;
        }
    }
    Fail("no such import");
}

double PlayClick(TLMDWaveComp& player, const std::string& wave) {
    const double start = Now();
    player.LoadFromFile(wave);
    played = 0;
    if (!player.Play() || played == 0) Fail("the player did not call the sound service");
    const double took = played - start;
    player.Stop();
    return took;
}

double BareRead(const std::wstring& wave) {
    const double start = Now();
    HANDLE file = CreateFileW(wave.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size;
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) Fail("cannot read the wave");
    std::vector<unsigned char> data(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    ReadFile(file, data.data(), static_cast<DWORD>(data.size()), &read, nullptr);
    CloseHandle(file);
    if (read != data.size()) Fail("the wave was read short");
    return Now() - start;
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_windows PROJECT1.EXE BARE.EXE SMALL_FOLDER BIG_FOLDER "
                             "WAVE [RUNS]\n");
        return 2;
    }
    const std::wstring program = argv[1], bare = argv[2], small = argv[3], big = argv[4],
                       wave = argv[5];
    const int runs = argc > 6 ? std::max(1, _wtoi(argv[6])) : 9;

    std::vector<double> programShown, programStart, bareStart;
    for (int i = 0; i < runs; ++i) {
        bareStart.push_back(StartUp(bare, small).painted);
        const StartRun run = StartUp(program, small);
        programShown.push_back(run.shown);
        programStart.push_back(run.painted);
    }
    std::vector<double> listing, bareListing, bareBoth, unanswered;
    ListRun big1{};
    for (int i = 0; i < std::max(1, runs / 3); ++i) {
        bareListing.push_back(BareFiles(big));
        bareBoth.push_back(BareBoth(big));
        big1 = BigFolder(program, big);
        listing.push_back(big1.shownToFilled);
        unanswered.push_back(big1.longestUnanswered);
    }
    const std::pair<double, double> bareMemory = BareHolding(bare, big);

    Redirect("winmm.dll", "sndPlaySoundA", reinterpret_cast<void*>(&PlayStandIn));
    Redirect("winmm.dll", "waveOutGetNumDevs", reinterpret_cast<void*>(&DeviceCountStandIn));
    TLMDWaveComp player(nullptr);
    const std::string waveUtf8 = platform::win32::TypedUtf8(wave);
    std::vector<double> click, bareRead;
    for (int i = 0; i < 200; ++i) {
        bareRead.push_back(BareRead(wave));
        click.push_back(PlayClick(player, waveUtf8));
    }

    const double ps = Median(programStart), bs = Median(bareStart);
    const double l = Median(listing), bl = Median(bareListing), bb = Median(bareBoth);
    const double c = Median(click), br = Median(bareRead);
    std::printf("medians of %d start-ups each, %zu big-folder runs, 200 plays\n", runs,
                listing.size());
    std::printf("start-up to the first painted window: Project1 %.1f ms (shown at %.1f ms), bare "
                "window %.1f ms, ratio %.2f\n",
                ps, Median(programShown), bs, ps / bs);
    std::printf("100,000 files into the file list: %.0f ms from the form shown, bare "
                "FindFirstFileExW loop %.0f ms, ratio %.2f; against the two bare loops of both "
                "lists' readings (the folders, then the waves) %.0f ms, ratio %.2f; the window "
                "answered within %.0f ms throughout\n",
                l, bl, l / bl, bb, l / bb, Median(unanswered));
    std::printf("play click on a 1 MiB file to the call into sndPlaySound: %.3f ms, reading the "
                "file bare %.3f ms, ratio %.2f\n",
                c, br, c / br);
    std::printf("memory with both lists at 100,000: working set %.1f MiB against %.1f MiB for the "
                "bare window holding the names in one list box, %.2f times the names' %.1f MiB "
                "more; committed %.1f MiB against %.1f MiB, %.2f times the names more\n",
                big1.memory.first, bareMemory.first,
                (big1.memory.first - bareMemory.first) / namesMiB, namesMiB, big1.memory.second,
                bareMemory.second, (big1.memory.second - bareMemory.second) / namesMiB);
    return 0;
}
