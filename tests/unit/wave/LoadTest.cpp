/*
 * Checks how a TLMDWaveComp takes in wave files and plays them: a refused load leaves the held
 * image and its sound alone, and an accepted one stops the sound before the image goes. The
 * fixture puts a recording sound output and a handle-counting file reader in place of the real
 * services, so the player runs against both. Tests mostly load old.wav through HoldOld, act, and
 * then compare the held bytes, the recorded calls and the count of open handles.
 */
#include "FakeSoundOutput.h"
#include "HeadlessForm.h"
#include "LMDWave.h"
#include "Service.h"
#include "TempTree.h"
#include "WaveWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using testsupport::FakeSoundOutput;
using testsupport::TempTree;

// The real files, with a count of open handles and, on request, a file that is shorter when read
// than its size said, or a size no memory can hold.
struct WatchedFiles final : platform::FileReader {
    platform::FileReader& real = platform::FileReader::Default();
    // Successful opens minus closes: 0 after a load means that the handle was given back, on
    // failure too.
    int open = 0;
    std::int64_t readShortBy = 0;
    // A negative value means the real size; 0 or more replaces it.
    std::int64_t claimedSize = -1;

    Handle Open(const std::string& name) override {
        const Handle h = real.Open(name);
        // Adds 1 only for a valid handle, so closing after a failed open would take the count
        // below 0.
        open += h != NoFile;
        return h;
    }
    std::int64_t Size(Handle h) override { return claimedSize >= 0 ? claimedSize : real.Size(h); }
    std::int64_t Read(Handle h, void* buffer, std::int64_t count) override {
        // The cut applies to each call: with 1 held back, a request for 100 bytes gets at most 99,
        // and a second one for the last byte asks for 0. A caller that retries cannot complete the
        // file either.
        return real.Read(h, buffer, count - readShortBy);
    }
    void Close(Handle h) override {
        --open;
        real.Close(h);
    }
};

// The same frequency gives the same bytes, so a test can build the expected image again instead of
// reading the file.
std::vector<std::uint8_t> Tone(double frequency) {
    return testsupport::MakeWave(
        {}, testsupport::Pcm16Bytes(testsupport::SineTone(frequency, 0.01, 44100, 1)));
}

class Load : public testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteFile(dir.Path("old.wav"), Tone(440));
        testsupport::WriteFile(dir.Path("new.wav"), Tone(880));
        testsupport::WriteFile(dir.Path("empty.wav"), {});
        testsupport::WriteFile(dir.Path("text.wav"), {'h', 'e', 'l', 'l', 'o'});
        // Three bytes are refused as too short, while the five of text.wav are enough to be judged
        // as not being a wave.
        testsupport::WriteFile(dir.Path("short.wav"), {'R', 'I', 'F'});
    }

    // The player holds old.wav and plays it.
    void HoldOld() {
        player.LoadFromFile(dir.Path("old.wav"));
        ASSERT_TRUE(player.Play());
        // Forgets the play call, so that a test sees only what its own steps cause; the fake still
        // counts old.wav as playing.
        sound.calls.clear();
    }
    // Returns a copy, which stays valid for comparison after the player has replaced its image.
    std::vector<std::uint8_t> Held() const {
        return {player.Wave().Data(), player.Wave().Data() + player.Wave().Size()};
    }

    // The order of these members matters. Each fake exists before the Replace that installs it,
    // and the player comes last, so it is destroyed first, while both services are still in place.
    TempTree dir;
    FakeSoundOutput sound;
    platform::Service<platform::SoundOutput>::Replace soundInPlace{sound};
    WatchedFiles files;
    platform::Service<platform::FileReader>::Replace filesInPlace{files};
    TLMDWaveComp player{nullptr};
};

// Catches Error and types derived from it; another exception escapes and fails the test. The text
// returned when nothing is thrown matches none of the expected messages.
template <typename Error> std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.Message();
    }
    return "(no error)";
}

TEST_F(Load, RefusalsKeepTheHeldImageAndItsSound) {
    const std::string missing = dir.Path("missing.wav");
    ASSERT_TRUE(std::filesystem::create_directory(dir.Path("folder.wav")));
#ifndef _WIN32
    ASSERT_EQ(mkfifo((dir.Path("fifo.wav")).c_str(), 0644), 0); // no writer: an open would block
#endif
    HoldOld();
    const auto old = Held();
    const auto cwd = std::filesystem::current_path();
    // The relative names below need this directory, and the messages must repeat a name as it was
    // given. The working directory belongs to the whole process, so the old one is put back
    // afterwards.
    dir.Enter();
    struct Case {
        std::string message;
        std::string expected;
    };
    // The loads run while this array is being built, so the directory may be restored only after
    // it.
    const Case cases[] = {
        {MessageOf<EFOpenError>([&] { player.LoadFromFile("missing.wav"); }),
         "Cannot open file missing.wav"},
        {MessageOf<EFOpenError>([&] { player.LoadFromFile(missing); }),
         "Cannot open file " + missing},
        {MessageOf<EFOpenError>([&] { player.LoadFromFile("folder.wav"); }),
         "Cannot open file folder.wav"},
#ifndef _WIN32
        {MessageOf<EFOpenError>([&] { player.LoadFromFile("fifo.wav"); }),
         "Cannot open file fifo.wav"},
#endif
        {MessageOf<EInvalidWave>([&] { player.LoadFromFile("text.wav"); }),
         "text.wav is not a wave file"},
        {MessageOf<EErrorCheckingWave>([&] { player.LoadFromFile("short.wav"); }),
         "short.wav is too short to be a wave file"},
    };
    std::filesystem::current_path(cwd);
    for (const Case& c : cases)
        EXPECT_EQ(c.message, c.expected);
    EXPECT_EQ(Held(), old);
    EXPECT_TRUE(sound.calls.empty());
    // Equal bytes would not show that the buffer stayed where it was; the sound still reads from
    // this very address.
    EXPECT_EQ(sound.playing, player.Wave().Data());
    EXPECT_EQ(files.open, 0);
}

TEST_F(Load, AFileThatShrinksAfterItsSizeWasTakenIsAReadError) {
    HoldOld();
    const auto old = Held();
    files.readShortBy = 1;
    EXPECT_EQ(MessageOf<EReadError>([&] { player.LoadFromFile(dir.Path("new.wav")); }),
              "Stream read error");
    // Set back to 0 so that the claimed size of 2^60 bytes is the only cause of the next failure.
    // That failure comes from making room, before the old image may be given up.
    files.readShortBy = 0;
    files.claimedSize = std::int64_t{1} << 60;
    EXPECT_EQ(MessageOf<EStreamError>([&] { player.LoadFromFile(dir.Path("new.wav")); }),
              "Out of memory while expanding memory stream");
    EXPECT_EQ(Held(), old);
    EXPECT_TRUE(sound.calls.empty());
    EXPECT_EQ(files.open, 0);
}

TEST_F(Load, AnAcceptedFileStopsTheOldSoundBeforeTheOldImageGoes) {
    HoldOld();
    player.LoadFromFile(dir.Path("new.wav"));
    EXPECT_EQ(Held(), Tone(880));
    // Exactly one stop and no play: loading does not start the new sound.
    EXPECT_EQ(sound.calls, std::vector<std::string>{"stop"});
    EXPECT_FALSE(sound.imageChangedWhilePlaying);
    EXPECT_EQ(files.open, 0);
}

TEST_F(Load, AnEmptyFileEmptiesThePlayerAndStopsOnlyWhenAnImageWasHeld) {
    player.LoadFromFile(dir.Path("empty.wav"));
    EXPECT_TRUE(player.Wave().Empty());
    // An empty file is accepted, unlike one of three bytes, and with nothing held there is no
    // sound to stop.
    EXPECT_TRUE(sound.calls.empty());
    HoldOld();
    player.LoadFromFile(dir.Path("empty.wav"));
    EXPECT_TRUE(player.Wave().Empty());
    EXPECT_EQ(sound.calls, std::vector<std::string>{"stop"});
    EXPECT_FALSE(sound.imageChangedWhilePlaying);
    EXPECT_EQ(files.open, 0);
}

TEST_F(Load, PlayHandsTheWholeImageToTheServiceOnlyWithADevice) {
    EXPECT_FALSE(player.Play()); // nothing held
    player.LoadFromFile(dir.Path("new.wav"));
    sound.devices = 0;
    EXPECT_FALSE(player.Play());
    EXPECT_TRUE(sound.calls.empty());
    sound.devices = 1;
    EXPECT_TRUE(player.Play());
    // The service gets the player's own buffer and not a copy, which is why the image may not
    // change while it plays.
    EXPECT_EQ(sound.playing, player.Wave().Data());
    const auto tone = Tone(880);
    EXPECT_EQ(sound.playedFirst, std::vector<std::uint8_t>(tone.begin(), tone.begin() + 16));
    player.Stop();
    player.Stop();
    // Each Stop reaches the service, even when nothing plays any more, and the image stays held.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"play", "stop", "stop"}));
    EXPECT_FALSE(player.Wave().Empty());
}

TEST_F(Load, DestructionStopsTheSoundBeforeFreeingTheImage) {
    {
        TLMDWaveComp owned(nullptr);
        owned.LoadFromFile(dir.Path("new.wav"));
        ASSERT_TRUE(owned.Play());
    }
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"play", "stop"}));
    EXPECT_FALSE(sound.imageChangedWhilePlaying);
}

TEST_F(Load, PlayNamesTheSoundByItsFileAndTheProgramByItsTitle) {
    testsupport::RecordingHost host;
    // The title expected below is the program's file name without its directory and the .bin
    // ending.
    TApplication application(host, "/usr/bin/Project1.bin");
    auto* owner = new TComponent(&application);
    // The player reaches the application only through owner, so Play has to follow more than one
    // ownership link to find the title.
    auto* owned = new TLMDWaveComp(owner);
    const auto cwd = std::filesystem::current_path();
    dir.Enter();
    // The sound is named by the last part of the path, however the file was reached; the last
    // entry leaves the directory and comes back into it.
    const std::pair<std::string, std::string> loads[] = {
        {dir.Path("old.wav"), "old.wav"},
        {"new.wav", "new.wav"},
        {"./text.wav", "new.wav"}, // refused: the held file and its name stay
        {"../" + std::filesystem::path(dir.Root()).filename().string() + "/old.wav", "old.wav"},
    };
    for (const auto& [file, name] : loads) {
        SCOPED_TRACE(file);
        try {
            owned->LoadFromFile(file);
        } catch (const EInvalidWave&) {
        }
        // After the refused text.wav this plays new.wav, which is still held, and so under that
        // name.
        ASSERT_TRUE(owned->Play());
        EXPECT_EQ(sound.stream, name);
        EXPECT_EQ(sound.application, "Project1");
    }
    std::filesystem::current_path(cwd);
    player.LoadFromFile(dir.Path("new.wav"));
    ASSERT_TRUE(player.Play());
    EXPECT_EQ(sound.stream, "new.wav");
    EXPECT_EQ(sound.application, ""); // a player of no application
}

TEST_F(Load, FilesOf2GiBAndMoreLoadWhole) {
    const std::string big = dir.Path("big.wav");
    const auto tone = Tone(440);
    testsupport::WriteFile(big, tone);
    // 2147483651 bytes, four more than a signed 32-bit integer can hold, so a size kept in 32 bits
    // anywhere on the way would show.
    const std::int64_t size = (std::int64_t{2} << 30) + 3;
    std::filesystem::resize_file(big, static_cast<std::uintmax_t>(size)); // sparse
    player.LoadFromFile(big);
    EXPECT_EQ(player.Wave().Size(), size);
    // resize_file fills the added part with zeros, so the last byte must read as 0, while the tone
    // still stands at the front.
    EXPECT_EQ(player.Wave().Data()[size - 1], 0);
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), player.Wave().Data()));
}

} // namespace
