#include "LMDWave.h"

#include "Forms.h"
#include "Paths.h"
#include "Service.h"
#include "SoundOutput.h"

#include <cstring>

namespace {

using Sound = platform::Service<platform::SoundOutput>;

struct CheckStep {
    std::int64_t end; // the step's bytes end before this offset
    const char* mark; // what they must hold; null: anything
};

constexpr CheckStep WaveCheck[] = {
    {4, "RIFF"}, {8, nullptr}, {12, "WAVE"}, {16, "fmt "}, {34, nullptr},
};

// The title of the application a component belongs to, through its owners; empty without one.
std::string_view ApplicationTitle(const TComponent* component) {
    for (; component; component = component->Owner())
        if (const auto* application = dynamic_cast<const TApplication*>(component))
            return application->Title();
    return {};
}

} // namespace

void CheckWave(const std::uint8_t* data, std::int64_t size, const std::string& name) {
    for (const CheckStep& step : WaveCheck) {
        if (size < step.end) throw EErrorCheckingWave(name + " is too short to be a wave file");
        if (step.mark && std::memcmp(data + step.end - 4, step.mark, 4) != 0)
            throw EInvalidWave(name + " is not a wave file");
    }
}

TLMDWaveComp::~TLMDWaveComp() {
    Hold({}, {});
}

void TLMDWaveComp::LoadFromFile(const std::string& FileName) {
    TFileStream file(FileName); // closed when this returns, whatever happens
    const std::int64_t size = file.Size();
    if (size == 0) {
        Hold({}, {});
        return;
    }
    TMemoryStream image;
    image.SetSize(size);
    file.ReadBuffer(image.Memory(), size);
    CheckWave(image.Memory(), image.Size(), FileName);
    Hold(std::move(image), FileName);
}

bool TLMDWaveComp::Play() {
    if (wave_.Empty() || Sound::Get().OutputDeviceCount() == 0) return false;
    return Sound::Get().Play(wave_.Data(), wave_.Size(), {ApplicationTitle(this), wave_.Name()});
}

void TLMDWaveComp::Stop() {
    Sound::Get().Stop();
}

void TLMDWaveComp::Hold(TMemoryStream image, const std::string& fileName) {
    std::string name = platform::ExtractFileName(fileName);
    // The sound service may be reading the held image: stop it before the image goes.
    if (!wave_.Empty()) Stop();
    wave_.image_ = std::move(image);
    wave_.name_ = std::move(name);
}
