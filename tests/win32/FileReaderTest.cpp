#include "FileReader.h"
#include "FoundNames.h"
#include "LMDWave.h"
#include "Streams.h"
#include "WaveWriter.h"
#include "WinFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <windows.h>

namespace {

using platform::FileReader;
using win32test::Wide;
using win32test::WinFolder;

FileReader& Files() {
    return FileReader::Default();
}

// A handle of another opener, closed when it goes.
struct OtherHandle {
    OtherHandle(const std::string& path, DWORD access, DWORD share)
        : handle(CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OtherHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;
    HANDLE handle;
};

std::string ReadWhole(const std::string& name) {
    const FileReader::Handle file = Files().Open(name);
    if (file == FileReader::NoFile) return "(not opened)";
    std::string content(static_cast<std::size_t>(std::max<std::int64_t>(Files().Size(file), 0)),
                        '\0');
    content.resize(static_cast<std::size_t>(
        Files().Read(file, content.data(), static_cast<std::int64_t>(content.size()))));
    // Asked for more than there is: the read stops at the end.
    char more[8];
    EXPECT_EQ(Files().Read(file, more, sizeof more), 0);
    Files().Close(file);
    return content;
}

TEST(Win32FileReader, ReadsAFileByAnyNameWhole) {
    WinFolder folder;
    for (const char* name : {"plain.wav", "Песня №1.wav", "日本.wav", "a b.WAV"}) {
        SCOPED_TRACE(name);
        const std::string content = std::string("RIFF content of ") + name;
        const std::string path = folder.File(name, content);
        EXPECT_EQ(ReadWhole(path), content);
        // A bare name, against the current directory.
        ASSERT_TRUE(SetCurrentDirectoryW(Wide(folder.Root()).c_str()));
        EXPECT_EQ(ReadWhole(name), content);
    }
}

TEST(Win32FileReader, OpensNothingButAFileOnADisk) {
    WinFolder folder;
    folder.File("a.wav", "RIFF");
    folder.Dir("x.wav");
    for (const std::string& name :
         {folder.Path("missing.wav"), folder.Path("x.wav"), folder.Root(), std::string("NUL"),
          std::string("CON"), std::string(), folder.Path("a.wav") + std::string("\0.txt", 5),
          folder.Path("a\xff.wav")}) {
        SCOPED_TRACE(name);
        const FileReader::Handle file = Files().Open(name);
        EXPECT_EQ(file, FileReader::NoFile);
        if (file != FileReader::NoFile) Files().Close(file);
    }
}

// A FIFO on the host, which Wine's file search lists as a file: the open neither waits for a
// writer nor takes it.
TEST(Win32FileReaderOnDrives, RefusesAPipeListedAsAFile) {
    ASSERT_EQ(testsupport::FoundNames("F:\\", "pipe.wav", platform::EntryKind::File),
              std::vector<std::string>{"pipe.wav"})
        << "no F:\\pipe.wav: run tests/win32/wine_drives.sh";
    EXPECT_EQ(Files().Open("F:\\pipe.wav"), FileReader::NoFile);
}

// Whether the open succeeds while another handle holds the file: it reads, sharing only writing,
// so it needs the other to allow reading and must not meet another reader.
TEST(Win32FileReader, SharesTheFileWithWritersAlone) {
    WinFolder folder;
    const std::string path = folder.File("held.wav", "RIFF held");
    struct Case {
        const char* holder;
        DWORD access;
        DWORD share;
        bool opened;
    };
    const Case cases[] = {
        {"reader sharing nothing", GENERIC_READ, 0, false},
        {"reader sharing reading", GENERIC_READ, FILE_SHARE_READ, false},
        {"reader sharing everything", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {"writer sharing nothing", GENERIC_WRITE, 0, false},
        {"writer sharing writing", GENERIC_WRITE, FILE_SHARE_WRITE, false},
        {"writer sharing reading", GENERIC_WRITE, FILE_SHARE_READ, true},
        {"writer sharing everything", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        OtherHandle other(path, c.access, c.share);
        ASSERT_NE(other.handle, INVALID_HANDLE_VALUE) << win32test::LastError();
        EXPECT_EQ(ReadWhole(path), c.opened ? "RIFF held" : "(not opened)");
    }
}

// While the open holds the file, others may write to it but not read it.
TEST(Win32FileReader, HoldsOffOtherReadersWhileOpen) {
    WinFolder folder;
    const std::string path = folder.File("held.wav", "RIFF held");
    const FileReader::Handle file = Files().Open(path);
    ASSERT_NE(file, FileReader::NoFile);
    {
        OtherHandle reader(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_EQ(reader.handle, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        OtherHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_NE(writer.handle, INVALID_HANDLE_VALUE) << win32test::LastError();
    }
    Files().Close(file);
    OtherHandle reader(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_NE(reader.handle, INVALID_HANDLE_VALUE) << "the open left the file held";
}

// The wave player's load reports a refused open with the name as it was passed, and keeps what it
// held; a file that a writer holds open with read sharing loads.
TEST(Win32FileReader, RefusedOpenReachesTheLoadAsItsOpenError) {
    WinFolder folder;
    const auto wave = testsupport::MakeWave({}, std::vector<std::uint8_t>(64, 0));
    const std::string bytes(wave.begin(), wave.end());
    const std::string held = folder.File("Занято.wav", bytes);
    const std::string written = folder.File("written.wav", bytes);
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(folder.Root()).c_str()));

    TComponent owner(nullptr);
    auto* player = new TLMDWaveComp(&owner);
    OtherHandle reader(held, GENERIC_READ, 0);
    ASSERT_NE(reader.handle, INVALID_HANDLE_VALUE);
    for (const std::string& name : {std::string("Занято.wav"), held}) {
        try {
            player->LoadFromFile(name);
            ADD_FAILURE() << "loaded " << name;
        } catch (const EFOpenError& error) {
            EXPECT_EQ(error.Message(), "Cannot open file " + name);
        }
    }
    EXPECT_TRUE(player->Wave().Empty());
    // TFileStream alone says the same.
    EXPECT_THROW(TFileStream stream(held), EFOpenError);

    OtherHandle writer(written, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(writer.handle, INVALID_HANDLE_VALUE);
    player->LoadFromFile("written.wav");
    EXPECT_EQ(player->Wave().Size(), static_cast<std::int64_t>(wave.size()));
    EXPECT_EQ(player->Wave().Name(), "written.wav");
}

} // namespace
