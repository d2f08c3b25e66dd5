// Big wave files for the benchmarks, written under /tmp and removed afterwards.
#pragma once

#include "WaveWriter.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

// A 16-bit stereo 44.1 kHz wave file of about size bytes holding a tone, read once so that it
// sits in the page cache.
class WaveFile {
public:
    explicit WaveFile(std::int64_t size) {
        path_ = "/tmp/p1-bench-" + std::to_string(getpid()) + "-" + std::to_string(size) + ".wav";
        const auto block = testsupport::Pcm16Bytes(testsupport::SineTone(441, 1.0, 44100, 2));
        auto header = testsupport::MakeWave({1, 2, 44100, 16}, {});
        testsupport::Patch32(header, 40, static_cast<std::uint32_t>(size - 44));
        testsupport::Patch32(header, 4, static_cast<std::uint32_t>(size - 8));
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        std::fwrite(header.data(), 1, header.size(), f);
        for (std::int64_t left = size - 44; left > 0;) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, block.size()));
            std::fwrite(block.data(), 1, n, f);
            left -= static_cast<std::int64_t>(n);
        }
        std::fclose(f);
        std::vector<char> sink(1 << 20);
        f = std::fopen(path_.c_str(), "rb");
        while (std::fread(sink.data(), 1, sink.size(), f) > 0) {
        }
        std::fclose(f);
    }
    ~WaveFile() { std::filesystem::remove(path_); }
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace bench
