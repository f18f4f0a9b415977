// The music's render driven by hand, buffer by buffer, on a synthesiser of its own: a crowd of
// messages reaches the synthesiser whole, however the buffers fall on its blocks, so its queue never
// drops one (a pedal's release among them) and never says it is full.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_file.h"
#include "platform/sdl/midi_sdl.h"
#include "tests/platform/soundfont_fixture.h"
#include "tests/support/temp_files.h"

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
// note (two sends by turns, so that none is overtaken by the next), comes with the pedal's release last,
// perFrame of them on each frame from there. The piece ends 400 ms after the crowd.
std::shared_ptr<MidiPiece> HeldUnderThePedal() {
    auto piece = std::make_shared<MidiPiece>();
    for (auto [status, data1, data2] : {std::array<uint8_t, 3>{0xB0, 91, 0}, {0xB0, 93, 0}, {0xB0, 64, 127}})
        piece->messages.push_back({0, status, data1, data2});
    for (uint8_t off : {0, 1})
        for (int key = 0; key < 128; ++key)
            piece->messages.push_back({0, uint8_t(off ? 0x80 : 0x90), uint8_t(key), uint8_t(off ? 0 : 100)});
    return piece;
}

std::shared_ptr<MidiPiece> PedalCrowd(uint64_t crowdFrame, int perFrame) {
    auto piece = HeldUnderThePedal();
    auto add = [&](uint64_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
        piece->messages.push_back({UsOfFrame(frame), status, data1, data2});
    };
    for (int i = 0; i < 256; ++i) {
        const bool release = i == 255;
        add(crowdFrame + static_cast<uint64_t>(i / perFrame), 0xB0, release ? 64 : i % 2 ? 93 : 91, 0);
    }
    piece->lengthUs = UsOfFrame(crowdFrame + kRate * 4 / 10);
    return piece;
}

// The loudest sample of the frames from up to to, in steps of a 16-bit sample.
int Peak(const std::vector<float>& stereo, uint64_t from, uint64_t to) {
    float peak = 0;
    for (uint64_t i = from * 2; i < std::min<uint64_t>(to * 2, stereo.size()); ++i)
        peak = std::max(peak, std::fabs(stereo[i]));
    return static_cast<int>(std::lround(peak * 32768));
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

constexpr uint64_t kCrowd = kRate / 5;  // 200 ms in, inside a block of the synthesiser

// Renders the piece buffer by buffer through the fixture's font to its end.
std::vector<float> RenderWhole(plat::sdl::MidiOfflineRender& render, std::shared_ptr<MidiPiece> piece,
                               int bufferFrames) {
    render.Play(std::move(piece));
    std::vector<float> out;
    for (bool playing = true; playing;) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(bufferFrames) * 2, 0);
        playing = render.Render(out.data() + at, bufferFrames);
        if (out.size() >= size_t{kRate} * 2 * 2) {
            ADD_FAILURE() << "the piece does not end";
            break;
        }
    }
    return out;
}

class MusicRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        ASSERT_FALSE(fontFile.Path().empty());
    }
    vumi_test::TempFolder dir{"music_render"};
    std::vector<uint8_t> font = sf_fixture::MakeSoundFont();
    vumi_test::TempFile fontFile{font.data(), font.size(), "font", dir.Path()};
};

TEST_F(MusicRender, ACrowdReachesTheSynthesiserWholeHoweverTheBuffersFall) {
    for (const CrowdCase& c : kCrowds) {
        SCOPED_TRACE(c.what);
        plat::sdl::MidiOfflineRender render(fontFile.Path(), kRate);
        ASSERT_TRUE(render.Ready());
        const std::vector<float> out = RenderWhole(render, PedalCrowd(kCrowd, c.perFrame), c.bufferFrames);
        EXPECT_EQ(render.Warnings(), 0) << render.FirstWarning();
        // The held notes sound up to the crowd, and are let go with it: nothing rings on.
        EXPECT_GT(Peak(out, kCrowd - kRate / 10, kCrowd), 2000);
        EXPECT_LT(Peak(out, kCrowd + kRate / 10, kCrowd + kRate * 4 / 10), 50);
        EXPECT_LE(render.MostMessagesInOneBuffer(), 256);
    }
}

// A crowd at one moment after the held notes: a value set again and again by the next message is
// taken in at once, as its last value (the channel's volume swept down to nothing silences the
// notes within a few blocks, not after the sixteen-a-block pace of 200 messages); a pedal let go
// and put down again at once lets the notes go all the same.
TEST_F(MusicRender, AValueSetAgainAtOnceIsTakenAsItsLastButASwitchActsEachTime) {
    struct Case {
        const char* what;
        std::vector<std::array<uint8_t, 2>> controllers;  // number and value, in order, on channel 1
    } cases[] = {{"the volume swept down", {}}, {"the pedal up and down again", {{64, 0}, {64, 127}}}};
    for (int v = 199; v >= 0; --v) cases[0].controllers.push_back({7, uint8_t(v * 127 / 199)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto piece = HeldUnderThePedal();
        for (auto [number, value] : c.controllers)
            piece->messages.push_back({UsOfFrame(kCrowd), 0xB0, number, value});
        piece->lengthUs = UsOfFrame(kCrowd + kRate * 4 / 10);
        plat::sdl::MidiOfflineRender render(fontFile.Path(), kRate);
        ASSERT_TRUE(render.Ready());
        const std::vector<float> out = RenderWhole(render, piece, 1024);
        EXPECT_EQ(render.Warnings(), 0) << render.FirstWarning();
        EXPECT_GT(Peak(out, kCrowd - kRate / 10, kCrowd), 2000);
        const uint64_t quiet = c.controllers.size() > 2 ? kCrowd + 4 * 64 : kCrowd + kRate / 10;
        EXPECT_LT(Peak(out, quiet, kCrowd + kRate * 4 / 10), 50);
    }
}

}  // namespace
