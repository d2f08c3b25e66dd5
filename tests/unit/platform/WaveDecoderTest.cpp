#include "WaveDecoder.h"
#include "WaveWriter.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <map>

namespace {

using platform::SampleKind;
using platform::WaveDecoder;

bool Opens(WaveDecoder& decoder, const std::vector<std::uint8_t>& image) {
    return decoder.Open(image.data(), static_cast<std::int64_t>(image.size()));
}

// Every frame of the image as floats in [-1, 1], decoded a few frames at a time.
std::vector<double> DecodeAll(WaveDecoder& decoder) {
    const auto& f = decoder.Format();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(37 * f.FrameBytes()));
    std::vector<double> out;
    for (std::int64_t n; (n = decoder.Read(buffer.data(), 37)) > 0;)
        for (std::int64_t i = 0; i < n * f.Channels; ++i) {
            const auto* at = buffer.data() + i * (f.Kind == SampleKind::Int16 ? 2 : 4);
            if (f.Kind == SampleKind::Int16)
                out.push_back(*reinterpret_cast<const std::int16_t*>(at) / 32768.0);
            else if (f.Kind == SampleKind::Int32)
                out.push_back(*reinterpret_cast<const std::int32_t*>(at) / 2147483648.0);
            else
                out.push_back(*reinterpret_cast<const float*>(at));
        }
    return out;
}

TEST(WaveDecoder, EveryEncodingDecodesToTheToneItHolds) {
    // Lossless and companded encodings sample for sample; the lossy codecs (0) by loudness.
    const std::map<std::string, double> maxError = {
        {"pcm-u8", 1 / 128.0}, {"pcm-16", 1e-4}, {"pcm-24", 1e-4},        {"pcm-32", 1e-4},
        {"float", 1e-4},       {"double", 1e-4}, {"extensible-16", 1e-4}, {"a-law", 0.02},
        {"mu-law", 0.02},      {"ima-adpcm", 0}, {"ms-adpcm", 0},         {"gsm610", 0},
    };
    const auto images = wavetest::EveryEncoding();
    ASSERT_EQ(images.size(), maxError.size());
    for (const auto& image : images) {
        SCOPED_TRACE(image.Name);
        const double allowed = maxError.at(image.Name);
        WaveDecoder decoder;
        ASSERT_TRUE(Opens(decoder, image.Bytes));
        EXPECT_EQ(decoder.Format().SampleRate, 8000);
        const auto decoded = DecodeAll(decoder);
        const auto tone = wavetest::SineTone(440, 0.1, 8000, decoder.Format().Channels);
        ASSERT_GE(decoded.size(), tone.size());
        double error = 0, loud = 0, toneLoud = 0;
        for (std::size_t i = 0; i < tone.size(); ++i) {
            error = std::max(error, std::abs(decoded[i] - tone[i] / 32768.0));
            loud += decoded[i] * decoded[i];
            toneLoud += tone[i] / 32768.0 * tone[i] / 32768.0;
        }
        if (allowed > 0)
            EXPECT_LE(error, allowed);
        else
            EXPECT_NEAR(std::sqrt(loud / toneLoud), 1.0, 0.25);
    }
}

TEST(WaveDecoder, TakesTheUsualQuirksOfRealFiles) {
    const auto pcm = wavetest::Pcm16Bytes(wavetest::SineTone(440, 0.01, 8000, 1));
    auto riffLengthUnset = wavetest::MakeWave({1, 1, 8000, 16}, pcm);
    wavetest::Patch32(riffLengthUnset, 4, 0xFFFFFFFF);
    const auto fmt = wavetest::FmtBytes({1, 1, 8000, 16});
    const std::vector<std::uint8_t> images[] = {
        riffLengthUnset,
        wavetest::MakeRiff({{"fmt ", fmt}, {"LIST", {'I', 'N', 'F', 'O'}}, {"data", pcm}}),
        wavetest::MakeRiff({{"fmt ", fmt}, {"odd ", {1, 2, 3}}, {"data", pcm}, {"tail", {}}}),
    };
    for (const auto& image : images) {
        WaveDecoder decoder;
        ASSERT_TRUE(Opens(decoder, image));
        EXPECT_EQ(DecodeAll(decoder).size(), pcm.size() / 2);
    }
}

TEST(WaveDecoder, RefusesBrokenImagesAndOtherContainers) {
    auto images = wavetest::CorruptWaves();
    images.push_back({"aiff", wavetest::EncodeWave(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000,
                                                   wavetest::SineTone(440, 0.01, 8000, 1))});
    for (const auto& image : images) {
        WaveDecoder decoder;
        EXPECT_FALSE(Opens(decoder, image.Bytes)) << image.Name;
        EXPECT_EQ(decoder.Read(nullptr, 10), 0);
    }
}

} // namespace
