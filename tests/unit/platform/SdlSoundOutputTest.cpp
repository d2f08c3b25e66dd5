#include "SdlSoundOutput.h"
#include "ScratchDir.h"
#include "WaveDecoder.h"
#include "WaveWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdlib.h>
#include <thread>

namespace {

using platform::SdlSoundOutput;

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
    return wavetest::MakeWave({1, channels, 44100, 16}, wavetest::Pcm16Bytes(wavetest::SineTone(
                                                            440, seconds, 44100, channels)));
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
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Plays to the end and returns what reached the device.
    std::vector<std::uint8_t> PlayToTheEnd(const std::vector<std::uint8_t>& image) {
        EXPECT_TRUE(Play(*out, image));
        EXPECT_TRUE(Eventually([&] { return !out->Playing(); }));
        return Written();
    }

    wavetest::ScratchDir dir;
    std::string file = dir / "out.raw";
    std::optional<SdlSoundOutput> out;
};

TEST_F(DiskOutput, Pcm16ReachesTheDeviceByteForByte) {
    const auto wave = Tone(0.1);
    EXPECT_EQ(Sound(PlayToTheEnd(wave)), Sound(Pcm(wave)));
}

TEST_F(DiskOutput, EveryEncodingReachesTheDeviceAsDecoded) {
    for (const auto& image : wavetest::EveryEncoding()) {
        SCOPED_TRACE(image.Name);
        platform::WaveDecoder decoder;
        ASSERT_TRUE(
            decoder.Open(image.Bytes.data(), static_cast<std::int64_t>(image.Bytes.size())));
        std::vector<std::uint8_t> decoded(1 << 16);
        const auto frames = decoder.Read(decoded.data(), 4096);
        decoded.resize(static_cast<std::size_t>(frames * decoder.Format().FrameBytes()));
        out.emplace();
        EXPECT_EQ(Sound(PlayToTheEnd(image.Bytes)), Sound(decoded));
    }
}

TEST_F(DiskOutput, ANewSoundCutsTheOldOneOffAndPlaysWhole) {
    // The same file again restarts it from its first sample; another file replaces it.
    const auto first = Tone(0.3);
    const auto other = wavetest::MakeWave(
        {1, 2, 44100, 16}, wavetest::Pcm16Bytes(wavetest::SineTone(660, 0.1, 44100, 2)));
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

TEST(SoundOutput, ASoundOfAnotherFormatReplacesThePlayingOne) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The images outlive the output that reads them.
    const auto first = Tone(30);
    const auto other = wavetest::MakeWave(
        {1, 1, 8000, 16}, wavetest::Pcm16Bytes(wavetest::SineTone(440, 0.1, 8000, 1)));
    SdlSoundOutput out;
    ASSERT_TRUE(Play(out, first));
    ASSERT_TRUE(Eventually([&] { return out.FramesDelivered() > 0; }));
    ASSERT_TRUE(Play(out, other));
    EXPECT_TRUE(Eventually([&] { return !out.Playing(); }));
    EXPECT_EQ(out.FramesDelivered(), 800);
}

TEST(SoundOutput, BrokenImagesAreSilentAndLeaveTheServiceWorking) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto images = wavetest::CorruptWaves();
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

} // namespace
