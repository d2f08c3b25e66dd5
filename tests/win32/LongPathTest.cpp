#include "LongPath.h"

#include "CurrentDirectory.h"
#include "FileReader.h"
#include "FoundNames.h"
#include "WinFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using platform::win32::LongPathForm;
using platform::win32::PlainForm;
using platform::win32::SystemPath;
using win32test::WinFolder;

// A path's form for the system: the prefix past the limit, for a drive's path and a share's;
// anything else as it is. Each form reads back as the path it came from, without a drive's or a
// share's prefix.
TEST(Win32LongPath, PrefixesFullPathsPastTheLimit) {
    const std::wstring deep(250, L'д');
    struct Case {
        std::wstring path, form;
        std::wstring plain = {}; // read back; the path when none is given
    };
    const Case cases[] = {
        {L"C:\\Music\\a.wav", L"C:\\Music\\a.wav"},
        {L"\\\\server\\tunes\\a.wav", L"\\\\server\\tunes\\a.wav"},
        {L"C:\\" + std::wstring(244, L'x'), L"C:\\" + std::wstring(244, L'x')},
        {L"C:\\" + std::wstring(245, L'x'), L"\\\\?\\C:\\" + std::wstring(245, L'x')},
        {L"m:\\" + deep + L"\\*.wav", L"\\\\?\\m:\\" + deep + L"\\*.wav"},
        {L"\\\\server\\tunes\\" + deep, L"\\\\?\\UNC\\server\\tunes\\" + deep},
        {L"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + deep, L"C:\\" + deep},
        {L"\\\\?\\UNC\\server\\tunes\\" + deep, L"\\\\?\\UNC\\server\\tunes\\" + deep,
         L"\\\\server\\tunes\\" + deep},
        {L"\\\\.\\pipe\\" + deep, L"\\\\.\\pipe\\" + deep},
        // No full path: left for the caller to resolve.
        {deep + L"\\a.wav", deep + L"\\a.wav"},
        {L"\\" + deep, L"\\" + deep},
        {L"C:" + deep, L"C:" + deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.path.size() << " characters: " << c.path.substr(0, 12));
        EXPECT_EQ(LongPathForm(c.path), c.form);
        EXPECT_EQ(PlainForm(LongPathForm(c.path)), c.plain.empty() ? c.path : c.plain);
    }
    EXPECT_EQ(PlainForm(L"\\\\?\\Volume{1}\\a.wav"), L"\\\\?\\Volume{1}\\a.wav");
}

// A relative path is resolved against the current directory first: past the limit it gets the
// prefix too; a short one is the full path the system would have made of it.
TEST(Win32LongPath, ResolvesRelativePathsFirst) {
    WinFolder folder;
    std::string relative;
    for (const char letter : {'a', 'b', 'c', 'd'}) {
        relative += (relative.empty() ? "" : "\\") + std::string(70, letter);
        folder.Dir(relative);
    }
    auto& cwd = platform::CurrentDirectory::Default();
    const std::string before = cwd.Get();
    ASSERT_TRUE(cwd.Change(folder.Root()));
    EXPECT_EQ(SystemPath("x.wav"), win32test::Wide(folder.Path("x.wav")));
    EXPECT_EQ(SystemPath(relative + "\\..\\x.wav"),
              L"\\\\?\\" + win32test::Wide(folder.Path(relative.substr(0, 212) + "\\x.wav")));
    EXPECT_EQ(SystemPath("bad\xff name"), std::nullopt);
    ASSERT_TRUE(cwd.Change(before));
}

// Every service reaches a folder deeper than the limit: it is entered, read back, listed, and a
// file in it is read.
TEST(Win32LongPath, ServicesReachAFolderPastTheLimit) {
    WinFolder folder;
    std::string relative;
    for (const char letter : {'a', 'b', 'c', 'd'}) {
        relative += (relative.empty() ? "" : "\\") + std::string(80, letter);
        folder.Dir(relative);
    }
    const std::string deep = folder.Path(relative);
    ASSERT_GT(deep.size(), 300u);
    folder.File(relative + "\\deep.wav", "RIFF");
    auto& cwd = platform::CurrentDirectory::Default();
    const std::string before = cwd.Get();
    ASSERT_TRUE(cwd.Change(deep));
    EXPECT_EQ(cwd.Get(), deep);
    ASSERT_TRUE(cwd.Change(before));
    EXPECT_EQ(testsupport::FoundNames(deep, "*.wav", platform::EntryKind::File),
              std::vector<std::string>{"deep.wav"});
    auto& files = platform::FileReader::Default();
    const auto file = files.Open(deep + "\\deep.wav");
    ASSERT_NE(file, platform::FileReader::NoFile);
    char content[8] = {};
    EXPECT_EQ(files.Read(file, content, sizeof content), 4);
    files.Close(file);
    EXPECT_EQ(std::string(content), "RIFF");
}

} // namespace
