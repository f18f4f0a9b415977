#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "game/services/sound.h"
#include "orlix/mci.h"
#include "orlix/vox.h"
#include "orlix/wave.h"
#include "platform/backend.h"
#include "platform/headless/audio_headless.h"
#include "platform/headless/music_headless.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "settings/config.h"
#include "tests/orlix/sound_fixtures.h"
#include "tests/support/temp_files.h"
#include "tests/support/wait.h"

namespace {

namespace fs = std::filesystem;
using Log = std::vector<std::string>;

std::vector<uint8_t> TinyWave() {
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                              ' ', 16,  0,   0,   0, 1, 0,   1,   0,   0x22, 0x56, 0,   0,   0x22, 0x56,
                              0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a',  100,  0,   0,   0};
    w.resize(w.size() + 100, 128);
    const uint32_t size = static_cast<uint32_t>(w.size() - 8);
    std::memcpy(&w[4], &size, 4);
    return w;
}

// The lines with their device numbers replaced by '#', so that sequences compare across runs.
Log Shapes(const Log& log) {
    Log out;
    for (std::string l : log) {
        const size_t sp = l.find(' ');
        if (sp != std::string::npos) {
            const size_t end = l.find(' ', sp + 1);
            l = l.substr(0, sp + 1) + "#" + (end == std::string::npos ? std::string() : l.substr(end));
        }
        out.push_back(l);
    }
    return out;
}

// A status query is answered after everything handed over to the piece's worker before it.
void WaitForDevice(VumiSound& s, int piece) {
    s.music[piece]->Status(MCI_STATUS_ITEM, MCI_STATUS_MODE, 0);
}

// The music commands once every device's worker has done what it was given, without the notices
// (their timing belongs to the devices). A status query on each device waits for its commands;
// the query's own line, when an open device logs one, is left out: it is that device's last.
Log MusicCommands(VumiSound& s) {
    std::vector<std::string> asked;
    for (int piece = 0; piece < VumiSound::kPieces; ++piece) {
        if (!s.music[piece]) continue;
        WaitForDevice(s, piece);
        asked.push_back("status " + std::to_string(s.music[piece]->deviceId.load()) + " ");
    }
    Log out;
    for (const std::string& l : plat::headless::MusicLog())
        if (l.rfind("notice", 0) != 0) out.push_back(l);
    for (const std::string& query : asked)
        for (auto l = out.rbegin(); l != out.rend(); ++l)
            if (l->rfind(query, 0) == 0) {
                out.erase(std::next(l).base());
                break;
            }
    return out;
}

int CountWith(const Log& log, const std::string& part) {
    int n = 0;
    for (const std::string& l : log) n += l.find(part) != std::string::npos;
    return n;
}

class SoundManager : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        dir = folder.Path();
        ASSERT_FALSE(dir.empty());
        fs::create_directories(dir / "se");
        fs::create_directories(dir / "bgm");
        const std::vector<uint8_t> wave = TinyWave();
        for (const char* f : VumiSound::kEffectFiles) {
            std::ofstream out(dir / f, std::ios::binary);
            out.write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
        }
        for (const char* f : VumiSound::kMidiFiles) WriteFileBytes(dir / f, MakeMidi());
        for (const char* f : VumiSound::kOggFiles) std::ofstream(dir / f) << "OggS";
        previous = fs::current_path();
        fs::current_path(dir);
        plat::RegisterClass("vumi-sound-test", plat::DefWindowProc, 8);
        window = plat::CreateWindow("vumi-sound-test", "test", 0, 0, 0, 240, 240, nullptr);
        plat::headless::SetMidiOutputs(1);
        plat::headless::SetCdDisc(std::vector<uint32_t>(16, 750));
        plat::ClearMessageBoxLog();
        saved = {g_config.sound, g_config.bgm, g_config.soundPreload};
        g_config.sound = 1;
        g_config.soundPreload = 0;
    }
    void TearDown() override {
        g_config.sound = saved[0];
        g_config.bgm = saved[1];
        g_config.soundPreload = saved[2];
        VumiSound::voxFactory = CreateVox;
        plat::DestroyWindow(window);
        fs::current_path(previous);
    }
    void Start() {
        plat::headless::ClearMusicLog();
        plat::headless::ClearAudioLog();
    }

    const vumi_test::TempFolder folder{"vumi-sound"};
    fs::path dir, previous;
    plat::Hwnd window = nullptr;
    std::vector<int> saved;
};

// Each piece has a device of its own with its own worker, so only the order of each device's
// commands is fixed: the lines by device number.
std::map<std::string, Log> ByDevice(const Log& lines) {
    std::map<std::string, Log> byDevice;
    for (const std::string& line : lines) {
        const size_t sp = line.find(' ');
        const size_t end = line.find(' ', sp + 1);
        byDevice[line.substr(sp + 1, end == std::string::npos ? std::string::npos : end - sp - 1)].push_back(
            line);
    }
    return byDevice;
}

TEST_F(SoundManager, MidiSwitchesToggleAndRestart) {
    g_config.bgm = kBgmMidi;
    VumiSound s;
    s.notifyWindow = window;
    // What each call made the devices do, once their workers are done.
    auto step = [&](BgmNumber piece, bool stop = false) {
        Start();
        EXPECT_TRUE(stop ? s.StopBgm(piece) : s.PlayBgm(piece));
        return MusicCommands(s);
    };
    EXPECT_EQ(Shapes(step(3)), (Log{"open # sequencer bgm/result.mid", "play # from 0 notify"}));
    EXPECT_EQ(s.current, 3);
    EXPECT_NE(s.GetBgmDeviceId(), 0);  // named by the piece's worker once loaded
    EXPECT_EQ(s.GetBgmDeviceId(), s.music[3]->deviceId.load());
    // The piece that plays: stopped, nothing new starts.
    EXPECT_EQ(Shapes(step(3)), (Log{"stop #", "stop #", "close #"}));
    EXPECT_EQ(s.current, 3);
    // Restart from the beginning (the stops find the device closed already).
    EXPECT_EQ(Shapes(step(-1)), (Log{"open # sequencer bgm/result.mid", "play # from 0 notify"}));
    const std::string third = std::to_string(s.music[3]->deviceId.load());
    const auto switched = ByDevice(step(5));
    ASSERT_EQ(switched.size(), 2u);
    EXPECT_EQ(Shapes(switched.at(third)), (Log{"stop #", "stop #", "close #"}));
    EXPECT_EQ(Shapes(switched.at(std::to_string(s.music[5]->deviceId.load()))),
              (Log{"open # sequencer bgm/SheNeverWakesUp.mid", "play # from 0 notify"}));
    EXPECT_EQ(Shapes(step(-1, true)), (Log{"stop #", "stop #", "close #"}));
    EXPECT_EQ(s.current, -1);
    EXPECT_EQ(s.GetBgmDeviceId(), 0);
    Start();
    EXPECT_TRUE(s.PlayBgm(-1));  // nothing current: nothing happens
    EXPECT_TRUE(s.PlayBgm(14));  // no such piece
    EXPECT_TRUE(s.PlayBgm(-2));
    EXPECT_EQ(s.current, -1);
    EXPECT_TRUE(MusicCommands(s).empty());
}

TEST_F(SoundManager, MidiPreloadingOpensOnceAndNeverCloses) {
    g_config.bgm = kBgmMidi;
    g_config.soundPreload = 1;
    Start();
    VumiSound s;
    EXPECT_EQ(CountWith(MusicCommands(s), "sequencer bgm/"), 14);
    Start();
    s.PlayBgm(2);
    s.PlayBgm(4);
    s.StopBgm(-1);
    const auto byDevice = ByDevice(MusicCommands(s));
    ASSERT_EQ(byDevice.size(), 2u);
    EXPECT_EQ(Shapes(byDevice.at(std::to_string(s.music[4]->deviceId.load()))),
              (Log{"play # from 0", "stop #"}));
    // The first piece's play may find the second one's already started: then it is left out.
    const Log first = Shapes(byDevice.at(std::to_string(s.music[2]->deviceId.load())));
    EXPECT_TRUE(first == (Log{"play # from 0", "stop #"}) || first == Log{"stop #"}) << first.size();
}

// A piece is opened on its device's worker, and the frame that starts it waits for the open's
// answer (a slow load holds it); the play then goes on without the caller.
TEST_F(SoundManager, MidiPieceOpensOnItsWorkerBeforeTheFrameGoesOn) {
    g_config.bgm = kBgmMidi;
    VumiSound s;
    s.notifyWindow = window;
    Start();
    plat::headless::HoldMusicLoads(true);
    std::atomic<bool> returned{false};
    uint16_t idAtReturn = 0;
    std::thread frame([&] {
        EXPECT_TRUE(s.PlayBgm(3));
        idAtReturn = s.music[3]->deviceId;
        returned = true;
    });
    const bool loading = vumi_test::WaitUntil([] { return plat::headless::HeldMusicLoads() == 1; });
    EXPECT_TRUE(loading) << "the load ran on the caller's thread";
    // A frame that did not wait for the open would be back by now, its piece not yet named.
    for (int i = 0; i < 200 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool returnedWhileLoading = returned;
    plat::headless::HoldMusicLoads(false);
    frame.join();
    EXPECT_FALSE(returnedWhileLoading);
    EXPECT_EQ(s.current, 3);
    EXPECT_NE(idAtReturn, 0);
    WaitForDevice(s, 3);
    const std::string d = std::to_string(idAtReturn);
    EXPECT_EQ(MusicCommands(s), (Log{"open " + d + " sequencer bgm/result.mid",
                                     "play " + d + " from 0 notify", "status " + d + " item 4 = 526"}));

    // Switching pieces at once: the newer piece is the one that sounds, however the two workers
    // take their turns with the plays.
    for (int round = 0; round < 20; ++round) {
        s.StopBgm(-1);
        s.PlayBgm(4);
        s.PlayBgm(5);
        WaitForDevice(s, 4);
        WaitForDevice(s, 5);
        EXPECT_EQ(s.current, 5);
        ASSERT_EQ(s.music[5]->Status(MCI_STATUS_ITEM, MCI_STATUS_MODE, 0), plat::mci::ModePlay) << round;
    }
}

TEST_F(SoundManager, OggPlaysThroughTheBuiltInPlayer) {
    g_config.bgm = kBgmOgg;
    Start();
    VumiSound s;
    EXPECT_TRUE(s.voxLibrary);
    EXPECT_TRUE(s.PlayBgm(1));
    EXPECT_EQ(s.GetBgmDeviceId(), 0);  // no notice ever restarts an Ogg piece
    EXPECT_TRUE(s.PlayBgm(1));         // a toggle, as with MIDI
    EXPECT_TRUE(s.PlayBgm(-1));
    s.StopBgm(-1);
    EXPECT_EQ(Shapes(MusicCommands(s)),
              (Log{"open # oggvorbis bgm/NetworkRoot.ogg", "play # from 0", "stop #", "close #",
                   "open # oggvorbis bgm/NetworkRoot.ogg", "play # from 0", "stop #", "close #"}));
    EXPECT_TRUE(plat::MessageBoxLog().empty());
}

TEST_F(SoundManager, OggPlayerFailureSwitchesMusicOff) {
    VumiSound::voxFactory = []() -> Orlix::Vox* { return nullptr; };
    g_config.bgm = kBgmOgg;
    VumiSound s;  // the first try, at start: one message, music stays on
    ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
    EXPECT_EQ(plat::MessageBoxLog()[0].text, "DLLの読み込みに失敗しました。");
    EXPECT_EQ(plat::MessageBoxLog()[0].caption, "ZORVEK/MALTHEN");
    EXPECT_EQ(g_config.bgm, kBgmOgg);
    EXPECT_FALSE(s.PlayBgm(1));  // the second try fails again and switches the music off
    EXPECT_EQ(plat::MessageBoxLog().size(), 2u);
    EXPECT_EQ(g_config.bgm, kBgmOff);
    EXPECT_EQ(s.current, -1);
    EXPECT_TRUE(s.PlayBgm(1));  // from now on mode 0: only the number is kept
    EXPECT_EQ(s.current, 1);
    EXPECT_EQ(plat::MessageBoxLog().size(), 2u);
}

TEST_F(SoundManager, CdPlaysTheTrackSpanAndRestartsWithoutStopping) {
    g_config.bgm = kBgmCd;
    VumiSound s;
    s.notifyWindow = window;
    Start();
    EXPECT_TRUE(s.PlayBgm(-1));  // nothing current: the drive opens, nothing plays
    EXPECT_TRUE(s.PlayBgm(13));
    EXPECT_TRUE(s.PlayBgm(13));  // the same piece starts again
    EXPECT_NE(s.GetBgmDeviceId(), 0);
    EXPECT_EQ(s.GetBgmDeviceId(), s.cd->deviceId.load());
    const Log log = Shapes(MusicCommands(s));
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0], "open # CDAudio -");
    EXPECT_EQ(log[1].rfind("status # item 2 track 15 = ", 0), 0u);
    EXPECT_EQ(log[2].rfind("status # item 2 track 16 = ", 0), 0u);
    EXPECT_EQ(log[3].substr(0, 12), "play # from ");
    EXPECT_NE(log[3].find(" notify"), std::string::npos);
    EXPECT_EQ(log[6], log[3]);
    Start();
    s.StopBgm(-1);
    EXPECT_EQ(Shapes(MusicCommands(s)), (Log{"stop #", "close #"}));
}

TEST_F(SoundManager, MusicOffOnlyKeepsTheNumber) {
    g_config.bgm = kBgmOff;
    VumiSound s;
    Start();
    EXPECT_TRUE(s.PlayBgm(7));
    EXPECT_EQ(s.current, 7);
    EXPECT_EQ(s.GetBgmDeviceId(), 0);
    s.StopBgm(-1);
    EXPECT_EQ(s.current, -1);
    EXPECT_TRUE(MusicCommands(s).empty());
}

TEST_F(SoundManager, EffectsFollowTheSoundSettingAndTheLoopMarks) {
    g_config.bgm = kBgmOff;
    VumiSound s;
    for (const Orlix::GWave* e : s.effects) EXPECT_EQ(e->loaded, 1);
    Start();
    s.PlaySe(4, 0);  // reports whether the library's answer was not 0 (it names the voice used)
    s.StartSeLoop(15);
    EXPECT_TRUE(s.StartSeLoop(15));  // already looping: nothing
    EXPECT_EQ(s.looping[15], 1);
    Log log = plat::headless::AudioLog();
    EXPECT_EQ(CountWith(log, " loop"), 1);
    EXPECT_EQ(CountWith(log, "play "), 2);
    EXPECT_TRUE(s.StopSe(15));
    EXPECT_EQ(s.looping[15], 0);
    EXPECT_GE(CountWith(plat::headless::AudioLog(), "stop "), 1);

    // With sound off nothing plays and the loop mark survives a stop.
    s.StartSeLoop(17);
    g_config.sound = 0;
    Start();
    EXPECT_TRUE(s.PlaySe(4, 0));
    EXPECT_TRUE(s.StopSe(17));
    EXPECT_EQ(s.looping[17], 1);
    EXPECT_TRUE(plat::headless::AudioLog().empty());
    g_config.sound = 1;
    Start();
    s.StartSeLoop(17);  // still marked: does nothing until stopped once with sound on
    EXPECT_TRUE(plat::headless::AudioLog().empty());
    s.StopSe(17);
    s.StartSeLoop(17);
    EXPECT_EQ(CountWith(plat::headless::AudioLog(), " loop"), 1);
    EXPECT_TRUE(s.PlaySe(99, 0));  // no such effect
}

TEST_F(SoundManager, MissingEffectFilesStillReportTrue) {
    fs::remove_all(dir / "se");
    g_config.bgm = kBgmOff;
    VumiSound s;
    EXPECT_EQ(s.effects[4]->loaded, 0);
    EXPECT_FALSE(plat::MessageBoxLog().empty());  // the library reports each file
    EXPECT_TRUE(s.PlaySe(4, 0));
}

}  // namespace
