// Reading a folder of 100,000 wave files and 1,000 others into the file list, against the
// plain way to list it: readdir with the entry type, a case-insensitive match and a sort.
#include "FileCtrl.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <map>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folder;

// Names of many shapes and letter cases, so that sorting has real work to do.
void MakeFolder() {
    char pattern[] = "/tmp/p1-filelist-bench-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    folder = pattern;
    const char* words[] = {"Track", "song", "LIVE", "Intro", "mix", "Demo", "take", "Outro"};
    const char* extensions[] = {".wav", ".WAV", ".Wav"};
    const auto touch = [](const std::string& path) {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) std::abort();
        ::close(fd);
    };
    for (unsigned i = 0; i < 100000; ++i) {
        const unsigned h = i * 2654435761u;
        touch(folder + "/" + words[h % 8] + " " + std::to_string(h % 1000003) + " " +
              std::to_string(i) + extensions[i % 3]);
    }
    for (unsigned i = 0; i < 1000; ++i)
        touch(folder + "/cover " + std::to_string(i) + (i % 2 ? ".jpg" : ".txt"));
}

std::vector<std::string> BaselineList(const std::string& dir, const char* mask) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.' || ::fnmatch(mask, e->d_name, FNM_CASEFOLD) != 0) continue;
        unsigned char type = e->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            type =
                ::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode) ? DT_REG : 0;
        }
        if (type == DT_REG) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

void Baseline(benchmark::State& state) {
    for (auto _ : state) {
        auto names = BaselineList(folder, "*.wav");
        benchmark::DoNotOptimize(names.data());
        if (names.size() != 100000) state.SkipWithError("wrong count");
    }
}
BENCHMARK(Baseline)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void FileListReading(benchmark::State& state) {
    TFileListBox list(nullptr);
    list.SetDirectory(folder);
    list.CreateWnd();
    // Each change of the mask reads the folder again; both masks match the same files.
    const char* masks[] = {"*.WAV", "*.wav"};
    int n = 0;
    for (auto _ : state) {
        list.SetMask(masks[n++ % 2]);
        if (list.Items().Count() != 100000) state.SkipWithError("wrong count");
    }
}
BENCHMARK(FileListReading)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Prints the usual table, then the file list's median time as a multiple of the baseline's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times_[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                             static_cast<double>(run.iterations));
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double base = Median("Baseline"), list = Median("FileListReading");
        if (base > 0 && list > 0)
            std::printf(
                "file list / baseline (medians): %.2fx (%.2f us vs %.2f us per wave file)\n",
                list / base, list * 1e6 / 100000, base * 1e6 / 100000);
    }

private:
    double Median(const std::string& name) {
        auto& t = times_[name];
        if (t.empty()) return 0;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }
    std::map<std::string, std::vector<double>> times_;
};

} // namespace

int main(int argc, char** argv) {
    // Repeated and interleaved by default, so that neither side gains from running first;
    // flags given on the command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=7";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions, interleaving});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    MakeFolder();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::remove_all(folder);
    return 0;
}
