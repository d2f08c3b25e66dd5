// Reads back, through the system's own calls, what the shell shows of an installed program: an
// executable's version resource (as Explorer's Properties show it), its application manifest and
// what the system takes from it, and a shortcut's target, arguments, working folder and icon. It
// also runs a command line as it is, as the shell runs an Uninstall key's command, and ends once
// that program ended, with its status: no quoting of Wine's comes between.
//
// usage: shellinfo version EXE | manifest EXE | context EXE | shortcut LINK | run COMMAND
// Texts are written as UTF-8, one line each; the manifest as its bytes.
#include "WideText.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Writes the bytes as they are: no code page, no line-end translation.
void Out(const std::string& bytes) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

void Line(const std::string& name, const std::wstring& value) {
    Out(name + "\t" + platform::win32::TypedUtf8(value) + "\n");
}

int Fail(const char* what) {
    std::fprintf(stderr, "shellinfo: %s (error %lu)\n", what, GetLastError());
    return 1;
}

std::wstring Dotted(DWORD high, DWORD low) {
    return std::to_wstring(HIWORD(high)) + L"." + std::to_wstring(LOWORD(high)) + L"." +
           std::to_wstring(HIWORD(low)) + L"." + std::to_wstring(LOWORD(low));
}

// The fixed part (versions, flags, system and type), then every string of each translation the
// resource lists, as "LANGUAGE CODEPAGE NAME VALUE".
int Version(const wchar_t* exe) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
    if (size == 0) return Fail("no version resource");
    std::vector<unsigned char> info(size);
    if (!GetFileVersionInfoW(exe, 0, size, info.data())) return Fail("version resource unread");
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return Fail("no fixed version part");
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    if (fixed->dwSignature != VS_FFI_SIGNATURE) return Fail("fixed version part unsigned");
    Line("FILEVERSION", Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
    Line("PRODUCTVERSION", Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
    Line("FILEFLAGS", std::to_wstring(fixed->dwFileFlags & fixed->dwFileFlagsMask));
    Line("FILEOS",
         fixed->dwFileOS == VOS_NT_WINDOWS32 ? L"nt-windows32" : std::to_wstring(fixed->dwFileOS));
    Line("FILETYPE", fixed->dwFileType == VFT_APP ? L"app" : std::to_wstring(fixed->dwFileType));
    struct Translation {
        WORD language, codePage;
    };
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        length < sizeof(Translation))
        return Fail("no translation");
    const auto* translations = static_cast<const Translation*>(value);
    // The names Explorer's Properties and the Windows SDK's documentation know.
    const wchar_t* names[] = {L"Comments",        L"CompanyName",      L"FileDescription",
                              L"FileVersion",     L"InternalName",     L"LegalCopyright",
                              L"LegalTrademarks", L"OriginalFilename", L"PrivateBuild",
                              L"ProductName",     L"ProductVersion",   L"SpecialBuild"};
    for (UINT t = 0; t < length / sizeof(Translation); ++t) {
        wchar_t block[16];
        std::swprintf(block, 16, L"%04x%04x", translations[t].language, translations[t].codePage);
        for (const wchar_t* name : names) {
            const std::wstring path = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
            if (VerQueryValueW(info.data(), path.c_str(), &value, &length) && length > 0)
                Line(platform::win32::TypedUtf8(block) + "\t" + platform::win32::TypedUtf8(name),
                     static_cast<const wchar_t*>(value));
        }
    }
    return 0;
}

// The manifest the system applies when it starts the program: resource 1 of type RT_MANIFEST.
int Manifest(const wchar_t* exe) {
    HMODULE module =
        LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return Fail("cannot read the executable");
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    if (!loaded) return Fail("no manifest");
    Out(std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found)));
    FreeLibrary(module);
    return 0;
}

// What the system takes from the manifest when it starts the program, read through its own
// activation context: the run level, the systems it declares support for, how many assemblies
// it depends on beside itself, and its window settings.
int Context(const wchar_t* exe) {
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = exe;
    request.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE context = CreateActCtxW(&request);
    if (context == INVALID_HANDLE_VALUE) return Fail("the system takes no manifest from it");
    SIZE_T size = 0;
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    if (!QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &level,
                      sizeof level, &size))
        return Fail("no run level");
    const wchar_t* levels[] = {L"unspecified", L"asInvoker", L"highestAvailable",
                               L"requireAdministrator"};
    Line("run level", std::wstring(level.RunLevel < 4 ? levels[level.RunLevel] : L"?") +
                          (level.UiAccess ? L" uiAccess" : L""));
    // Each element as the system writes it today, with the version the program was tested on
    // after its type.
    struct Element {
        GUID Id;
        ACTCTX_COMPATIBILITY_ELEMENT_TYPE Type;
        ULONGLONG MaxVersionTested;
    };
    struct Compatibility {
        DWORD ElementCount;
        Element Elements[8];
    } compatibility{};
    if (!QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext,
                      &compatibility, sizeof compatibility, &size) ||
        size != offsetof(Compatibility, Elements) + compatibility.ElementCount * sizeof(Element))
        return Fail("no compatibility");
    for (DWORD n = 0; n < compatibility.ElementCount; ++n) {
        const Element& element = compatibility.Elements[n];
        wchar_t guid[40];
        StringFromGUID2(element.Id, guid, 40);
        Line(element.Type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS ? "supported os" : "mitigation",
             guid);
    }
    // The details are followed by the paths they point to.
    std::vector<unsigned char> detail(8192);
    if (!QueryActCtxW(0, context, nullptr, ActivationContextDetailedInformation, detail.data(),
                      detail.size(), &size))
        return Fail("no details");
    const auto* assemblies =
        reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(detail.data());
    Line("dependencies", std::to_wstring(assemblies->ulAssemblyCount - 1));
    const wchar_t* settings[][2] = {
        {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"},
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"},
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"longPathAware"}};
    for (const auto& setting : settings) {
        wchar_t value[64] = L"";
        if (!QueryActCtxSettingsW(0, context, setting[0], setting[1], value, 64, &size))
            std::wcscpy(value, L"(none)");
        Line(platform::win32::TypedUtf8(setting[1]), value);
    }
    ReleaseActCtx(context);
    return 0;
}

int Shortcut(const wchar_t* link) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return Fail("no COM");
    IShellLinkW* shell = nullptr;
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shell))) ||
        FAILED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) ||
        FAILED(file->Load(link, STGM_READ)))
        return Fail("cannot read the shortcut");
    wchar_t text[MAX_PATH * 4];
    int icon = 0;
    if (FAILED(shell->GetPath(text, MAX_PATH * 4, nullptr, SLGP_RAWPATH))) return Fail("no target");
    Line("target", text);
    if (FAILED(shell->GetArguments(text, MAX_PATH * 4))) return Fail("no arguments");
    Line("arguments", text);
    if (FAILED(shell->GetWorkingDirectory(text, MAX_PATH * 4))) return Fail("no working folder");
    Line("folder", text);
    if (FAILED(shell->GetIconLocation(text, MAX_PATH * 4, &icon))) return Fail("no icon");
    Line("icon", std::wstring(text) + L"," + std::to_wstring(icon));
    file->Release();
    shell->Release();
    CoUninitialize();
    return 0;
}

int Run(const wchar_t* command) {
    std::wstring line = command;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return Fail("cannot start the command");
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc == 3) {
        const std::wstring command = argv[1];
        if (command == L"version") return Version(argv[2]);
        if (command == L"manifest") return Manifest(argv[2]);
        if (command == L"context") return Context(argv[2]);
        if (command == L"shortcut") return Shortcut(argv[2]);
        if (command == L"run") return Run(argv[2]);
    }
    std::fprintf(stderr, "usage: shellinfo version EXE | manifest EXE | context EXE | "
                         "shortcut LINK | run COMMAND\n");
    return 2;
}
