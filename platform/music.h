#pragma once
// Music devices with the command / notification model the library drives: a device is opened by
// type ("sequencer" for Standard MIDI Files, "cdaudio" for the compact-disc drive, "oggvorbis"
// for Ogg files), commanded, queried and closed; a command sent with the notify flag ends with a
// msg::MciNotify posted to its callback window (wParam the kMciNotify* code, lParam the device).
#include <cstdint>

#include "platform/types.h"

namespace plat {

namespace mci {
// Commands.
constexpr uint32_t Open = 0x0803;
constexpr uint32_t Close = 0x0804;
constexpr uint32_t Play = 0x0806;
constexpr uint32_t Stop = 0x0808;
constexpr uint32_t Status = 0x0814;
// Flags.
constexpr uint32_t Notify = 0x00000001;
constexpr uint32_t Wait = 0x00000002;
constexpr uint32_t From = 0x00000004;
constexpr uint32_t To = 0x00000008;
constexpr uint32_t Track = 0x00000010;
constexpr uint32_t StatusItem = 0x00000100;
constexpr uint32_t OpenElement = 0x00000200;
constexpr uint32_t OpenType = 0x00002000;
// Status items.
constexpr uint32_t StatusLength = 1;
constexpr uint32_t StatusPosition = 2;
constexpr uint32_t StatusNumberOfTracks = 3;
constexpr uint32_t StatusMode = 4;
// Modes reported by StatusMode.
constexpr uint32_t ModeNotReady = 524;
constexpr uint32_t ModeStop = 525;
constexpr uint32_t ModePlay = 526;
// Error codes; 0 is success.
constexpr uint32_t ErrInvalidDeviceId = 257;
constexpr uint32_t ErrUnrecognizedCommand = 261;
constexpr uint32_t ErrHardware = 262;
constexpr uint32_t ErrInvalidDeviceName = 263;
constexpr uint32_t ErrCannotLoadDriver = 266;
constexpr uint32_t ErrBadConstant = 274;
constexpr uint32_t ErrFileNotFound = 275;
constexpr uint32_t ErrDeviceNotReady = 276;
constexpr uint32_t ErrOutOfRange = 282;
constexpr uint32_t ErrInvalidFile = 296;
constexpr uint32_t ErrSeqPortInUse = 337;
}  // namespace mci

// A piece larger than these is refused unread, as a damaged one (mci::ErrInvalidFile): the
// decoders take a file whole (or index all of it), and the game's pieces are a small fraction.
constexpr uint64_t kLargestMidiFile = uint64_t{4} << 20;
constexpr uint64_t kLargestOggFile = uint64_t{32} << 20;
// A MIDI piece shorter than this, the device's unit of time, lasts no time and is refused as a
// damaged one: played, it would end at once and be repeated without end.
constexpr uint64_t kShortestMidiPieceUs = 1000;

// How often the "sequencer" device has read a piece from its file in this process: a piece opened
// again while its file is unchanged is not read again.
int MidiPieceReads();

// Positions of the "cdaudio" device are minutes, seconds and frames (75 a second) packed into
// the low three bytes; the other devices count milliseconds.
inline uint32_t MakeMsf(uint32_t m, uint32_t s, uint32_t f) {
    return m | (s << 8) | (f << 16);
}

struct MciOpenParams {
    Hwnd callback = nullptr;
    uint16_t deviceId = 0;  // out
    const char* deviceType = nullptr;
    const char* elementName = nullptr;
};
struct MciPlayParams {
    Hwnd callback = nullptr;
    uint32_t from = 0;
    uint32_t to = 0;
};
struct MciGenericParams {
    Hwnd callback = nullptr;
};
struct MciStatusParams {
    Hwnd callback = nullptr;
    uint32_t returnValue = 0;  // out
    uint32_t item = 0;
    uint32_t track = 0;
};

// params: MciOpenParams for Open (device 0), MciPlayParams for Play, MciStatusParams for Status,
// MciGenericParams (or null) for the rest. Thread-safe; notices are only posted.
uint32_t MciSendCommand(uint16_t device, uint32_t command, uint32_t flags, void* params);

// Number of MIDI outputs: 0 when no General MIDI soundfont or synthesiser can be found.
int MidiOutGetNumDevs();

// A thread that sent music commands ends: what the system kept for that thread goes with it.
void MciThreadEnds();

}  // namespace plat
