// Runs each input of the given files and folders through the fuzz target once more and times it:
// prints the inputs' count, their total time and the slowest few, slowest first.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Collects the files named by the arguments, reads each one whole, passes it once to the fuzz
// target and keeps the time of that call with the path. The times are sorted, summed and printed
// only after the last input. All inputs run one after another in this process, so one that aborts
// ends the replay before any result is printed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

struct Timed {
    double seconds;
    std::string path;
};

double Run(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // The clock starts once the bytes are in memory, so reading the file does not count.
    const auto start = std::chrono::steady_clock::now();
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    std::vector<Timed> runs;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::filesystem::path> inputs;
        if (std::filesystem::is_directory(argv[i])) {
            // Subfolders are not entered: only regular files directly inside the folder are taken.
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.emplace_back(argv[i]);
        }
        for (const auto& input : inputs)
            runs.push_back({Run(input), input.string()});
    }
    std::sort(runs.begin(), runs.end(),
              [](const Timed& a, const Timed& b) { return a.seconds > b.seconds; });
    double total = 0;
    for (const Timed& run : runs)
        total += run.seconds;
    std::printf("%zu inputs, %.3f s in all\n", runs.size(), total);
    // With fewer than five runs all are printed; 0.0123 s shows as 12.300 ms.
    for (std::size_t i = 0; i < std::min<std::size_t>(runs.size(), 5); ++i)
        std::printf("%10.3f ms  %s\n", runs[i].seconds * 1e3, runs[i].path.c_str());
    return 0;
}
