#include "FakeSoundOutput.h"
#include "ScratchDir.h"
#include "Service.h"
#include "Unit1.h"
#include "WaveWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct RecordingHost : TApplicationHost {
    std::vector<std::string> boxes;
    TScreenMetrics Screen() override { return {}; }
    void Run(TForm&) override {}
    void ShowErrorBox(const std::string&, const std::string& text) override {
        boxes.push_back(text);
    }
};

class PlaybackCommands : public testing::Test {
protected:
    void SetUp() override {
        wavetest::WriteFile(dir / "a.wav", wave);
        ASSERT_EQ(chdir(dir.Path().c_str()), 0);
        app.CreateForm(Form1);
    }
    void TearDown() override { (void)chdir("/"); }
    void Click(TButton* button) {
        app.Dispatch([&] { button->Click(); });
    }
    const std::vector<std::uint8_t> wave = wavetest::MakeWave({}, {1, 2, 3, 4});
    wavetest::ScratchDir dir;
    wavetest::FakeSoundOutput sound;
    platform::Service<platform::SoundOutput>::Replace soundInPlace{sound};
    RecordingHost host;
    TApplication app{host, "/bin/Project1"};
};

TEST_F(PlaybackCommands, PlayCommandsWithoutASelectionReportTheListIndexError) {
    Click(Form1->Button1);
    Click(Form1->Button4);
    EXPECT_EQ(host.boxes, std::vector<std::string>(2, "List index out of bounds (-1)"));
    EXPECT_TRUE(sound.calls.empty());
}

TEST_F(PlaybackCommands, PlayLoadsAndPlaysTheSelectedEntryAndStopStops) {
    Form1->FileListBox1->Items().Assign({"missing.wav", "a.wav"});
    Form1->FileListBox1->SetItemIndex(1);
    Click(Form1->Button1);
    Form1->ListBox1->Items().Put(0, dir / "a.wav");
    Form1->ListBox1->SetItemIndex(0);
    Click(Form1->Button4);
    Click(Form1->Button2);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"play", "stop", "play", "stop"}));
    EXPECT_EQ(sound.playedFirst, std::vector<std::uint8_t>(wave.begin(), wave.begin() + 16));
}

TEST_F(PlaybackCommands, AFileThatCannotBeOpenedIsReportedAndTheSoundGoesOn) {
    Form1->FileListBox1->Items().Assign({"missing.wav", "a.wav"});
    Form1->FileListBox1->SetItemIndex(1);
    Click(Form1->Button1);
    Form1->FileListBox1->SetItemIndex(0);
    Click(Form1->Button1);
    EXPECT_EQ(host.boxes, std::vector<std::string>{"Cannot open file missing.wav."});
    EXPECT_EQ(sound.calls, std::vector<std::string>{"play"});
    EXPECT_NE(sound.playing, nullptr);
}

} // namespace
