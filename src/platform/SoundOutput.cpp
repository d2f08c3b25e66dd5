#include "SoundOutput.h"

#include "Process.h"

#include <dlfcn.h>
#include <string>

namespace platform {

namespace {

constexpr const char* ModuleName = "libp1sound.so";

// Stands in when the sound library cannot be loaded: no device, nothing plays.
class NoSoundOutput final : public SoundOutput {
public:
    int OutputDeviceCount() override { return 0; }
    bool Play(const std::uint8_t*, std::int64_t, const SoundLabels&) override { return false; }
    void Stop() override {}
};

SoundOutput& Load() {
    // A process that links the library has it already; the player finds it beside itself.
    void* module = ::dlopen(ModuleName, RTLD_NOW | RTLD_NOLOAD);
    if (!module) {
        std::string path = ExecutablePath(nullptr);
        path = path.substr(0, path.rfind('/') + 1) + ModuleName;
        module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    using Create = SoundOutput* (*)();
    const auto create =
        module ? reinterpret_cast<Create>(::dlsym(module, "project1_sound_output")) : nullptr;
    if (SoundOutput* output = create ? create() : nullptr) return *output;
    static NoSoundOutput none;
    return none;
}

} // namespace

SoundOutput& SoundOutput::Default() {
    // Loaded on first use, so the audio libraries cost the start-up nothing.
    static SoundOutput& output = Load();
    return output;
}

} // namespace platform
