/*
 * Links the desktop's media controls to the window's player. Commands and opened URIs go through
 * the application's dispatch and end as clicks on the window's buttons. Changes of the player and
 * the file list come back through Changed, which posts one Update for a burst; Update builds a
 * fresh State and raises OnChange when it differs from state_. The URI functions at the end turn
 * paths into the Url shown, and opened URIs into paths.
 */
#include "MediaSession.h"

#include "Paths.h"
#include "Service.h"
#include "SoundOutput.h"
#include "TextCase.h"
#include "WaveImage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// What the desktop shows of a loaded sound, without its id.
std::optional<MediaSession::Track> TrackOf(const TLMDWave& wave) {
    if (wave.Empty()) return std::nullopt;
    MediaSession::Track track;
    track.Url = wave.Path().empty() ? std::string() : FileUri(wave.Path());
    track.Title = wave.Name();
    sound::CanonicalWave frames;
    // The load check looks only at marks and a minimum size, so a held image may still fail to
    // parse and gets no length here. 88200 frames at 44100 a second give 2000000: microseconds, as
    // in Position.
    if (frames.Parse(wave.Data(), wave.Size()))
        track.Length = frames.Frames() * 1000000 / frames.SampleRate();
    return track;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

MediaSession::MediaSession(TApplication& application, TButton& play, TButton& stop,
                           TDirectoryListBox& folders, TFileListBox& files, TLMDWaveComp& player)
    : application_(application), play_(play), stop_(stop), folders_(folders), files_(files),
      player_(player), self_(std::make_shared<MediaSession*>(this)) {
    player_.OnChange = [this](TObject*) { Changed(); };
    files_.OnChange = [this](TObject*) { Changed(); };
    Update();
}

MediaSession::~MediaSession() {
    // The handlers hold a bare this, so they must go before the session does.
    player_.OnChange = nullptr;
    files_.OnChange = nullptr;
}

bool MediaSession::Accepts() const {
    return !application_.ShowingErrorBox();
}

bool MediaSession::Run(Command command) {
    if (!Accepts()) return false;
    application_.Dispatch([this, command] {
        // Decided when the dispatch runs it, as the player may have changed since the command
        // came. Pause ends the sound as Stop does: a later Play starts from the beginning.
        const bool stops = command == Command::Stop || command == Command::Pause ||
                           (command == Command::PlayPause && player_.Playing());
        if (stops)
            stop_.Click();
        else if (!player_.Playing() && files_.ItemIndex() >= 0)
            play_.Click();
    });
    return true;
}

bool MediaSession::Open(const std::string& uri) {
    const std::optional<std::string> file = WaveFileOfUri(uri);
    if (!file || !Accepts()) return false;
    application_.Dispatch([this, path = *file] {
        const std::string name = platform::ExtractFileName(path);
        std::string folder = path.substr(0, path.size() - name.size());
        // "/music/a.wav" gives "/music/", then "/music"; a folder that is only its root keeps its
        // separator.
        if (folder.size() > platform::PathRoot(folder).size()) folder.pop_back();
        // A refused change leaves the lists where they were, whose files are others.
        const std::string shown = folders_.Directory();
        if (folder != shown) {
            folders_.ChangeDirectory(folder);
            if (folders_.Directory() == shown) return;
        }
        for (int index = 0; index < files_.Items().Count(); ++index) {
            if (files_.Items()[index] != name) continue;
            files_.UserSelect(index);
            play_.Click();
            return;
        }
    });
    return true;
}

// Play plays the file list's selected entry (without one it reports an index error), and a sound
// that is heard is one that Play would let play on.
bool MediaSession::CanPlay() const {
    return player_.Playing() || files_.ItemIndex() >= 0;
}

// Brings the state up to date first, which may raise OnChange; the reference shows later updates
// too.
const MediaSession::State& MediaSession::Now() {
    Update();
    return state_;
}

std::int64_t MediaSession::Position() const {
    return player_.Elapsed().count();
}

void MediaSession::SetVolume(double volume) {
    // The clamp would let NaN through, since comparisons with it are false.
    if (std::isnan(volume)) return;
    volume_ = std::clamp(volume, 0.0, 1.0);
    platform::Service<platform::SoundOutput>::Get().SetVolume(volume_);
    Update();
}

// Changes come in bursts (a load stops the sound, then the play starts one): they are announced
// together, once the event that made them has been handled.
void MediaSession::Changed() {
    if (updating_) return;
    updating_ = true;
    // Only self_ keeps the pointer alive, so lock gives null once the session is gone and a late
    // post does nothing. The flag is cleared before Update, so a change made by a listener posts
    // anew.
    application_.Post([self = std::weak_ptr<MediaSession*>(self_)] {
        if (const auto session = self.lock()) {
            (*session)->updating_ = false;
            (*session)->Update();
        }
    });
}

void MediaSession::Update() {
    State now{player_.Playing(), CanPlay(), volume_, TrackOf(player_.Wave())};
    if (now.Loaded) {
        // The same sound loaded again keeps its id.
        now.Loaded->Id = state_.Loaded ? state_.Loaded->Id : std::string();
        // With the old id copied in, the id cannot make the difference. After an empty player any
        // sound counts as new and takes the next number.
        if (now.Loaded != state_.Loaded)
            now.Loaded->Id = "/project1/track/" + std::to_string(++tracks_);
    }
    if (now == state_) return;
    // state_ is replaced before the listener runs, so a Now called from it does not announce the
    // same change again.
    const State before = std::exchange(state_, std::move(now));
    if (OnChange) OnChange(before, state_);
}

std::optional<std::string> WaveFileOfUri(const std::string& uri) {
    constexpr std::string_view Scheme = "file://";
    const std::string_view text(uri);
    if (!SameText(text.substr(0, Scheme.size()), Scheme)) return std::nullopt;
    const std::string_view rest = text.substr(Scheme.size());
    const std::size_t start = rest.find('/');
    if (start == std::string_view::npos ||
        (start > 0 && !SameText(rest.substr(0, start), "localhost")))
        return std::nullopt;
    std::string path;
    for (std::size_t at = start; at < rest.size(); ++at) {
        const char c = rest[at];
        if (c == '?' || c == '#') return std::nullopt;
        if (c != '%') {
            path += c;
            continue;
        }
        // Both digits must lie inside the text. "%41" gives 4 and 1, so 4 * 16 + 1 = 65, an "A"; a
        // bad digit leaves low at -1, refused below.
        const int high = at + 2 < rest.size() ? HexDigit(rest[at + 1]) : -1;
        const int low = high >= 0 ? HexDigit(rest[at + 2]) : -1;
        const char byte = static_cast<char>(high * 16 + low);
        // An escaped "/" is part of a name, which no file's name can be.
        if (low < 0 || byte == '\0' || byte == '/') return std::nullopt;
        path += byte;
        at += 2;
    }
    constexpr std::string_view Type = ".wav";
    const std::string name = platform::ExtractFileName(path);
    // Refuses a bare ".wav" and keeps the subtraction below from wrapping.
    if (name.size() <= Type.size() ||
        !SameText(std::string_view(name).substr(name.size() - Type.size()), Type))
        return std::nullopt;
    return path;
}

std::string FileUri(const std::string& path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        // Unsigned, or a byte above 127 could turn negative and index outside Hex: 0xC3 becomes
        // "%C3".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved || c == '/') {
            uri += c;
        } else {
            uri += '%';
            uri += Hex[byte >> 4];
            uri += Hex[byte & 15];
        }
    }
    return uri;
}
