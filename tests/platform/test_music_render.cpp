// The music's render driven by hand, buffer by buffer, on a synthesiser of its own: a crowd of
// messages reaches the synthesiser whole, however the buffers fall on its blocks, so its queue never
// drops one (a pedal's release among them) and never says it is full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_file.h"
#include "platform/sdl/midi_sdl.h"
#include "tests/platform/soundfont_fixture.h"
#include "tests/temp_files.h"

namespace {

using plat::MidiMessage;
using plat::MidiPiece;

constexpr int kRate = 44100;

// The first microsecond of the frame, so that the render counts it on that frame.
uint64_t UsOfFrame(uint64_t frame) {
    return (frame * 1000000 + kRate - 1) / kRate;
}

// Channel 1 holds the pedal down over every key at once (one voice each: the fixture's one
// preset), without reverb or chorus; the notes are let go under it at once, so they sound until
// the pedal goes. At crowdFrame a crowd of 255 controller messages, each of which reaches every
// note, comes with the pedal's release last, perFrame of them on each frame from there. The piece
// ends 400 ms after the crowd.
std::shared_ptr<MidiPiece> PedalCrowd(uint64_t crowdFrame, int perFrame) {
    auto piece = std::make_shared<MidiPiece>();
    auto add = [&](uint64_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
        piece->messages.push_back({UsOfFrame(frame), status, data1, data2});
    };
    add(0, 0xB0, 91, 0);
    add(0, 0xB0, 93, 0);
    add(0, 0xB0, 64, 127);
    for (int key = 0; key < 128; ++key) add(0, 0x90, static_cast<uint8_t>(key), 100);
    for (int key = 0; key < 128; ++key) add(0, 0x80, static_cast<uint8_t>(key), 0);
    for (int i = 0; i < 256; ++i) {
        const bool release = i == 255;
        add(crowdFrame + static_cast<uint64_t>(i / perFrame), 0xB0, release ? 64 : 91, 0);
    }
    piece->lengthUs = UsOfFrame(crowdFrame + kRate * 4 / 10);
    return piece;
}

// The loudest sample of the frames from up to to.
int Peak(const std::vector<int16_t>& stereo, uint64_t from, uint64_t to) {
    int peak = 0;
    for (uint64_t i = from * 2; i < std::min<uint64_t>(to * 2, stereo.size()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(stereo[i])));
    return peak;
}

struct CrowdCase {
    const char* what;
    int bufferFrames;  // what each call of the render is asked for
    int perFrame;      // the crowd's messages due on each frame
};

// One moment or a few successive frames; buffers of the mixer's usual size, of one that drifts
// against the synthesiser's blocks, and of a few frames or one, so that many buffers fall into one
// block.
const CrowdCase kCrowds[] = {
    {"one moment, buffers of 1024 frames", 1024, 256}, {"one moment, buffers of 1000 frames", 1000, 256},
    {"16 a frame, buffers of 1024 frames", 1024, 16},  {"one a frame, buffers of 1024 frames", 1024, 1},
    {"one moment, buffers of 7 frames", 7, 256},       {"16 a frame, buffers of 1 frame", 1, 16},
};

TEST(MusicRender, ACrowdReachesTheSynthesiserWholeHoweverTheBuffersFall) {
    vumi_test::TempFolder dir("music_render");
    ASSERT_FALSE(dir.Path().empty());
    const std::vector<uint8_t> font = sf_fixture::MakeSoundFont();
    vumi_test::TempFile fontFile(font.data(), font.size(), "font", dir.Path());
    ASSERT_FALSE(fontFile.Path().empty());
    constexpr uint64_t kCrowd = kRate / 5;  // 200 ms in, inside a block of the synthesiser
    for (const CrowdCase& c : kCrowds) {
        SCOPED_TRACE(c.what);
        plat::sdl::MidiOfflineRender render(fontFile.Path(), kRate);
        ASSERT_TRUE(render.Ready());
        render.Play(PedalCrowd(kCrowd, c.perFrame));
        std::vector<int16_t> out;
        for (bool playing = true; playing;) {
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(c.bufferFrames) * 2, 0);
            playing = render.Render(out.data() + at, c.bufferFrames);
            ASSERT_LT(out.size(), size_t{kRate} * 2 * 2) << "the piece does not end";
        }
        EXPECT_EQ(render.Warnings(), 0) << render.FirstWarning();
        // The held notes sound up to the crowd, and are let go with it: nothing rings on.
        EXPECT_GT(Peak(out, kCrowd - kRate / 10, kCrowd), 2000);
        EXPECT_LT(Peak(out, kCrowd + kRate / 10, kCrowd + kRate * 4 / 10), 50);
        EXPECT_LE(render.MostMessagesInOneBuffer(), 256);
    }
}

}  // namespace
