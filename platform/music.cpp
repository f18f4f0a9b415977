#include "platform/music.h"

#include <strings.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend_ops.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/midi_file.h"
#include "platform/music_engine.h"
#include "platform/told_once.h"
#include "platform/window.h"

namespace plat {

namespace {

enum class Kind { Sequencer, Ogg, Cd };

struct Device {
    Kind kind = Kind::Sequencer;
    void* stream = nullptr;
};

// The one notice a playing stream (or the disc) still owes: set by a play with the notify flag,
// taken by whoever ends that play first.
struct PendingNotice {
    std::atomic<Hwnd> window{nullptr};
    // The device that is owed the notice in the low 16 bits, the number of its play above them
    // (0 where plays are not told apart): one word, so that an end taken for one play can never
    // settle the next one.
    std::atomic<uint64_t> owner{0};

    void Arm(Hwnd w, uint16_t id, uint32_t play = 0) {
        window.store(w);
        owner.store(uint64_t{play} << 16 | id);
    }
    uint16_t Device() const { return static_cast<uint16_t>(owner.load()); }
    // Posts code for the owed notice when it belongs to id (any device when id is 0) and to play
    // (any play when play is 0).
    void Settle(uint16_t id, uintptr_t code, uint32_t play = 0) {
        uint64_t armed = owner.load();
        const auto device = static_cast<uint16_t>(armed);
        if (device == 0 || (id != 0 && device != id) || (play != 0 && armed >> 16 != play)) return;
        if (!owner.compare_exchange_strong(armed, 0)) return;
        PostNotice(window.load(), code, device);
    }
    static void PostNotice(Hwnd w, uintptr_t code, uint16_t id) {
        Music().Record("notice " + std::to_string(code) + " " + std::to_string(id));
        PostMessage(w, msg::MciNotify, code, static_cast<LParam>(id));
    }
};

std::recursive_mutex g_mutex;
// Never destroyed: a program may end with devices open, and their streams stay theirs to the end.
std::map<uint16_t, Device>& g_devices = *new std::map<uint16_t, Device>;
uint16_t g_nextId = 1;
uint16_t g_streamDevice = 0;  // device whose stream was started last
uint16_t g_cdDevice = 0;      // the open disc device (one drive)
uint32_t g_streamPlay = 0;    // the number of the last stream play
CdToc g_toc;
PendingNotice g_streamNotice;
PendingNotice g_cdNotice;

// The piece read last, with what its file was then: the game closes a piece and opens it again at
// every repeat, and a dense piece takes a good part of a second to read.
struct ReadPiece {
    std::string element;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{}, changed{};
    std::shared_ptr<const MidiPiece> piece;

    bool Same(const std::string& name, const struct stat& st) const {
        return piece && element == name && device == st.st_dev && inode == st.st_ino && size == st.st_size &&
               modified.tv_sec == st.st_mtim.tv_sec && modified.tv_nsec == st.st_mtim.tv_nsec &&
               changed.tv_sec == st.st_ctim.tv_sec && changed.tv_nsec == st.st_ctim.tv_nsec;
    }
};
ReadPiece g_lastPiece;
int g_pieceReads = 0;

// A damaged piece is told once a run, on stderr beside the soundfont's lines.
void SayPieceOnce(const std::string& element, const std::string& line) {
    TellOnce(element, "MIDI music: " + line);
}
void SayPieceFault(const std::string& element, const std::string& why) {
    SayPieceOnce(element, "cannot play " + element + ": " + why);
}

// The piece of a "sequencer" open, read and checked, or an mci::Err code.
uint32_t OpenPiece(const std::string& element, std::shared_ptr<const MidiPiece>* piece) {
    // A folder or a FIFO in place of the piece is no piece: a FIFO must never block the game.
    FILE* file = OpenFileWithin(element, kLargestMidiFile);
    if (!file) {
        const int error = errno;  // the line below may change it
        if (error == EIO) SayPieceFault(element, "it cannot be read");
        if (error == EFBIG)
            SayPieceFault(element,
                          "it is larger than the " + std::to_string(kLargestMidiFile) + " bytes allowed");
        return error == EFBIG || error == EIO ? mci::ErrInvalidFile : mci::ErrFileNotFound;
    }
    // A file of the memory overlay has no descriptor (files.h): it is read afresh each time, as any
    // file that cannot be told from the last.
    struct stat st {};
    const bool known = fileno(file) >= 0 && fstat(fileno(file), &st) == 0;
    if (known && g_lastPiece.Same(element, st)) {
        std::fclose(file);
        *piece = g_lastPiece.piece;
        return 0;
    }
    std::vector<uint8_t> bytes;
    const bool read = ReadWithin(file, kLargestMidiFile, &bytes);
    const int error = errno;
    std::fclose(file);
    ++g_pieceReads;
    if (!read) {
        SayPieceFault(element,
                      error == EFBIG ? "it grew past the bound as it was read" : "it cannot be read");
        return error == EFBIG || error == EIO ? mci::ErrInvalidFile : mci::ErrFileNotFound;
    }
    std::optional<MidiPiece> parsed = ReadMidiFile(bytes);
    if (!parsed) {
        SayPieceFault(element, "it is no Standard MIDI File (no header, no track or no time division)");
        return mci::ErrInvalidFile;
    }
    // A broken track lost all it held from the break on. With nothing left the piece is refused
    // like any other damaged one; with notes of other tracks left it plays them, and says so.
    const bool broken = parsed->brokenTrack != MidiTrackBreak::kNone;
    const std::string why = MidiTrackBreakText(parsed->brokenTrack);
    if (broken && parsed->messages.empty()) {
        SayPieceFault(element, "it is damaged (" + why + ", and nothing is left to play)");
        return mci::ErrInvalidFile;
    }
    // A piece that ends as it starts would end again at once at every repeat, and the game
    // repeats a piece at its end: refused, it is told once instead of opened at every frame.
    if (parsed->lengthUs < kShortestMidiPieceUs) {
        SayPieceFault(element, "it lasts no time (all of it falls within its first millisecond)");
        return mci::ErrInvalidFile;
    }
    if (broken) SayPieceOnce(element, element + " is damaged (" + why + "): what is left of it plays");
    *piece = std::make_shared<const MidiPiece>(std::move(*parsed));
    g_lastPiece = {};
    if (known) g_lastPiece = {element, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, *piece};
    return 0;
}

void Log(uint16_t device, uint32_t command, uint32_t flags, const std::string& detail) {
    const char* name = command == mci::Open     ? "open"
                       : command == mci::Close  ? "close"
                       : command == mci::Play   ? "play"
                       : command == mci::Stop   ? "stop"
                       : command == mci::Status ? "status"
                                                : "command";
    std::string line = std::string(name) + " " + std::to_string(device) + detail;
    if (flags & mci::Notify) line += " notify";
    Music().Record(line);
}

bool Named(const char* a, const char* b) {
    return a && strcasecmp(a, b) == 0;
}

bool EndsWith(const std::string& s, const char* tail) {
    size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

uint32_t Frames(uint32_t msf) {
    return (msf & 0xFF) * 60 * 75 + ((msf >> 8) & 0xFF) * 75 + ((msf >> 16) & 0xFF);
}
uint32_t Msf(uint32_t frames) {
    return MakeMsf(frames / (60 * 75), frames / 75 % 60, frames % 75);
}

Hwnd Callback(void* params) {
    return params ? static_cast<MciGenericParams*>(params)->callback : nullptr;
}

uint32_t OpenDevice(uint32_t flags, MciOpenParams* p) {
    if (!p) return mci::ErrBadConstant;
    const char* type = (flags & mci::OpenType) ? p->deviceType : nullptr;
    std::string element = (flags & mci::OpenElement) && p->elementName ? p->elementName : "";
    Kind kind;
    if (Named(type, "sequencer")) {
        kind = Kind::Sequencer;
    } else if (Named(type, "cdaudio")) {
        kind = Kind::Cd;
    } else if (Named(type, "oggvorbis")) {
        kind = Kind::Ogg;
    } else if (!type &&
               (EndsWith(element, ".mid") || EndsWith(element, ".midi") || EndsWith(element, ".rmi"))) {
        kind = Kind::Sequencer;
    } else if (!type && EndsWith(element, ".ogg")) {
        kind = Kind::Ogg;
    } else {
        return mci::ErrInvalidDeviceName;
    }
    Device device;
    device.kind = kind;
    if (kind == Kind::Cd) {
        if (g_cdDevice != 0) return mci::ErrHardware;  // one drive, opened once
        if (uint32_t err = Music().CdOpen(&g_toc)) return err;
    } else if (kind == Kind::Sequencer) {
        if (element.empty()) return mci::ErrFileNotFound;
        if (Music().MidiOutputs() == 0) return mci::ErrCannotLoadDriver;
        std::shared_ptr<const MidiPiece> piece;
        if (uint32_t err = OpenPiece(element, &piece)) return err;
        if (uint32_t err = Music().LoadMidi(element, std::move(piece), &device.stream)) return err;
    } else {
        if (element.empty()) return mci::ErrFileNotFound;
        FILE* file = OpenFileWithin(element, kLargestOggFile);
        if (!file) return errno == EFBIG ? mci::ErrInvalidFile : mci::ErrFileNotFound;
        if (uint32_t err = Music().LoadOgg(file, &device.stream)) return err;
    }
    uint16_t id = g_nextId;
    while (id == 0 || g_devices.count(id)) ++id;
    g_nextId = static_cast<uint16_t>(id + 1);
    g_devices[id] = device;
    if (kind == Kind::Cd) g_cdDevice = id;
    p->deviceId = id;
    return 0;
}

void StopDevice(uint16_t id, const Device& d) {
    if (d.kind == Kind::Cd) {
        g_cdNotice.Settle(id, kMciNotifyAborted);
        Music().CdStop();
    } else if (g_streamDevice == id) {
        g_streamNotice.Settle(id, kMciNotifyAborted);
        Music().HaltStream();
        g_streamDevice = 0;
    }
}

uint32_t PlayDevice(uint16_t id, const Device& d, uint32_t flags, MciPlayParams* p) {
    bool notify = (flags & mci::Notify) != 0;
    if (d.kind == Kind::Cd) {
        if (g_toc.trackStart.empty()) return mci::ErrDeviceNotReady;
        uint32_t from = (flags & mci::From) && p ? Frames(p->from) : g_toc.trackStart.front();
        uint32_t to = (flags & mci::To) && p ? Frames(p->to) : g_toc.leadOut;
        if (from >= to || to > g_toc.leadOut) return mci::ErrOutOfRange;
        g_cdNotice.Settle(id, notify ? kMciNotifySuperseded : kMciNotifyAborted);
        if (uint32_t err = Music().CdPlay(from, to)) return err;
        if (notify) g_cdNotice.Arm(p ? p->callback : nullptr, id);
        return 0;
    }
    // A play with notice on the device that owes one supersedes it; anything else aborts it.
    g_streamNotice.Settle(0,
                          notify && g_streamNotice.Device() == id ? kMciNotifySuperseded : kMciNotifyAborted);
    if (g_streamDevice != 0) Music().HaltStream();
    g_streamDevice = 0;
    uint32_t fromMs = (flags & mci::From) && p ? p->from : 0;
    if (++g_streamPlay == 0) ++g_streamPlay;  // 0 names no play
    if (uint32_t err = Music().StartStream(d.stream, d.kind == Kind::Ogg, fromMs, g_streamPlay)) return err;
    g_streamDevice = id;
    if (notify) {
        g_streamNotice.Arm(p ? p->callback : nullptr, id, g_streamPlay);
        // A very short piece may have ended before the notice was armed.
        if (!Music().StreamPlaying()) g_streamNotice.Settle(id, kMciNotifySuccessful);
    }
    return 0;
}

uint32_t StatusDevice(uint16_t id, const Device& d, uint32_t flags, MciStatusParams* p) {
    if (!p || !(flags & mci::StatusItem)) return mci::ErrBadConstant;
    bool cd = d.kind == Kind::Cd;
    bool playing = cd ? Music().CdPlaying() : (g_streamDevice == id && Music().StreamPlaying());
    switch (p->item) {
        case mci::StatusMode:
            p->returnValue = playing ? mci::ModePlay : mci::ModeStop;
            return 0;
        case mci::StatusNumberOfTracks:
            p->returnValue = cd ? static_cast<uint32_t>(g_toc.trackStart.size()) : 1;
            return 0;
        case mci::StatusPosition:
        case mci::StatusLength:
            if (!cd) {
                p->returnValue = 0;
                return 0;
            }
            if (flags & mci::Track) {
                if (p->track < 1 || p->track > g_toc.trackStart.size()) return mci::ErrOutOfRange;
                uint32_t start = g_toc.trackStart[p->track - 1];
                uint32_t end =
                    p->track < g_toc.trackStart.size() ? g_toc.trackStart[p->track] : g_toc.leadOut;
                p->returnValue = Msf(p->item == mci::StatusPosition ? start : end - start);
            } else {
                p->returnValue = Msf(p->item == mci::StatusPosition ? 0 : g_toc.leadOut);
            }
            return 0;
        default:
            return mci::ErrUnrecognizedCommand;
    }
}

}  // namespace

uint32_t MciSendCommand(uint16_t device, uint32_t command, uint32_t flags, void* params) {
    std::lock_guard lock(g_mutex);
    uint32_t err = 0;
    if (command == mci::Open) {
        auto* p = static_cast<MciOpenParams*>(params);
        err = OpenDevice(flags, p);
        Log(err ? 0 : p->deviceId, command, flags,
            std::string(" ") + (p && p->deviceType && (flags & mci::OpenType) ? p->deviceType : "-") + " " +
                (p && p->elementName && (flags & mci::OpenElement) ? p->elementName : "-") +
                (err ? " error " + std::to_string(err) : ""));
        if (!err && (flags & mci::Notify))
            PendingNotice::PostNotice(Callback(params), kMciNotifySuccessful, p->deviceId);
        return err;
    }
    auto it = g_devices.find(device);
    if (it == g_devices.end()) {
        Log(device, command, flags, " error " + std::to_string(mci::ErrInvalidDeviceId));
        return mci::ErrInvalidDeviceId;
    }
    Device d = it->second;
    std::string detail;
    switch (command) {
        case mci::Play: {
            auto* p = static_cast<MciPlayParams*>(params);
            if ((flags & mci::From) && p) detail += " from " + std::to_string(p->from);
            if ((flags & mci::To) && p) detail += " to " + std::to_string(p->to);
            if (d.kind != Kind::Cd && Music().PortBusy()) {
                err = mci::ErrSeqPortInUse;
            } else {
                err = PlayDevice(device, d, flags, p);
            }
            break;
        }
        case mci::Stop:
            StopDevice(device, d);
            break;
        case mci::Close:
            StopDevice(device, d);
            if (d.kind == Kind::Cd) {
                Music().CdClose();
                g_cdDevice = 0;
                g_toc = {};
            } else {
                Music().FreeStream(d.stream);
            }
            g_devices.erase(device);
            break;
        case mci::Status: {
            auto* p = static_cast<MciStatusParams*>(params);
            err = StatusDevice(device, d, flags, p);
            if (p)
                detail += " item " + std::to_string(p->item) +
                          ((flags & mci::Track) ? " track " + std::to_string(p->track) : "");
            if (!err && p) detail += " = " + std::to_string(p->returnValue);
            break;
        }
        default:
            err = mci::ErrUnrecognizedCommand;
    }
    if (err) detail += " error " + std::to_string(err);
    Log(device, command, flags, detail);
    // A command other than a play that asked for a notice has finished now.
    if (!err && command != mci::Play && (flags & mci::Notify)) {
        PendingNotice::PostNotice(Callback(params), kMciNotifySuccessful, device);
    }
    return err;
}

int MidiPieceReads() {
    std::lock_guard lock(g_mutex);
    return g_pieceReads;
}

int MidiOutGetNumDevs() {
    return Music().MidiOutputs();
}

void MciThreadEnds() {
    Music().ThreadEnds();
}

void MusicStreamEnded(uint32_t play) {
    g_streamNotice.Settle(0, kMciNotifySuccessful, play);
}
void MusicCdEnded() {
    g_cdNotice.Settle(0, kMciNotifySuccessful);
}

}  // namespace plat
