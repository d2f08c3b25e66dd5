// What a desktop user hears: the sound service through SDL's pulseaudio driver into a private
// PulseAudio server, recorded from its sink's monitor and compared with the tones the files hold.
#include "SoundServer.h"
#include "SdlSoundOutput.h"
#include "WaveDecoder.h"
#include "WaveWriter.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <unistd.h>

namespace {

using sound::SdlSoundOutput;
using testsupport::SoundServer;
using namespace std::chrono_literals;

constexpr double Period = 0.024; // the service's device period, about
constexpr double Edge = 0.005;   // how far the resampler may smear a start or an end

struct Tone {
    double Frequency = 0; // 0: silent channel
    double Amplitude = 0;
};

// Interleaved 16-bit samples, one tone per channel.
std::vector<std::int16_t> Tones(const std::vector<Tone>& channels, int rate, double seconds) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < frames; ++i)
        for (const Tone& t : channels)
            out.push_back(static_cast<std::int16_t>(std::lround(
                32767 * t.Amplitude * std::sin(2 * std::numbers::pi * t.Frequency * i / rate))));
    return out;
}

std::vector<std::uint8_t> Wave(int format, int rate, const std::vector<Tone>& channels,
                               double seconds) {
    return testsupport::EncodeWave(format, static_cast<int>(channels.size()), rate,
                                   Tones(channels, rate, seconds));
}

// One channel of a recording, and what it holds.
struct Heard {
    std::vector<double> samples;
    double Rms(std::size_t from, std::size_t to) const {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += samples[i] * samples[i];
        return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
    }
    // Upward zero crossings a second, with a little hysteresis against noise.
    double Frequency(std::size_t from, std::size_t to) const {
        int crossings = 0;
        bool low = false;
        for (std::size_t i = from; i < to; ++i) {
            if (samples[i] < -0.005) low = true;
            if (low && samples[i] > 0.005) {
                ++crossings;
                low = false;
            }
        }
        return crossings * SoundServer::Rate / static_cast<double>(to - from);
    }
    double LargestStep(std::size_t from, std::size_t to) const {
        double step = 0;
        for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i)
            step = std::max(step, std::abs(samples[i] - samples[i - 1]));
        return step;
    }
};

struct Recorded {
    std::vector<Heard> channels{SoundServer::Channels};
    std::size_t first = 0, last = 0; // the sound: from its first audible frame to its last
    double Seconds() const { return static_cast<double>(last - first) / SoundServer::Rate; }
};

Recorded Split(const std::vector<float>& interleaved) {
    Recorded r;
    const std::size_t frames = interleaved.size() / SoundServer::Channels;
    bool any = false;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < SoundServer::Channels; ++c) {
            const float v = interleaved[i * SoundServer::Channels + c];
            r.channels[c].samples.push_back(v);
            if (std::abs(v) > 0.01) {
                if (!any) r.first = i;
                r.last = i + 1;
                any = true;
            }
        }
    return r;
}

// The largest step within the first and the last 2 ms of one channel of the decoded file.
double StepAtTheEnds(const std::vector<std::uint8_t>& image, std::size_t channel) {
    sound::WaveDecoder decoder;
    if (!decoder.Open(image.data(), static_cast<std::int64_t>(image.size()))) return 0;
    const auto& f = decoder.Format();
    std::vector<std::int16_t> frames(static_cast<std::size_t>(f.Channels) * 1024);
    std::vector<double> samples;
    for (std::int64_t n; (n = decoder.Read(frames.data(), 1024)) > 0;)
        for (std::int64_t i = 0; i < n; ++i)
            samples.push_back(frames[static_cast<std::size_t>(i * f.Channels) + channel] / 32768.0);
    const std::size_t ends = static_cast<std::size_t>(f.SampleRate / 500);
    double step = std::abs(samples.front()) + std::abs(samples.back());
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (i < ends || i + ends > samples.size())
            step = std::max(step, std::abs(samples[i] - samples[i - 1]));
    return step;
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    for (auto waited = 0ms; waited < limit; waited += 5ms) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

class HeardThroughTheServer : public testing::Test {
protected:
    void SetUp() override {
        if (!server.Failure().empty())
            GTEST_SKIP() << "no private sound server: " << server.Failure();
        // Nothing in the suite may hang on a stuck server: past this the binary fails.
        alarm(120);
    }
    void TearDown() override { alarm(0); }

    bool Play(const std::vector<std::uint8_t>& image) {
        return out.Play(image.data(), static_cast<std::int64_t>(image.size()),
                        {"Project1", "tone.wav"});
    }
    // Plays the image to its end and returns what reached the sink.
    Recorded PlayToTheEnd(const std::vector<std::uint8_t>& image) {
        SoundServer::Recording recording(server);
        EXPECT_TRUE(Play(image));
        EXPECT_TRUE(Eventually([&] { return !out.Playing(); }));
        std::this_thread::sleep_for(300ms); // what is still in the server's buffers
        return Split(recording.Stop());
    }

    SoundServer server;
    SdlSoundOutput out;
};

TEST_F(HeardThroughTheServer, EachFormatSoundsAsItsTonesAfterConversion) {
    constexpr double Seconds = 0.5; // whole periods of every tone: no click at either end
    const Tone A = {440, 0.5}, B = {660, 0.25}, Silent = {};
    struct Case {
        const char* name;
        int format, rate;
        std::vector<Tone> tones;
        std::vector<Tone> heard; // per sink channel; amplitude 0: its level is the mixer's
        double levelError;
        bool smooth = true; // false: a lossy codec's steps are its own: only the ends count,
                            // against the decoded file's own
    };
    const Case cases[] = {
        {"8-bit mono 8 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, {A}, {A, A}, 0.05},
        {"16-bit stereo 44.1 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, {A, B}, {A, B}, 0.03},
        {"24-bit stereo 96 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, {A, B}, {A, B}, 0.03},
        {"float 48 kHz, 6 channels",
         SF_FORMAT_WAVEX | SF_FORMAT_FLOAT,
         48000,
         {A, B, Silent, Silent, Silent, Silent},
         {{440, 0}, {660, 0}},
         0},
        {"mu-law mono 8 kHz", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, {A}, {A, A}, 0.05},
        {"IMA ADPCM stereo 22.05 kHz",
         SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM,
         22050,
         {A, B},
         {A, B},
         0.1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = Wave(c.format, c.rate, c.tones, Seconds);
        const Recorded r = PlayToTheEnd(image);
        // The whole sound, not a period more or less.
        EXPECT_NEAR(r.Seconds(), Seconds, Edge);
        std::vector<double> levels;
        for (int ch = 0; ch < SoundServer::Channels; ++ch) {
            SCOPED_TRACE(ch);
            const Heard& h = r.channels[ch];
            const Tone& want = c.heard[ch];
            // Channel order: each channel carries its own tone.
            EXPECT_NEAR(h.Frequency(r.first, r.last), want.Frequency, want.Frequency * 0.02);
            const double level = h.Rms(r.first, r.last);
            levels.push_back(level);
            if (want.Amplitude > 0) {
                EXPECT_NEAR(level, want.Amplitude / std::sqrt(2), want.Amplitude * c.levelError);
            }
            // No gap: every 10 ms of the sound holds the tone.
            const std::size_t window = SoundServer::Rate / 100;
            for (std::size_t at = r.first; at + window <= r.last; at += window)
                ASSERT_GT(h.Rms(at, at + window), level * 0.7) << "gap at frame " << at;
            // No click: no step larger than the tone's own steepest one, start and end included.
            const double steepest =
                2 * std::numbers::pi * want.Frequency * level * std::sqrt(2) / SoundServer::Rate;
            const std::size_t ends = c.smooth ? r.last : SoundServer::Rate / 500;
            const double allowed =
                std::max(steepest, c.smooth ? 0 : StepAtTheEnds(image, ch % c.tones.size())) * 1.5 +
                0.005;
            EXPECT_LT(h.LargestStep(0, r.first + ends), allowed);
            EXPECT_LT(h.LargestStep(r.last - std::min(ends, r.last), h.samples.size()), allowed);
        }
        // Where the mixer sets the level, the channels keep theirs to each other.
        if (c.heard[0].Amplitude == 0) {
            EXPECT_NEAR(levels[0] / levels[1], c.tones[0].Amplitude / c.tones[1].Amplitude, 0.1);
        }
    }
}

TEST_F(HeardThroughTheServer, StopSilencesWithinAPeriodAndANewSoundCutsTheOld) {
    const auto longTone = Wave(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, {{440, 0.5}}, 10);
    const auto other = Wave(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, {{660, 0.5}}, 0.5);
    {
        SoundServer::Recording recording(server);
        ASSERT_TRUE(Play(longTone));
        ASSERT_TRUE(Eventually([&] { return out.FramesDelivered() > 44100 / 3; }));
        const double delivered = static_cast<double>(out.FramesDelivered()) / 44100;
        out.Stop();
        std::this_thread::sleep_for(300ms);
        const Recorded r = Split(recording.Stop());
        EXPECT_LT(r.Seconds(), delivered + 2 * Period);
        EXPECT_GT(r.Seconds(), 0.3);
    }
    {
        SoundServer::Recording recording(server);
        ASSERT_TRUE(Play(longTone));
        ASSERT_TRUE(Eventually([&] { return out.FramesDelivered() > 44100 / 3; }));
        ASSERT_TRUE(Play(other));
        ASSERT_TRUE(Eventually([&] { return !out.Playing(); }));
        std::this_thread::sleep_for(300ms);
        const Recorded r = Split(recording.Stop());
        // What follows the cut is the new sound, whole, and nothing of the old one.
        const std::size_t tail = r.last - static_cast<std::size_t>(0.5 * SoundServer::Rate);
        EXPECT_NEAR(r.channels[0].Frequency(tail, r.last), 660, 660 * 0.02);
        EXPECT_NEAR(r.channels[0].Frequency(r.first, tail - SoundServer::Rate / 50), 440,
                    440 * 0.02);
        EXPECT_NEAR(r.channels[0].Rms(tail, r.last), 0.5 / std::sqrt(2), 0.02);
    }
}

TEST_F(HeardThroughTheServer, TheNextPlaySoundsThroughAServerThatCameBack) {
    const auto longTone = Wave(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, {{440, 0.5}}, 10);
    const auto tone = Wave(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, {{660, 0.5}}, 0.5);
    // A play while the server is away, or none: then the first play after its return meets
    // what its going left behind.
    for (const bool playWhileAway : {true, false}) {
        SCOPED_TRACE(playWhileAway ? "a play while away" : "no play while away");
        ASSERT_TRUE(Play(longTone));
        ASSERT_TRUE(Eventually([&] { return out.FramesDelivered() > 4410; }));
        server.Kill();
        std::this_thread::sleep_for(200ms);
        // The service notices nothing it could not survive: a play meanwhile is silent, not stuck.
        if (playWhileAway) Play(tone);
        ASSERT_TRUE(server.Start());
        const Recorded r = PlayToTheEnd(tone);
        EXPECT_NEAR(r.Seconds(), 0.5, Edge);
        EXPECT_NEAR(r.channels[0].Frequency(r.first, r.last), 660, 660 * 0.02);
    }
}

} // namespace
