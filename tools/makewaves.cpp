// Writes a folder of short sample wave files (generated tones) for a first look at the player.
#include "WaveWriter.h"

#include <filesystem>
#include <string>

// Each tone goes the same way: samples are generated, packed as 16-bit PCM, wrapped in a wave
// header and written under the chosen folder. An empty folder path ends the run with code 2 before
// anything is written.
int main(int argc, char* argv[]) {
    const std::filesystem::path folder = testsupport::OutputFolder(argc, argv);
    if (folder.empty()) return 2;
    struct Sample {
        const char* name;
        double frequency;
        std::uint16_t channels;
    };
    const Sample samples[] = {{"A4 tone.wav", 440.0, 1},
                              {"C5 tone.wav", 523.25, 2},
                              {"E5 tone.wav", 659.25, 2},
                              {"Low hum.WAV", 110.0, 1}};
    for (const Sample& s : samples) {
        // Rate and channel count must match those given to SineTone; a 440 Hz tone made at 44100
        // but labelled 22050 would play at 220 Hz.
        const testsupport::PcmFormat format{1, s.channels, 44100, 16};
        const auto pcm =
            testsupport::Pcm16Bytes(testsupport::SineTone(s.frequency, 1.5, 44100, s.channels));
        testsupport::WriteFile((folder / s.name).string(), testsupport::MakeWave(format, pcm));
    }
    // An existing folder is no error here, so the tool can be run again.
    std::filesystem::create_directories(folder / "More tones");
    const auto pcm = testsupport::Pcm16Bytes(testsupport::SineTone(880.0, 0.5, 22050, 1));
    testsupport::WriteFile((folder / "More tones" / "A5 short.wav").string(),
                           testsupport::MakeWave({1, 1, 22050, 16}, pcm));
    return 0;
}
