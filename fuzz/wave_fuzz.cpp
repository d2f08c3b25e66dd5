// Feeds arbitrary bytes as a wave file to the player: load, the wave check, and the sound
// service's open and decode of whatever the player accepts.
#include "LMDWave.h"
#include "Service.h"
#include "SoundOutput.h"
#include "WaveDecoder.h"

#include <algorithm>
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

// Decodes the whole image at once instead of in a device's callbacks.
struct DecodingOutput final : platform::SoundOutput {
    int OutputDeviceCount() override { return 1; }
    bool Play(const std::uint8_t* image, std::int64_t size, const platform::SoundLabels&) override {
        platform::WaveDecoder decoder;
        if (!decoder.Open(image, size)) return false;
        std::vector<std::uint8_t> buffer(
            static_cast<std::size_t>(997 * decoder.Format().FrameBytes()));
        // Enough periods to reach into the data, bounded so that one input stays quick.
        for (int period = 0; period < 256 && decoder.Read(buffer.data(), 997) == 997; ++period) {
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
