#include "SoundOutput.h"
#include "Environment.h"

#include "Process.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace platform {

using namespace posix;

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
    // A process that links the library has it already.
    void* module = ::dlopen(ModuleName, RTLD_NOW | RTLD_NOLOAD);
    // The player finds it from its own folder: beside it in the build tree, in a folder of its
    // own in an installed tree, so that any prefix and a moved tree work alike. Never from a
    // relative path, which would mean the current directory, a folder the user chose.
    const std::string executable = ExecutablePath(nullptr);
    const std::string folder = executable.substr(0, executable.rfind('/') + 1);
    std::string failures;
    for (const char* place : {"", P1_SOUND_FROM_BINDIR "/"}) {
        if (module || folder.empty() || folder[0] != '/') break;
        module = ::dlopen((folder + place + ModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) failures += std::string(failures.empty() ? "" : "; ") + ::dlerror();
    }
    using Create = SoundOutput* (*)();
    const auto create =
        module ? reinterpret_cast<Create>(::dlsym(module, "project1_sound_output")) : nullptr;
    if (SoundOutput* output = create ? create() : nullptr) return *output;
    // Silent from now on; the one word a user or packager gets is on the error output.
    std::fprintf(stderr, "no sound: %s\n",
                 module             ? "the sound library offers no sound service"
                 : failures.empty() ? "the program's own folder is unknown"
                                    : failures.c_str());
    static NoSoundOutput none;
    return none;
}

} // namespace

void posix::PrepareEnvironment() {
    // The sound server's mixer shows the program's icon: libpulse reads it from the environment
    // when the sound library connects, and so does libpipewire for each stream (SDL's PipeWire
    // driver names none). One the user set stays.
    ::setenv("PULSE_PROP_application.icon_name", "project1", 0);
    ::setenv("PIPEWIRE_PROPS", "{ application.icon-name = project1 }", 0);
}

SoundOutput& SoundOutput::Default() {
    // Loaded on first use, so the audio libraries cost the start-up nothing.
    static SoundOutput& output = Load();
    return output;
}

} // namespace platform
