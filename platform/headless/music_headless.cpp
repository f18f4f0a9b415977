/*
 * Answers the music layer's device calls without making a sound, from state that tests set and
 * read. A load hands out a numbered handle and StartStream makes it the playing one. It stays so
 * until another start, a halt, the freeing of that handle, or EndMusicStream, which also reports
 * the end to the music layer. The CD side works the same way with a single flag.
 */
#include "platform/headless/music_headless.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/headless/headless_backend.h"
#include "platform/music.h"
#include "platform/music_engine.h"
#include "platform/record_log.h"

namespace plat {

namespace {

RecordLog g_log;

class HeadlessEngine : public MusicEngine {
public:
    int MidiOutputs() override { return midiOutputs; }
    uint32_t LoadMidi(const std::string&, std::shared_ptr<const MidiPiece>, void** handle) override {
        return Load(handle);
    }
    uint32_t LoadOgg(FILE* file, void** handle) override {
        // The engine takes over the open file, so it is closed here although nothing reads it.
        std::fclose(file);
        return Load(handle);
    }
    uint32_t Load(void** handle) {
        {
            // A held load waits as a slow one would, until released (or a while has passed, so
            // that a test that fails does not hang).
            std::unique_lock lock(holdMutex);
            if (hold) {
                ++held;
                // Waiting lets go of the lock, which is what allows HoldMusicLoads to release the
                // load and HeldMusicLoads to count it in the meantime.
                holdChanged.wait_for(lock, std::chrono::seconds(10), [this] { return !hold; });
                --held;
            }
        }
        *handle = reinterpret_cast<void*>(++lastStream);
        return 0;
    }
    void FreeStream(void* handle) override {
        // Only the handle that is playing is cleared: freeing 1 while 2 plays changes nothing. A
        // failed exchange writes what it found into `expected`, hence the local copy.
        void* expected = handle;
        playing.compare_exchange_strong(expected, nullptr);
    }
    uint32_t StartStream(void* handle, bool, uint32_t, uint32_t play) override {
        // Stored before `playing`, so that a thread which finds the new handle there does not read
        // the number of the play before.
        playNumber = play;
        playing = handle;
        return 0;
    }
    void HaltStream() override { playing = nullptr; }
    bool StreamPlaying() override { return playing != nullptr; }

    uint32_t CdOpen(CdToc* toc) override {
        if (disc.empty()) return mci::ErrDeviceNotReady;
        *toc = {};
        uint32_t at = 150;  // the first track starts two seconds in, as on a real disc
        // Tracks of 300 and 450 frames start at 150 and 450, with the lead-out at 900.
        for (uint32_t length : disc) {
            toc->trackStart.push_back(at);
            at += length;
        }
        toc->leadOut = at;
        return 0;
    }
    void CdClose() override { cdPlaying = false; }
    uint32_t CdPlay(uint32_t, uint32_t) override {
        cdPlaying = true;
        return 0;
    }
    void CdStop() override { cdPlaying = false; }
    bool CdPlaying() override { return cdPlaying; }

    bool PortBusy() override {
        int busy = portBusy.load();
        // Takes one busy answer off the count if any is left: a count of 2 answers true, true,
        // then false. A failed exchange reloads `busy`, so the test is made again and the count
        // cannot drop below zero.
        while (busy > 0 && !portBusy.compare_exchange_weak(busy, busy - 1)) {
        }
        return busy > 0;
    }
    void Record(const std::string& line) override { g_log.Add(line); }

    // Tests end pieces from their own thread while a worker commands the devices.
    std::atomic<int> midiOutputs{1};
    std::atomic<int> portBusy{0};
    // Raised before it is handed out, so the first handle is 1; null in `playing` means silence.
    uintptr_t lastStream = 0;
    std::atomic<void*> playing{nullptr};
    std::atomic<uint32_t> playNumber{0};
    std::vector<uint32_t> disc;
    std::atomic<bool> cdPlaying{false};
    std::mutex holdMutex;
    std::condition_variable holdChanged;
    bool hold = false;
    int held = 0;
};

HeadlessEngine g_engine;

}  // namespace

namespace headless {

MusicEngine& MusicEngineHeadless() {
    return g_engine;
}

std::vector<std::string> MusicLog() {
    return g_log.Lines();
}
void ClearMusicLog() {
    g_log.Clear();
}
void SetMidiOutputs(int count) {
    g_engine.midiOutputs = count;
}
void SetPortBusy(int plays) {
    g_engine.portBusy = plays;
}
bool EndMusicStream() {
    // The exchange lets one caller take the end of a piece, so it is not reported twice, nor after
    // a halt that came first.
    if (!g_engine.playing.exchange(nullptr)) return false;
    MusicStreamEnded(g_engine.playNumber.load());
    return true;
}
uint32_t MusicStreamPlay() {
    return g_engine.playNumber.load();
}
void HoldMusicLoads(bool hold) {
    {
        std::lock_guard lock(g_engine.holdMutex);
        g_engine.hold = hold;
    }
    g_engine.holdChanged.notify_all();
}
int HeldMusicLoads() {
    std::lock_guard lock(g_engine.holdMutex);
    return g_engine.held;
}
void SetCdDisc(const std::vector<uint32_t>& trackFrames) {
    g_engine.disc = trackFrames;
}
bool EndCdPlay() {
    if (!g_engine.cdPlaying.exchange(false)) return false;
    MusicCdEnded();
    return true;
}

}  // namespace headless

}  // namespace plat
