#pragma once
// A small soundfont built in code: one preset (bank 0, program 0) that plays a looped square wave
// at full pitch for A4, enough for the synthesiser to sound a piece; plain, or with its samples
// compressed.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/music.h"
#include "platform/sdl/midi_sdl.h"
#include "platform/window.h"
#include "tests/orlix/sound_fixtures.h"
#include "tests/support/disk_audio.h"
#include "tests/support/wait.h"

// Only a guard against a hang: the soundfont is read first, for a long while on a busy machine.
constexpr int kSoundFontHangSeconds = 5 * 60;

namespace sf_fixture {

inline void PutName(std::vector<uint8_t>& out, const char* name) {
    std::string n(name);
    n.resize(20, '\0');
    out.insert(out.end(), n.begin(), n.end());
}

inline void PutChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body) {
    PutTag(out, tag);
    PutLe32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
}

inline std::vector<uint8_t> List(const char* type, const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> body;
    PutTag(body, type);
    body.insert(body.end(), chunks.begin(), chunks.end());
    return body;
}

// One sample's header: where its data lies in the sample chunk (in samples, or in bytes for a
// compressed one), its loop and its type (1 mono, 0x11 mono Ogg Vorbis).
struct SampleHeader {
    uint32_t start, end, loopStart, loopEnd;
    uint16_t type;
};

// A soundfont of the given version whose one preset (bank 0, program 0 unless bank is given)
// loops the first of the samples at full pitch for A4; the sample chunk holds sampleData, and
// claims claim bytes instead when that is not 0 (a damaged or hostile file).
inline std::vector<uint8_t> MakeFont(uint16_t version, const std::vector<uint8_t>& sampleData,
                                     const std::vector<SampleHeader>& samples, uint32_t claim = 0,
                                     uint16_t bank = 0) {
    std::vector<uint8_t> info;
    PutChunk(info, "ifil", {static_cast<uint8_t>(version), 0, 1, 0});
    PutChunk(info, "isng", {'E', 'M', 'U', '8', '0', '0', '0', 0});
    PutChunk(info, "INAM", {'t', 'e', 's', 't', 0, 0});

    std::vector<uint8_t> smpl;
    PutTag(smpl, "smpl");
    PutLe32(smpl, claim ? claim : static_cast<uint32_t>(sampleData.size()));
    smpl.insert(smpl.end(), sampleData.begin(), sampleData.end());
    if (sampleData.size() & 1) smpl.push_back(0);
    std::vector<uint8_t> sdta;
    PutTag(sdta, "LIST");
    PutLe32(sdta, claim ? claim + 12 : static_cast<uint32_t>(smpl.size() + 4));
    PutTag(sdta, "sdta");
    sdta.insert(sdta.end(), smpl.begin(), smpl.end());

    std::vector<uint8_t> phdr, pbag, pmod(10, 0), pgen, inst, ibag, imod(10, 0), igen, shdr;
    for (int i = 0; i < 2; ++i) {  // the preset, then the closing record
        PutName(phdr, i == 0 ? "square" : "EOP");
        PutLe16(phdr, 0);                         // program
        PutLe16(phdr, i == 0 ? bank : 0);         // bank
        PutLe16(phdr, static_cast<uint16_t>(i));  // first zone
        PutLe32(phdr, 0);
        PutLe32(phdr, 0);
        PutLe32(phdr, 0);
    }
    for (uint16_t gen : {0, 1}) {
        PutLe16(pbag, gen);
        PutLe16(pbag, 0);
    }
    PutLe16(pgen, 41);  // the instrument
    PutLe16(pgen, 0);
    PutLe32(pgen, 0);
    for (int i = 0; i < 2; ++i) {
        PutName(inst, i == 0 ? "square" : "EOI");
        PutLe16(inst, static_cast<uint16_t>(i));
    }
    for (uint16_t gen : {0, 2}) {
        PutLe16(ibag, gen);
        PutLe16(ibag, 0);
    }
    PutLe16(igen, 54);  // loop continuously
    PutLe16(igen, 1);
    PutLe16(igen, 53);  // the sample
    PutLe16(igen, 0);
    PutLe32(igen, 0);
    std::vector<SampleHeader> headers = samples;
    headers.push_back({0, 0, 0, 0, 0});  // the closing record
    for (size_t i = 0; i < headers.size(); ++i) {
        const SampleHeader& h = headers[i];
        const bool last = i + 1 == headers.size();
        PutName(shdr, last ? "EOS" : i == 0 ? "square" : ("square" + std::to_string(i)).c_str());
        PutLe32(shdr, h.start);
        PutLe32(shdr, h.end);
        PutLe32(shdr, h.loopStart);
        PutLe32(shdr, h.loopEnd);
        PutLe32(shdr, last ? 0 : 44100);
        shdr.push_back(last ? 0 : 69);
        shdr.push_back(0);
        PutLe16(shdr, 0);
        PutLe16(shdr, h.type);
    }
    std::vector<uint8_t> pdta;
    PutChunk(pdta, "phdr", phdr);
    PutChunk(pdta, "pbag", pbag);
    PutChunk(pdta, "pmod", pmod);
    PutChunk(pdta, "pgen", pgen);
    PutChunk(pdta, "inst", inst);
    PutChunk(pdta, "ibag", ibag);
    PutChunk(pdta, "imod", imod);
    PutChunk(pdta, "igen", igen);
    PutChunk(pdta, "shdr", shdr);

    std::vector<uint8_t> body;
    PutTag(body, "sfbk");
    PutChunk(body, "LIST", List("INFO", info));
    body.insert(body.end(), sdta.begin(), sdta.end());
    PutChunk(body, "LIST", List("pdta", pdta));
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    PutLe32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A square wave of 100 samples a period: 441 Hz at 44100 Hz, so key 69 plays it as it is.
inline std::vector<int16_t> SquareWave(uint32_t samples) {
    std::vector<int16_t> wave(samples);
    for (uint32_t i = 0; i < samples; ++i) wave[i] = i % 100 < 50 ? 12000 : -12000;
    return wave;
}

// samples: the length of the one sample; claim, when not 0, is what the sample chunk says it
// holds instead of its true size (a damaged or hostile file); bank holds the one preset.
inline std::vector<uint8_t> MakeSoundFont(uint32_t samples = 4410, uint32_t claim = 0, uint16_t bank = 0) {
    std::vector<uint8_t> pcm;
    for (int16_t v : SquareWave(samples)) PutLe16(pcm, static_cast<uint16_t>(v));
    pcm.resize(pcm.size() + 46 * 2, 0);  // 46 zeros follow every sample
    return MakeFont(2, pcm, {{0, samples, 100, samples / 100 * 100 - 100, 1}}, claim, bank);
}

// 16-bit mono samples at 44100 Hz as an Ogg Vorbis stream, encoded by libsndfile (the library the
// synthesiser decodes compressed samples with).
inline std::vector<uint8_t> EncodeVorbis(const std::vector<int16_t>& samples) {
    struct Memory {
        std::vector<uint8_t> bytes;
        sf_count_t at = 0;
    } memory;
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* m) { return static_cast<sf_count_t>(static_cast<Memory*>(m)->bytes.size()); };
    io.seek = [](sf_count_t offset, int whence, void* m) {
        auto* mem = static_cast<Memory*>(m);
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? mem->at
                                                     : static_cast<sf_count_t>(mem->bytes.size());
        mem->at = base + offset;
        return mem->at;
    };
    io.read = [](void* out, sf_count_t count, void* m) {
        auto* mem = static_cast<Memory*>(m);
        const sf_count_t n =
            std::clamp<sf_count_t>(static_cast<sf_count_t>(mem->bytes.size()) - mem->at, 0, count);
        std::memcpy(out, mem->bytes.data() + mem->at, static_cast<size_t>(n));
        mem->at += n;
        return n;
    };
    io.write = [](const void* in, sf_count_t count, void* m) {
        auto* mem = static_cast<Memory*>(m);
        if (mem->bytes.size() < static_cast<size_t>(mem->at + count)) mem->bytes.resize(mem->at + count);
        std::memcpy(mem->bytes.data() + mem->at, in, static_cast<size_t>(count));
        mem->at += count;
        return count;
    };
    io.tell = [](void* m) { return static_cast<Memory*>(m)->at; };
    SF_INFO format{};
    format.samplerate = 44100;
    format.channels = 1;
    format.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &format, &memory);
    if (!file) return {};
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return memory.bytes;
}

// A compressed soundfont (version 3): count samples of the square wave, each its own Ogg Vorbis
// stream, so that the synthesiser decodes them side by side; the preset plays the first. Empty
// when the encoder fails.
inline std::vector<uint8_t> MakeCompressedSoundFont(int count = 16, uint32_t samples = 4410) {
    const std::vector<uint8_t> stream = EncodeVorbis(SquareWave(samples));
    if (stream.empty()) return {};
    std::vector<uint8_t> data;
    std::vector<SampleHeader> headers;
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<uint32_t>(data.size());
        data.insert(data.end(), stream.begin(), stream.end());
        // The loop counts decoded samples.
        headers.push_back(
            {at, at + static_cast<uint32_t>(stream.size()), 100, samples / 100 * 100 - 100, 0x11});
    }
    return MakeFont(3, data, headers);
}

// Selects the SDL back end and opens its output into SDL's disk driver, writing to `audio`, with
// MIDI music read through the soundfont list `fonts`.
inline bool OpenDiskAudio(const std::string& fonts, const std::filesystem::path& audio) {
    setenv("SDL_SOUNDFONTS", fonts.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    plat::SelectBackend(plat::BackendKind::Sdl);
    return plat::AudioOpen();
}

// Opens the piece on the "sequencer" device and plays it to its end; the device, still open, or 0
// when it could not be opened. *ended says whether the end was reported. The bound is only a guard
// against a hang: the soundfont is read first, for a long while on a busy machine.
inline uint16_t PlayToItsEnd(const std::string& piece, bool* ended) {
    *ended = false;
    plat::MciOpenParams open;
    open.deviceType = "sequencer";
    open.elementName = piece.c_str();
    if (plat::MciSendCommand(0, plat::mci::Open, plat::mci::OpenType | plat::mci::OpenElement, &open) != 0)
        return 0;
    plat::MciPlayParams play;
    if (plat::MciSendCommand(open.deviceId, plat::mci::Play, plat::mci::Notify | plat::mci::From, &play) != 0)
        return open.deviceId;
    vumi_test::WaitUntil(
        [&] {
            plat::Msg m;
            while (plat::PeekMessage(&m, true))
                if (m.message == plat::msg::MciNotify && m.wParam == plat::kMciNotifySuccessful)
                    *ended = true;
            return *ended;
        },
        kSoundFontHangSeconds, std::chrono::milliseconds(5));
    return open.deviceId;
}

// Plays the piece to its end through MIDI music that can sound, heard in SDL's disk driver's file
// `audio`, and closes it.
inline void ExpectHeardToItsEnd(const std::string& piece, const std::filesystem::path& audio) {
    ASSERT_EQ(plat::MidiOutGetNumDevs(), 1);
    bool ended = false;
    const uint16_t id = PlayToItsEnd(piece, &ended);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(plat::sdl::MidiUnavailable());
    EXPECT_GT(DiskAudioPeak(audio), 300);
    ASSERT_EQ(plat::MciSendCommand(id, plat::mci::Close, 0, nullptr), 0u);
}

}  // namespace sf_fixture
