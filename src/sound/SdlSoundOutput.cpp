#include "SdlSoundOutput.h"

#include <SDL.h>

#include <cstring>

namespace platform {

struct SdlSoundOutput::Voice {
    WaveDecoder decoder;
    std::int64_t delivered = 0;
    bool ended = false;
};

namespace {

// Runs on SDL's audio thread with the device locked; touches only the voice.
void FillBuffer(void* user, Uint8* stream, int len) {
    auto* voice = static_cast<std::unique_ptr<SdlSoundOutput::Voice>*>(user)->get();
    std::size_t filled = 0;
    if (voice && !voice->ended) {
        const int frameBytes = voice->decoder.Format().FrameBytes();
        const std::int64_t wanted = len / frameBytes;
        const std::int64_t got = voice->decoder.Read(stream, wanted);
        voice->ended = got < wanted;
        voice->delivered += got;
        filled = static_cast<std::size_t>(got * frameBytes);
    }
    std::memset(stream + filled, 0, static_cast<std::size_t>(len) - filled);
}

SDL_AudioFormat SdlFormat(SampleKind kind) {
    switch (kind) {
    case SampleKind::Int32:
        return AUDIO_S32SYS;
    case SampleKind::Float32:
        return AUDIO_F32SYS;
    default:
        return AUDIO_S16SYS;
    }
}

// A device period of about 20-30 ms: short enough for Stop to be immediate, long enough that
// the callback costs next to nothing.
Uint16 PeriodFrames(int rate) {
    Uint16 frames = 64;
    while (frames < 8192 && frames * 2 <= rate / 43)
        frames = static_cast<Uint16>(frames * 2);
    return frames;
}

} // namespace

SdlSoundOutput::SdlSoundOutput() = default;

SdlSoundOutput::~SdlSoundOutput() {
    CloseDevice();
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundOutput::Initialise() {
    if (!initialised_) {
        // SDL would otherwise take SIGINT and SIGTERM away from the program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return initialised_;
}

int SdlSoundOutput::OutputDeviceCount() {
    if (!Initialise()) return 0;
    const int listed = SDL_GetNumAudioDevices(0);
    if (listed > 0) return listed;
    if (device_ != 0) return 1;
    // Some drivers list nothing yet open a default device.
    SDL_AudioSpec probe{};
    probe.freq = 48000;
    probe.format = AUDIO_S16SYS;
    probe.channels = 2;
    probe.samples = 1024;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &probe, nullptr, 0);
    if (device == 0) return 0;
    SDL_CloseAudioDevice(device);
    return 1;
}

bool SdlSoundOutput::Play(const std::uint8_t* image, std::int64_t size) {
    Stop();
    if (!Initialise()) return false;
    auto voice = std::make_unique<Voice>();
    if (!voice->decoder.Open(image, size)) return false;
    if (!OpenDevice(voice->decoder.Format())) return false;
    SDL_LockAudioDevice(device_);
    voice_ = std::move(voice);
    SDL_UnlockAudioDevice(device_);
    return true;
}

void SdlSoundOutput::Stop() {
    if (device_ == 0) return;
    std::unique_ptr<Voice> stopped;
    SDL_LockAudioDevice(device_);
    stopped = std::move(voice_);
    SDL_UnlockAudioDevice(device_);
    // Once the lock is released the callback no longer sees the voice or its image.
}

bool SdlSoundOutput::OpenDevice(const DecodedFormat& format) {
    // A device that went away (unplugged, sound server restarted) is opened anew.
    if (device_ != 0 && format == deviceFormat_ &&
        SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED)
        return true;
    CloseDevice();
    SDL_AudioSpec wanted{};
    wanted.freq = format.SampleRate;
    wanted.format = SdlFormat(format.Kind);
    wanted.channels = static_cast<Uint8>(format.Channels);
    wanted.samples = PeriodFrames(format.SampleRate);
    wanted.callback = FillBuffer;
    wanted.userdata = &voice_;
    // No changes allowed: SDL converts to whatever the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) return false;
    deviceFormat_ = format;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlSoundOutput::CloseDevice() {
    // Closing waits for the audio thread to finish.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    voice_.reset();
}

std::int64_t SdlSoundOutput::FramesDelivered() {
    if (device_ == 0) return 0;
    SDL_LockAudioDevice(device_);
    const std::int64_t frames = voice_ ? voice_->delivered : 0;
    SDL_UnlockAudioDevice(device_);
    return frames;
}

bool SdlSoundOutput::Playing() {
    if (device_ == 0) return false;
    SDL_LockAudioDevice(device_);
    const bool playing = voice_ && !voice_->ended;
    SDL_UnlockAudioDevice(device_);
    return playing;
}

} // namespace platform

// What the player's process loads on first use (see SoundOutput::Default).
extern "C" __attribute__((visibility("default"))) platform::SoundOutput* project1_sound_output() {
    static platform::SdlSoundOutput output;
    return &output;
}
