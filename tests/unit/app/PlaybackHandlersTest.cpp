/*
 * Drives the form's play and stop buttons through a headless program and checks the error boxes
 * and the sound calls they cause. The fixture writes a small wave file into a temporary tree and
 * then starts the program there, so a bare file name resolves. Each test sets a selection, clicks,
 * and reads what the recording host and sound service collected.
 */
#include "HeadlessForm.h"
#include "TempTree.h"
#include "WaveWriter.h"

#include <gtest/gtest.h>

namespace {

class PlaybackCommands : public testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteFile(dir.Path("a.wav"), wave);
        ASSERT_NO_FATAL_FAILURE(program.Start(dir.Root()));
    }
    const std::vector<std::uint8_t> wave = testsupport::MakeWave({}, {1, 2, 3, 4});
    testsupport::TempTree dir;
    testsupport::HeadlessForm program;
};

TEST_F(PlaybackCommands, PlayCommandsWithoutASelectionReportTheListIndexError) {
    program.Click(Form1->Button1);
    program.Click(Form1->Button4);
    // Both lists start unselected at index -1, so each of the two clicks adds one identical box.
    EXPECT_EQ(program.host.boxes, std::vector<std::string>(2, "List index out of bounds (-1)"));
    EXPECT_TRUE(program.sound.calls.empty());
}

TEST_F(PlaybackCommands, PlayLoadsAndPlaysTheSelectedEntryAndStopStops) {
    Form1->FileListBox1->Items().Assign({"missing.wav", "a.wav"});
    Form1->FileListBox1->SetItemIndex(1);
    program.Click(Form1->Button1);
    Form1->ListBox1->Items().Put(0, dir.Path("a.wav"));
    Form1->ListBox1->SetItemIndex(0);
    program.Click(Form1->Button4);
    program.Click(Form1->Button2);
    EXPECT_TRUE(program.host.boxes.empty());
    // Button1 gives the first "play"; Button4 stops that sound before its own "play"; Button2 adds
    // the last "stop".
    EXPECT_EQ(program.sound.calls, (std::vector<std::string>{"play", "stop", "play", "stop"}));
    EXPECT_EQ(program.sound.playedFirst,
              std::vector<std::uint8_t>(wave.begin(), wave.begin() + 16));
}

TEST_F(PlaybackCommands, AFileThatCannotBeOpenedIsReportedAndTheSoundGoesOn) {
    Form1->FileListBox1->Items().Assign({"missing.wav", "a.wav"});
    Form1->FileListBox1->SetItemIndex(1);
    program.Click(Form1->Button1);
    // The failed load must come before any stop, so the calls stay at one "play".
    Form1->FileListBox1->SetItemIndex(0);
    program.Click(Form1->Button1);
    EXPECT_EQ(program.host.boxes, std::vector<std::string>{"Cannot open file missing.wav."});
    EXPECT_EQ(program.sound.calls, std::vector<std::string>{"play"});
    EXPECT_NE(program.sound.playing, nullptr);
}

} // namespace
