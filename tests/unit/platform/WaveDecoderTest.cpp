/*
 * Checks that in-memory wave images decode to the right samples or are refused, and that none
 * holds its caller up. Opens hands an image to a decoder, DecodeAll drains it into doubles, and
 * Decoded joins the two, giving nothing for a refused image. The images come from the testsupport
 * helpers; some are patched or cut here by byte offset, which relies on the RIFF layout with the
 * fmt chunk first. Results are compared with the source tone, with the decoding of the untouched
 * image, or by sample count alone. One test works in a child process, and one examines
 * CanonicalWave without decoding.
 */
#include "WaveDecoder.h"
#include "SdlSoundOutput.h"
#include "WaveWriter.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace {

using sound::SampleKind;
using sound::WaveDecoder;

bool Opens(WaveDecoder& decoder, const std::vector<std::uint8_t>& image) {
    return decoder.Open(image.data(), static_cast<std::int64_t>(image.size()));
}

// Every frame of the image as floats in [-1, 1], decoded a few frames at a time.
std::vector<double> DecodeAll(WaveDecoder& decoder) {
    const auto& f = decoder.Format();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(37 * f.FrameBytes()));
    std::vector<double> out;
    // The count that Read returns drives the loop, so a short read adds only its own samples, and
    // 0 or less ends it.
    for (std::int64_t n; (n = decoder.Read(buffer.data(), 37)) > 0;)
        for (std::int64_t i = 0; i < n * f.Channels; ++i) {
            // i counts samples, not frames: in 16-bit stereo the right sample of frame 3 is i = 7,
            // at byte 14. Both other kinds take 4 bytes a sample.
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
    const auto images = testsupport::EveryEncoding();
    // Equal sizes, together with the throwing at() below, force a new encoding to be given its own
    // bound in the table.
    ASSERT_EQ(images.size(), maxError.size());
    for (const auto& image : images) {
        SCOPED_TRACE(image.Name);
        const double allowed = maxError.at(image.Name);
        WaveDecoder decoder;
        ASSERT_TRUE(Opens(decoder, image.Bytes));
        EXPECT_EQ(decoder.Format().SampleRate, 8000);
        const auto decoded = DecodeAll(decoder);
        const auto tone = testsupport::SineTone(440, 0.1, 8000, decoder.Format().Channels);
        // A decoder may give more than the tone, as when a block codec fills up its last block;
        // the surplus is not compared. Fewer samples would make decoded[i] run past the end.
        ASSERT_GE(decoded.size(), tone.size());
        double error = 0, loud = 0, toneLoud = 0;
        for (std::size_t i = 0; i < tone.size(); ++i) {
            // The largest single deviation counts. A bound of 1e-4 is a little over three 16-bit
            // steps (3.3 / 32768), and 1 / 128 is one step of 8-bit sound.
            error = std::max(error, std::abs(decoded[i] - tone[i] / 32768.0));
            loud += decoded[i] * decoded[i];
            toneLoud += tone[i] / 32768.0 * tone[i] / 32768.0;
        }
        // Both sums cover the same samples, so the root of their quotient is the ratio of RMS
        // levels, which has to lie between 0.75 and 1.25.
        if (allowed > 0)
            EXPECT_LE(error, allowed);
        else
            EXPECT_NEAR(std::sqrt(loud / toneLoud), 1.0, 0.25);
    }
}

// A writer that forgot the pad byte after an odd-sized chunk.
std::vector<std::uint8_t> UnpaddedBeforeData(const std::vector<std::uint8_t>& fmt,
                                             const std::vector<std::uint8_t>& pcm) {
    auto image = testsupport::MakeRiff({{"fmt ", fmt}, {"odd ", {1, 2, 3}}, {"data", pcm}});
    // The pad byte sits at 47: the 12-byte RIFF header, the fmt header (8) and body (16), the odd
    // chunk's header (8) and its 3 bytes. This holds only for a 16-byte fmt body. The RIFF length
    // is left as it was, one too large.
    image.erase(image.begin() + 12 + 8 + 16 + 8 + 3);
    return image;
}

TEST(WaveDecoder, TakesTheUsualQuirksOfRealFiles) {
    const auto pcm = testsupport::Pcm16Bytes(testsupport::SineTone(440, 0.01, 8000, 1));
    auto riffLengthUnset = testsupport::MakeWave({1, 1, 8000, 16}, pcm);
    testsupport::Patch32(riffLengthUnset, 4, 0xFFFFFFFF);
    const auto fmt = testsupport::FmtBytes({1, 1, 8000, 16});
    auto fmtWithStrayExtension = fmt;
    // The two bytes stand where the extension size goes, so the chunk announces 65535 more bytes
    // of format while its own length ends right there.
    fmtWithStrayExtension.insert(fmtWithStrayExtension.end(), {0xFF, 0xFF});
    const std::vector<std::uint8_t> images[] = {
        testsupport::MakeRiff({{"fmt ", fmtWithStrayExtension}, {"data", pcm}}),
        riffLengthUnset,
        testsupport::MakeRiff({{"fmt ", fmt}, {"LIST", {'I', 'N', 'F', 'O'}}, {"data", pcm}}),
        testsupport::MakeRiff({{"fmt ", fmt}, {"odd ", {1, 2, 3}}, {"data", pcm}, {"tail", {}}}),
        UnpaddedBeforeData(fmt, pcm),
    };
    for (const auto& image : images) {
        WaveDecoder decoder;
        ASSERT_TRUE(Opens(decoder, image));
        // The sound is 16-bit mono, so two bytes make one sample. A different count would mean
        // that neighbouring chunks were played or data was lost.
        EXPECT_EQ(DecodeAll(decoder).size(), pcm.size() / 2);
    }
}

// Frames in one whole unit of data: a block of the block codecs, else one frame.
std::int64_t FramesPerUnit(const std::vector<std::uint8_t>& image) {
    // With fmt as the first chunk its body begins at 20, and the little-endian format tag is its
    // first field.
    const int tag = image[20] | image[21] << 8;
    // For these tags the field at 38, just after the extension size, holds the frames per block:
    // bytes F9 01 give 0x01F9, or 505.
    return tag == 0x0002 || tag == 0x0011 || tag == 0x0031 ? image[38] | image[39] << 8 : 1;
}

std::vector<double> Decoded(const std::vector<std::uint8_t>& image) {
    WaveDecoder decoder;
    return Opens(decoder, image) ? DecodeAll(decoder) : std::vector<double>{};
}

TEST(WaveDecoder, CutAndStreamingWrittenWavesPlayEveryWholeFrameThereIs) {
    for (const auto& whole : testsupport::EveryEncoding()) {
        SCOPED_TRACE(whole.Name);
        const auto& bytes = whole.Bytes;
        const std::size_t data = testsupport::DataOffset(bytes);
        // The block alignment field: the bytes in one unit, matching the frames that FramesPerUnit
        // counts.
        const std::size_t unit = bytes[32] | bytes[33] << 8;
        const auto full = Decoded(bytes);
        const std::size_t channels = bytes[22];
        ASSERT_FALSE(full.empty());
        // Cut short: in the middle of a frame or block, and just after one.
        for (const std::size_t units : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
            for (const std::size_t extra : {std::size_t{0}, unit / 2, unit - 1}) {
                SCOPED_TRACE(units * 100 + extra);
                const std::size_t end = data + units * unit + extra;
                // A cut that reaches the end of the image would not shorten it, so short sounds
                // skip the larger cuts.
                if (end >= bytes.size()) continue;
                // Only the bytes go; the headers still declare the full length, which is now more
                // than there is.
                const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + end);
                const auto frames = static_cast<std::size_t>(FramesPerUnit(bytes)) * units;
                const auto got = Decoded(cut);
                // The extra bytes must add nothing: two mono units of 505 frames give 1010 samples
                // for every extra. The cap applies when those units could hold more than the whole
                // sound has.
                ASSERT_EQ(got.size(), std::min(frames * channels, full.size()));
                EXPECT_TRUE(std::equal(got.begin(), got.end(), full.begin()));
            }
        }
        // The length a streaming writer leaves in place while it does not know it yet.
        for (const std::uint32_t length : {0u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu}) {
            SCOPED_TRACE(length);
            auto streamed = bytes;
            // The data chunk's length field is the four bytes just before its body. A 0 there must
            // play to the end as well, not count as an empty sound.
            testsupport::Patch32(streamed, data - 4, length);
            testsupport::Patch32(streamed, 4, length);
            // Nothing but the data may follow, or it would be played too.
            streamed.resize(data + (bytes.size() - data) / unit * unit);
            EXPECT_EQ(Decoded(streamed), full);
        }
    }
}

TEST(WaveDecoder, ADeclaredDataSizeEndsTheSoundBeforeTheChunksAfterIt) {
    const auto pcm = testsupport::Pcm16Bytes(testsupport::SineTone(440, 0.01, 8000, 1));
    const auto fmt = testsupport::FmtBytes({1, 1, 8000, 16});
    const auto image = testsupport::MakeRiff(
        {{"fmt ", fmt}, {"data", pcm}, {"LIST", std::vector<std::uint8_t>(64, 7)}});
    // Reading on to the end of the image would add 36 samples: the LIST chunk's 8-byte header and
    // 64 bytes, two bytes each.
    EXPECT_EQ(Decoded(image).size(), pcm.size() / 2);
}

// Plays, then opens and decodes, each image in a child process that is killed if one takes more
// than a few seconds, so that an image which makes a parser loop fails here instead of hanging
// the suite. The child's output names the image it was at.
TEST(WaveDecoderDeathTest, NoImageHoldsTheCallerUp) {
    // In this style the child runs the test program afresh up to the EXPECT_EXIT, so it builds the
    // images itself instead of being forked from a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto images = testsupport::HostileWaves();
    for (auto& image : testsupport::CorruptWaves())
        images.push_back(std::move(image));
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            sound::SdlSoundOutput out;
            for (const auto& image : images) {
                std::fprintf(stderr, "%s\n", image.Name.c_str());
                // Each call replaces the alarm still pending, so the five seconds are per image.
                // When they run out, SIGALRM kills the child, which then has not exited with 0.
                alarm(5);
                out.Play(image.Bytes.data(), static_cast<std::int64_t>(image.Bytes.size()), {});
                Decoded(image.Bytes);
                out.Stop();
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(WaveDecoder, HostileChunksNeverReachTheDecoder) {
    // A LIST whose sub-chunk loops the library's own chunk parser is walked past by its own
    // size, before the data as after it; the data plays.
    const std::map<std::string, std::size_t> samples = {
        {"info-wraps-after-data", 2}, {"info-wraps-before-data", 2}, {"unknown-chunks", 2}};
    for (const auto& image : testsupport::HostileWaves())
        if (samples.count(image.Name)) {
            // Two samples also show that the image was opened, since Decoded gives none for a
            // refused one.
            EXPECT_EQ(Decoded(image.Bytes).size(), samples.at(image.Name)) << image.Name;
        }
}

TEST(CanonicalWave, HoldsTheFormatTheDataAndNothingElse) {
    auto images = testsupport::HostileWaves();
    for (auto& image : testsupport::EveryEncoding())
        images.push_back(std::move(image));
    for (const auto& image : images) {
        SCOPED_TRACE(image.Name);
        sound::CanonicalWave wave;
        // Refused images have no canonical form to examine; whether they should be refused is left
        // to other tests.
        if (!wave.Parse(image.Bytes.data(), static_cast<std::int64_t>(image.Bytes.size())))
            continue;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(wave.Size()));
        ASSERT_EQ(wave.Read(0, bytes.data(), wave.Size()), wave.Size());
        EXPECT_EQ(wave.Read(wave.Size(), bytes.data(), 1), 0);
        // The image is its own canonical form exactly when it starts with it.
        EXPECT_EQ(wave.IsPrefixOf(image.Bytes.data()),
                  bytes.size() <= image.Bytes.size() &&
                      std::equal(bytes.begin(), bytes.end(), image.Bytes.begin()));
        std::string chunks;
        std::uint32_t length = 0;
        // Walks the chunks by header, body and pad byte: a 16-byte fmt at 12 puts the next chunk
        // at 36, and a 3-byte body would be followed by one pad byte.
        for (std::size_t at = 12; at + 8 <= bytes.size(); at += 8 + length + (length & 1)) {
            length = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                     static_cast<std::uint32_t>(bytes[at + 7]) << 24;
            chunks.append(bytes.begin() + at, bytes.begin() + at + 4).append(",");
            if (chunks.ends_with("data,")) {
                // The data has to end the image exactly, so even an odd-sized one is followed by
                // no pad byte.
                EXPECT_EQ(at + 8 + length, bytes.size());
                EXPECT_EQ(length, wave.DataSize());
                break;
            }
        }
        EXPECT_TRUE(chunks == "fmt ,data," || chunks == "fmt ,fact,data,") << chunks;
    }
}

TEST(WaveDecoder, RefusesBrokenImagesAndOtherContainers) {
    auto images = testsupport::CorruptWaves();
    // A sound file in good order, but in another container: it has to be refused for not being a
    // wave.
    images.push_back({"aiff", testsupport::EncodeWave(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000,
                                                      testsupport::SineTone(440, 0.01, 8000, 1))});
    for (const auto& image : images) {
        WaveDecoder decoder;
        EXPECT_FALSE(Opens(decoder, image.Bytes)) << image.Name;
        // After a refused open, Read must report no frames and leave the null buffer untouched.
        EXPECT_EQ(decoder.Read(nullptr, 10), 0);
    }
}

} // namespace
