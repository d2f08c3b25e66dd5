#include "SoundOutput.h"
#include "PlayableImage.h"
#include "WaveWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

using sound::PlayableImage;
using testsupport::FmtBytes;
using testsupport::MakeRiff;
using testsupport::Patch32;

std::uint32_t Get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16) |
           static_cast<std::uint32_t>(at[3]) << 24;
}

// Whether a reader that trusts every size the image declares, as the system's sound service
// does, stays inside it: the RIFF length is the image's, every chunk lies within it, the last ends
// at its end, and only the format, fact and data chunks are there. Empty when so, else why not.
std::string TrustedSizesStayInside(const PlayableImage& copy) {
    const std::uint8_t* image = copy.Data();
    const std::uint64_t size = copy.Size();
    if (size < 12 || std::memcmp(image, "RIFF", 4) || std::memcmp(image + 8, "WAVE", 4))
        return "no RIFF/WAVE header";
    if (Get32(image + 4) != size - 8) return "RIFF length " + std::to_string(Get32(image + 4));
    bool data = false;
    for (std::uint64_t at = 12; at < size;) {
        if (at + 8 > size) return "chunk header cut at " + std::to_string(at);
        const std::string tag(reinterpret_cast<const char*>(image + at), 4);
        if (tag != "fmt " && tag != "fact" && tag != "data") return "chunk " + tag;
        data = data || tag == "data";
        at += 8 + std::uint64_t{Get32(image + at + 4)};
        if (at > size) return tag + " runs past the end";
    }
    return data ? "" : "no data chunk";
}

TEST(Win32PlayableImage, HostileSizesAreNotHandedOn) {
    const auto fmt = FmtBytes({1, 1, 8000, 16});
    const std::vector<std::uint8_t> data = {1, 0, 2, 0, 3, 0};
    auto images = testsupport::HostileWaves();
    auto pastTheEnd = MakeRiff({{"fmt ", fmt}, {"data", data}});
    Patch32(pastTheEnd, 4, 0xFFFFFFF0u);
    Patch32(pastTheEnd, 40, 0x7FFFFFF0u);
    images.push_back({"riff-and-data-past-the-end", pastTheEnd});
    auto listBetween = MakeRiff(
        {{"fmt ", fmt},
         {"LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 0xF0, 0xFF, 0xFF, 0xFF, 'x', 0}},
         {"data", data}});
    images.push_back({"list-between", listBetween});
    int played = 0;
    for (const auto& image : images) {
        SCOPED_TRACE(image.Name);
        const auto copy =
            PlayableImage::Of(image.Bytes.data(), static_cast<std::int64_t>(image.Bytes.size()));
        if (copy.Empty()) continue;
        ++played;
        EXPECT_EQ(TrustedSizesStayInside(copy), "");
        if (copy.Data() == image.Bytes.data()) {
            EXPECT_LE(copy.Size(), image.Bytes.size());
        }
    }
    EXPECT_GT(played, 0);
}

// A canonical image is handed on as it is; any other is copied in canonical form.
TEST(Win32PlayableImage, KeepsTheSoundOfAWellFormedImage) {
    const auto fmt = FmtBytes({1, 2, 44100, 16});
    const std::vector<std::uint8_t> data = {1, 0, 2, 0, 3, 0, 4, 0};
    // A data chunk declared longer than what is there holds what is there.
    auto cut = MakeRiff({{"fmt ", fmt}, {"data", data}});
    Patch32(cut, 40, 1000);
    auto listed = MakeRiff({{"fmt ", fmt}, {"LIST", {'I', 'N', 'F', 'O'}}, {"data", data}});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool inPlace;
    };
    const Case cases[] = {
        {"canonical", MakeRiff({{"fmt ", fmt}, {"data", data}}), true},
        {"data cut", cut, false},
        {"a chunk between", listed, false},
        {"a chunk after the data", MakeRiff({{"fmt ", fmt}, {"data", data}, {"junk", {}}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto copy =
            PlayableImage::Of(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()));
        ASSERT_FALSE(copy.Empty());
        EXPECT_EQ(copy.Data() == c.bytes.data(), c.inPlace);
        EXPECT_EQ(TrustedSizesStayInside(copy), "");
        ASSERT_EQ(copy.Size(), 44 + data.size());
        EXPECT_EQ(std::memcmp(copy.Data() + 20, fmt.data(), fmt.size()), 0);
        EXPECT_EQ(Get32(copy.Data() + 40), data.size());
        EXPECT_EQ(std::memcmp(copy.Data() + 44, data.data(), data.size()), 0);
    }
}

TEST(Win32PlayableImage, RefusesWhatHoldsNothingToPlay) {
    const auto fmt = FmtBytes({1, 1, 8000, 16});
    auto mp3 = fmt;
    mp3[0] = 0x55;
    const std::vector<std::uint8_t> data = {1, 0, 2, 0};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"header only", MakeRiff({})},
        {"no format first", MakeRiff({{"data", data}, {"fmt ", fmt}})},
        {"no data", MakeRiff({{"fmt ", fmt}})},
        {"half a frame", MakeRiff({{"fmt ", fmt}, {"data", {1}}})},
        {"an encoding we do not check", MakeRiff({{"fmt ", mp3}, {"data", data}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(
            PlayableImage::Of(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size())).Empty());
    }
    EXPECT_TRUE(PlayableImage::Of(nullptr, 44).Empty());
}

// Without a sound driver (the tests disable Wine's): no device, and nothing plays.
TEST(Win32SoundOutput, WithoutADeviceIsSilentAndReturns) {
    const char* overrides = std::getenv("WINEDLLOVERRIDES");
    if (!overrides || !std::strstr(overrides, "winealsa.drv"))
        GTEST_SKIP() << "run with WINEDLLOVERRIDES=winealsa.drv,winepulse.drv=d";
    platform::SoundOutput& output = platform::SoundOutput::Default();
    EXPECT_EQ(output.OutputDeviceCount(), 0);
    output.Stop();
    const auto image = testsupport::MakeWave({}, std::vector<std::uint8_t>(4410, 0));
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(output.Play(image.data(), static_cast<std::int64_t>(image.size()), {}));
    EXPECT_FALSE(output.Play(nullptr, 0, {}));
    output.Stop();
    output.Stop();
}

// With a device (tests/win32/sound_device_test.sh runs this under a private sound server and
// listens to what reaches it): an image that is not canonical (a chunk before its data) plays from
// the service's own copy, so the caller's image may change while it plays, and Stop ends the
// sound long before its end. The script checks what was heard: the tone at its own level, and no
// louder bytes of the changed image.
TEST(Win32SoundDevice, PlaysItsOwnCopyAndStops) {
    if (!std::getenv("P1_SOUND_DEVICE")) GTEST_SKIP() << "run by tests/win32/sound_device_test.sh";
    platform::SoundOutput& output = platform::SoundOutput::Default();
    ASSERT_GE(output.OutputDeviceCount(), 1);
    const auto tone = testsupport::SineTone(440, 5, 44100, 1, 0.25);
    auto image = MakeRiff({{"fmt ", FmtBytes({1, 1, 44100, 16})},
                           {"LIST", {'I', 'N', 'F', 'O'}},
                           {"data", testsupport::Pcm16Bytes(tone)}});
    ASSERT_TRUE(output.Play(image.data(), static_cast<std::int64_t>(image.size()), {}));
    std::fill(image.begin() + 56, image.end(), std::uint8_t{0x7F});
    Sleep(500);
    output.Stop();
    // Stopped twice, and a play of nothing playable: silence, and no error.
    output.Stop();
    EXPECT_FALSE(output.Play(image.data(), 20, {}));
}

} // namespace
