// Play request to the first sample handed to SDL, on an open device and on one released while
// idle, memory while a 1 GiB file plays, and CPU while 10 s play. Runs on SDL's dummy driver
// unless SDL_AUDIODRIVER says otherwise.
#include "BenchFiles.h"
#include "LMDWave.h"
#include "SdlSoundOutput.h"
#include "Service.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include <stdlib.h>
#include <sys/resource.h>

namespace {

using sound::SdlSoundOutput;
constexpr std::int64_t MiB = std::int64_t{1} << 20, GiB = std::int64_t{1} << 30;

// A 16-bit stereo 44.1 kHz image of size bytes in memory (silence after the header).
std::vector<std::uint8_t> Image(std::int64_t size) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size));
    auto header = testsupport::MakeWave({1, 2, 44100, 16}, {});
    testsupport::Patch32(header, 40, static_cast<std::uint32_t>(size - 44));
    std::copy(header.begin(), header.end(), image.begin());
    return image;
}

// Polls without hogging the device lock that the audio thread needs.
void WaitForFirstFrames(SdlSoundOutput& out) {
    while (out.FramesDelivered() == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(20));
}

void WaitForTheRelease() {
    while (SDL_WasInit(SDL_INIT_AUDIO) != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// The player's way to a sound (device count, then play) after the last one stopped: on a device
// still open (release delay 0: no), or once device and audio were released (1: yes), which opens
// them again.
void PlayAfterStop(benchmark::State& state) {
    const auto image = Image(MiB);
    const bool released = state.range(0) != 0;
    SdlSoundOutput out(released ? std::chrono::milliseconds(1) : std::chrono::hours(1));
    out.OutputDeviceCount();
    out.Play(image.data(), static_cast<std::int64_t>(image.size()), {"Project1", "a.wav"});
    for (auto _ : state) {
        state.PauseTiming();
        out.Stop();
        if (released) WaitForTheRelease();
        state.ResumeTiming();
        out.OutputDeviceCount();
        out.Play(image.data(), static_cast<std::int64_t>(image.size()), {"Project1", "a.wav"});
        WaitForFirstFrames(out);
    }
}

// A new device, from the play request on: what the first Play of a session costs.
void ServiceStart(benchmark::State& state) {
    const auto image = Image(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<SdlSoundOutput>();
        out->OutputDeviceCount(); // audio initialised, as by the player's device check
        state.ResumeTiming();
        out->Play(image.data(), static_cast<std::int64_t>(image.size()), {});
        WaitForFirstFrames(*out);
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
}

// A sound of the same format already playing: the new one starts on the next device period.
void ServiceRestart(benchmark::State& state) {
    const auto image = Image(state.range(0));
    SdlSoundOutput out;
    out.Play(image.data(), static_cast<std::int64_t>(image.size()), {});
    for (auto _ : state) {
        out.Play(image.data(), static_cast<std::int64_t>(image.size()), {});
        WaitForFirstFrames(out);
    }
}

// The whole "Play" click on a 1 MiB file: load, check, device count, play, first frames.
void PlayClick(benchmark::State& state) {
    bench::WaveFile file(MiB);
    const bool whilePlaying = state.range(0) != 0;
    auto out = std::make_unique<SdlSoundOutput>();
    auto player = std::make_unique<TLMDWaveComp>(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        if (!whilePlaying) {
            player.reset();
            out = std::make_unique<SdlSoundOutput>();
            out->OutputDeviceCount();
            player = std::make_unique<TLMDWaveComp>(nullptr);
        }
        platform::Service<platform::SoundOutput>::Replace inPlace(*out);
        state.ResumeTiming();
        player->LoadFromFile(file.Path());
        player->Play();
        WaitForFirstFrames(*out);
    }
    player.reset();
}

// The whole "Play" click on a 1 MiB file once the device and audio were released while idle.
void PlayClickAfterRelease(benchmark::State& state) {
    bench::WaveFile file(MiB);
    SdlSoundOutput out(std::chrono::milliseconds(1));
    platform::Service<platform::SoundOutput>::Replace inPlace(out);
    TLMDWaveComp player(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        player.Stop();
        WaitForTheRelease();
        state.ResumeTiming();
        player.LoadFromFile(file.Path());
        player.Play();
        WaitForFirstFrames(out);
    }
}

long PeakRssKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Peak resident memory of the whole process while a 1 GiB file loads and plays.
void PeakRssWhilePlaying(benchmark::State& state) {
    bench::WaveFile file(GiB);
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5"; // restart the peak count
        SdlSoundOutput out;
        platform::Service<platform::SoundOutput>::Replace inPlace(out);
        TLMDWaveComp player(nullptr);
        player.LoadFromFile(file.Path());
        player.Play();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssKiB()) / 1024;
        state.counters["file_MiB"] = static_cast<double>(GiB / MiB);
    }
}

double CpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// User and system time of the process while 10 s of 16-bit stereo 44.1 kHz play, at the volume
// in percent given (100: the samples as decoded, none scaled).
void CpuFor10Seconds(benchmark::State& state) {
    auto image = testsupport::MakeWave(
        {1, 2, 44100, 16}, testsupport::Pcm16Bytes(testsupport::SineTone(441, 10.0, 44100, 2)));
    for (auto _ : state) {
        SdlSoundOutput out;
        out.OutputDeviceCount();
        out.SetVolume(static_cast<double>(state.range(0)) / 100);
        const double before = CpuSeconds();
        out.Play(image.data(), static_cast<std::int64_t>(image.size()), {});
        while (out.Playing())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state.counters["cpu_s"] = CpuSeconds() - before;
    }
}

// Each new device takes up to a period to close, outside the timing: a fixed count keeps the run
// short.
BENCHMARK(ServiceStart)
    ->Arg(MiB)
    ->Arg(GiB)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(ServiceRestart)->Arg(MiB)->Arg(GiB)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PlayClick)
    ->ArgName("while_playing")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
// Each release takes a few device periods (on a sound server up to its latency), outside the
// timing: a small fixed count keeps the run short.
BENCHMARK(PlayAfterStop)
    ->ArgName("released")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(PlayClickAfterRelease)->Iterations(30)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PeakRssWhilePlaying)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CpuFor10Seconds)
    ->Arg(100)
    ->Arg(50)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
