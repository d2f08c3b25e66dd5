/*
 * Turns changes of the wave player into a state for the desktop's media controls, and their
 * commands into button clicks. A player change posts one deferred update, which rebuilds the state
 * and raises OnChange only if it differs from the stored one. Asking for the state runs the same
 * update at once, so the answer does not wait for the posted one.
 */
#include "MediaSession.h"

#include "WaveImage.h"

#include <utility>

namespace {

// What the desktop shows of a loaded sound, without its id.
std::optional<MediaSession::Track> TrackOf(const TLMDWave& wave) {
    if (wave.Empty()) return std::nullopt;
    MediaSession::Track track;
    track.Url = wave.Path().empty() ? std::string() : FileUri(wave.Path());
    track.Title = wave.Name();
    sound::CanonicalWave frames;
    // Length is in microseconds: 22050 frames at a rate of 44100 give 500000. An image that does
    // not parse keeps the default length.
    if (frames.Parse(wave.Data(), wave.Size()))
        track.Length = frames.Frames() * 1000000 / frames.SampleRate();
    return track;
}

} // namespace

MediaSession::MediaSession(TApplication& application, TButton& play, TButton& stop,
                           TLMDWaveComp& player)
    : application_(application), play_(play), stop_(stop), player_(player),
      self_(std::make_shared<MediaSession*>(this)) {
    player_.OnChange = [this](TObject*) { Changed(); };
    Update();
}

MediaSession::~MediaSession() {
    // The handler holds a bare pointer to this session, and the player may live on.
    player_.OnChange = nullptr;
}

bool MediaSession::Accepts() const {
    return !application_.ShowingErrorBox();
}

bool MediaSession::Run(Command command) {
    if (!Accepts()) return false;
    application_.Dispatch([this, command] {
        const bool stops = command == Command::Stop || command == Command::Pause ||
                           (command == Command::PlayPause && player_.Playing());
        (stops ? stop_ : play_).Click();
    });
    return true;
}

const MediaSession::State& MediaSession::Now() {
    Update();
    return state_;
}

std::int64_t MediaSession::Position() const {
    return player_.Elapsed().count();
}

// Changes come in bursts (a load stops the sound, then the play starts one): they are announced
// together, once the event that made them has been handled.
void MediaSession::Changed() {
    if (updating_) return;
    updating_ = true;
    // The session may be gone when this runs: the weak pointer then fails to lock. The flag is
    // cleared before the update, so a change made during it posts another.
    application_.Post([self = std::weak_ptr<MediaSession*>(self_)] {
        if (const auto session = self.lock()) {
            (*session)->updating_ = false;
            (*session)->Update();
        }
    });
}

void MediaSession::Update() {
    State now{player_.Playing(), TrackOf(player_.Wave())};
    if (now.Loaded) {
        // The same sound loaded again keeps its id.
        now.Loaded->Id = state_.Loaded ? state_.Loaded->Id : std::string();
        // With the old id copied in, only the other fields can make the two differ. The first
        // sound gets number 1.
        if (now.Loaded != state_.Loaded)
            now.Loaded->Id = "/project1/track/" + std::to_string(++tracks_);
    }
    if (now == state_) return;
    // Stored before the announcement, so a handler that calls Now finds nothing new to announce.
    const State before = std::exchange(state_, std::move(now));
    if (OnChange) OnChange(before, state_);
}

std::string FileUri(const std::string& path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved || c == '/') {
            uri += c;
        } else {
            // The unsigned byte keeps both table indexes within 0 to 15: 0xE9 becomes "%E9".
            uri += '%';
            uri += Hex[byte >> 4];
            uri += Hex[byte & 15];
        }
    }
    return uri;
}
