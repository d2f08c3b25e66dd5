// CPU time and wake-ups of the process while it is idle after a sound: for a while after the
// sound ended, with the device still held, and for 10 s once it was released. Per thread, from
// /proc/self/task/*/stat (utime + stime) and /proc/self/task/*/status (voluntary and
// nonvoluntary context switches), both scaled to 10 s.
// usage: bench_idle [SECONDS_OF_SOUND]; plays through SDL's dummy driver unless SDL_AUDIODRIVER
// says otherwise, as the player does: an application titled "Project1" owning the wave player.
#include "BenchFiles.h"
#include "Forms.h"
#include "LMDWave.h"
#include "SdlSoundOutput.h"
#include "Service.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <stdlib.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct ThreadUse {
    std::string name;
    double cpuSeconds = 0; // utime + stime, in clock ticks
    double runSeconds = 0; // time on a CPU as the scheduler counts it, to the nanosecond
    long wakeups = 0;
};

std::map<int, ThreadUse> Threads() {
    std::map<int, ThreadUse> threads;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ThreadUse use;
        std::ifstream statFile(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), {});
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        use.name = stat.substr(open + 1, close - open - 1);
        // After the name: state is field 3, utime field 14, stime field 15.
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; fields >> field && i <= 15; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        use.cpuSeconds = static_cast<double>(utime + stime) / tick;
        std::ifstream schedstat(task.path() / "schedstat");
        long long runNanoseconds = 0;
        schedstat >> runNanoseconds;
        use.runSeconds = static_cast<double>(runNanoseconds) / 1e9;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos)
                use.wakeups += std::stol(line.substr(line.find(':') + 1));
        threads[std::stoi(task.path().filename().string())] = use;
    }
    return threads;
}

// What the threads other than the calling one used while it slept for the window.
void Report(const char* what, std::chrono::milliseconds window) {
    const auto before = Threads();
    std::this_thread::sleep_for(window);
    const auto after = Threads();
    const double scale = 10000.0 / static_cast<double>(window.count());
    const int self = static_cast<int>(gettid());
    double cpu = 0, run = 0;
    long wakeups = 0;
    std::printf("%s (%.1f s measured, per 10 s):\n", what,
                static_cast<double>(window.count()) / 1000);
    for (const auto& [tid, use] : after) {
        const auto was = before.find(tid);
        if (tid == self || was == before.end()) continue;
        const double threadCpu = (use.cpuSeconds - was->second.cpuSeconds) * scale;
        const double threadRun = (use.runSeconds - was->second.runSeconds) * scale;
        const double threadWakeups = static_cast<double>(use.wakeups - was->second.wakeups) * scale;
        std::printf("  %-16s cpu %.3f s (on a CPU %.6f s), wake-ups %.0f\n", use.name.c_str(),
                    threadCpu, threadRun, threadWakeups);
        cpu += threadCpu;
        run += threadRun;
        wakeups += use.wakeups - was->second.wakeups;
    }
    std::printf("  all but the main: cpu %.3f s (on a CPU %.6f s), wake-ups %.0f; audio %s\n", cpu,
                run, static_cast<double>(wakeups) * scale,
                SDL_WasInit(SDL_INIT_AUDIO) ? "initialised" : "shut down");
}

struct NoWindows final : TApplicationHost {
    TScreenMetrics Screen() override { return {}; }
    void Run(TForm&, const std::function<void()>&) override {}
    void ShowErrorBox(const std::string&, const std::string&) override {}
};

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    const auto frames = static_cast<std::int64_t>(seconds * 44100);
    bench::WaveFile file(44 + frames * 4);

    NoWindows host;
    TApplication application(host, "/usr/bin/Project1");
    sound::SdlSoundOutput out;
    platform::Service<platform::SoundOutput>::Replace inPlace(out);
    auto* player = new TLMDWaveComp(&application);
    player->LoadFromFile(file.Path());
    if (!player->Play()) {
        std::fprintf(stderr, "nothing plays on driver %s\n", getenv("SDL_AUDIODRIVER"));
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    while (out.Playing())
        std::this_thread::sleep_for(10ms);
    std::printf("played %.2f s on %s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
    Report("idle, device still held", 2500ms);
    while (SDL_WasInit(SDL_INIT_AUDIO) != 0)
        std::this_thread::sleep_for(10ms);
    Report("idle, released", 10s);
    return 0;
}
