// The desktop's media commands run as clicks on the window's Play and Stop, only where they would
// play or stop, and what the desktop is shown of the player follows its sound and its file list.
#include "MediaSession.h"
#include "HeadlessForm.h"
#include "TempTree.h"
#include "WaveWriter.h"

#include <gtest/gtest.h>
#include <limits>
#include <utility>

namespace {

using Command = MediaSession::Command;
using Strings = std::vector<std::string>;

// 8000 frames a second, 4 frames: half a millisecond.
const std::vector<std::uint8_t> ShortWave =
    testsupport::MakeWave({1, 1, 8000, 16}, {1, 2, 3, 4, 5, 6, 7, 8});

// Puts a MediaSession on the controls of a headless window over a small tree of wave files, so
// that a test can send it commands and compare the calls the sound service got, the error boxes
// shown and the states announced. Tests that go through a table call SetUp again for each case, so
// SetUp has to clear what the case before left behind.
class MediaCommands : public testing::Test {
protected:
    // Starts the program anew, with a session of its own.
    void SetUp() override {
        // The session of the round before was built on that window's controls, so it goes before
        // Start makes the window anew.
        session.reset();
        announced.clear();
        program.host.boxes.clear();
        dir.Dir("sub");
        // The tree outlives the rounds, and the file list is filled at the start: a file that a
        // test writes before calling SetUp is listed at once.
        for (const char* name : {"a.wav", "b.wav", "sub/c.wav"})
            testsupport::WriteFile(dir.Path(name), ShortWave);
        // A fatal failure in Start leaves SetUp here, before Form1 is used.
        ASSERT_NO_FATAL_FAILURE(program.Start(dir.Root()));
        session.emplace(program.Application(), *Form1->Button1, *Form1->Button2,
                        *Form1->DirectoryListBox1, *Form1->FileListBox1, *Form1->LMDWaveComp1);
        // Set only once the session exists, so nothing from its construction is recorded. Of the
        // two states passed, only the new one is kept.
        session->OnChange = [this](const MediaSession::State&, const MediaSession::State& now) {
            announced.push_back(now);
        };
    }
    // Chooses a file in the file list and plays it with the window's Play.
    void PlayFile(const std::string& name) {
        program.Select(*Form1->FileListBox1, testsupport::IndexOf(*Form1->FileListBox1, name));
        program.Click(Form1->Button1);
    }

    testsupport::TempTree dir;
    testsupport::HeadlessForm program;
    // Optional so that SetUp can destroy and rebuild it. Declared after program, it is also
    // destroyed before the window it works on.
    std::optional<MediaSession> session;
    // The new states in the order they were announced. Tests empty it as they read it, so that
    // each comparison covers one step.
    std::vector<MediaSession::State> announced;
};

TEST_F(MediaCommands, EachCommandClicksPlayOrStopAsTheSoundIsWhenItRuns) {
    // The player's state when the command arrives. EndedByItself differs from Chosen in that a
    // sound is still held, so playing again begins with a stop.
    enum class Before { NothingChosen, Chosen, Playing, EndedByItself };
    struct Case {
        const char* what;
        Before before;
        Command command;
        Strings calls; // of the sound service, from the command on
        bool playingAfter;
    };
    const Strings none, replay = {"stop", "play"}; // the load stops the sound held, then plays
    const Case cases[] = {
        {"Play plays the chosen file", Before::Chosen, Command::Play, {"play"}, true},
        {"Play while playing lets it play on", Before::Playing, Command::Play, none, true},
        {"Play after the end plays again", Before::EndedByItself, Command::Play, replay, true},
        {"Play with nothing chosen does nothing", Before::NothingChosen, Command::Play, none,
         false},
        {"PlayPause plays when silent", Before::Chosen, Command::PlayPause, {"play"}, true},
        {"PlayPause stops a sound", Before::Playing, Command::PlayPause, {"stop"}, false},
        {"PlayPause plays again after the end", Before::EndedByItself, Command::PlayPause, replay,
         true},
        {"PlayPause with nothing chosen does nothing", Before::NothingChosen, Command::PlayPause,
         none, false},
        {"Pause stops", Before::Playing, Command::Pause, {"stop"}, false},
        {"Stop stops", Before::Playing, Command::Stop, {"stop"}, false},
        {"Stop when silent is Stop's click", Before::Chosen, Command::Stop, {"stop"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh player, as a sound left from the case before would change what
        // the command does.
        ASSERT_NO_FATAL_FAILURE(SetUp());
        if (c.before != Before::NothingChosen)
            program.Select(*Form1->FileListBox1,
                           testsupport::IndexOf(*Form1->FileListBox1, "a.wav"));
        // A sound has to be started before it can end by itself, so both states need the click.
        if (c.before == Before::Playing || c.before == Before::EndedByItself)
            program.Click(Form1->Button1);
        if (c.before == Before::EndedByItself) program.sound.End();
        // Drops the calls made while preparing the state, leaving only those of the command.
        program.sound.calls.clear();
        // True means the command was taken, not that it did anything: Play with nothing chosen
        // returns true as well.
        EXPECT_TRUE(session->Run(c.command));
        EXPECT_EQ(program.sound.calls, c.calls);
        EXPECT_EQ(program.host.boxes, Strings{}) << "no error box, whatever the command";
        EXPECT_EQ(session->Now().Playing, c.playingAfter);
    }
}

TEST_F(MediaCommands, PlayOfAChosenFileThatFailsShowsPlaysErrorAndNoCommandIsTakenMeanwhile) {
    testsupport::WriteFile(dir.Path("bad.wav"), {'n', 'o'});
    // The fixture's own SetUp ran before bad.wav existed. Starting again puts the file into the
    // list, where it can be selected.
    ASSERT_NO_FATAL_FAILURE(SetUp());
    std::vector<bool> taken;
    bool shown = false; // only the first box: commands taken by mistake would open more
    program.host.whileBoxShown = [&] {
        // exchange returns the old value, so the first box runs the checks and any later one
        // returns at once.
        if (std::exchange(shown, true)) return;
        EXPECT_FALSE(session->Accepts());
        for (const Command command :
             {Command::Play, Command::Pause, Command::PlayPause, Command::Stop})
            taken.push_back(session->Run(command));
        // With the four commands above this makes five refusals, the five false values compared
        // below.
        taken.push_back(session->Open(FileUri(dir.Path("a.wav"))));
    };
    program.Select(*Form1->FileListBox1, testsupport::IndexOf(*Form1->FileListBox1, "bad.wav"));
    // The click ran and its error was shown, so the command counts as taken although nothing
    // plays.
    EXPECT_TRUE(session->Run(Command::Play));
    // The callback refers to locals of this test and must not stay set once they are gone.
    program.host.whileBoxShown = nullptr;
    EXPECT_EQ(taken, std::vector<bool>(5, false));
    EXPECT_EQ(program.host.boxes, Strings{"bad.wav is too short to be a wave file."});
    // The file is refused before the sound service hears of it, and none of the commands sent
    // during the box got through either.
    EXPECT_TRUE(program.sound.calls.empty());
    EXPECT_TRUE(session->Accepts());
}

TEST_F(MediaCommands, OpenGoesToTheFilesFolderChoosesItAndClicksPlay) {
    testsupport::WriteFile(dir.Path("bad.wav"), {'n', 'o'});
    struct Case {
        const char* what;
        std::string path;
        const char* folder; // the lists' afterwards, in the tree
        // Also true for a folder that cannot be entered: the handler runs, while the list stays
        // where it was.
        bool changed;       // the directory list's change handler ran
        std::string edit;
        Strings calls; // of the sound service
        Strings boxes;
    };
    const Strings none, notAWave = {"bad.wav is too short to be a wave file."};
    const Case cases[] = {
        {"a file of the folder shown", dir.Path("a.wav"), "", false, "a.wav", {"play"}, none},
        {"a file of another folder", dir.Path("sub/c.wav"), "sub", true, "c.wav", {"play"}, none},
        {"a file the folder does not hold", dir.Path("sub/a.wav"), "sub", true, dir.Path("sub"),
         none, none},
        // The folder shown holds a file of that name, which is not the one asked for.
        {"a folder that is not there", dir.Path("gone/a.wav"), "", true, dir.Root(), none, none},
        {"a file that is no wave", dir.Path("bad.wav"), "", false, "bad.wav", none, notAWave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetUp());
        program.sound.calls.clear();
        AddIndex = 5; // set back to 0 by the change handler
        // Taken even where nothing plays in the end. Only a URI that names no local wave file
        // gives false.
        EXPECT_TRUE(session->Open(FileUri(c.path)));
        EXPECT_EQ(Form1->DirectoryListBox1->Directory(), dir.Path(c.folder));
        EXPECT_EQ(AddIndex, c.changed ? 0 : 5);
        EXPECT_EQ(Form1->Edit1->Text(), c.edit);
        EXPECT_EQ(program.sound.calls, c.calls);
        EXPECT_EQ(program.host.boxes, c.boxes);
    }
    // A URI of anything else is not taken.
    ASSERT_NO_FATAL_FAILURE(SetUp());
    // The first fails by its scheme, the second by its extension.
    for (const std::string& uri : {"http://host" + dir.Path("a.wav"), FileUri(dir.Path("a.mp3"))})
        EXPECT_FALSE(session->Open(uri)) << uri;
    // Edit1 still shows the mask from the start, so a refused URI neither chose a file nor changed
    // the folder.
    EXPECT_EQ(Form1->Edit1->Text(), "*.wav");
}

TEST_F(MediaCommands, CanPlayWhileASoundIsHeardOrAFileIsChosenAndEachChangeIsAnnounced) {
    // Gives the CanPlay of each state announced since the last call. Announcements wait for the
    // loop, so the posted work has to run first; exchange then empties the record for the next
    // step.
    const auto canPlay = [this] {
        program.host.RunPosted();
        std::vector<bool> shown;
        for (const auto& state : std::exchange(announced, {}))
            shown.push_back(state.CanPlay);
        return shown;
    };
    using Shown = std::vector<bool>;
    EXPECT_FALSE(session->Now().CanPlay);
    PlayFile("a.wav");
    EXPECT_EQ(canPlay(), Shown{true});
    // Another folder: nothing is chosen there, but the sound plays on.
    program.Open("sub");
    // The new folder clears the selection, but the sound alone keeps CanPlay true, so there is
    // nothing to announce.
    EXPECT_EQ(canPlay(), Shown{});
    EXPECT_TRUE(session->Now().CanPlay);
    program.sound.End();
    // Now neither reason holds: the sound is over and no file is chosen in this folder.
    EXPECT_EQ(canPlay(), Shown{false});
    program.Select(*Form1->FileListBox1, 0);
    EXPECT_EQ(canPlay(), Shown{true});
    // The directory list shows the folders of the path by name, so the tree's root is opened by
    // its last component.
    program.Open(std::filesystem::path(dir.Root()).filename().string());
    EXPECT_EQ(canPlay(), Shown{false});
}

TEST_F(MediaCommands, TheVolumeIsKeptBetweenSilenceAndAsRecordedAndReachesTheSoundService) {
    const std::pair<double, double> cases[] = {
        {0.5, 0.5},
        {0.0, 0.0},
        {1.0, 1.0},
        {0.25, 0.25},
        {-0.5, 0.0},
        {7.0, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.0}, // no number: no change
    };
    // The cases share one session, so their order matters: each starts from the volume the one
    // before left. From 0.25, -0.5 is raised to 0 and announced; 7 is then lowered to 1 and
    // announced; the value that is no number leaves that 1 in place and announces nothing.
    for (const auto& [set, kept] : cases) {
        SCOPED_TRACE(set);
        const double before = session->Now().Volume;
        session->SetVolume(set);
        EXPECT_EQ(session->Now().Volume, kept);
        EXPECT_EQ(program.sound.volume, kept);
        // Announced at once, and only when it changed.
        EXPECT_EQ(announced.size(), kept == before ? 0U : 1U);
        announced.clear();
    }
}

TEST_F(MediaCommands, ACommandDuringAHandlerRunsAfterItAndDecidesThen) {
    program.Select(*Form1->FileListBox1, 0);
    program.Dispatch([&] {
        // Taken, but put off until the handler returns, hence no calls on the next line. Had
        // PlayPause been decided here, in silence, it would have meant play.
        EXPECT_TRUE(session->Run(Command::PlayPause));
        EXPECT_TRUE(program.sound.calls.empty());
        Form1->Button1->Click();
    });
    // When it ran, the handler before it had started the sound: it stopped it.
    EXPECT_EQ(program.sound.calls, (Strings{"play", "stop"}));
}

TEST_F(MediaCommands, EveryChangeIsAnnouncedOnceFromTheLoopAndTheSoundKeepsItsId) {
    // Renders each recorded state as whether it plays, then title and id of the loaded sound, and
    // empties the record.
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
    // The steps build on each other. An id belongs to one loading of a sound: a.wav played twice
    // running keeps track 1, b.wav gets 2, and a.wav after it gets 3, not 1 again. Playing the
    // same sound again ends in the state already announced, so that step announces nothing.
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
        // A step may pass through several states; only the one found at the loop's turn is
        // announced.
        EXPECT_TRUE(announced.empty()) << "announced before the loop's turn";
        program.host.RunPosted();
        EXPECT_EQ(status(), *expected ? Strings{expected} : Strings{});
    }
    EXPECT_EQ(session->Position(), 0);
}

TEST_F(MediaCommands, TheLoadedSoundIsShownByItsFullPathTitleAndLength) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        const char* url; // after the folder's own URI
        // In microseconds: 4 frames at 8000 a second are 500, and 44100 * 4 bytes of 16-bit stereo
        // are 44100 frames, one second, 1000000. It is 0 where the format gives no frame size to
        // divide by.
        std::int64_t length;
    };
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
        // Written before SetUp, so that the file list read at the start holds it.
        testsupport::WriteFile(dir.Path(c.name), c.image);
        // A sound has to look the same whether it came from the file list or from the playlist.
        for (const bool fromPlaylist : {false, true}) {
            ASSERT_NO_FATAL_FAILURE(SetUp());
            if (fromPlaylist) {
                // The playlist holds full paths, where the file list shows bare names.
                Form1->ListBox1->Items().Put(0, dir.Path(c.name));
                program.Select(*Form1->ListBox1, 0);
                program.Click(Form1->Button4);
            } else {
                PlayFile(c.name);
            }
            const auto& loaded = session->Now().Loaded;
            // Fatal, because the optional is dereferenced below.
            ASSERT_TRUE(loaded);
            // The tree's root differs from run to run, so FileUri encodes that part; the name's
            // encoding is spelled out in the table.
            EXPECT_EQ(loaded->Url, FileUri(dir.Root()) + c.url);
            EXPECT_EQ(loaded->Title, c.name);
            EXPECT_EQ(loaded->Length, c.length);
        }
    }
}

// Encoding goes byte by byte, so bytes that are not valid UTF-8 survive it. A percent sign is
// encoded too: %41 in a name becomes %2541 and is not mistaken for an escape.
TEST(FileUri, KeepsUnreservedBytesAndSeparatorsAndEncodesEveryOther) {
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

// Scheme, localhost and extension are compared without regard to case, while the path keeps its
// own. Escapes may use either case of hex digits, and raw bytes above ASCII pass as they are. A
// broken escape refuses the whole URI, as do %00, which would end the path early for the system,
// and %2F, which would add a separator the URI did not have.
TEST(WaveFileOfUri, TakesTheFileUrisOfWaveFilesOfThisMachineOnly) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"file:///home/u/a.wav", "/home/u/a.wav"},
        {"FILE://localhost/A.WAV", "/A.WAV"},
        {"file://LocalHost/%D0%9C%20100%25%3f.Wav", "/\xD0\x9C 100%?.Wav"},
        {"file:///caf%e9/%FF.wav", "/caf\xE9/\xFF.wav"},
        {"file:///\xD0\x9C.wav", "/\xD0\x9C.wav"},
        {"http://host/a.wav", std::nullopt},
        {"file://server/a.wav", std::nullopt},
        {"file:a.wav", std::nullopt},
        {"file:///a.mp3", std::nullopt},
        {"file:///music/", std::nullopt},
        {"file:///.wav", std::nullopt},
        {"file:///a.wav?x=1", std::nullopt},
        {"file:///a.wav#t=1", std::nullopt},
        {"file:///a%2.wav", std::nullopt},
        {"file:///a%zz.wav", std::nullopt},
        {"file:///a.wav%", std::nullopt},
        {"file:///a%00.wav", std::nullopt},
        {"file:///a%2Fb.wav", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [uri, path] : cases)
        EXPECT_EQ(WaveFileOfUri(uri), path) << uri;
    // Every path's own URI names it again.
    for (const std::string path : {"/a b/c+d&e=f.wav", "/%41#?:@!$'()*,;[].wav", "/\x01\xFF.wav"})
        EXPECT_EQ(WaveFileOfUri(FileUri(path)), path) << path;
}

} // namespace
