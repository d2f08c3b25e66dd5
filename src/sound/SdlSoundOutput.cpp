#include "SdlSoundOutput.h"

#include "Utf8.h"
#include "WaveDecoder.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <stdlib.h>
#include <thread>
#include <type_traits>
#include <vector>

namespace sound {

namespace {

using Clock = std::chrono::steady_clock;

// Every SDL audio call but the close of a device no longer in use is made under this lock, and so
// is every change of the service's state. SDL's audio core is one per process, and so is the lock.
std::mutex& SdlLock() {
    static std::mutex lock;
    return lock;
}

struct Voice {
    WaveDecoder decoder;
    std::atomic<std::int64_t> delivered{0};
    std::atomic<bool> ended{false};
};

struct Releaser;

// One open SDL device and what its callback reads.
struct Device {
    SDL_AudioDeviceID id = 0;
    DecodedFormat format;
    std::string stream;           // the name it was opened with
    std::unique_ptr<Voice> voice; // changed only under the service lock and the device lock
    Releaser* releaser = nullptr;
    const std::atomic<float>* volume = nullptr; // the service's, read at each period
};

// What wakes the thread that closes devices. Its lock is taken last and held briefly, never
// while taking another: the audio callback takes it, and closing a device waits for the callback.
struct Releaser {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable closed;
    bool changed = false; // a sound started, ended or was stopped, or audio was initialised
    bool ended = false;   // a sound reached its end, to be told
    bool quit = false;
    std::vector<std::unique_ptr<Device>> replaced; // devices no longer used, to be closed
    std::size_t unclosed = 0;                      // replaced devices not closed yet

    void Notify(bool end = false) {
        {
            std::lock_guard guard(lock);
            changed = true;
            ended = ended || end;
        }
        wake.notify_one();
    }
};

// Scales count samples of type Sample by volume (at most 1, so that none overflows).
template <typename Sample> void Scale(Uint8* samples, std::int64_t count, float volume) {
    auto* sample = reinterpret_cast<Sample*>(samples);
    for (std::int64_t i = 0; i < count; ++i) {
        if constexpr (std::is_floating_point_v<Sample>)
            sample[i] *= volume;
        else
            sample[i] = static_cast<Sample>(std::lround(static_cast<double>(sample[i]) * volume));
    }
}

void ApplyVolume(Uint8* samples, std::int64_t frames, const DecodedFormat& format, float volume) {
    if (volume == 1.0F) return; // the samples as recorded, bit for bit
    const std::int64_t count = frames * format.Channels;
    switch (format.Kind) {
    case SampleKind::Int16:
        return Scale<std::int16_t>(samples, count, volume);
    case SampleKind::Int32:
        return Scale<std::int32_t>(samples, count, volume);
    case SampleKind::Float32:
        return Scale<float>(samples, count, volume);
    }
}

// Runs on SDL's audio thread with the device locked; touches only the device's voice.
void FillBuffer(void* user, Uint8* stream, int len) {
    Device& device = *static_cast<Device*>(user);
    Voice* voice = device.voice.get();
    std::size_t filled = 0;
    if (voice && !voice->ended.load(std::memory_order_relaxed)) {
        const int frameBytes = voice->decoder.Format().FrameBytes();
        const std::int64_t wanted = len / frameBytes;
        const std::int64_t got = voice->decoder.Read(stream, wanted);
        ApplyVolume(stream, got, voice->decoder.Format(),
                    device.volume->load(std::memory_order_relaxed));
        voice->delivered.fetch_add(got, std::memory_order_relaxed);
        filled = static_cast<std::size_t>(got * frameBytes);
        if (got < wanted) {
            voice->ended.store(true, std::memory_order_relaxed);
            device.releaser->Notify(true);
        }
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

// ALSA's library reports every failure on the standard error: with no sound server and no card,
// each play would print a screenful. The service needs only to know that no device opened.
void NoAlsaReport(const char*, int, const char*, int, const char*, ...) {}

// A hint that is unset when there is nothing to say, so that SDL's own default applies.
void SetHint(const char* name, const std::string& value) {
    SDL_SetHint(name, value.empty() ? nullptr : value.c_str());
}

} // namespace

// The service's state, changed only under SdlLock(), and the thread that releases the device.
struct SdlSoundOutput::State {
    explicit State(std::chrono::milliseconds releaseDelay)
        : delay(releaseDelay), thread([this] { Run(); }) {}
    ~State();

    bool Initialise();
    int Count();
    bool Start(const std::uint8_t* image, std::int64_t size, const platform::SoundLabels& labels,
               std::unique_lock<std::mutex>& sdl);
    bool Open(const DecodedFormat& format, const std::string& stream,
              const std::string& application, std::unique_lock<std::mutex>& sdl);
    bool WaitForReplacedClosed(std::unique_lock<std::mutex>& sdl);
    bool Reinitialise(std::unique_lock<std::mutex>& sdl);
    bool Detach();
    void HandOverDevice();
    bool Idle() const;
    void Run();
    void ReleaseIfIdle(std::uint64_t seen);
    void TellEnd();

    const std::chrono::milliseconds delay;
    bool initialised = false;
    std::unique_ptr<Device> device;
    std::uint64_t activity = 0; // counts the plays, stops and initialisations
    bool starting = false;      // a play is under way (it may let the lock go for a while)
    Releaser releaser;
    std::mutex noticeLock; // held while the end notice is called or replaced
    std::function<void()> endNotice;
    std::atomic<float> volume{1.0F};
    std::thread thread; // last: it uses everything above
};

SdlSoundOutput::State::~State() {
    {
        std::lock_guard guard(releaser.lock);
        releaser.quit = true;
    }
    releaser.wake.notify_one();
    thread.join(); // it closes the replaced devices first
    std::lock_guard guard(SdlLock());
    if (device) SDL_CloseAudioDevice(device->id);
    device.reset();
    if (initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundOutput::State::Initialise() {
    if (initialised) return true;
    // SDL would otherwise take SIGINT and SIGTERM away from the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    snd_lib_error_set_handler(NoAlsaReport);
    // SDL's own order tries PulseAudio, then ALSA, whose driver starts whether or not a device
    // will open: PipeWire, further down, is never reached. So the sound servers come first, then
    // SDL's order for the rest. SDL_AUDIODRIVER, when the user set it, overrides the hint.
    for (const char* drivers : {"pulseaudio,pipewire", static_cast<const char*>(nullptr)}) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers);
        initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        const char* chosen = std::getenv("SDL_AUDIODRIVER");
        if (initialised || (chosen && *chosen)) break;
    }
    SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
    return initialised;
}

int SdlSoundOutput::State::Count() {
    if (!Initialise()) return 0;
    const int listed = SDL_GetNumAudioDevices(0);
    if (listed > 0) return listed;
    if (device) return 1;
    // Some drivers list nothing yet open a default device.
    SDL_AudioSpec probe{};
    probe.freq = 48000;
    probe.format = AUDIO_S16SYS;
    probe.channels = 2;
    probe.samples = 1024;
    const SDL_AudioDeviceID opened = SDL_OpenAudioDevice(nullptr, 0, &probe, nullptr, 0);
    if (opened == 0) return 0;
    SDL_CloseAudioDevice(opened);
    return 1;
}

bool SdlSoundOutput::State::Start(const std::uint8_t* image, std::int64_t size,
                                  const platform::SoundLabels& labels,
                                  std::unique_lock<std::mutex>& sdl) {
    Detach();
    const bool held = initialised; // by an earlier call
    if (!Initialise()) return false;
    auto voice = std::make_unique<Voice>();
    if (!voice->decoder.Open(image, size)) return false;
    const std::string stream = platform::ReplacingInvalidUtf8(labels.Stream);
    const std::string application = platform::ReplacingInvalidUtf8(labels.Application);
    const auto open = [&] { return Open(voice->decoder.Format(), stream, application, sdl); };
    // A driver may open every device on a connection it made when audio was initialised (SDL
    // 2.32's pulseaudio driver does, where 2.26's connected for each device): once the sound
    // server restarts, no device opens on it again. Audio initialised anew connects anew.
    if (!open() && !(held && Reinitialise(sdl) && open())) return false;
    SDL_LockAudioDevice(device->id);
    device->voice = std::move(voice);
    SDL_UnlockAudioDevice(device->id);
    return true;
}

bool SdlSoundOutput::State::Open(const DecodedFormat& format, const std::string& stream,
                                 const std::string& application,
                                 std::unique_lock<std::mutex>& sdl) {
    // The device in use plays the sound when it takes its format and has its name (the sound
    // server learns the name only when a device opens). One that went away (unplugged, sound
    // server restarted) is opened anew.
    if (device && device->format == format && device->stream == stream &&
        SDL_GetAudioDeviceStatus(device->id) != SDL_AUDIO_STOPPED)
        return true;
    HandOverDevice();
    // SDL's disk driver writes every device into the same file: the new one empties it, and
    // the old one must not write into it after that.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "disk") == 0 && WaitForReplacedClosed(sdl)) HandOverDevice();
    SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, application);
    SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, stream);
    auto opened = std::make_unique<Device>();
    opened->format = format;
    opened->stream = stream;
    opened->releaser = &releaser;
    opened->volume = &volume;
    SDL_AudioSpec wanted{};
    wanted.freq = format.SampleRate;
    wanted.format = SdlFormat(format.Kind);
    wanted.channels = static_cast<Uint8>(format.Channels);
    wanted.samples = PeriodFrames(format.SampleRate);
    wanted.callback = FillBuffer;
    wanted.userdata = opened.get();
    // No changes allowed: SDL converts to whatever the device takes. Drivers that have one
    // device only (and a busy card) open it once the replaced one is closed.
    opened->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (opened->id == 0 && WaitForReplacedClosed(sdl)) {
        HandOverDevice(); // in case another thread opened one meanwhile
        opened->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    }
    if (opened->id == 0) return false;
    SDL_PauseAudioDevice(opened->id, 0);
    device = std::move(opened);
    return true;
}

// Waits, without the service lock, until every replaced device is closed; false when none was
// left to close.
bool SdlSoundOutput::State::WaitForReplacedClosed(std::unique_lock<std::mutex>& sdl) {
    std::unique_lock lock(releaser.lock);
    if (releaser.unclosed == 0) return false;
    lock.unlock();
    // The releaser may be waiting for the service lock before it gets to closing them.
    sdl.unlock();
    lock.lock();
    releaser.closed.wait(lock, [this] { return releaser.unclosed == 0; });
    lock.unlock();
    sdl.lock();
    return true;
}

// Closes every device and shuts SDL's audio down, then initialises it again; false when it does
// not come back. Shutting down closes the devices still open, so the releaser closes its own first.
bool SdlSoundOutput::State::Reinitialise(std::unique_lock<std::mutex>& sdl) {
    do
        HandOverDevice(); // also one that another thread opened while the lock was let go
    while (WaitForReplacedClosed(sdl));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised = false;
    return Initialise();
}

// Ends the current sound; false when none was playing. Once the device lock is released the
// callback no longer sees the voice or its image.
bool SdlSoundOutput::State::Detach() {
    if (!device || !device->voice) return false;
    std::unique_ptr<Voice> stopped;
    SDL_LockAudioDevice(device->id);
    stopped = std::move(device->voice);
    SDL_UnlockAudioDevice(device->id);
    return true;
}

// Hands the device in use to the releasing thread: closing waits for its audio thread (a few
// periods), which a play should not.
void SdlSoundOutput::State::HandOverDevice() {
    if (!device) return;
    Detach();
    {
        std::lock_guard guard(releaser.lock);
        releaser.replaced.push_back(std::move(device));
        ++releaser.unclosed;
        releaser.changed = true;
    }
    releaser.wake.notify_one();
}

// Audio is held, but nothing plays.
bool SdlSoundOutput::State::Idle() const {
    return initialised && !starting &&
           !(device && device->voice && !device->voice->ended.load(std::memory_order_relaxed));
}

// Closes replaced devices at once, and the device in use and SDL's audio once they have been
// idle for the delay. Waits without a timeout whenever there is nothing to release, so an idle
// player wakes nothing.
void SdlSoundOutput::State::Run() {
    pthread_setname_np(pthread_self(), "p1-sound-idle");
    std::unique_lock lock(releaser.lock);
    bool counting = false; // the delay runs until deadline
    Clock::time_point deadline;
    std::uint64_t seen = 0;
    const auto woken = [this] {
        return releaser.quit || releaser.changed || !releaser.replaced.empty();
    };
    for (;;) {
        if (!releaser.replaced.empty()) {
            auto closing = std::move(releaser.replaced);
            releaser.replaced.clear();
            lock.unlock();
            // Outside every lock: plays and stops go on meanwhile on the device in use.
            for (const auto& old : closing)
                SDL_CloseAudioDevice(old->id);
            lock.lock();
            releaser.unclosed -= closing.size();
            releaser.closed.notify_all();
        } else if (releaser.quit) {
            return;
        } else if (releaser.ended) {
            releaser.ended = false;
            lock.unlock();
            TellEnd();
            lock.lock();
        } else if (releaser.changed) {
            releaser.changed = false;
            lock.unlock();
            {
                std::lock_guard guard(SdlLock());
                seen = activity;
                counting = Idle();
                deadline = Clock::now() + delay;
            }
            lock.lock();
        } else if (!counting) {
            releaser.wake.wait(lock, woken);
        } else if (!releaser.wake.wait_until(lock, deadline, woken)) {
            counting = false;
            lock.unlock();
            ReleaseIfIdle(seen);
            lock.lock();
        }
    }
}

void SdlSoundOutput::State::ReleaseIfIdle(std::uint64_t seen) {
    std::unique_ptr<Device> closing;
    {
        std::lock_guard guard(SdlLock());
        // Whatever happened since the delay began has woken the releaser again, to look anew.
        if (activity != seen || !Idle()) return;
        {
            std::lock_guard replacedGuard(releaser.lock);
            if (releaser.unclosed != 0) return;
        }
        // Not under the releaser's lock, which the callback takes. An ended sound's decoder goes
        // now, while its image is sure to be there.
        Detach();
        closing = std::move(device);
        if (closing) {
            std::lock_guard replacedGuard(releaser.lock);
            ++releaser.unclosed;
        }
    }
    if (closing) {
        // Outside every lock, like a replaced device: a play meanwhile opens a new one.
        SDL_CloseAudioDevice(closing->id);
        std::lock_guard guard(releaser.lock);
        --releaser.unclosed;
        releaser.closed.notify_all();
    }
    std::lock_guard guard(SdlLock());
    if (activity != seen || !Idle()) return;
    // SDL's audio goes too: its drivers keep threads that wake (ALSA's device watch polls, the
    // sound server's connection keeps a main loop).
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised = false;
}

// Outside every other lock: whoever is told may ask the service at once.
void SdlSoundOutput::State::TellEnd() {
    std::lock_guard guard(noticeLock);
    if (endNotice) endNotice();
}

SdlSoundOutput::SdlSoundOutput(std::chrono::milliseconds releaseDelay)
    : state_(std::make_unique<State>(releaseDelay)) {}

SdlSoundOutput::~SdlSoundOutput() = default;

int SdlSoundOutput::OutputDeviceCount() {
    int count = 0;
    bool initialised = false;
    {
        std::lock_guard guard(SdlLock());
        const bool before = state_->initialised;
        count = state_->Count();
        initialised = !before && state_->initialised;
        state_->activity += initialised;
    }
    // Audio initialised without a sound is released after the delay too.
    if (initialised) state_->releaser.Notify();
    return count;
}

bool SdlSoundOutput::Play(const std::uint8_t* image, std::int64_t size,
                          const platform::SoundLabels& labels) {
    bool playing = false;
    {
        std::unique_lock sdl(SdlLock());
        // Not idle meanwhile: the lock may be let go while a replaced device closes.
        ++state_->activity;
        state_->starting = true;
        try {
            playing = state_->Start(image, size, labels, sdl);
        } catch (...) {
            state_->starting = false;
            throw;
        }
        state_->starting = false;
    }
    state_->releaser.Notify();
    return playing;
}

void SdlSoundOutput::Stop() {
    bool stopped = false;
    {
        std::lock_guard guard(SdlLock());
        stopped = state_->Detach();
        state_->activity += stopped;
    }
    if (stopped) state_->releaser.Notify();
}

void SdlSoundOutput::SetVolume(double volume) {
    state_->volume.store(static_cast<float>(std::clamp(volume, 0.0, 1.0)),
                         std::memory_order_relaxed);
}

void SdlSoundOutput::SetEndNotice(std::function<void()> notice) {
    std::lock_guard guard(state_->noticeLock);
    state_->endNotice = std::move(notice);
}

std::int64_t SdlSoundOutput::FramesDelivered() {
    std::lock_guard guard(SdlLock());
    const Device* device = state_->device.get();
    return device && device->voice ? device->voice->delivered.load(std::memory_order_relaxed) : 0;
}

bool SdlSoundOutput::Playing() {
    std::lock_guard guard(SdlLock());
    const Device* device = state_->device.get();
    return device && device->voice && !device->voice->ended.load(std::memory_order_relaxed);
}

} // namespace sound

// What the player's process loads on first use (see SoundOutput::Default).
extern "C" __attribute__((visibility("default"))) platform::SoundOutput* project1_sound_output() {
    static sound::SdlSoundOutput output;
    return &output;
}
