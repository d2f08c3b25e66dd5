#include "LMDWave.h"

#include "CurrentDirectory.h"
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

// The application a component belongs to, through its owners; null without one.
const TApplication* ApplicationOf(const TComponent* component) {
    for (; component; component = component->Owner())
        if (const auto* application = dynamic_cast<const TApplication*>(component))
            return application;
    return nullptr;
}

// The full path of a file name: one that does not start at a root is in the current directory.
std::string FullPath(const std::string& fileName) {
    const std::string root = platform::PathRoot(fileName);
    if (!root.empty() && fileName.starts_with(root)) return fileName;
    const std::string directory = platform::Service<platform::CurrentDirectory>::Get().Get();
    return directory.empty() ? std::string()
                             : platform::IncludeTrailingPathDelimiter(directory) + fileName;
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
    Hold({}, {}, {});
    if (sounding_ != this) return;
    // Once this returns, the service calls the notice no more.
    Sound::Get().SetEndNotice({});
    sounding_ = nullptr;
}

void TLMDWaveComp::LoadFromFile(const std::string& FileName) {
    TFileStream file(FileName); // closed when this returns, whatever happens
    const std::int64_t size = file.Size();
    if (size == 0) {
        Hold({}, {}, {});
        Changed();
        return;
    }
    TMemoryStream image;
    image.SetSize(size);
    file.ReadBuffer(image.Memory(), size);
    CheckWave(image.Memory(), image.Size(), FileName);
    Hold(std::move(image), FileName, FullPath(FileName));
    Changed();
}

bool TLMDWaveComp::Play() {
    if (wave_.Empty() || Sound::Get().OutputDeviceCount() == 0) return false;
    const TApplication* application = ApplicationOf(this);
    if (sounding_ != this) {
        sounding_ = this;
        // Told on the service's thread; the player that sounds then is told on the main thread.
        std::function<void()> notice;
        if (application)
            notice = [application] {
                application->Post([] {
                    if (sounding_) sounding_->Changed();
                });
            };
        Sound::Get().SetEndNotice(std::move(notice));
    }
    const bool started = Sound::Get().Play(
        wave_.Data(), wave_.Size(),
        {application ? std::string_view(application->Title()) : std::string_view(), wave_.Name()});
    playedAt_ = Clock::now();
    Changed();
    return started;
}

void TLMDWaveComp::Stop() {
    Sound::Get().Stop();
    Changed();
}

bool TLMDWaveComp::Playing() const {
    return sounding_ == this && Sound::Get().Playing();
}

std::chrono::microseconds TLMDWaveComp::Elapsed() const {
    if (!Playing()) return {};
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - playedAt_);
}

void TLMDWaveComp::Hold(TMemoryStream image, const std::string& fileName, std::string path) {
    std::string name = platform::ExtractFileName(fileName);
    // The sound service may be reading the held image: stop it before the image goes.
    if (!wave_.Empty()) Sound::Get().Stop();
    wave_.image_ = std::move(image);
    wave_.name_ = std::move(name);
    wave_.path_ = std::move(path);
}

void TLMDWaveComp::Changed() {
    if (OnChange) OnChange(this);
}
