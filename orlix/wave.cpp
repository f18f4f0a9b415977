/*
 * Plays short WAVE effects from numbered slots. Loading reads a whole file into a slot, finds its
 * format and data chunks, and makes up to four voices over the same data; playing takes these in
 * turn, so repeats of a sound can overlap. OrlixWaveInit settles the mode until OrlixWaveEnd:
 * either such voices, or a single-voice mode in which a new sound stops the one before. GWave sits
 * on top and counts the loaded waves, so that the first load brings the output up and the last
 * free closes it.
 */
#include "orlix/wave.h"

#include <cerrno>
#include <cstring>

#include "orlix/error.h"
#include "orlix/pattern.h"  // LoadWholeFile
#include "orlix/wave_internal.h"
#include "platform/audio.h"

// Indexed by slot number and grown on demand by OrlixWaveLoad, so a reference into it lasts only
// until the next load.
std::vector<WaveSlot> g_waveSlots;
int32_t g_soundBackEnd = kSoundNotInitialised;
int32_t g_waveCount = 0;

namespace {

// Entry 0 alone is given a slot, and only in single-voice mode: it names the slot played last and
// whether it loops.
WaveChannel g_channels[8];
int32_t g_channelsOpen = 0;
// Set by a successful load; OrlixWaveEnd frees the slots only while it is set.
int32_t g_wavesLoaded = 0;

// Whether the output was opened by the wave system (and must be closed at its end).
bool g_audioOpen = false;

// Built byte by byte, so neither the alignment of p nor the processor's byte order matters: 24 08
// 00 00 (hex) gives 0x824, or 2084.
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The range check comes first, so the -1 of a free channel simply gives false.
bool SlotInUse(int32_t slot) {
    return slot >= 0 && slot < static_cast<int32_t>(g_waveSlots.size()) && g_waveSlots[slot].instances > 0;
}

void OpenChannels() {
    // There is no channel mixer to open: the voices are ready as they are made.
    g_channelsOpen = 1;
}

// In single-voice mode the channel must let go of the slot before its voice is released, or it
// would go on naming a freed sound. Handles are zeroed as they are released, so none is released
// twice.
void FreeWaveData(WaveSlot& s, int32_t slot) {
    if (g_soundBackEnd == kSoundSingleVoice && g_channels[0].slot == slot) {
        if (s.buffers[0]) plat::StopVoice(s.buffers[0]);
        g_channels[0] = {};
    }
    for (plat::Voice& v : s.buffers) {
        if (v) plat::ReleaseVoice(v);
        v = 0;
    }
    s.image.clear();
    // clear() alone would keep the memory of the file.
    s.image.shrink_to_fit();
    s.instances = 0;
    s.nextBuffer = 0;
}

// What a sound effect can be: a header claiming more (1 Hz, 40 channels, an hour) would have the
// output's conversion ask for gigabytes, so such a file is a bad one.
constexpr uint32_t kEffectRateMin = 4000;
constexpr uint32_t kEffectRateMax = 192000;
constexpr uint16_t kEffectChannelsMax = 2;
constexpr uint64_t kEffectSecondsMax = 60;

bool FitsSoundEffect(const plat::WaveFormat& f, uint32_t dataSize) {
    if (f.channels < 1 || f.channels > kEffectChannelsMax) return false;
    if (f.samplesPerSec < kEffectRateMin || f.samplesPerSec > kEffectRateMax) return false;
    // A frame holds at most a 32-bit sample for each channel.
    if (f.blockAlign < 1 || f.blockAlign > 4 * f.channels) return false;
    // Sixty seconds of 22050 Hz mono 16-bit sound is 60 * 22050 * 2 = 2646000 bytes. The product
    // is formed in 64 bits.
    return uint64_t{dataSize} <= kEffectSecondsMax * f.samplesPerSec * f.blockAlign;
}

void FreeAllWaveSlots() {
    for (size_t i = 0; i < g_waveSlots.size(); ++i) {
        if (g_waveSlots[i].instances > 0) FreeWaveData(g_waveSlots[i], static_cast<int32_t>(i));
    }
}

}  // namespace

// Walks the chunks in file order, takes the first of each kind, and stops once it has both, in
// whichever order they come. The results point into image, so they last only as long as it does.
bool FindRiffChunks(const uint8_t* image, size_t size, RiffChunks* out) {
    *out = {};
    if (!image || size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) {
        return false;
    }
    // The RIFF length bounds the walk, and so does the file itself.
    uint64_t end = uint64_t{Le32(image + 4)} + 8;
    // A RIFF length larger than the file must not carry the walk past the buffer; a smaller one
    // hides whatever follows it.
    if (end > size) end = size;
    bool haveFormat = false, haveData = false;
    uint64_t pos = 12;
    while (pos + 8 <= end && !(haveFormat && haveData)) {
        const uint8_t* chunk = image + pos;
        uint64_t length = Le32(chunk + 4);
        uint64_t available = end - (pos + 8);
        uint32_t inside = static_cast<uint32_t>(length < available ? length : available);
        if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
            // Fourteen bytes reach to the end of blockAlign, and ReadWaveFormat reads that far
            // without checking.
            if (inside < 14) return false;
            out->format = chunk + 8;
            out->formatSize = inside;
            haveFormat = true;
        } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
            out->data = chunk + 8;
            out->dataSize = inside;
            haveData = true;
        }
        // Chunks start at even offsets, so an odd length is followed by a pad byte: length 5 moves
        // on by 8 + 5 + 1 = 14. The full claimed length is used here, not the cut one; in 64 bits
        // a huge value ends the loop instead of wrapping round.
        pos += 8 + length + (length & 1);
    }
    return haveFormat && haveData;
}

plat::WaveFormat ReadWaveFormat(const uint8_t* format, uint32_t size) {
    plat::WaveFormat f;
    f.formatTag = Le16(format);
    f.channels = Le16(format + 2);
    f.samplesPerSec = Le32(format + 4);
    f.avgBytesPerSec = Le32(format + 8);
    f.blockAlign = Le16(format + 12);
    // The 14-byte form has no sample size, so it is worked out from the frame: blockAlign 4 with 2
    // channels gives 4 * 8 / 2 = 16 bits. With no channels it stays 0, which avoids dividing by
    // zero.
    if (size >= 16) {
        f.bitsPerSample = Le16(format + 14);
    } else if (f.channels > 0) {
        f.bitsPerSample = static_cast<uint16_t>(f.blockAlign * 8 / f.channels);
    }
    // An extensible format names its sample kind in its sub-format.
    if (f.formatTag == 0xFFFE && size >= 26) f.formatTag = Le16(format + 24);
    return f;
}

int32_t OrlixWaveInit(void* /*instance*/, plat::Hwnd window) {
    // Once a mode is settled, kSoundNone included, later calls just report it until OrlixWaveEnd
    // resets it.
    if (g_soundBackEnd != kSoundNotInitialised) return g_soundBackEnd;
    g_soundBackEnd = kSoundSingleVoice;
    // Separate voices need a window as well as an output; without a window the mode stays
    // single-voice even if the output opens below.
    if (window && plat::AudioOpen()) {
        g_audioOpen = true;
        g_soundBackEnd = kSoundVoices;
    }
    // The eight-channel mixer library does not exist on this system: one sound at a time is the
    // fallback, given an output at all.
    if (g_soundBackEnd == kSoundSingleVoice) {
        if (plat::AudioOpen()) {
            g_audioOpen = true;
        } else {
            g_soundBackEnd = kSoundNone;
        }
    }
    for (WaveChannel& c : g_channels) c = {};
    FreeAllWaveSlots();
    g_channelsOpen = 0;
    return g_soundBackEnd;
}

int32_t OrlixWaveLoad(const char* name, int32_t fromFile, int32_t slot, int32_t maximum) {
    if (g_soundBackEnd == kSoundNotInitialised || g_soundBackEnd == kSoundNone) return 0;
    if (slot < 0 || slot >= kMaxWaveSlots || SlotInUse(slot)) return 0;
    if (static_cast<size_t>(slot) >= g_waveSlots.size()) g_waveSlots.resize(static_cast<size_t>(slot) + 1);
    // Taken after the resize, which may move the slots.
    WaveSlot& s = g_waveSlots[slot];
    s = WaveSlot{};
    s.fromFile = fromFile;
    if (!fromFile) {
        // The program carries no wave resources here; every effect comes from a file.
        OrlixError(kOrlixResourceMissing, name);
        return 0;
    }
    size_t size = 0;
    uint8_t* file = LoadWholeFile(name, &size, kLargestWaveFile);
    if (file) {
        s.image.assign(file, file + size);
        FreeWholeFile(file);
    } else if (errno != EFBIG) {
        return 0;
    }

    // After EFBIG the image is still empty, so the search fails and the file is treated like one
    // with a bad header.
    RiffChunks chunks;
    bool parsed = FindRiffChunks(s.image.data(), s.image.size(), &chunks) &&
                  FitsSoundEffect(ReadWaveFormat(chunks.format, chunks.formatSize), chunks.dataSize);
    if (g_soundBackEnd == kSoundSingleVoice) {
        if (parsed) {
            s.buffers[0] = plat::CreateVoice(ReadWaveFormat(chunks.format, chunks.formatSize), chunks.data,
                                             chunks.dataSize);
        }
        // The slot counts as used even without a voice; playing it then stops the sound before it
        // and is itself silent.
        s.instances = 1;
    } else {
        // A maximum out of range becomes 4 and is not clamped to the nearer end: both 0 and 9 give
        // 4.
        if (maximum < 1 || maximum > 4) maximum = 4;
        if (!parsed) return 0;
        plat::WaveFormat format = ReadWaveFormat(chunks.format, chunks.formatSize);
        s.buffers[0] = plat::CreateVoice(format, chunks.data, chunks.dataSize);
        if (s.buffers[0]) {
            s.instances = 1;
            // Running out of voices is no failure: the sound then has fewer instances, packed from
            // index 0 so that loops up to instances meet only real voices.
            for (int i = 1; i < maximum; ++i) {
                plat::Voice copy = plat::DuplicateVoice(s.buffers[0]);
                if (!copy) break;
                s.buffers[s.instances++] = copy;
            }
            // Kept as the rate that OrlixWaveSetFrequency goes back to when it is given 0.
            if (!plat::GetVoiceFrequency(s.buffers[0], &s.frequency)) s.frequency = 0;
        } else {
            s.image.clear();  // not playable: the slot stays free
        }
    }
    g_wavesLoaded = 1;
    return 1;
}

// Returns the instance started, 0 in single-voice mode, or -1 for a free slot.
int32_t OrlixWavePlay(int32_t slot, uint32_t flags) {
    if (!g_channelsOpen) OpenChannels();
    if (!SlotInUse(slot)) return -1;
    WaveSlot& s = g_waveSlots[slot];
    bool loop = (flags & 1) != 0;
    if (g_soundBackEnd == kSoundSingleVoice) {
        // One sound at a time: a new one replaces whatever plays.
        int32_t playing = g_channels[0].slot;
        if (SlotInUse(playing) && g_waveSlots[playing].buffers[0])
            plat::StopVoice(g_waveSlots[playing].buffers[0]);
        if (s.buffers[0]) plat::PlayVoice(s.buffers[0], loop);
        g_channels[0] = {slot, loop ? 1 : 0};
        return 0;
    }
    // Instances are taken in turn: with three of them, successive plays use 0, 1, 2, then
    // nextBuffer is 3 and wraps to 0. When all are sounding, this cuts off the one started longest
    // ago.
    int32_t b = s.nextBuffer;
    if (b >= s.instances) b = 0;
    s.nextBuffer = b + 1;
    bool playing = false;
    if (!plat::IsVoicePlaying(s.buffers[b], &playing)) return b;
    // PlayVoice leaves a sounding voice alone, so it has to be stopped for the sound to start
    // afresh.
    if (playing) plat::StopVoice(s.buffers[b]);
    // The slot's own settings are applied at each start, so a pan or volume given to a single
    // instance lasts only until that instance is played again.
    plat::SetVoicePan(s.buffers[b], s.pan);
    plat::SetVoiceVolume(s.buffers[b], s.volume);
    plat::PlayVoice(s.buffers[b], loop);
    return b;
}

// In single-voice mode instance is ignored, and a slot that is not the current one is left alone.
void OrlixWaveStop(int32_t slot, int32_t instance) {
    if (!SlotInUse(slot)) return;
    WaveSlot& s = g_waveSlots[slot];
    if (g_soundBackEnd == kSoundSingleVoice) {
        if (g_channels[0].slot == slot) {
            if (s.buffers[0]) plat::StopVoice(s.buffers[0]);
            g_channels[0] = {};
        }
        return;
    }
    for (int32_t b = 0; b < s.instances; ++b) {
        if (instance == -1 || instance == b) plat::StopVoice(s.buffers[b]);
    }
}

// Once no slot is in use the loaded and channel flags drop too, but the output stays open until
// OrlixWaveEnd.
void OrlixFreeWave(int32_t slot) {
    if (SlotInUse(slot)) FreeWaveData(g_waveSlots[slot], slot);
    for (const WaveSlot& s : g_waveSlots) {
        if (s.instances > 0) return;
    }
    g_wavesLoaded = 0;
    g_channelsOpen = 0;
}

void OrlixWaveFreeAll() {
    if (g_soundBackEnd == kSoundSingleVoice) g_channels[0] = {};
    for (WaveChannel& c : g_channels) c = {};
    FreeAllWaveSlots();
    g_waveSlots.clear();
    g_waveSlots.shrink_to_fit();
    g_wavesLoaded = 0;
}

// The voices are released before the output closes under them. Going back to kSoundNotInitialised
// lets a later load choose a mode again.
void OrlixWaveEnd() {
    if (g_wavesLoaded) OrlixWaveFreeAll();
    if (g_audioOpen) plat::AudioClose();
    g_audioOpen = false;
    g_channelsOpen = 0;
    g_soundBackEnd = kSoundNotInitialised;
}

// Acts only in single-voice mode. Losing activation stops the sound but keeps the channel entry,
// so a looping sound is started again, from its beginning, on return. A sound played once is
// stopped on either change and not resumed.
void OrlixWaveActivate(bool active) {
    if (!g_channelsOpen) OpenChannels();
    if (g_soundBackEnd != kSoundSingleVoice) return;
    int32_t slot = g_channels[0].slot;
    if (!active || !SlotInUse(slot) || !g_channels[0].looping) {
        if (SlotInUse(slot) && g_waveSlots[slot].buffers[0]) plat::StopVoice(g_waveSlots[slot].buffers[0]);
        return;
    }
    OrlixWavePlay(slot, 1);
}

// A negative buffer asks about every instance. In single-voice mode a looping current slot counts
// as playing even while OrlixWaveActivate has it stopped.
bool OrlixWaveIsPlaying(int32_t slot, int32_t buffer) {
    if (!SlotInUse(slot)) return false;
    const WaveSlot& s = g_waveSlots[slot];
    bool playing = false;
    if (g_soundBackEnd == kSoundSingleVoice) {
        // As with the one-sound call: true while anything plays.
        if (g_channels[0].slot == slot && g_channels[0].looping) return true;
        int32_t current = g_channels[0].slot;
        if (!SlotInUse(current) || !g_waveSlots[current].buffers[0]) return false;
        return plat::IsVoicePlaying(g_waveSlots[current].buffers[0], &playing) && playing;
    }
    if (buffer >= 0)
        return buffer < s.instances && plat::IsVoicePlaying(s.buffers[buffer], &playing) && playing;
    // Searches backwards from the latest start, which is the likeliest to be sounding: with three
    // instances and nextBuffer 1 the order is 0, 2, 1.
    for (int32_t i = 0, b = s.nextBuffer - 1; i < s.instances; ++i, --b) {
        if (b < 0) b = s.instances - 1;
        if (plat::IsVoicePlaying(s.buffers[b], &playing) && playing) return true;
    }
    return false;
}

// A negative buffer sets all instances and is remembered for later plays; a volume for one
// instance is not stored in the slot.
bool OrlixWaveSetVolume(int32_t slot, int32_t volume, int32_t buffer) {
    if (g_soundBackEnd != kSoundVoices || !SlotInUse(slot)) return false;
    WaveSlot& s = g_waveSlots[slot];
    if (buffer >= 0) return buffer < s.instances && plat::SetVoiceVolume(s.buffers[buffer], volume);
    s.volume = volume;
    bool ok = true;
    // The call stands before "&& ok" so that one failure does not keep the remaining instances
    // from being set.
    for (int32_t b = 0; b < s.instances; ++b) ok = plat::SetVoiceVolume(s.buffers[b], volume) && ok;
    return ok;
}

bool OrlixWaveSetPan(int32_t slot, int32_t pan, int32_t buffer) {
    if (g_soundBackEnd != kSoundVoices || !SlotInUse(slot)) return false;
    WaveSlot& s = g_waveSlots[slot];
    if (buffer >= 0) return buffer < s.instances && plat::SetVoicePan(s.buffers[buffer], pan);
    s.pan = pan;  // applied at the next play of each instance
    return true;
}

void OrlixWaveSetFrequency(int32_t slot, int32_t buffer, uint32_t frequency) {
    if (g_soundBackEnd != kSoundVoices || !SlotInUse(slot)) return;
    WaveSlot& s = g_waveSlots[slot];
    // Zero asks for the rate the sound was created with; if that could not be read, nothing
    // changes.
    if (frequency == 0) frequency = s.frequency;
    if (frequency == 0) return;
    if (buffer >= 0) {
        if (buffer < s.instances) plat::SetVoiceFrequency(s.buffers[buffer], frequency);
        return;
    }
    for (int32_t i = 0, b = s.nextBuffer - 1; i < s.instances; ++i, --b) {
        if (b < 0) b = s.instances - 1;
        plat::SetVoiceFrequency(s.buffers[b], frequency);
    }
}

uint32_t OrlixWaveGetFrequency(int32_t slot, int32_t buffer) {
    if (g_soundBackEnd != kSoundVoices || !SlotInUse(slot)) return 0;
    const WaveSlot& s = g_waveSlots[slot];
    // For the whole slot this is the rate at creation, not one set since; ask for a single
    // instance to get its current rate.
    if (buffer < 0) return s.frequency;
    uint32_t hz = 0;
    if (buffer < s.instances && plat::GetVoiceFrequency(s.buffers[buffer], &hz)) return hz;
    return 0;
}

void WaveMixPump() {
    if (!g_channelsOpen) OpenChannels();
}

namespace Orlix {

// Each object holds one wave, so a second Load without Free returns 0. If all slots are taken the
// search ends at kMaxWaveSlots, which OrlixWaveLoad refuses.
int32_t GWave::Load(void* instance, plat::Hwnd window, const char* name, int32_t fromFile, int32_t maximum) {
    if (loaded) return 0;
    if (g_waveCount == 0) {
        slot = 0;
        // soundOk is not set back to 1 later, so this object stays silent even if an output
        // appears.
        if (OrlixWaveInit(instance, window) == kSoundNone) soundOk = 0;
    } else {
        slot = 0;
        while (slot < kMaxWaveSlots && SlotInUse(slot)) ++slot;
    }
    if (soundOk && OrlixWaveLoad(name, fromFile, slot, maximum)) {
        ++g_waveCount;
        loaded = 1;
    }
    return loaded;
}

// Does nothing unless loaded, so the destructor may follow an explicit call. The last wave freed
// also shuts the wave system down.
void GWave::Free() {
    if (!loaded) return;
    OrlixFreeWave(slot);
    loaded = 0;
    if (--g_waveCount == 0) OrlixWaveEnd();
}

int32_t GWave::Play(uint32_t flags) {
    if (!loaded || !soundOk) return -1;
    return OrlixWavePlay(slot, flags);
}

}  // namespace Orlix
