// The MIDI sequencer as the sound manager drives it, on both back ends: the headless one ends a
// piece when told to, the SDL one plays it through the synthesiser into SDL's disk driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/headless/music_headless.h"
#include "platform/messages.h"
#include "platform/music.h"
#include "platform/music_engine.h"
#include "platform/sdl/midi_sdl.h"
#include "platform/window.h"
#include "tests/orlix/sound_fixtures.h"
#include "tests/support/disk_audio.h"
#include "tests/support/wait.h"

namespace {

using plat::BackendKind;
namespace mci = plat::mci;

// MakeMidi's piece with a tempo of 0 microseconds a quarter note first: every event of it falls at
// its start.
std::vector<uint8_t> TempoZeroMidi() {
    std::vector<uint8_t> bytes = MakeMidi(48);
    bytes.insert(bytes.begin() + 22, {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00});
    bytes[21] = static_cast<uint8_t>(bytes[21] + 7);
    return bytes;
}

struct Notice {
    uintptr_t code;
    uint16_t device;
    bool operator==(const Notice&) const = default;
};
void PrintTo(const Notice& n, std::ostream* os) {
    *os << "{" << n.code << ", " << n.device << "}";
}
constexpr uintptr_t kOk = plat::kMciNotifySuccessful, kAborted = plat::kMciNotifyAborted;
// Only a guard against a hang: the sanitizer build reads the General MIDI soundfont for half a
// minute and more on a busy machine.
constexpr int kGeneralMidiHangSeconds = 5 * 60;

class MusicDevices : public ::testing::TestWithParam<BackendKind> {
protected:
    void SetUp() override {
        dir = SoundTempDir("music_devices");
        audio = dir / "mix.raw";
        // 96 ticks a beat at 120 bpm: a quarter and a half second.
        WriteFileBytes(dir / "short.mid", MakeMidi(48));
        WriteFileBytes(dir / "long.mid", MakeMidi(96));
        if (Sdl()) {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
            setenv("SDL_DISKAUDIODELAY", "5", 1);
            disk.emplace(audio);
        }
        plat::SelectBackend(GetParam());
        plat::headless::SetMidiOutputs(1);
        // The set-up installs the soundfont: without it MIDI music is silent, which is a fault here.
        if (Sdl()) {
            ASSERT_NE(plat::MidiOutGetNumDevs(), 0)
                << "no General MIDI soundfont (scripts/setup.sh installs one)";
        }
        // As the game's effects do, this keeps the output open (and the disk driver's file whole)
        // between one piece's close and the next one's open.
        if (Sdl()) {
            outputOpen = plat::AudioOpen();
            ASSERT_TRUE(outputOpen);
        }
        Notices();  // none left from before
    }
    void TearDown() override {
        if (outputOpen) plat::AudioClose();
        plat::SelectBackend(BackendKind::Headless);
    }
    bool Sdl() const { return GetParam() == BackendKind::Sdl; }

    uint16_t Open(const char* name) {
        plat::MciOpenParams p;
        p.deviceType = "sequencer";
        const std::string path = (dir / name).string();
        p.elementName = path.c_str();
        EXPECT_EQ(plat::MciSendCommand(0, mci::Open, mci::OpenType | mci::OpenElement, &p), 0u) << name;
        return p.deviceId;
    }
    void Play(uint16_t id) {
        plat::MciPlayParams p;
        EXPECT_EQ(plat::MciSendCommand(id, mci::Play, mci::Notify | mci::From, &p), 0u);
    }
    void Command(uint16_t id, uint32_t command) {
        EXPECT_EQ(plat::MciSendCommand(id, command, 0, nullptr), 0u);
    }
    uint32_t Mode(uint16_t id) {
        plat::MciStatusParams p;
        p.item = mci::StatusMode;
        EXPECT_EQ(plat::MciSendCommand(id, mci::Status, mci::StatusItem, &p), 0u);
        return p.returnValue;
    }
    // The playing piece reaches its end: at once on the headless back end, in its own time
    // (with the soundfont read first) on the real one, where this waits for the notice. Once the
    // soundfont is read, a piece of a second at most that has not ended in ten seconds of output
    // never will: the wait ends there, before the driver writes more.
    void PlayToTheEnd() {
        if (!Sdl()) {
            ASSERT_TRUE(plat::headless::EndMusicStream());
            return;
        }
        WaitForOutput(10, [&] { return !pending.empty(); });
    }
    // On the real back end: until `seconds` of output have been written since the soundfont was
    // read (every piece here has ended by then), or until `done`. Notices are taken meanwhile.
    void WaitForOutput(
        int seconds, const std::function<bool()>& done = [] { return false; }) {
        std::optional<size_t> read;  // the output written when the soundfont had been read
        const bool over = vumi_test::WaitUntil(
            [&] {
                if (!read && !plat::sdl::MidiSoundFontReading()) read = disk->Written();
                Take();
                return done() || (read && disk->Written() - *read > seconds * kDiskAudioSecond);
            },
            kGeneralMidiHangSeconds, std::chrono::milliseconds(5));
        ASSERT_TRUE(over) << "no output";
    }
    // The notices posted since the last look.
    std::vector<Notice> Notices() {
        Take();
        return std::exchange(pending, {});
    }
    void Take() {
        plat::Msg m;
        while (plat::PeekMessage(&m, true)) {
            if (m.message == plat::msg::MciNotify)
                pending.push_back({m.wParam, plat::LoWord(static_cast<uintptr_t>(m.lParam))});
        }
    }

    std::filesystem::path dir, audio;
    std::optional<DiskAudio> disk;
    bool outputOpen = false;
    std::vector<Notice> pending;
};

// The sound manager's repeat: each natural end is answered by stop, close, open and play.
TEST_P(MusicDevices, APieceRepeatsAfterEachNaturalEnd) {
    uint16_t id = Open("short.mid");
    Play(id);
    EXPECT_EQ(Mode(id), mci::ModePlay);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        PlayToTheEnd();
        ASSERT_EQ(Notices(), (std::vector<Notice>{{kOk, id}}));
        EXPECT_EQ(Mode(id), mci::ModeStop);
        Command(id, mci::Stop);
        Command(id, mci::Close);
        id = Open("short.mid");
        Play(id);
    }
    Command(id, mci::Stop);
    EXPECT_EQ(Notices(), (std::vector<Notice>{{kAborted, id}}));
    Command(id, mci::Close);
    if (Sdl()) {
        EXPECT_EQ(plat::sdl::MidiSoundFontReads(), 1);
        // Heard, at the level that leaves the effects room above it.
        const int peak = disk->Peak();
        EXPECT_GT(peak, 300);
        EXPECT_LT(peak, 32767 / 2);
    }
}

// Another piece started while one plays takes over: the first one's play ends as aborted and
// never reports an end of its own.
TEST_P(MusicDevices, APieceReplacedWhileAnotherPlays) {
    const uint16_t first = Open("long.mid"), second = Open("short.mid");
    Play(first);
    Play(second);
    EXPECT_EQ(Notices(), (std::vector<Notice>{{kAborted, first}}));
    EXPECT_EQ(Mode(first), mci::ModeStop);
    EXPECT_EQ(Mode(second), mci::ModePlay);
    PlayToTheEnd();
    if (Sdl()) WaitForOutput(1);  // past the first's end
    EXPECT_EQ(Notices(), (std::vector<Notice>{{kOk, second}}));
    // Back to the first from its start; closing the playing device ends its play.
    Play(first);
    Command(first, mci::Close);
    EXPECT_EQ(Notices(), (std::vector<Notice>{{kAborted, first}}));
    EXPECT_EQ(Mode(second), mci::ModeStop);
    Command(second, mci::Close);
}

// A stopped piece stays silent and owes nothing, however long one waits.
TEST_P(MusicDevices, AStoppedPieceReportsOnlyItsStop) {
    const uint16_t id = Open("short.mid");
    Play(id);
    Command(id, mci::Stop);
    EXPECT_EQ(Notices(), (std::vector<Notice>{{kAborted, id}}));
    if (Sdl()) WaitForOutput(1);  // past its end, had it played on
    EXPECT_EQ(Notices(), std::vector<Notice>{});
    EXPECT_EQ(Mode(id), mci::ModeStop);
    Command(id, mci::Close);
}

// The pieces are read once, above the back ends: both refuse the same damaged files.
TEST_P(MusicDevices, ADamagedPieceIsAnInvalidFileOnEitherBackEnd) {
    const std::vector<uint8_t> good = MakeMidi(48);
    const std::vector<uint8_t> header(good.begin(), good.begin() + 14);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> noTicks = good;
    noTicks[12] = 0xE7;  // 25 frames a second of 0 ticks
    noTicks[13] = 0;
    const std::vector<Case> cases = {
        {"no MIDI file", {'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"as many zeros as a piece may hold", std::vector<uint8_t>(plat::kLargestMidiFile, 0)},
        {"a header without a track", header},
        {"cut inside its track's header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"a time-code division of no ticks", noTicks},
        {"empty", {}},
        // Played, these would end at once and be repeated at every frame.
        {"a tempo of 0", TempoZeroMidi()},
        {"every note at one instant", MakeMidi(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(dir / "broken.mid", c.bytes);
        plat::MciOpenParams p;
        p.deviceType = "sequencer";
        const std::string path = (dir / "broken.mid").string();
        p.elementName = path.c_str();
        EXPECT_EQ(plat::MciSendCommand(0, mci::Open, mci::OpenType | mci::OpenElement, &p),
                  mci::ErrInvalidFile);
        EXPECT_EQ(p.deviceId, 0);
    }
    // The good piece still opens after them.
    const uint16_t id = Open("short.mid");
    EXPECT_NE(id, 0);
    Command(id, mci::Close);
}

// A damaged piece says so once a run, on stderr, by its name and why: one that cannot sound is
// refused, one that lost a track but keeps notes of another plays what is left.
TEST(MusicDevicesHeadless, ADamagedPieceIsToldOnceARun) {
    plat::SelectBackend(BackendKind::Headless);
    plat::headless::SetMidiOutputs(1);
    auto dir = SoundTempDir("told_pieces");
    const std::vector<uint8_t> good = MakeMidi(48);
    // After a good header, a track of zeros: its first event begins with a data byte.
    std::vector<uint8_t> zerosTrack(good.begin(), good.begin() + 14);
    zerosTrack.insert(zerosTrack.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 64});
    zerosTrack.resize(zerosTrack.size() + 64, 0);
    // The same track before the good piece's own, in a header that counts both.
    std::vector<uint8_t> brokenThenGood = zerosTrack;
    brokenThenGood[9] = 1;  // format 1
    brokenThenGood[11] = 2;
    brokenThenGood.insert(brokenThenGood.end(), good.begin() + 14, good.end());
    const std::string broken = "a track breaks off at a data byte where an event belongs";
    // A system status after the first note: the rest of the piece is lost.
    std::vector<uint8_t> systemCut = good;
    systemCut[30] = 0xF8;  // in place of the note-off's status
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t opens;    // what the open answers
        std::string said;  // how its line goes on after "MIDI music: [cannot play ]NAME"
    };
    const std::vector<Case> cases = {
        {"noise.mid", std::vector<uint8_t>(3000, 0xA5), mci::ErrInvalidFile, ": it is no Standard MIDI File"},
        {"zeros.mid", std::vector<uint8_t>(3000, 0), mci::ErrInvalidFile, ": it is no Standard MIDI File"},
        {"cut.mid", std::vector<uint8_t>(good.begin(), good.begin() + 20), mci::ErrInvalidFile,
         ": it is no Standard MIDI File"},
        {"large.mid", std::vector<uint8_t>(plat::kLargestMidiFile + 1, 0), mci::ErrInvalidFile,
         ": it is larger than the 4194304 bytes allowed"},
        {"zeros_track.mid", zerosTrack, mci::ErrInvalidFile,
         ": it is damaged (" + broken + ", and nothing is left to play)"},
        {"broken_track.mid", brokenThenGood, 0, " is damaged (" + broken + "): what is left of it plays"},
        {"system_cut.mid", systemCut, 0,
         " is damaged (a track breaks off at a system message, which has no place in a file): what is "
         "left of it plays"},
        {"no_time.mid", TempoZeroMidi(), mci::ErrInvalidFile,
         ": it lasts no time (all of it falls within its first millisecond)"},
    };
    for (const Case& c : cases) WriteFileBytes(dir / c.name, c.bytes);
    auto openAll = [&] {
        for (const Case& c : cases) {
            plat::MciOpenParams p;
            p.deviceType = "sequencer";
            const std::string path = (dir / c.name).string();
            p.elementName = path.c_str();
            EXPECT_EQ(plat::MciSendCommand(0, mci::Open, mci::OpenType | mci::OpenElement, &p), c.opens)
                << c.name;
            if (p.deviceId != 0) {
                EXPECT_EQ(plat::MciSendCommand(p.deviceId, mci::Close, 0, nullptr), 0u);
            }
        }
    };
    ::testing::internal::CaptureStderr();
    openAll();
    const std::string first = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    openAll();  // the game tries again at every repeat: told once
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    size_t at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t end = first.find('\n', at);
        ASSERT_NE(end, std::string::npos) << first;
        const std::string line = first.substr(at, end - at);
        const std::string told = std::string("MIDI music: ") + (c.opens != 0 ? "cannot play " : "") +
                                 (dir / c.name).string() + c.said;
        EXPECT_EQ(line.rfind(told, 0), 0u) << line;
        at = end + 1;
    }
    EXPECT_EQ(at, first.size()) << first;
    std::filesystem::remove_all(dir);
}

// The game closes a piece at its end and opens it again: a piece whose file is unchanged is not
// read again, one that changed is.
TEST(MusicDevicesHeadless, APieceOpenedAgainIsReadOnlyWhenItsFileChanged) {
    plat::SelectBackend(BackendKind::Headless);
    plat::headless::SetMidiOutputs(1);
    auto dir = SoundTempDir("piece_reads");
    WriteFileBytes(dir / "a.mid", MakeMidi(48));
    WriteFileBytes(dir / "b.mid", MakeMidi(96));
    struct Step {
        const char* what;
        std::function<void()> before;
        const char* piece;
        int reads;  // what the open reads
    };
    const auto a = dir / "a.mid";
    const std::vector<Step> steps = {
        {"the first open", [] {}, "a.mid", 1},
        {"again, unchanged", [] {}, "a.mid", 0},
        {"and again", [] {}, "a.mid", 0},
        {"rewritten in place, the same size",
         [&] {
             WriteFileBytes(a, MakeMidi(49));
             const timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
         },
         "a.mid", 1},
        {"replaced by another file",
         [&] {
             WriteFileBytes(dir / "new.mid", MakeMidi(50));
             std::filesystem::rename(dir / "new.mid", a);
         },
         "a.mid", 1},
        {"another piece", [] {}, "b.mid", 1},
        {"the first again, after the other", [] {}, "a.mid", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        const int before = plat::MidiPieceReads();
        plat::MciOpenParams p;
        p.deviceType = "sequencer";
        const std::string path = (dir / step.piece).string();
        p.elementName = path.c_str();
        ASSERT_EQ(plat::MciSendCommand(0, mci::Open, mci::OpenType | mci::OpenElement, &p), 0u);
        EXPECT_EQ(plat::MidiPieceReads() - before, step.reads);
        EXPECT_EQ(plat::MciSendCommand(p.deviceId, mci::Close, 0, nullptr), 0u);
    }
    std::filesystem::remove_all(dir);
}

// The end of a play that arrives after the next play has begun (the audio thread posts it after
// letting go of the synthesiser) is that old play's: it is dropped, and the new play, on the same
// device or another, goes on owing its own notice.
TEST(MusicDevicesHeadless, AnEndOfAnEarlierPlayIsDropped) {
    plat::SelectBackend(BackendKind::Headless);
    plat::headless::SetMidiOutputs(1);
    auto dir = SoundTempDir("stale_end");
    WriteFileBytes(dir / "a.mid", MakeMidi(48));
    WriteFileBytes(dir / "b.mid", MakeMidi(48));
    auto open = [&](const char* name) {
        plat::MciOpenParams p;
        p.deviceType = "sequencer";
        const std::string path = (dir / name).string();
        p.elementName = path.c_str();
        EXPECT_EQ(plat::MciSendCommand(0, mci::Open, mci::OpenType | mci::OpenElement, &p), 0u);
        return p.deviceId;
    };
    auto codes = [] {
        std::vector<Notice> notices;
        plat::Msg m;
        while (plat::PeekMessage(&m, true))
            if (m.message == plat::msg::MciNotify)
                notices.push_back({m.wParam, plat::LoWord(static_cast<uintptr_t>(m.lParam))});
        return notices;
    };
    const uint16_t a = open("a.mid"), b = open("b.mid");
    codes();
    struct Step {
        const char* what;
        uint16_t next;  // the device the second play starts
        std::vector<Notice> whenReplaced;
    };
    for (const Step& step : {Step{"the same device again", a, {{plat::kMciNotifySuperseded, a}}},
                             Step{"another device", b, {{kAborted, a}}}}) {
        SCOPED_TRACE(step.what);
        plat::MciPlayParams p;
        ASSERT_EQ(plat::MciSendCommand(a, mci::Play, mci::Notify | mci::From, &p), 0u);
        const uint32_t first = plat::headless::MusicStreamPlay();
        ASSERT_EQ(plat::MciSendCommand(step.next, mci::Play, mci::Notify | mci::From, &p), 0u);
        EXPECT_EQ(codes(), step.whenReplaced);
        ASSERT_NE(plat::headless::MusicStreamPlay(), first);
        plat::MusicStreamEnded(first);  // late
        EXPECT_EQ(codes(), std::vector<Notice>{});
        plat::MciStatusParams status;
        status.item = mci::StatusMode;
        ASSERT_EQ(plat::MciSendCommand(step.next, mci::Status, mci::StatusItem, &status), 0u);
        EXPECT_EQ(status.returnValue, mci::ModePlay);
        // Its own end is reported as ever.
        ASSERT_TRUE(plat::headless::EndMusicStream());
        EXPECT_EQ(codes(), (std::vector<Notice>{{kOk, step.next}}));
    }
    EXPECT_EQ(plat::MciSendCommand(a, mci::Close, 0, nullptr), 0u);
    EXPECT_EQ(plat::MciSendCommand(b, mci::Close, 0, nullptr), 0u);
}

INSTANTIATE_TEST_SUITE_P(Backends, MusicDevices, ::testing::Values(BackendKind::Headless, BackendKind::Sdl),
                         [](const auto& info) {
                             return info.param == BackendKind::Sdl ? "Sdl" : "Headless";
                         });

}  // namespace
