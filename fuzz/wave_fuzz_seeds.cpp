// Writes the fuzzer's seed corpus into a folder: one short file of every encoding, the broken
// headers, the images made to upset chunk parsers, and the wave check's edge cases.
#include "WaveWriter.h"

#include <filesystem>

int main(int argc, char* argv[]) {
    const std::filesystem::path folder = testsupport::OutputFolder(argc, argv);
    if (folder.empty()) return 2;
    auto seeds = testsupport::EveryEncoding();
    for (auto& image : testsupport::CorruptWaves())
        seeds.push_back(std::move(image));
    for (auto& image : testsupport::HostileWaves())
        seeds.push_back(std::move(image));
    const auto header = testsupport::MakeWave({}, {});
    seeds.push_back({"check-33-bytes", {header.begin(), header.begin() + 33}});
    seeds.push_back({"check-fmt-not-first",
                     testsupport::MakeRiff({{"LIST", {}}, {"fmt ", testsupport::FmtBytes({})}})});
    for (const auto& seed : seeds)
        testsupport::WriteFile((folder / (seed.Name + ".wav")).string(), seed.Bytes);
    return 0;
}
