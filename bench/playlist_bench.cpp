// The playlist's add command at 100,000 entries, with its Qt view attached (offscreen), against
// filling a plain std::vector<std::string> with the same texts.
#include "FormWindow.h"
#include "QtHost.h"
#include "Unit1.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int Entries = 100000;

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < Entries; ++i)
        names.push_back("track " + std::to_string(100000 + i) + ".wav");
    return names;
}

qtui::QtHost* host = nullptr;

void BM_VectorOfStrings(benchmark::State& state) {
    const auto names = Names();
    const std::string directory = "/home/user/Music/Some album";
    for (auto _ : state) {
        std::vector<std::string> list;
        for (const auto& name : names)
            list.push_back(directory + "/" + name);
        benchmark::DoNotOptimize(list.data());
    }
}

// mode 0: a click into an empty playlist; mode 1: a click that overwrites 100,000 entries.
void BM_AddClick(benchmark::State& state) {
    TApplication app(*host, "/bin/Project1");
    host->Attach(app);
    app.CreateForm(Form1);
    auto window = host->CreateWindow(*Form1);
    window->show();
    QApplication::processEvents();
    Form1->FileListBox1->Items().Assign(Names());
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0) == 0) Form1->ListBox1->Items().Clear();
        AddIndex = 0;
        state.ResumeTiming();
        Form1->Button5->Click();
        QApplication::processEvents();
    }
}

BENCHMARK(BM_VectorOfStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddClick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qtui::QtHost qt(argv[0]);
    host = &qt;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
