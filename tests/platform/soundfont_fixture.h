#pragma once
// A small soundfont built in code: one preset (bank 0, program 0) that plays a looped square wave
// at full pitch for A4, enough for the synthesiser to sound a piece.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/music.h"
#include "platform/window.h"
#include "tests/orlix/sound_fixtures.h"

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

// samples: the length of the one sample; claim, when not 0, is what the sample chunk says it
// holds instead of its true size (a damaged or hostile file); bank holds the one preset.
inline std::vector<uint8_t> MakeSoundFont(uint32_t samples = 4410, uint32_t claim = 0, uint16_t bank = 0) {
    std::vector<uint8_t> info;
    PutChunk(info, "ifil", {2, 0, 1, 0});
    PutChunk(info, "isng", {'E', 'M', 'U', '8', '0', '0', '0', 0});
    PutChunk(info, "INAM", {'t', 'e', 's', 't', 0, 0});

    // A square wave of 100 samples a period: 441 Hz at 44100 Hz, so key 69 plays it as it is.
    std::vector<uint8_t> period;
    for (int i = 0; i < 100; ++i) PutLe16(period, static_cast<uint16_t>(i < 50 ? 12000 : -12000));
    std::vector<uint8_t> pcm((samples + 46) * size_t{2}, 0);  // 46 zeros follow every sample
    for (size_t at = 0; at < samples * size_t{2}; at += period.size())
        std::memcpy(&pcm[at], period.data(), std::min(period.size(), samples * size_t{2} - at));
    std::vector<uint8_t> smpl;
    PutTag(smpl, "smpl");
    PutLe32(smpl, claim ? claim : static_cast<uint32_t>(pcm.size()));
    smpl.insert(smpl.end(), pcm.begin(), pcm.end());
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
    for (int i = 0; i < 2; ++i) {
        PutName(shdr, i == 0 ? "square" : "EOS");
        const uint32_t end = i == 0 ? samples : 0;
        PutLe32(shdr, 0);
        PutLe32(shdr, end);
        PutLe32(shdr, i == 0 ? 100 : 0);
        PutLe32(shdr, i == 0 ? samples / 100 * 100 - 100 : 0);
        PutLe32(shdr, i == 0 ? 44100 : 0);
        shdr.push_back(i == 0 ? 69 : 0);
        shdr.push_back(0);
        PutLe16(shdr, 0);
        PutLe16(shdr, i == 0 ? 1 : 0);  // mono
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

// Opens the piece on the "sequencer" device and plays it to its end (at most 30 s); the device,
// still open, or 0 when it could not be opened. *ended says whether the end was reported.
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!*ended && std::chrono::steady_clock::now() < until) {
        plat::Msg m;
        while (plat::PeekMessage(&m, true))
            if (m.message == plat::msg::MciNotify && m.wParam == plat::kMciNotifySuccessful) *ended = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return open.deviceId;
}

}  // namespace sf_fixture
