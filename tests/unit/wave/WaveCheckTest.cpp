#include "LMDWave.h"
#include "WaveWriter.h"

#include <gtest/gtest.h>

namespace {

enum class Outcome { Passes, Invalid, TooShort };

Outcome Check(const std::vector<std::uint8_t>& image) {
    try {
        CheckWave(image.data(), static_cast<std::int64_t>(image.size()), "x.wav");
        return Outcome::Passes;
    } catch (const EInvalidWave& e) {
        EXPECT_EQ(e.Message(), "x.wav is not a wave file");
        return Outcome::Invalid;
    } catch (const EErrorCheckingWave& e) {
        EXPECT_EQ(e.Message(), "x.wav is too short to be a wave file");
        return Outcome::TooShort;
    }
}

std::vector<std::uint8_t> Header() {
    return testsupport::MakeWave({}, {0, 0, 0, 0});
}

TEST(WaveCheck, EveryPrefixOfAValidHeaderUnder34BytesIsTooShort) {
    const auto header = Header();
    for (std::size_t n = 0; n < 34; ++n)
        EXPECT_EQ(Check({header.begin(), header.begin() + n}), Outcome::TooShort) << n;
    EXPECT_EQ(Check({header.begin(), header.begin() + 34}), Outcome::Passes);
    EXPECT_EQ(Check(header), Outcome::Passes);
}

TEST(WaveCheck, MarksAreComparedByteForByteInOrder) {
    struct Case {
        std::size_t offset;
        const char* bytes;
        std::size_t keep; // image length kept
        Outcome outcome;
    };
    const Case cases[] = {
        {0, "RIFX", 48, Outcome::Invalid},
        {0, "riff", 48, Outcome::Invalid},
        {8, "wave", 48, Outcome::Invalid},
        {8, "WAVF", 48, Outcome::Invalid},
        {12, "fmt\0", 48, Outcome::Invalid},
        {12, "FMT ", 48, Outcome::Invalid},
        {0, "RIFX", 4, Outcome::Invalid},   // the first step fails before the content ends
        {0, "RIFX", 3, Outcome::TooShort},  // ends within the first step
        {8, "WAVX", 14, Outcome::Invalid},  // a wrong mark before the end is reported as such
        {12, "fmtX", 20, Outcome::Invalid}, // and the shortness after it is never reached
        {4, "\xff\xff\xff\xff", 34, Outcome::Passes}, // the RIFF length sets no condition
        {20, "\x34\x12\0\0", 34, Outcome::Passes},    // nor do the format fields
        {34, "XXXX", 48, Outcome::Passes},            // bytes from 34 on are not looked at
    };
    for (const Case& c : cases) {
        auto image = Header();
        std::copy_n(c.bytes, 4, image.begin() + static_cast<std::ptrdiff_t>(c.offset));
        image.resize(c.keep);
        EXPECT_EQ(Check(image), c.outcome) << c.offset << " " << c.bytes << " " << c.keep;
    }
}

TEST(WaveCheck, FmtChunkThatIsNotFirstIsInvalid) {
    const auto image = testsupport::MakeRiff(
        {{"LIST", {'I', 'N', 'F', 'O'}}, {"fmt ", testsupport::FmtBytes({})}, {"data", {0, 0}}});
    EXPECT_EQ(Check(image), Outcome::Invalid);
}

} // namespace
