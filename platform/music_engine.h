#pragma once
// What a back end supplies under the music devices of platform/music.h. Only the system layer
// includes this. Streams (MIDI and Ogg files) share one output: starting one ends the other.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_file.h"

namespace plat {

struct CdToc {
    std::vector<uint32_t> trackStart;  // in frames (75 a second), tracks 1..n
    uint32_t leadOut = 0;              // the disc's end, in frames
};

class MusicEngine {
public:
    virtual ~MusicEngine() = default;
    virtual int MidiOutputs() = 0;
    // 0 or an mci::Err code; *handle is the engine's own. A MIDI piece comes read and checked by
    // the devices, so every engine refuses the same files; name is its file as the game named it.
    virtual uint32_t LoadMidi(const std::string& name, std::shared_ptr<const MidiPiece> piece,
                              void** handle) = 0;
    // The engine takes the opened Ogg file (a regular one: nothing else reaches it) and closes it,
    // whatever the result.
    virtual uint32_t LoadOgg(FILE* file, void** handle) = 0;
    virtual void FreeStream(void* handle) = 0;
    // play numbers this play (never 0): the engine hands it back with the play's end.
    virtual uint32_t StartStream(void* handle, bool repeat, uint32_t fromMs, uint32_t play) = 0;
    virtual void HaltStream() = 0;
    virtual bool StreamPlaying() = 0;

    virtual uint32_t CdOpen(CdToc* toc) = 0;
    virtual void CdClose() = 0;
    virtual uint32_t CdPlay(uint32_t fromFrame, uint32_t toFrame) = 0;
    virtual void CdStop() = 0;
    virtual bool CdPlaying() = 0;

    // The calling thread ends: anything the engine keeps per thread is let go.
    virtual void ThreadEnds() {}
    // True when another program holds the MIDI port, so a play must be refused.
    virtual bool PortBusy() { return false; }
    // Keeps a line of what the devices were asked and what they reported (tests read it).
    virtual void Record(const std::string& /*line*/) {}
};

// An engine calls these when what it played ended by itself. They only post a notice, so they
// may be called from any thread, also from inside the engine's own stop. The end of a stream
// names its play, so an end that arrives after the next play has begun is dropped.
void MusicStreamEnded(uint32_t play);
void MusicCdEnded();

}  // namespace plat
