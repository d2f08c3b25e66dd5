#include "SdlSoundOutput.h"
#include "TempTree.h"
#include "Utf8.h"
#include "WaveDecoder.h"
#include "WaveWriter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <stdlib.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace {

using sound::SdlSoundOutput;
using namespace std::chrono_literals;

// Waits for a condition, giving up after a while so that a fault fails instead of hanging.
template <typename F> bool Eventually(F condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool Play(SdlSoundOutput& out, const std::vector<std::uint8_t>& image,
          const platform::SoundLabels& labels = {}) {
    return out.Play(image.data(), static_cast<std::int64_t>(image.size()), labels);
}

std::vector<std::uint8_t> Tone(double seconds, std::uint16_t channels = 2) {
    return testsupport::MakeWave(
        {1, channels, 44100, 16},
        testsupport::Pcm16Bytes(testsupport::SineTone(440, seconds, 44100, channels)));
}

// The sound part of what reached a device: without the silence before and after it.
std::vector<std::uint8_t> Sound(const std::vector<std::uint8_t>& bytes) {
    const auto loud = [](std::uint8_t b) { return b != 0; };
    const auto first = std::find_if(bytes.begin(), bytes.end(), loud);
    const auto last = std::find_if(bytes.rbegin(), bytes.rend(), loud).base();
    return first < last ? std::vector<std::uint8_t>(first, last) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> Pcm(const std::vector<std::uint8_t>& wave) {
    return {wave.begin() + 44, wave.end()};
}

// Whether bytes are the start of whole (possibly all of it).
bool StartOf(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& whole) {
    return bytes.size() <= whole.size() && std::equal(bytes.begin(), bytes.end(), whole.begin());
}

// The names of this process's threads.
std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

// Context switches of the thread with that name so far; -1 when there is none.
long Wakeups(const std::string& thread) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != thread) continue;
        std::ifstream status(task.path() / "status");
        long switches = 0;
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos)
                switches += std::stol(line.substr(line.find(':') + 1));
        return switches;
    }
    return -1;
}

bool FileIsOpen(const std::string& path) {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(fd.path(), error) == path) return true;
    }
    return false;
}

// Whether anything of SDL's audio is up: the subsystem, or a device's thread.
bool AudioHeld() {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return true;
    const auto names = ThreadNames();
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.rfind("SDLAudio", 0) == 0; });
}

// What this process writes on its error output while run runs, through the file given.
std::string ErrorOutputOf(const std::string& file, const std::function<void()>& run) {
    std::fflush(stderr);
    const int saved = dup(2);
    const int into = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || into < 0) return "cannot redirect the error output";
    dup2(into, 2);
    close(into);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// SDL's disk driver: writes exactly what is fed to the device into a file, in real time.
class DiskOutput : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        out.emplace();
    }
    void PlayAndWaitForTheStart(const std::vector<std::uint8_t>& image) {
        ASSERT_TRUE(Play(*out, image));
        ASSERT_TRUE(Eventually([&] { return out->FramesDelivered() > 0; }));
    }
    // Closes the device, which completes the file, and returns what reached it.
    std::vector<std::uint8_t> Written() {
        out.reset();
        return FileBytes();
    }
    std::vector<std::uint8_t> FileBytes() {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Waits until the output has let the device and SDL's audio go. Asking the output last
    // orders its release before whatever the test does next (for the thread sanitizer).
    void ExpectReleased() {
        EXPECT_TRUE(
            Eventually([&] { return !AudioHeld() && !FileIsOpen(file) && !out->Playing(); }));
    }
    // Plays to the end and returns what reached the device.
    std::vector<std::uint8_t> PlayToTheEnd(const std::vector<std::uint8_t>& image) {
        EXPECT_TRUE(Play(*out, image));
        EXPECT_TRUE(Eventually([&] { return !out->Playing(); }));
        return Written();
    }

    testsupport::TempTree dir;
    std::string file = dir.Path("out.raw");
    std::optional<SdlSoundOutput> out;
};

TEST_F(DiskOutput, Pcm16ReachesTheDeviceByteForByte) {
    const auto wave = Tone(0.1);
    EXPECT_EQ(Sound(PlayToTheEnd(wave)), Sound(Pcm(wave)));
}

// Decoded samples of kind Sample times volume, integers rounded to the nearest.
template <typename Sample> void ScaleDecoded(std::vector<std::uint8_t>& bytes, double volume) {
    for (std::size_t at = 0; at + sizeof(Sample) <= bytes.size(); at += sizeof(Sample)) {
        Sample sample;
        std::memcpy(&sample, bytes.data() + at, sizeof sample);
        if constexpr (std::is_floating_point_v<Sample>)
            sample = static_cast<Sample>(sample * static_cast<float>(volume));
        else
            sample = static_cast<Sample>(std::lround(static_cast<double>(sample) * volume));
        std::memcpy(bytes.data() + at, &sample, sizeof sample);
    }
}

TEST_F(DiskOutput, EveryEncodingReachesTheDeviceAsDecodedAtTheVolumeSet) {
    for (const double volume : {1.0, 0.5, 0.0}) {
        for (const auto& image : testsupport::EveryEncoding()) {
            SCOPED_TRACE(image.Name + " at " + std::to_string(volume));
            sound::WaveDecoder decoder;
            ASSERT_TRUE(
                decoder.Open(image.Bytes.data(), static_cast<std::int64_t>(image.Bytes.size())));
            std::vector<std::uint8_t> decoded(1 << 16);
            const auto frames = decoder.Read(decoded.data(), 4096);
            decoded.resize(static_cast<std::size_t>(frames * decoder.Format().FrameBytes()));
            switch (decoder.Format().Kind) {
            case sound::SampleKind::Int16:
                ScaleDecoded<std::int16_t>(decoded, volume);
                break;
            case sound::SampleKind::Int32:
                ScaleDecoded<std::int32_t>(decoded, volume);
                break;
            case sound::SampleKind::Float32:
                ScaleDecoded<float>(decoded, volume);
                break;
            }
            out.emplace();
            out->SetVolume(volume);
            EXPECT_EQ(Sound(PlayToTheEnd(image.Bytes)), Sound(decoded));
        }
    }
}

TEST_F(DiskOutput, AVolumeSetWhileASoundPlaysTakesItFromThenOn) {
    const auto wave = Tone(0.5);
    PlayAndWaitForTheStart(wave);
    out->SetVolume(0.0);
    EXPECT_TRUE(Eventually([&] { return !out->Playing(); }));
    const auto written = Sound(Written());
    EXPECT_LT(written.size(), Pcm(wave).size() / 2);
    EXPECT_TRUE(StartOf(written, Sound(Pcm(wave))));
}

TEST_F(DiskOutput, ANewSoundCutsTheOldOneOffAndPlaysWhole) {
    // The same file again restarts it from its first sample; another file replaces it.
    const auto first = Tone(0.3);
    const auto other = testsupport::MakeWave(
        {1, 2, 44100, 16}, testsupport::Pcm16Bytes(testsupport::SineTone(660, 0.1, 44100, 2)));
    for (const auto& next : {first, other}) {
        SCOPED_TRACE(next.size());
        out.emplace();
        PlayAndWaitForTheStart(first);
        const auto written = Sound(PlayToTheEnd(next));
        const auto whole = Sound(Pcm(next));
        ASSERT_GT(written.size(), whole.size());
        const std::size_t cut = written.size() - whole.size();
        EXPECT_TRUE(StartOf(Sound({written.begin(), written.begin() + cut}), Sound(Pcm(first))));
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), written.begin() + cut));
    }
}

TEST_F(DiskOutput, StopEndsTheSoundAtOnce) {
    const auto wave = Tone(30);
    PlayAndWaitForTheStart(wave);
    out->Stop();
    EXPECT_FALSE(out->Playing());
    EXPECT_EQ(out->FramesDelivered(), 0);
    out->Stop(); // nothing plays: nothing happens
    const auto written = Sound(Written());
    EXPECT_LT(written.size(), Pcm(wave).size() / 10);
    EXPECT_TRUE(StartOf(written, Sound(Pcm(wave))));
}

TEST_F(DiskOutput, TheDeviceIsReleasedAfterTheSoundAndOpenedAgainForTheNext) {
    out.emplace(50ms);
    const auto first = Tone(0.1);
    const auto second = testsupport::MakeWave(
        {1, 1, 22050, 16}, testsupport::Pcm16Bytes(testsupport::SineTone(660, 0.1, 22050, 1)));
    for (const auto& wave : {first, second, first}) {
        SCOPED_TRACE(wave.size());
        ASSERT_TRUE(Play(*out, wave));
        EXPECT_TRUE(Eventually([&] { return !out->Playing(); }));
        ExpectReleased();
        // Each sound went whole to a device of its own (opening the disk device empties it).
        EXPECT_EQ(Sound(FileBytes()), Sound(Pcm(wave)));
    }
}

TEST_F(DiskOutput, ASoundPlayedWhileTheDeviceIsReleasedPlaysWhole) {
    // No delay: the release begins as the first sound ends, and the next play meets it at
    // some point on its way (the close waits for the audio thread for a few periods).
    const auto first = Tone(0.05);
    const auto next = testsupport::MakeWave(
        {1, 2, 44100, 16}, testsupport::Pcm16Bytes(testsupport::SineTone(660, 0.1, 44100, 2)));
    for (const auto after : {0ms, 2ms, 10ms, 30ms, 60ms}) {
        SCOPED_TRACE(after.count());
        out.emplace(0ms);
        ASSERT_TRUE(Play(*out, first, {"Project1", "first.wav"}));
        ASSERT_TRUE(Eventually([&] { return !out->Playing(); }));
        std::this_thread::sleep_for(after);
        ASSERT_TRUE(Play(*out, next, {"Project1", "next.wav"}));
        EXPECT_TRUE(Eventually([&] { return !out->Playing(); }));
        ExpectReleased();
        EXPECT_EQ(Sound(FileBytes()), Sound(Pcm(next)));
    }
}

TEST_F(DiskOutput, StopAndADeviceCountAloneReleaseTooAfterTheDelay) {
    const auto wave = Tone(30);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"stopped",
         [&] {
             PlayAndWaitForTheStart(wave);
             out->Stop();
         }},
        {"device count", [&] { EXPECT_GE(out->OutputDeviceCount(), 1); }},
    };
    for (const auto& [name, action] : cases) {
        SCOPED_TRACE(name);
        out.emplace(50ms);
        action();
        ExpectReleased();
        EXPECT_LT(Sound(FileBytes()).size(), Pcm(wave).size() / 10);
    }
}

TEST_F(DiskOutput, APlayingSoundKeepsTheDeviceHowEverShortTheDelay) {
    out.emplace(1ms);
    const auto wave = Tone(0.5);
    ASSERT_TRUE(Play(*out, wave));
    bool heldThroughout = true;
    while (out->Playing()) {
        heldThroughout = heldThroughout && AudioHeld() && FileIsOpen(file);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(heldThroughout);
    ExpectReleased();
    EXPECT_EQ(Sound(FileBytes()), Sound(Pcm(wave)));
}

TEST_F(DiskOutput, ASoundWithinTheDelayPlaysOnTheDeviceStillOpen) {
    out.emplace(10s);
    const auto wave = Tone(0.05);
    const platform::SoundLabels labels{"Project1", "tone.wav"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Play(*out, wave, labels));
        EXPECT_TRUE(Eventually([&] { return !out->Playing(); }));
    }
    EXPECT_TRUE(AudioHeld());
    const auto written = Written();
    const auto once = Sound(Pcm(wave));
    ASSERT_GT(written.size(), 2 * once.size());
    EXPECT_TRUE(std::search(written.begin(), written.end(), once.begin(), once.end()) <
                std::find_end(written.begin(), written.end(), once.begin(), once.end()));
}

TEST_F(DiskOutput, AnotherFileOpensTheDeviceUnderItsNameAndTheProgramsTitle) {
    const auto wave = Tone(30);
    const auto other = Tone(0.05);
    PlayAndWaitForTheStart(wave);
    ASSERT_TRUE(Play(*out, other, {"Project1", "caf\xE9 \xF0\x9F\x8E\xB5.wav"}));
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME), "Project1");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME),
                 "caf\xEF\xBF\xBD \xF0\x9F\x8E\xB5.wav");
    EXPECT_TRUE(Eventually([&] { return !out->Playing(); }));
    // The device was opened anew for the new name: it holds the new sound alone.
    EXPECT_EQ(Sound(Written()), Sound(Pcm(other)));
}

TEST_F(DiskOutput, TheEndOfASoundIsToldAndAStopOrAReplacedSoundIsNot) {
    std::atomic<int> told{0}, toldAfter{0};
    std::atomic<bool> playingWhenTold{false};
    out->SetEndNotice([&] {
        playingWhenTold = playingWhenTold || out->Playing();
        ++told;
    });
    const auto longer = Tone(30), shorter = Tone(0.05);
    PlayAndWaitForTheStart(longer);
    out->Stop();
    PlayAndWaitForTheStart(longer);
    ASSERT_TRUE(Play(*out, shorter));
    ASSERT_TRUE(Eventually([&] { return told > 0; }));
    ASSERT_TRUE(Eventually([&] { return !out->Playing(); }));
    EXPECT_FALSE(playingWhenTold);
    // Another notice in place: the one before is told no more.
    out->SetEndNotice([&] { ++toldAfter; });
    ASSERT_TRUE(Play(*out, shorter));
    EXPECT_TRUE(Eventually([&] { return toldAfter > 0; }));
    EXPECT_EQ(told, 1);
}

TEST(SoundOutput, StreamNamesAreValidUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain.wav", "plain.wav"},
        {"\xD0\x9C\xD1\x83\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB0.wav",
         "\xD0\x9C\xD1\x83\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB0.wav"},
        {"\xE2\x82\xAC \xF4\x8F\xBF\xBF", "\xE2\x82\xAC \xF4\x8F\xBF\xBF"},
        {"caf\xE9.wav", "caf\xEF\xBF\xBD.wav"},                   // Latin-1
        {"\x80x\xBF", "\xEF\xBF\xBDx\xEF\xBF\xBD"},               // stray continuations
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong "/"
        {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong, 3 bytes
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // past U+10FFFF
        {"a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},                               // cut at the end
        {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"", ""},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(platform::ReplacingInvalidUtf8(bytes), text) << bytes;
}

// Plays, stops and device counts at random moments around the release, with sounds of two
// formats and names, so that the release and the replacement of devices meet the calls.
TEST(SoundOutput, CallsAroundTheReleaseKeepTheServiceWorking) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<std::uint8_t> waves[] = {
        testsupport::MakeWave({1, 1, 8000, 16},
                              testsupport::Pcm16Bytes(testsupport::SineTone(440, 0.01, 8000, 1))),
        testsupport::MakeWave({1, 2, 8000, 16},
                              testsupport::Pcm16Bytes(testsupport::SineTone(440, 0.01, 8000, 2))),
    };
    const std::string names[] = {"a.wav", "b.wav"};
    const auto tone = Tone(0.2); // the images outlive the outputs that read them
    std::mt19937 random(8);
    for (const auto delay : {0ms, 2ms, 15ms}) {
        SCOPED_TRACE(delay.count());
        SdlSoundOutput out(delay);
        for (int i = 0; i < 40; ++i) {
            switch (random() % 4) {
            case 0:
                out.Stop();
                break;
            case 1:
                EXPECT_GE(out.OutputDeviceCount(), 1);
                break;
            default:
                EXPECT_TRUE(Play(out, waves[random() % 2], {"Project1", names[random() % 2]}));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 30));
        }
        // It still plays, and lets go afterwards.
        ASSERT_TRUE(Play(out, tone));
        EXPECT_TRUE(Eventually([&] { return out.FramesDelivered() > 0; }));
        EXPECT_TRUE(Eventually([&] { return !AudioHeld() && !out.Playing(); }));
    }
}

TEST(SoundOutput, OnceReleasedNothingOfTheSoundSideRunsOrWakes) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto before = ThreadNames().size();
    const auto tone = Tone(0.05);
    SdlSoundOutput out(20ms);
    ASSERT_TRUE(Play(out, tone));
    EXPECT_TRUE(Eventually([&] { return !out.Playing(); }));
    ASSERT_TRUE(Eventually([&] { return !AudioHeld(); }));
    // Only the thread that waits for the next sound is left, asleep.
    EXPECT_EQ(ThreadNames().size(), before + 1);
    const long wakeups = Wakeups("p1-sound-idle");
    ASSERT_GE(wakeups, 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Wakeups("p1-sound-idle"), wakeups);
}

TEST(SoundOutput, ASoundOfAnotherFormatReplacesThePlayingOne) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The images outlive the output that reads them.
    const auto first = Tone(30);
    const auto other = testsupport::MakeWave(
        {1, 1, 8000, 16}, testsupport::Pcm16Bytes(testsupport::SineTone(440, 0.1, 8000, 1)));
    SdlSoundOutput out;
    ASSERT_TRUE(Play(out, first));
    ASSERT_TRUE(Eventually([&] { return out.FramesDelivered() > 0; }));
    ASSERT_TRUE(Play(out, other));
    EXPECT_TRUE(Eventually([&] { return !out.Playing(); }));
    EXPECT_EQ(out.FramesDelivered(), 800);
}

TEST(SoundOutput, BrokenImagesAreSilentAndLeaveTheServiceWorking) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto images = testsupport::CorruptWaves();
    const auto tone = Tone(0.05);
    SdlSoundOutput out;
    EXPECT_GE(out.OutputDeviceCount(), 1);
    for (const auto& image : images) {
        EXPECT_FALSE(Play(out, image.Bytes)) << image.Name;
        EXPECT_FALSE(out.Playing());
    }
    EXPECT_TRUE(Play(out, tone));
}

TEST(SoundOutput, WithoutAnAudioDriverThereIsNoDeviceAndPlayIsSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const auto tone = Tone(0.05);
    SdlSoundOutput out;
    EXPECT_EQ(out.OutputDeviceCount(), 0);
    EXPECT_FALSE(Play(out, tone));
    EXPECT_FALSE(out.Playing());
}

// With no sound server and no card, what the service's drivers print on the error output while
// a play is tried and the output ends: their threads are gone then.
TEST(SoundOutput, WithoutASoundServerPlayIsSilentAndSaysNothing) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "a sound card is here: it would play";
    testsupport::TempTree dir;
    unsetenv("SDL_AUDIODRIVER"); // the service's own choice, among all of SDL's drivers
    setenv("PULSE_SERVER", ("unix:" + dir.Path("no-server")).c_str(), 1);
    setenv("PIPEWIRE_RUNTIME_DIR", dir.Root().c_str(), 1);
    const auto tone = Tone(0.05);
    const std::string said = ErrorOutputOf(dir.Path("stderr"), [&] {
        SdlSoundOutput out;
        EXPECT_EQ(out.OutputDeviceCount(), 0);
        EXPECT_FALSE(Play(out, tone));
        EXPECT_FALSE(out.Playing());
    });
    EXPECT_EQ(said, "");
}

} // namespace
