/*
 * Checks what the application and its forms do apart from a real window system: the title made
 * from the executable's name, the wording and delivery of error boxes, the scaling of a form and
 * the order in which it destroys what it owns. Where an application is needed, a host that records
 * its boxes stands in for the window system, and the tests hand events straight to Dispatch. The
 * scaling tests pass in a function for the text height, so no font is measured.
 */
#include "Forms.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

// The title is the last part of the path up to its first dot, with the first letter as it stands
// and the rest in lower case: my.tunes.exe gives "my", .hidden gives nothing, and dots in the
// folders do not count.
TEST(ApplicationTitle, ComesFromTheExecutableName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/Project1", "Project1"},
        {"/opt/TUNES", "Tunes"},
        {"TUNES.EXE", "Tunes"},
        {"/home/u/my.tunes", "my"},
        {"/home/u/my.tunes.exe", "my"},
        {"/home/a.b/c.d/MyPlayer", "Myplayer"},
        {"/x/.hidden", ""},
        {"/x/ÀBC", "Àbc"},
        {"/opt/ПЛЕЕР", "Плеер"},
        {"/opt/ÉCOUTE.bin", "Écoute"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(TitleFromExeName(path), title) << path;
}

// A stop is added where the last character is greater than the stop itself (0x2E): "7" (0x37) and
// "/" (0x2F) get one, ")" (0x29) and "-" (0x2D) do not. The Cyrillic row would fail if bytes were
// compared as signed numbers. An empty message stays empty.
TEST(ErrorReport, AppendsAFullStopAfterCharactersThatSortAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"Cannot open file a.wav", "Cannot open file a.wav."},
        {"List index out of bounds (-1)", "List index out of bounds (-1)"},
        {"ends in digit 7", "ends in digit 7."},
        {"ends in colon:", "ends in colon:."},
        {"ends in slash/", "ends in slash/."},
        {"ends in dot.", "ends in dot."},
        {"ends in bang!", "ends in bang!"},
        {"ends in dash-", "ends in dash-"},
        {"ends in comma,", "ends in comma,"},
        {"ends in blank ", "ends in blank "},
        {"ends in quote\"", "ends in quote\""},
        {"ends in Cyrillic я", "ends in Cyrillic я."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(ErrorReportText(message), shown);
}

struct FakeHost : TApplicationHost {
    std::vector<std::pair<std::string, std::string>> boxes;
    TScreenMetrics Screen() override { return {}; }
    void Run(TForm&, const std::function<void()>&) override {}
    void ShowErrorBox(const std::string& caption, const std::string& text) override {
        boxes.emplace_back(caption, text);
    }
};

// A std::runtime_error is shown with its own message, while bad_alloc and the thrown int, which
// carry no text for the user, get fixed ones. The last handler shows that none of these stopped
// later events.
TEST(ErrorReport, EveryErrorOfAnEventIsShownOnceAndTheLoopGoesOn) {
    FakeHost host;
    TApplication app(host, "/usr/local/bin/PLAYER");
    bool after = false;
    app.Dispatch([] { throw EFOpenError(Format(SFOpenError, "x.wav")); });
    app.Dispatch([] { throw EStringListError(Format(SListIndexError, -1)); });
    app.Dispatch([] { throw std::bad_alloc(); });
    app.Dispatch([] { throw std::runtime_error("disk on fire"); });
    app.Dispatch([] { throw 42; });
    app.Dispatch([&] { after = true; });
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Player", "Cannot open file x.wav."}, {"Player", "List index out of bounds (-1)"},
        {"Player", "Out of memory."},          {"Player", "disk on fire."},
        {"Player", "Unexpected error."},
    };
    EXPECT_EQ(host.boxes, expected);
    EXPECT_TRUE(after);
}

// The window system may be served while a handler runs (it waits for the disk, or shows an error
// box): what arrives meanwhile runs after that handler, in order, each in the guard of its own.
TEST(ErrorReport, EventsArrivingWhileOneIsHandledRunAfterItInOrder) {
    FakeHost host;
    TApplication app(host, "/bin/Project1");
    std::vector<std::string> log;
    // While this handler runs, nested calls only queue. The second then queues the fourth behind
    // the third, which already waits, and its exception costs neither of them their turn.
    app.Dispatch([&] {
        log.push_back("first begins");
        app.Dispatch([&] {
            log.push_back("second");
            app.Dispatch([&] { log.push_back("fourth"); });
            throw EReadError(SReadError);
        });
        app.Dispatch([&] { log.push_back("third"); });
        log.push_back("first ends");
    });
    app.Dispatch([&] { log.push_back("later"); });
    EXPECT_EQ(log, (std::vector<std::string>{"first begins", "first ends", "second", "third",
                                             "fourth", "later"}));
    EXPECT_EQ(host.boxes, (std::vector<std::pair<std::string, std::string>>{
                              {"Project1", "Stream read error."}}));
}

// Font heights are negative, so -16.5 must go to -17 just as 16.5 goes to 17; otherwise the sign
// would change the size.
TEST(Scaling, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(MulDiv(11, 144, 96), 17); // 16.5
    EXPECT_EQ(MulDiv(-11, 144, 96), -17);
    EXPECT_EQ(MulDiv(11, 120, 96), 14); // 13.75
    EXPECT_EQ(MulDiv(345, 19, 13), 504);
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
}

class SampleForm : public TForm {
public:
    explicit SampleForm(TComponent* owner) : TForm(owner) {
        ClientWidth = 537;
        ClientHeight = 344;
        // A spans 0 to 161 and B 160 to 313: they share a strip one pixel wide.
        a = Place<TButton>({"A", 0, 104, 161, 33, 0, "a"});
        b = Place<TButton>({"B", 160, 104, 153, 33, 1, "b"});
    }
    TButton* a;
    TButton* b;
};

TEST(Scaling, FollowsTheTextHeightOfTheScaledFont) {
    SampleForm same(nullptr);
    // At 96 nothing is scaled, whatever the text height: the 99 has no effect.
    same.ScaleToScreen({96, [](const TFont&) { return 99; }});
    EXPECT_EQ(same.Font.Height, -11);
    EXPECT_EQ(same.ClientWidth, 537);

    SampleForm wide(nullptr);
    int askedFor = 0;
    // The font is scaled first, from -11 to -17, and the text height measured with that new font
    // sets the ratio for the rest: 19 to 13, so a width of 537 becomes 785.
    wide.ScaleToScreen({144, [&](const TFont& f) { return askedFor = f.Height, 19; }});
    EXPECT_EQ(askedFor, -17);
    EXPECT_EQ(wide.Font.Height, -17);
    EXPECT_EQ(wide.ClientWidth, MulDiv(537, 19, 13));
    EXPECT_EQ(wide.ClientHeight, MulDiv(344, 19, 13));
    // Edges scale; widths follow from them, so neighbours that shared a strip still do.
    const TRect& a = wide.a->BoundsRect();
    const TRect& b = wide.b->BoundsRect();
    EXPECT_EQ(a.Top, MulDiv(104, 19, 13));
    EXPECT_EQ(a.Right(), MulDiv(161, 19, 13));
    EXPECT_EQ(b.Left, MulDiv(160, 19, 13));
    // 313 scales to 457. Scaling the width of 153 by itself (224) and adding it to the left edge
    // (234) would give 458.
    EXPECT_EQ(b.Right(), MulDiv(313, 19, 13));
    EXPECT_EQ(a.Bottom(), MulDiv(137, 19, 13));

    SampleForm sameText(nullptr);
    // -11 * 100 / 96 rounds back to -11, and a text height of 13 makes the ratio one.
    sameText.ScaleToScreen({100, [](const TFont&) { return 13; }});
    EXPECT_EQ(sameText.Font.Height, -11);
    EXPECT_EQ(sameText.ClientWidth, 537);
}

// Controls go first, last created first; the components without a window after them.
TEST(Ownership, AFormDestroysItsControlsInReverseOrderAndOtherComponentsLast) {
    // Static because a local class cannot use its function's automatic variables. It outlives the
    // test, hence the clearing before use.
    static std::vector<std::string> log;
    struct Logged : TButton {
        using TButton::TButton;
        ~Logged() override { log.push_back(Name); }
    };
    struct LoggedComponent : TComponent {
        using TComponent::TComponent;
        ~LoggedComponent() override { log.push_back(Name); }
    };
    log.clear();
    {
        // Leaving this block destroys app, and with it the form it owns; the host is declared
        // first and so outlives both. Player is created between First and Second, yet must go
        // last.
        FakeHost host;
        TApplication app(host, "x");
        auto* form = new TForm(&app);
        form->Place<Logged>({"First", 0, 0, 1, 1, 0, ""});
        (new LoggedComponent(form))->Name = "Player";
        form->Place<Logged>({"Second", 0, 0, 1, 1, 1, ""});
        form->Place<Logged>({"Third", 0, 0, 1, 1, 2, ""});
    }
    EXPECT_EQ(log, (std::vector<std::string>{"Third", "Second", "First", "Player"}));
}

} // namespace
