// A piece that crowds a great many notes into its first moment, in a process of its own (the
// soundfont is read once a process): no audio buffer hands the synthesiser more than a bounded
// number of them, the piece still ends at its length, and a stop while it plays comes at once.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/music.h"
#include "platform/sdl/midi_sdl.h"
#include "platform/window.h"
#include "tests/platform/soundfont_fixture.h"
#include "tests/support/disk_audio.h"
#include "tests/support/wait.h"

namespace {

std::atomic<bool> g_holdTheMixer{false}, g_mixerHeld{false};

bool OnTheMixersThread() {
    char name[16] = {};
    return pthread_getname_np(pthread_self(), name, sizeof name) == 0 &&
           std::strncmp(name, "SDLAudioP", 9) == 0;
}

}  // namespace

// SDL's disk driver writes each buffer the mixer has rendered with this, outside the mixer's lock:
// held here, the mixer's thread renders nothing more and holds no lock of ours or SDL's.
extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* file) {
    using Real = size_t (*)(const void*, size_t, size_t, FILE*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fwrite"));
    if (g_holdTheMixer.load() && OnTheMixersThread()) {
        g_mixerHeld = true;
        while (g_holdTheMixer.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g_mixerHeld = false;
    }
    return real(data, size, count, file);
}

namespace {

namespace mci = plat::mci;
constexpr auto kHang = std::chrono::seconds(kSoundFontHangSeconds);

// One track: notes notes on at time 0 (running status, all on channel 1), the end of the track a
// beat later (half a second).
std::vector<uint8_t> DenseMidi(uint32_t notes) {
    std::vector<uint8_t> track = {0x00, 0xC0, 0x00, 0x00, 0x90, 36, 100};
    for (uint32_t i = 1; i < notes; ++i) {
        track.push_back(0x00);
        track.push_back(static_cast<uint8_t>(36 + i % 60));
        track.push_back(static_cast<uint8_t>(1 + i % 127));
    }
    for (uint8_t b : {0x60, 0xFF, 0x2F, 0x00}) track.push_back(b);
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(track.size() >> (8 * i)));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

// Of one tick (5 ms, within the first buffer): one moment with a pedal pressed, a note under it,
// many controller messages, the note's release and the pedal's last, so that the piece ends with the
// two still unsent. The fillers take turns between two controllers: a value set again at once by
// the next message would be passed over, and cost nothing.
std::vector<uint8_t> PedalMidi(uint32_t fillers) {
    std::vector<uint8_t> track = {0x00, 0xC0, 0x00, 0x00, 0xB0, 64, 127, 0x00, 0x90, 69, 127};
    for (uint32_t i = 0; i < fillers; ++i) {
        const uint8_t send = i % 2 ? 93 : 91;  // the chorus and reverb sends, 0: nothing heard
        for (uint8_t b : {uint8_t{0x00}, uint8_t{0xB0}, send, uint8_t{0}}) track.push_back(b);
    }
    for (uint8_t b : {0x00, 0x80, 69, 0, 0x00, 0xB0, 64, 0, 0x01, 0xFF, 0x2F, 0x00}) track.push_back(b);
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(track.size() >> (8 * i)));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

// A million notes at time 0 and the end a tick later (5 ms): a piece that ends within its first
// buffer.
std::vector<uint8_t> DenseMidiOfOneTick(uint32_t notes) {
    std::vector<uint8_t> out = DenseMidi(notes);
    out[out.size() - 4] = 0x01;  // the end of the track a tick in, not a beat
    return out;
}

class MusicDense : public ::testing::Test {
protected:
    void SetUp() override {
        dir = SoundTempDir("music_dense");
        audio = dir / "mix.raw";
        WriteFileBytes(dir / "font.sf2", sf_fixture::MakeSoundFont());
        WriteFileBytes(dir / "dense.mid", DenseMidi(300000));  // 900 KB, well inside the bound
        setenv("SDL_SOUNDFONTS", (dir / "font.sf2").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "5", 1);
        plat::SelectBackend(plat::BackendKind::Sdl);
        ASSERT_TRUE(plat::AudioOpen());
        ASSERT_EQ(plat::MidiOutGetNumDevs(), 1);
    }
    void TearDown() override {
        plat::AudioClose();
        plat::SelectBackend(plat::BackendKind::Headless);
        std::filesystem::remove_all(dir);
    }
    uint16_t OpenAndPlay(const char* name = "dense.mid") {
        plat::MciOpenParams open;
        open.deviceType = "sequencer";
        const std::string piece = (dir / name).string();
        open.elementName = piece.c_str();
        EXPECT_EQ(plat::MciSendCommand(0, mci::Open, mci::OpenType | mci::OpenElement, &open), 0u);
        plat::MciPlayParams play;
        EXPECT_EQ(plat::MciSendCommand(open.deviceId, mci::Play, mci::Notify | mci::From, &play), 0u);
        return open.deviceId;
    }
    // Waits until the synthesiser has been handed the piece's first messages.
    void WaitForTheFirstMessages() {
        vumi_test::WaitUntil([&] { return (most = plat::sdl::MidiMostMessagesInOneBuffer()) > 0; },
                             kSoundFontHangSeconds, std::chrono::milliseconds(2));
        ASSERT_GT(most, 0);
    }
    bool Ended() {
        plat::Msg m;
        bool ended = false;
        while (plat::PeekMessage(&m, true))
            if (m.message == plat::msg::MciNotify && m.wParam == plat::kMciNotifySuccessful) ended = true;
        return ended;
    }

    std::filesystem::path dir, audio;
    int most = 0;
};

TEST_F(MusicDense, EachBufferHandsOnABoundedShareAndThePieceEndsOnTime) {
    const uint16_t id = OpenAndPlay();
    WaitForTheFirstMessages();
    // Half a second of piece; the notes it could not hand on in that time are dropped with its end.
    EXPECT_TRUE(vumi_test::WaitUntil(
        [&] {
            most = std::max(most, plat::sdl::MidiMostMessagesInOneBuffer());
            return Ended();
        },
        kSoundFontHangSeconds, std::chrono::milliseconds(2)));
    most = std::max(most, plat::sdl::MidiMostMessagesInOneBuffer());
    EXPECT_GT(most, 1);
    EXPECT_LE(most, 256);
    EXPECT_GT(DiskAudioPeak(audio), 300);
    EXPECT_EQ(plat::MciSendCommand(id, mci::Close, 0, nullptr), 0u);
}

// A play lists every message of its piece to look for the instruments it needs: the mixer's thread,
// which renders under the synthesiser's lock, is not kept waiting meanwhile. The listing asks
// another thread to take the lock; were it held, that thread would wait for the listing's end.
TEST_F(MusicDense, ItsInstrumentsAreLookedForWithoutHoldingUpTheMixer) {
    static int listings = 0;
    static bool lockTaken = false;
    static std::future<void> taker;
    listings = 0;
    plat::sdl::g_midiListingVoices = [] {
        ++listings;
        taker = std::async(std::launch::async, [] { plat::sdl::MidiPlaying(); });
        lockTaken = taker.wait_for(kHang) == std::future_status::ready;
    };
    const uint16_t id = OpenAndPlay();
    plat::sdl::g_midiListingVoices = nullptr;
    taker.wait();
    EXPECT_EQ(listings, 1);
    EXPECT_TRUE(lockTaken);
    EXPECT_EQ(plat::MciSendCommand(id, mci::Close, 0, nullptr), 0u);
}

// What the game does at Esc, while the synthesiser is being handed the crowd: the music stops and
// closes at once. The mixer is held between two buffers meanwhile, so the piece goes no further:
// a stop that waited for the piece's end, or for the mixer to render, would wait until the guard
// let the mixer go.
TEST_F(MusicDense, AStopWhileItPlaysComesAtOnce) {
    const uint16_t id = OpenAndPlay();
    WaitForTheFirstMessages();
    struct Hold {
        Hold() { g_holdTheMixer = true; }
        ~Hold() { g_holdTheMixer = false; }
    } hold;
    ASSERT_TRUE(vumi_test::WaitUntil([] { return g_mixerHeld.load(); }, kSoundFontHangSeconds,
                                     std::chrono::milliseconds(1)));
    std::promise<void> stopped;
    auto guard = std::async(std::launch::async, [done = stopped.get_future()] {
        done.wait_for(kHang);
        g_holdTheMixer = false;
    });
    EXPECT_EQ(plat::MciSendCommand(id, mci::Stop, 0, nullptr), 0u);
    EXPECT_EQ(plat::MciSendCommand(id, mci::Close, 0, nullptr), 0u);
    EXPECT_TRUE(g_mixerHeld.load()) << "the stop waited for the mixer";
    EXPECT_FALSE(plat::sdl::MidiPlaying());
    stopped.set_value();
    guard.wait();
    EXPECT_LE(plat::sdl::MidiMostMessagesInOneBuffer(), 256);
}

// The end comes with the pedal's release among what was held back: the pedal is let go with the
// notes, and nothing rings on through the tail.
TEST_F(MusicDense, AnEndThatDropsThePedalsReleaseLetsTheNotesGo) {
    WriteFileBytes(dir / "pedal.mid", PedalMidi(600));
    const uint16_t id = OpenAndPlay("pedal.mid");
    ASSERT_TRUE(
        vumi_test::WaitUntil([&] { return Ended(); }, kSoundFontHangSeconds, std::chrono::milliseconds(1)));
    // The tail lasts two seconds of audio.
    constexpr size_t kSecond = kDiskAudioSecond;
    const size_t end = std::filesystem::file_size(audio);
    ASSERT_TRUE(vumi_test::WaitUntil([&] { return std::filesystem::file_size(audio) >= end + 2 * kSecond; },
                                     kSoundFontHangSeconds, std::chrono::milliseconds(1)))
        << "no output";
    EXPECT_LT(DiskAudioPeak(audio, end + kSecond / 4, end + 2 * kSecond), 200);
    EXPECT_EQ(plat::MciSendCommand(id, mci::Close, 0, nullptr), 0u);
}

// A dense piece that ends at once, and the game opens it again at each end: it repeats without its
// file being read again.
TEST_F(MusicDense, ADensePieceThatEndsAtOnceRepeatsWithoutBeingReadAgain) {
    WriteFileBytes(dir / "zero.mid", DenseMidiOfOneTick(1000000));
    const int reads = plat::MidiPieceReads();
    uint16_t id = OpenAndPlay("zero.mid");
    int repeats = 0;
    vumi_test::WaitUntil(
        [&] {
            if (Ended()) {
                ++repeats;
                EXPECT_EQ(plat::MciSendCommand(id, mci::Close, 0, nullptr), 0u);
                id = OpenAndPlay("zero.mid");
            }
            return repeats == 40;
        },
        kSoundFontHangSeconds, std::chrono::milliseconds(1));
    EXPECT_EQ(repeats, 40);
    EXPECT_EQ(plat::MidiPieceReads() - reads, 1);
    EXPECT_EQ(plat::MciSendCommand(id, mci::Close, 0, nullptr), 0u);
}

}  // namespace
