#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orlix/mci.h"
#include "platform/backend.h"
#include "platform/headless/music_headless.h"
#include "platform/window.h"
#include "tests/orlix/sound_fixtures.h"
#include "tests/support/disk_audio.h"
#include "tests/support/wait.h"

namespace {

struct Notice {
    uintptr_t code;
    uint16_t device;
    bool operator==(const Notice&) const = default;
};
std::vector<Notice> g_notices;

plat::LResult NoticeProc(plat::Hwnd hwnd, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    if (message == plat::msg::MciNotify) {
        g_notices.push_back({wParam, plat::LoWord(static_cast<uintptr_t>(lParam))});
        return 0;
    }
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

void PrintTo(const Notice& n, std::ostream* os) {
    *os << "{" << n.code << ", " << n.device << "}";
}

constexpr uintptr_t kOk = plat::kMciNotifySuccessful, kSuperseded = plat::kMciNotifySuperseded,
                    kAborted = plat::kMciNotifyAborted;

class MciTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        plat::headless::SetMidiOutputs(1);
        plat::headless::SetCdDisc({});
        static bool registered = plat::RegisterClass("MciTest", NoticeProc, 8);
        ASSERT_TRUE(registered);
        window = plat::CreateWindow("MciTest", "mci", 0, 0, 0, 10, 10, nullptr);
        ASSERT_NE(window, nullptr);
        dir = SoundTempDir("mci");
        for (const char* name : {"a.mid", "b.mid"}) WriteFileBytes(dir / name, MakeMidi());
        Pump();
        g_notices.clear();
        plat::headless::ClearMusicLog();
    }
    void TearDown() override {
        Pump();
        plat::DestroyWindow(window);
    }
    std::string Path(const char* name) { return (dir / name).string(); }
    // Takes every posted message and hands it to the window.
    void Pump() {
        plat::Msg m;
        while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
    }
    // The commands since the last look, then forgotten.
    std::vector<std::string> Log() {
        auto log = plat::headless::MusicLog();
        plat::headless::ClearMusicLog();
        return log;
    }
    // Waits for the device's worker: a status query is answered only after what came before.
    static uint32_t Mode(Orlix::GMci& mci) { return mci.Status(MCI_STATUS_ITEM, MCI_STATUS_MODE, 0); }

    plat::Hwnd window = nullptr;
    std::filesystem::path dir;
};

TEST_F(MciTest, AFolderOrAFifoInPlaceOfAPieceIsAMissingPiece) {
    std::filesystem::create_directory(dir / "folder.mid");
    ASSERT_EQ(mkfifo((dir / "fifo.mid").c_str(), 0600), 0);
    Orlix::GMci missing;
    const uint32_t notFound = missing.Open("sequencer", Path("missing.mid").c_str());
    EXPECT_NE(notFound, 0u);
    for (const char* name : {"folder.mid", "fifo.mid"}) {
        SCOPED_TRACE(name);
        Orlix::GMci mci;
        // A FIFO without a writer must not hold the device's worker (or the game) in its open.
        EXPECT_EQ(mci.Open("sequencer", Path(name).c_str()), notFound);
    }
    std::filesystem::remove_all(dir);
}

// A piece larger than any piece is a damaged one, refused before it is read: a piece's first bytes
// at the front of a sparse file of that size.
TEST_F(MciTest, PiecesLargerThanAnyPieceAreInvalidFiles) {
    struct Case {
        const char* type;
        const char* name;
        uint64_t size;
        uint32_t result;
    };
    const Case cases[] = {
        {"sequencer", "large.mid", plat::kLargestMidiFile, 0},
        {"sequencer", "large.mid", plat::kLargestMidiFile + 1, plat::mci::ErrInvalidFile},
        {"sequencer", "large.mid", uint64_t{2} << 30, plat::mci::ErrInvalidFile},
        {"oggvorbis", "large.ogg", plat::kLargestOggFile, 0},
        {"oggvorbis", "large.ogg", plat::kLargestOggFile + 1, plat::mci::ErrInvalidFile},
        {"oggvorbis", "large.ogg", uint64_t{2} << 30, plat::mci::ErrInvalidFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " of " << c.size << " bytes");
        WriteFileBytes(dir / c.name,
                       c.type[0] == 's' ? MakeMidi() : std::vector<uint8_t>{'O', 'g', 'g', 'S'});
        ASSERT_EQ(truncate(Path(c.name).c_str(), static_cast<off_t>(c.size)), 0);
        Orlix::GMci mci;
        EXPECT_EQ(mci.Open(c.type, Path(c.name).c_str()), c.result);
        EXPECT_EQ(mci.deviceId != 0, c.result == 0);
    }
}

// The sequence the sound manager uses: the notice asked for before the open reaches the play.
TEST_F(MciTest, OpenPlayWithNoticeStopAndClose) {
    Orlix::GMci mci;
    ASSERT_EQ(mci.midiPresent, 1);
    mci.params.callback = window;
    mci.pendingFlags |= MCI_NOTIFY;
    ASSERT_EQ(mci.Open("sequencer", Path("a.mid").c_str()), 0u);
    uint16_t id = mci.deviceId;
    ASSERT_NE(id, 0);
    EXPECT_EQ(mci.pendingFlags, MCI_NOTIFY);
    mci.params.from = 0;
    mci.pendingFlags |= MCI_FROM;
    EXPECT_EQ(mci.SendCommand(MCI_PLAY, false), 0u);
    EXPECT_EQ(mci.pendingFlags, 0u);
    EXPECT_EQ(Mode(mci), plat::mci::ModePlay);
    std::string d = std::to_string(id);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"open " + d + " sequencer " + Path("a.mid"),
                                        "play " + d + " from 0 notify", "status " + d + " item 4 = 526"}));
    Pump();
    EXPECT_TRUE(g_notices.empty());  // the open itself reports nothing

    mci.Close();
    EXPECT_EQ(mci.deviceId, 0);  // at once, while the worker may still be closing
    EXPECT_EQ(Mode(mci), 0u);    // closed: no device to ask
    // A command's line follows what it caused.
    EXPECT_EQ(Log(), (std::vector<std::string>{"notice 4 " + d, "stop " + d, "close " + d}));
    Pump();
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kAborted, id}}));
}

// Waits until a load is held, as a slow one would be.
bool LoadHeld() {
    return vumi_test::WaitUntil([] { return plat::headless::HeldMusicLoads() > 0; });
}

// An open runs on the device's worker and the caller waits for its answer: the device is named
// and a damaged piece's error is known when the open returns, also while the load is slow.
TEST_F(MciTest, AnOpenWaitsForTheWorkersAnswer) {
    Orlix::GMci mci;
    ASSERT_EQ(mci.midiPresent, 1);
    mci.params.callback = window;
    mci.pendingFlags |= MCI_NOTIFY;
    plat::headless::HoldMusicLoads(true);
    std::atomic<bool> returned{false};
    uint32_t result = 1;
    uint16_t idAtReturn = 0;
    std::thread caller([&] {
        result = mci.Open("sequencer", Path("a.mid").c_str());
        idAtReturn = mci.deviceId;
        returned = true;
    });
    ASSERT_TRUE(LoadHeld());
    // An open that did not wait would be back by now, its device not yet named.
    for (int i = 0; i < 200 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool returnedWhileHeld = returned;
    plat::headless::HoldMusicLoads(false);
    caller.join();
    EXPECT_FALSE(returnedWhileHeld);
    EXPECT_EQ(result, 0u);
    EXPECT_NE(idAtReturn, 0);
    EXPECT_EQ(mci.pendingFlags, MCI_NOTIFY);  // kept for the play
    const std::string d = std::to_string(idAtReturn);
    EXPECT_EQ(Log(), (std::vector<std::string>{"open " + d + " sequencer " + Path("a.mid")}));

    // The worker's error is the open's answer.
    WriteFileBytes(dir / "zeros.mid", std::vector<uint8_t>(4096, 0));
    EXPECT_EQ(mci.Open("sequencer", Path("zeros.mid").c_str()), plat::mci::ErrInvalidFile);
    EXPECT_EQ(mci.deviceId, 0);
}

TEST_F(MciTest, NaturalEndSupersedingAndAbortingNotices) {
    Orlix::GMci a, b;
    a.params.callback = b.params.callback = window;
    ASSERT_EQ(a.Open("sequencer", Path("a.mid").c_str()), 0u);
    ASSERT_EQ(b.Open("sequencer", Path("b.mid").c_str()), 0u);
    uint16_t ida = a.deviceId, idb = b.deviceId;
    auto play = [&](Orlix::GMci& m, bool notify) {
        if (notify) m.pendingFlags |= MCI_NOTIFY;
        m.pendingFlags |= MCI_FROM;
        m.SendCommand(MCI_PLAY, false);
        Mode(m);
    };
    play(a, true);
    ASSERT_TRUE(plat::headless::EndMusicStream());  // the piece reached its end
    Pump();
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kOk, ida}}));
    EXPECT_EQ(Mode(a), plat::mci::ModeStop);

    g_notices.clear();
    play(a, true);
    play(a, true);   // replaced by a new play with notice: superseded
    play(a, false);  // replaced by a play without: aborted
    play(a, true);
    play(b, true);  // another device takes the output: aborted
    Pump();
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kSuperseded, ida}, {kAborted, ida}, {kAborted, ida}}));
    EXPECT_EQ(Mode(a), plat::mci::ModeStop);
    EXPECT_EQ(Mode(b), plat::mci::ModePlay);

    g_notices.clear();
    b.SendCommand(MCI_STOP, true);
    EXPECT_FALSE(plat::headless::EndMusicStream());  // nothing plays any more
    Pump();
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kAborted, idb}}));
}

TEST_F(MciTest, ABusyPortIsRetriedUntilFree) {
    Orlix::GMci mci;
    ASSERT_EQ(mci.Open("sequencer", Path("a.mid").c_str()), 0u);
    plat::headless::SetPortBusy(3);
    EXPECT_EQ(mci.SendCommand(MCI_PLAY, true), 0u);
    auto log = Log();
    ASSERT_EQ(log.size(), 5u);  // open, three refusals, the play
    for (int i = 1; i <= 3; ++i) EXPECT_NE(log[i].find("error 337"), std::string::npos) << log[i];
    EXPECT_EQ(log[4], "play " + std::to_string(mci.deviceId));
}

TEST_F(MciTest, SecondOpenClosesTheFirstAndDestructionCloses) {
    auto mci = std::make_unique<Orlix::GMci>();
    ASSERT_EQ(mci->Open("sequencer", Path("a.mid").c_str()), 0u);
    std::string first = std::to_string(mci->deviceId);
    ASSERT_EQ(mci->Open("sequencer", Path("b.mid").c_str()), 0u);
    std::string second = std::to_string(mci->deviceId);
    mci.reset();
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"open " + first + " sequencer " + Path("a.mid"), "stop " + first,
                                        "close " + first, "open " + second + " sequencer " + Path("b.mid"),
                                        "stop " + second, "close " + second}));
}

TEST_F(MciTest, FailuresComeBackAsErrorCodes) {
    Orlix::GMci mci;
    EXPECT_EQ(mci.Open("sequencer", Path("missing.mid").c_str()), plat::mci::ErrFileNotFound);
    EXPECT_EQ(mci.deviceId, 0);
    EXPECT_EQ(mci.Open("waveaudio", Path("a.mid").c_str()), plat::mci::ErrInvalidDeviceName);
    EXPECT_EQ(mci.SendCommand(MCI_PLAY, true), 0u);  // no device: nothing happens
    EXPECT_EQ(mci.Status(MCI_STATUS_ITEM, MCI_STATUS_MODE, 0), 0u);
    EXPECT_EQ(mci.Open("CDAudio", nullptr), plat::mci::ErrDeviceNotReady);  // no disc
    EXPECT_EQ(mci.Open(nullptr, Path("a.mid").c_str()), 0u);                // the type follows from the name
    EXPECT_NE(mci.deviceId, 0);
}

TEST_F(MciTest, WithoutMidiOutputCommandsRunOnTheCallersThread) {
    plat::headless::SetMidiOutputs(0);
    WriteFileBytes(dir / "a.ogg", {0});
    Orlix::GMci mci;
    EXPECT_EQ(mci.midiPresent, 0);
    EXPECT_EQ(mci.Open("sequencer", Path("a.mid").c_str()), plat::mci::ErrCannotLoadDriver);
    ASSERT_EQ(mci.Open("oggvorbis", Path("a.ogg").c_str()), 0u);
    mci.params.callback = window;
    mci.pendingFlags = MCI_NOTIFY;
    EXPECT_EQ(mci.SendCommand(MCI_PLAY, false), 0u);
    // Run directly, so the play is already there without waiting for anything.
    auto log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], "play " + std::to_string(mci.deviceId) + " notify");
    plat::headless::SetMidiOutputs(1);
}

TEST_F(MciTest, CdTracksPositionsAndTheEndOfAPlay) {
    plat::headless::SetCdDisc({75 * 60, 75 * 30, 75 * 10});  // 1:00, 0:30, 0:10
    Orlix::GMci cd;
    ASSERT_EQ(cd.Open("CDAudio", nullptr), 0u);
    EXPECT_EQ(cd.Status(MCI_STATUS_ITEM, MCI_STATUS_NUMBER_OF_TRACKS, 0), 3u);
    uint32_t track2 = cd.Status(MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_POSITION, 2);
    uint32_t track3 = cd.Status(MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_POSITION, 3);
    EXPECT_EQ(track2, plat::MakeMsf(1, 2, 0));  // the disc starts at 0:02
    EXPECT_EQ(track3, plat::MakeMsf(1, 32, 0));
    EXPECT_EQ(cd.Status(MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_POSITION, 4), 0u);  // no such track

    cd.params.callback = window;
    cd.params.from = track2;
    cd.params.to = track3;
    cd.pendingFlags = MCI_NOTIFY | MCI_FROM | MCI_TO;
    EXPECT_EQ(cd.SendCommand(MCI_PLAY, true), 0u);
    EXPECT_EQ(Mode(cd), plat::mci::ModePlay);
    ASSERT_TRUE(plat::headless::EndCdPlay());
    Pump();
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kOk, cd.deviceId}}));

    // Up to a track beyond the disc's end: the play fails and nothing sounds.
    cd.params.to = plat::MakeMsf(9, 0, 0);
    cd.pendingFlags = MCI_FROM | MCI_TO;
    EXPECT_EQ(cd.SendCommand(MCI_PLAY, true), plat::mci::ErrOutOfRange);
    Orlix::GMci second;
    EXPECT_NE(second.Open("cdaudio", nullptr), 0u);  // one drive, already open
}

// The music of the game: a piece starts with a notice, the window restarts it on a successful
// notice for the current device, and nothing else starts it again.
class Jukebox {
public:
    Jukebox(plat::Hwnd window, std::vector<std::string> files) : window(window), files(std::move(files)) {
        for (size_t i = 0; i < this->files.size(); ++i) music.push_back(std::make_unique<Orlix::GMci>());
    }
    void PlayBgm(int n) {
        if (current != -1) {
            music[current]->SendCommand(MCI_STOP, false);
            music[current]->Close();
        }
        if (n == -1) {
            n = current;
            current = -1;
        }
        if (n != current) {
            Orlix::GMci& m = *music[n];
            m.params.callback = window;
            m.pendingFlags |= MCI_NOTIFY;
            m.Open("sequencer", files[n].c_str());
            m.params.from = 0;
            m.pendingFlags |= MCI_FROM;
            m.SendCommand(MCI_PLAY, false);
        }
        current = n;
    }
    uint16_t DeviceId() const { return current == -1 ? 0 : music[current]->deviceId.load(); }
    void OnNotice(const Notice& n) {
        if (n.code == kOk && n.device == DeviceId()) PlayBgm(-1);
    }
    void Sync() {
        for (auto& m : music) m->Status(MCI_STATUS_ITEM, MCI_STATUS_MODE, 0);
    }

    plat::Hwnd window;
    std::vector<std::string> files;
    std::vector<std::unique_ptr<Orlix::GMci>> music;
    int current = -1;
};

TEST_F(MciTest, APieceRepeatsOncePerNaturalEnd) {
    Jukebox box(window, {Path("a.mid"), Path("b.mid")});
    auto plays = [&] {
        int count = 0;
        for (const std::string& line : plat::headless::MusicLog()) count += line.rfind("play ", 0) == 0;
        return count;
    };
    auto settle = [&] {
        // Deliver notices until nothing new happens; a restart loop would never settle.
        for (int round = 0; round < 20; ++round) {
            box.Sync();
            size_t before = g_notices.size();
            plat::Msg m;
            while (plat::PeekMessage(&m, true)) {
                plat::DispatchMessage(m);
                if (m.message == plat::msg::MciNotify) box.OnNotice(g_notices.back());
            }
            if (g_notices.size() == before) return;
        }
        FAIL() << "notices never settle";
    };
    box.PlayBgm(0);
    settle();
    EXPECT_EQ(plays(), 1);
    for (int end = 1; end <= 3; ++end) {
        ASSERT_TRUE(plat::headless::EndMusicStream()) << ::testing::PrintToString(plat::headless::MusicLog());
        settle();
        EXPECT_EQ(plays(), 1 + end);
    }
    // Switching pieces: the old one's play ends with a stop, which restarts nothing.
    box.PlayBgm(1);
    settle();
    EXPECT_EQ(plays(), 5);
    EXPECT_EQ(g_notices.back().code, kAborted);
    ASSERT_TRUE(plat::headless::EndMusicStream());
    settle();
    EXPECT_EQ(plays(), 6);
    EXPECT_EQ(box.current, 1);
}

// The real mixer: a short MIDI file is heard and its end comes back as a successful notice.
TEST(MciSdl, AMidiFileSoundsAndReportsItsEnd) {
    auto dir = SoundTempDir("mci_sdl");
    auto out = dir / "mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);
    WriteFileBytes(dir / "note.mid", MakeMidi(48));
    plat::SelectBackend(plat::BackendKind::Sdl);
    if (plat::MidiOutGetNumDevs() == 0) {
        plat::SelectBackend(plat::BackendKind::Headless);
        FAIL() << "no General MIDI soundfont (scripts/setup.sh installs one)";
    }
    std::vector<plat::Msg> notices;
    {
        Orlix::GMci mci;
        ASSERT_EQ(mci.midiPresent, 1);
        mci.pendingFlags = MCI_NOTIFY;
        ASSERT_EQ(mci.Open("sequencer", (dir / "note.mid").c_str()), 0u);
        mci.pendingFlags |= MCI_FROM;
        mci.SendCommand(MCI_PLAY, false);
        // The soundfont is read first; under the sanitizers on a busy machine that alone takes
        // many seconds, so only a piece that never ends reaches the hang guard.
        vumi_test::WaitUntil([&] {
            plat::Msg m;
            while (plat::PeekMessage(&m, true)) {
                if (m.message == plat::msg::MciNotify) notices.push_back(m);
            }
            return !notices.empty();
        });
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].wParam, plat::kMciNotifySuccessful);
        EXPECT_EQ(plat::LoWord(static_cast<uintptr_t>(notices[0].lParam)), mci.deviceId.load());
        mci.Close();
    }
    plat::SelectBackend(plat::BackendKind::Headless);
    const int peak = DiskAudioPeak(out);
    // Heard, and played at the level that leaves the effects room above it.
    EXPECT_GT(peak, 300);
    EXPECT_LT(peak, 32767 / 2);
}

}  // namespace
