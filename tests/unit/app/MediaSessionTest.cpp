// The desktop's media commands run as clicks on the window's Play and Stop, and what the desktop
// is shown of the player follows its sound.
#include "MediaSession.h"
#include "HeadlessForm.h"
#include "TempTree.h"
#include "WaveWriter.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

using Command = MediaSession::Command;
using Strings = std::vector<std::string>;

// 8000 frames a second, 4 frames: half a millisecond.
const std::vector<std::uint8_t> ShortWave =
    testsupport::MakeWave({1, 1, 8000, 16}, {1, 2, 3, 4, 5, 6, 7, 8});

// SetUp doubles as a restart: tests with several cases call it again for each one, so it has to
// clear whatever the round before left behind.
class MediaCommands : public testing::Test {
protected:
    // Starts the program anew, with a session of its own.
    void SetUp() override {
        // The session was built on the old window's buttons and wave component, so it goes before
        // Start replaces that window.
        session.reset();
        announced.clear();
        program.host.boxes.clear();
        for (const char* name : {"a.wav", "b.wav"})
            testsupport::WriteFile(dir.Path(name), ShortWave);
        // A fatal failure in a called function only returns from that function. This macro passes
        // it on, so no session is built on a window that failed to start.
        ASSERT_NO_FATAL_FAILURE(program.Start(dir.Root()));
        session.emplace(program.Application(), *Form1->Button1, *Form1->Button2,
                        *Form1->LMDWaveComp1);
        // Keeps the new state of each announcement; the previous one is not needed by the tests.
        session->OnChange = [this](const MediaSession::State&, const MediaSession::State& now) {
            announced.push_back(now);
        };
    }
    // Chooses a file in the file list and plays it with the window's Play.
    void PlayFile(const std::string& name) {
        program.Select(*Form1->FileListBox1, testsupport::IndexOf(*Form1->FileListBox1, name));
        program.Click(Form1->Button1);
    }

    // Destruction runs from the bottom up: the session ends before the program it is attached to,
    // and the folder outlives both.
    testsupport::TempTree dir;
    testsupport::HeadlessForm program;
    std::optional<MediaSession> session;
    std::vector<MediaSession::State> announced;
};

TEST_F(MediaCommands, EachCommandClicksPlayOrStopAsTheSoundIsWhenItRuns) {
    // The situation the command meets. EndedByItself differs from Chosen in that a sound was
    // played and ran out without a click on Stop.
    enum class Before { NothingChosen, Chosen, Playing, EndedByItself };
    struct Case {
        const char* what;
        Before before;
        Command command;
        Strings calls; // of the sound service, from the command on
        Strings boxes;
        bool playingAfter;
    };
    // The -1 in the message is the list's index when nothing is selected: Play's own error,
    // reached here through the command.
    const Strings none, indexError = {"List index out of bounds (-1)"};
    // PlayPause is decided by whether a sound is playing. After a sound has ended by itself it
    // therefore plays, and the service still gets "stop" before "play", as when Play interrupts a
    // sound.
    const Case cases[] = {
        {"Play plays the chosen file", Before::Chosen, Command::Play, {"play"}, none, true},
        {"Play while playing plays it again",
         Before::Playing,
         Command::Play,
         {"stop", "play"},
         none,
         true},
        {"Play with nothing chosen is Play's error", Before::NothingChosen, Command::Play, none,
         indexError, false},
        {"PlayPause plays when silent", Before::Chosen, Command::PlayPause, {"play"}, none, true},
        {"PlayPause stops a sound", Before::Playing, Command::PlayPause, {"stop"}, none, false},
        {"PlayPause plays again after the end",
         Before::EndedByItself,
         Command::PlayPause,
         {"stop", "play"},
         none,
         true},
        {"PlayPause with nothing chosen is Play's error", Before::NothingChosen, Command::PlayPause,
         none, indexError, false},
        {"Pause stops", Before::Playing, Command::Pause, {"stop"}, none, false},
        {"Stop stops", Before::Playing, Command::Stop, {"stop"}, none, false},
        {"Stop when silent is Stop's click", Before::Chosen, Command::Stop, {"stop"}, none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetUp());
        if (c.before != Before::NothingChosen)
            program.Select(*Form1->FileListBox1,
                           testsupport::IndexOf(*Form1->FileListBox1, "a.wav"));
        if (c.before == Before::Playing || c.before == Before::EndedByItself)
            program.Click(Form1->Button1);
        if (c.before == Before::EndedByItself) program.sound.End();
        // Drops the calls made while preparing the case, so that only the command's own are
        // compared.
        program.sound.calls.clear();
        // Run returns true when the command is taken, even if the resulting click ends in an error
        // box.
        EXPECT_TRUE(session->Run(c.command));
        EXPECT_EQ(program.sound.calls, c.calls);
        EXPECT_EQ(program.host.boxes, c.boxes);
        EXPECT_EQ(session->Now().Playing, c.playingAfter);
    }
}

TEST_F(MediaCommands, WhileAnErrorBoxIsShownEveryCommandIsRefusedAndNothingIsKept) {
    std::vector<bool> taken;
    bool shown = false; // only the first box: commands taken by mistake would open more
    program.host.whileBoxShown = [&] {
        // exchange returns the old value and sets the flag: the first box sees false and goes on,
        // any later one sees true and leaves.
        if (std::exchange(shown, true)) return;
        EXPECT_FALSE(session->Accepts());
        for (const Command command :
             {Command::Play, Command::Pause, Command::PlayPause, Command::Stop})
            taken.push_back(session->Run(command));
    };
    EXPECT_TRUE(session->Run(Command::Play)); // nothing chosen: the box opens
    // The callback refers to locals of this test, so it is removed before they go out of scope.
    program.host.whileBoxShown = nullptr;
    EXPECT_EQ(taken, std::vector<bool>(4, false));
    EXPECT_EQ(program.host.boxes, Strings{"List index out of bounds (-1)"});
    // A refused command must not be made up for once the box has closed, so no sound call may
    // appear here either.
    EXPECT_TRUE(program.sound.calls.empty());
    EXPECT_TRUE(session->Accepts());
}

TEST_F(MediaCommands, ACommandDuringAHandlerRunsAfterItAndDecidesThen) {
    program.Select(*Form1->FileListBox1, 0);
    program.Dispatch([&] {
        // True means only that the command was accepted; the empty call list on the next line
        // shows that it waits for the running handler to finish.
        EXPECT_TRUE(session->Run(Command::PlayPause));
        EXPECT_TRUE(program.sound.calls.empty());
        // Starts the sound after PlayPause was requested. Had the command been decided at the
        // request, with no sound yet, it would have meant "play"; decided afterwards, it means
        // "stop".
        Form1->Button1->Click();
    });
    // When it ran, the handler before it had started the sound: it stopped it.
    EXPECT_EQ(program.sound.calls, (Strings{"play", "stop"}));
}

TEST_F(MediaCommands, EveryChangeIsAnnouncedOnceFromTheLoopAndTheSoundKeepsItsId) {
    // Turns the announcements since the last call into short texts and empties the list, so each
    // step is compared with its own announcements only.
    const auto status = [this] {
        Strings shown;
        for (const auto& state : announced)
            shown.push_back((state.Playing ? "playing " : "stopped ") +
                            (state.Loaded ? state.Loaded->Title + " " + state.Loaded->Id
                                          : std::string("nothing")));
        announced.clear();
        return shown;
    };
    EXPECT_EQ(session->Now(), MediaSession::State{});
    // The number at the end of the id grows when another sound is loaded, so a.wav gets 1, b.wav
    // 2, and a.wav after it 3. Replaying the loaded sound keeps the id, and its stop and start
    // within one turn of the loop leave no change to announce.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"playing a.wav /project1/track/1", [&] { PlayFile("a.wav"); }},
        {"", [&] { PlayFile("a.wav"); }}, // the same sound again, at once
        {"stopped a.wav /project1/track/1", [&] { program.sound.End(); }},
        {"playing b.wav /project1/track/2", [&] { PlayFile("b.wav"); }},
        {"playing a.wav /project1/track/3", [&] { PlayFile("a.wav"); }},
        {"stopped a.wav /project1/track/3", [&] { program.Click(Form1->Button2); }},
        {"", [&] { program.Click(Form1->Button2); }},
    };
    for (const auto& [expected, step] : steps) {
        SCOPED_TRACE(expected);
        step();
        EXPECT_TRUE(announced.empty()) << "announced before the loop's turn";
        // Announcements are posted, not made on the spot; running the posted work stands in for
        // the loop's turn.
        program.host.RunPosted();
        // An empty expected text means that no announcement at all may come, not one with empty
        // text.
        EXPECT_EQ(status(), *expected ? Strings{expected} : Strings{});
    }
    EXPECT_EQ(session->Position(), 0);
}

TEST_F(MediaCommands, TheLoadedSoundIsShownByItsFullPathTitleAndLength) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        const char* url; // after the folder's own URI
        std::int64_t length;
    };
    // Lengths are in microseconds. ShortWave has 4 frames at 8000 a second, which gives 500; the
    // stereo file has 44100 * 4 bytes at 4 bytes a frame, so 44100 frames and 1000000.
    const Case cases[] = {
        {"a.wav", ShortWave, "/a.wav", 500},
        {"one second.wav",
         testsupport::MakeWave({1, 2, 44100, 16}, std::vector<std::uint8_t>(44100 * 4)),
         "/one%20second.wav", 1000000},
        {"Мой #1?.wav", ShortWave, "/%D0%9C%D0%BE%D0%B9%20%231%3F.wav", 500},
        {"caf\xE9 100%.wav", ShortWave, "/caf%E9%20100%25.wav", 500},
        // It passes the wave check, but its frames cannot be told.
        {"odd.wav",
         testsupport::MakeRiff({{"fmt ", std::vector<std::uint8_t>(16)}, {"data", {1, 2}}}),
         "/odd.wav", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(dir.Path(c.name), c.image);
        // The same file is played from the file list and from the playlist, and the session must
        // describe it alike both times.
        for (const bool fromPlaylist : {false, true}) {
            // Runs after the image was written, so the new window's file list already contains it.
            ASSERT_NO_FATAL_FAILURE(SetUp());
            if (fromPlaylist) {
                Form1->ListBox1->Items().Put(0, dir.Path(c.name));
                program.Select(*Form1->ListBox1, 0);
                program.Click(Form1->Button4);
            } else {
                PlayFile(c.name);
            }
            const auto& loaded = session->Now().Loaded;
            ASSERT_TRUE(loaded);
            // The temporary folder's name varies, so its part of the address comes from FileUri
            // itself, and the table fixes only the encoded file name.
            EXPECT_EQ(loaded->Url, FileUri(dir.Root()) + c.url);
            // The title is the raw file name, extension included, even where its bytes are not
            // valid UTF-8.
            EXPECT_EQ(loaded->Title, c.name);
            EXPECT_EQ(loaded->Length, c.length);
        }
    }
}

TEST(FileUri, KeepsUnreservedBytesAndSeparatorsAndEncodesEveryOther) {
    // Encoding works byte by byte: a two-byte Cyrillic letter becomes two escapes, and FF and 01
    // are escaped like any other. A percent sign is itself encoded, so "%41" in a name becomes
    // "%2541" and cannot be mistaken for an "A".
    const std::pair<const char*, const char*> cases[] = {
        {"/", "file:///"},
        {"/home/u/A-Z_a.z~09.wav", "file:///home/u/A-Z_a.z~09.wav"},
        {"/a b/c+d&e=f", "file:///a%20b/c%2Bd%26e%3Df"},
        {"/%41#?:@!$'()*,;[]", "file:///%2541%23%3F%3A%40%21%24%27%28%29%2A%2C%3B%5B%5D"},
        {"/\xD0\xAF\xFF\x01", "file:///%D0%AF%FF%01"},
    };
    for (const auto& [path, uri] : cases)
        EXPECT_EQ(FileUri(path), uri) << path;
}

} // namespace
