// Writes the fuzzer's seed corpus into a folder: one short file of every encoding, the broken
// headers, the images made to upset chunk parsers, and the wave check's edge cases.
#include "WaveWriter.h"

#include <filesystem>

int main(int argc, char* argv[]) {
    const std::filesystem::path folder = wavetest::OutputFolder(argc, argv);
    if (folder.empty()) return 2;
    auto seeds = wavetest::EveryEncoding();
    for (auto& image : wavetest::CorruptWaves())
        seeds.push_back(std::move(image));
    for (auto& image : wavetest::HostileWaves())
        seeds.push_back(std::move(image));
    const auto header = wavetest::MakeWave({}, {});
    seeds.push_back({"check-33-bytes", {header.begin(), header.begin() + 33}});
    seeds.push_back({"check-fmt-not-first",
                     wavetest::MakeRiff({{"LIST", {}}, {"fmt ", wavetest::FmtBytes({})}})});
    for (const auto& seed : seeds)
        wavetest::WriteFile((folder / (seed.Name + ".wav")).string(), seed.Bytes);
    return 0;
}
