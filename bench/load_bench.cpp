// Load of a 1 GiB wave file against the fastest plain way to read a file into fresh memory.
#include "BenchFiles.h"
#include "LMDWave.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t GiB = std::int64_t{1} << 30;
// Set by main before the benchmarks run. It points at a local of main, so it is valid only until
// main returns.
bench::WaveFile* file = nullptr;

// Fresh anonymous memory, huge pages, every page present, then one read() pass.
void HugePagesPopulatedRead(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = open(file->Path().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        fstat(fd, &st);
        const auto size = static_cast<std::size_t>(st.st_size);
        const std::size_t huge = std::size_t{2} << 20;
        auto* map = static_cast<char*>(
            mmap(nullptr, size + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // Rounds map up to the next 2 MiB boundary, for which the mapping has 2 MiB to spare. With
        // map 1 MiB past a boundary, the inner remainder is 1 MiB and 1 MiB is added; the outer
        // remainder turns a full 2 MiB into 0 when map is already aligned.
        char* memory = map + (huge - reinterpret_cast<std::uintptr_t>(map) % huge) % huge;
        madvise(memory, size, MADV_HUGEPAGE);
        // Faults every page in before the read. It has to follow the huge page advice, which
        // affects only pages not yet present.
        madvise(memory, size, MADV_POPULATE_WRITE);
        // read() may return fewer bytes than asked for, so each turn continues at done.
        for (std::size_t done = 0; done < size;)
            done += static_cast<std::size_t>(read(fd, memory + done, size - done));
        close(fd);
        benchmark::DoNotOptimize(memory[size - 1]);
        state.PauseTiming();
        // Unmaps from map, not from the aligned memory, and with the spare 2 MiB included.
        munmap(map, size + huge);
        state.ResumeTiming();
    }
}

// For reference: 4 KiB pages populated by mmap itself.
void MapPopulateRead(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = open(file->Path().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        fstat(fd, &st);
        const auto size = static_cast<std::size_t>(st.st_size);
        auto* memory = static_cast<char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0));
        for (std::size_t done = 0; done < size;)
            done += static_cast<std::size_t>(read(fd, memory + done, size - done));
        close(fd);
        benchmark::DoNotOptimize(memory[size - 1]);
        state.PauseTiming();
        munmap(memory, size);
        state.ResumeTiming();
    }
}

// The wave player's load: open, size, fresh image, one read, the check, close.
void LoadFromFile(benchmark::State& state) {
    for (auto _ : state) {
        // A new player each time, so that no load finds an image left by the one before; its
        // deletion stays untimed.
        auto* player = new TLMDWaveComp(nullptr);
        player->LoadFromFile(file->Path());
        benchmark::DoNotOptimize(player->Wave().Data());
        state.PauseTiming();
        delete player;
        state.ResumeTiming();
    }
}

BENCHMARK(HugePagesPopulatedRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(LoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(MapPopulateRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::WaveFile wave(GiB);
    // wave must outlive the run below, since its destructor deletes the file that each benchmark
    // opens by path.
    file = &wave;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
