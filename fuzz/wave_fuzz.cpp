// Feeds arbitrary bytes as a wave file to the player: load into image memory, the wave check,
// and the sound service's open and decode of every frame of whatever the player accepts.
#include "LMDWave.h"
#include "Service.h"
#include "SoundOutput.h"
#include "WaveDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The fuzz input as the one file there is.
struct InputFile final : platform::FileReader {
    const std::uint8_t* data = nullptr;
    std::int64_t size = 0, position = 0;

    Handle Open(const std::string&) override {
        position = 0;
        return 3;
    }
    std::int64_t Size(Handle) override { return size; }
    std::int64_t Read(Handle, void* buffer, std::int64_t count) override {
        const std::int64_t n = std::min(count, size - position);
        std::memcpy(buffer, data + position, static_cast<std::size_t>(n));
        position += n;
        return n;
    }
    void Close(Handle) override {}
};

// Decodes the whole sound at once instead of in a device's callbacks, up to a bound that keeps
// every input quick, and holds the decoder to what it promises of each read.
struct DecodingOutput final : platform::SoundOutput {
    static constexpr std::int64_t Period = 997; // odd, so reads straddle blocks of every size
    static constexpr std::int64_t MaxFrames = std::int64_t{1} << 18;

    int OutputDeviceCount() override { return 1; }
    bool Play(const std::uint8_t* image, std::int64_t size, const platform::SoundLabels&) override {
        sound::WaveDecoder decoder;
        if (!decoder.Open(image, size)) return false;
        const sound::DecodedFormat format = decoder.Format();
        if (format.FrameBytes() <= 0) std::abort();
        // Four bytes a sample hold every kind of sample.
        std::vector<float> buffer(static_cast<std::size_t>(Period * format.Channels));
        for (std::int64_t frames = 0; frames < MaxFrames;) {
            const std::int64_t n = decoder.Read(buffer.data(), Period);
            if (n < 0 || n > Period) std::abort();
            if (format.Kind == sound::SampleKind::Float32) {
                if (!std::all_of(buffer.begin(), buffer.begin() + n * format.Channels,
                                 [](float v) { return std::isfinite(v); }))
                    std::abort();
            }
            if (n < Period) break;
            frames += n;
        }
        return true;
    }
    void Stop() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InputFile file;
    static DecodingOutput output;
    static platform::Service<platform::FileReader>::Replace fileInPlace(file);
    static platform::Service<platform::SoundOutput>::Replace outputInPlace(output);
    file.data = data;
    file.size = static_cast<std::int64_t>(size);
    TLMDWaveComp player(nullptr);
    try {
        player.LoadFromFile("input.wav");
        player.Play();
    } catch (const Exception&) {
        // Refused: the check or the streams said why.
    }
    return 0;
}
