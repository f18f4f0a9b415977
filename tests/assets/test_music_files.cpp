// The score reader, and the 14 pieces the data builder wrote into bgm/ as MIDI and Ogg files.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/builder/music_score.h"
#include "tests/assets/test_sound_paths.h"

namespace {

using assets::ParseScore;
using assets::Score;

// In the order of the game's music numbers.
const char* const kPieces[14] = {
    "selectplayer", "NetworkRoot", "Cracking",  "result",  "chaos3",      "SheNeverWakesUp",
    "roam",         "mirage",      "Cracking2", "mebius3", "eschatology", "GoddessDoesntSmileUs",
    "ending",       "twinz",
};

// The header gives each body a track "a" on channel 0 at octave 4 and a track "d" on channel 9, so
// a body needs only its sections, arrangement and final chord. A row for "b" then has no track to
// go to.
Score Parse(const std::string& body) {
    return ParseScore("tempo 120\ntrack a ch 0 oct 4 gate 100 vel 90\ntrack d ch 9\n" + body, "fixture");
}

// Keeps the order of s.notes, so an index into the result counts the notes of that one channel.
std::vector<std::pair<int, int>> StartsAndKeys(const Score& s, int channel) {
    std::vector<std::pair<int, int>> out;
    for (const auto& n : s.notes)
        if (n.channel == channel) out.push_back({n.tick, n.key});
    return out;
}

TEST(ScoreReader, PatternTokensBecomeNotesOnTheStepGrid) {
    // 16 steps of 24 ticks: chord tones, a note name with a sharp, a hold, a rest and a chord.
    const Score s = Parse(
        "section S\nchords C\n"
        "a: 0 . 1 2 -1 3 c#5 . - x . . . . . .   # a comment\n"
        "arrange S\nfinal C\n");
    // Step n starts at tick 24n: c#5 is the seventh token, so 6 × 24 = 144. Over chord C the
    // tokens 0, 1 and 2 give 60, 64 and 67, 3 goes on to 72 and -1 drops to 55; x strikes three
    // chord tones together at 216.
    const std::vector<std::pair<int, int>> expected = {
        {0, 60}, {48, 64}, {72, 67}, {96, 55}, {120, 72}, {144, 73}, {216, 60}, {216, 64}, {216, 67},
    };
    auto got = StartsAndKeys(s, 0);
    // Leaves later notes, such as those of a closing chord, out of the comparison. A list that is
    // too short is padded with {0, 0}, which matches no expected note, so it still fails.
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(s.notes[0].length, 48) << "a hold lengthens the note before";
    EXPECT_EQ(s.notes[5].length, 48) << "the rest ends the sharp";
    EXPECT_EQ(s.endTick, 384 + 384 - 48) << "one bar and the closing chord, which stops half a beat early";
}

TEST(ScoreReader, ChordRootsStayNearTheTracksOctaveAndSectionsInherit) {
    const Score s = Parse(
        "section S\nchords B F A_Bb\na: 0\nkick: x...\n"
        "section T like S\ntranspose 12\n"
        "arrange S T\nfinal C\n");
    // The one-token pattern repeats on all 16 steps, so bar n begins at index 16n. Index 40 is
    // step 8 of the third bar, at 768 + 8 × 24, where Bb takes over from A; index 48 opens section
    // T, at 59 + 12 = 71.
    const auto a = StartsAndKeys(s, 0);
    // B and A sit below C4, F above it; a split bar changes chord half way.
    EXPECT_EQ(a[0], (std::pair{0, 59}));
    EXPECT_EQ(a[16], (std::pair{384, 65}));
    EXPECT_EQ(a[32], (std::pair{768, 57}));
    EXPECT_EQ(a[40], (std::pair{768 + 192, 58}));
    EXPECT_EQ(a[48], (std::pair{1152, 71})) << "the copy keeps the chords and pattern, transposed";
    int kicks = 0;
    for (const auto& n : s.notes) kicks += n.channel == 9 && n.key == 36;
    EXPECT_EQ(kicks, 3 * 4 * 2 + 1) << "a hit each beat in both sections and one on the closing chord";
}

TEST(ScoreReader, SlipsOfThePenAreReportedWithTheirLine) {
    // Each body has one slip and is otherwise complete, so nothing else should make it throw.
    // Three tokens, for one, cannot repeat to fill 16 steps.
    const std::map<std::string, std::string> cases = {
        {"pattern that does not fit", "section S\nchords C\na: 0 . .\narrange S\nfinal C\n"},
        {"unknown track", "section S\nchords C\nb: 0\narrange S\nfinal C\n"},
        {"unknown chord", "section S\nchords Cq\na: 0\narrange S\nfinal C\n"},
        {"no closing chord", "section S\nchords C\na: 0\narrange S\n"},
        {"unknown section", "section S\nchords C\na: 0\narrange S U\nfinal C\n"},
        {"bad drum hit", "section S\nchords C\nkick: x.z.\narrange S\nfinal C\n"},
    };
    for (const auto& [what, body] : cases) EXPECT_THROW(Parse(body), std::runtime_error) << what;
}

TEST(ScoreReader, TimelineReleasesARepeatedNoteBeforeStrikingItAgain) {
    // With gate 100 each of the 16 equal notes ends on the tick where the next one starts, which
    // makes the order within a tick matter.
    const Score s = Parse("section S\nchords C\na: 0\narrange S\nfinal C\n");
    const auto events = assets::Timeline(s);
    // Comparing neighbours is enough: if a strike stood anywhere before a release on the same
    // tick, some adjacent pair between them would show it.
    for (size_t i = 1; i < events.size(); ++i) {
        ASSERT_LE(events[i - 1].tick, events[i].tick);
        if (events[i - 1].tick == events[i].tick) {
            EXPECT_FALSE(events[i - 1].on && !events[i].on) << i;
        }
    }
}

// What a Standard MIDI File of the builder holds: its length and whether every note ends.
struct MidiSummary {
    double seconds = 0;
    int notes = 0;
    // Strikes still without a release when the track ends.
    int hanging = 0;
    // True only when the end-of-track event is also the last thing in the file.
    bool endsWithEndOfTrack = false;
};

// Walks the track once, adding up time and pairing strikes with releases. Reads go through at(),
// so a truncated file throws instead of running past the end.
MidiSummary ReadMidi(const std::vector<uint8_t>& f) {
    MidiSummary m;
    // Big-endian number of n bytes, at most four to fit the result.
    auto be = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | f.at(at + i);
        return v;
    };
    if (f.size() < 22 || be(0, 4) != 0x4D546864 || be(8, 2) != 0 || be(10, 2) != 1 || be(14, 4) != 0x4D54726B)
        throw std::runtime_error("not a one-track format-0 file");
    const uint32_t division = be(12, 2), length = be(18, 4);
    // The track data starts at byte 22, after a 14-byte header and the track's 8-byte one, and
    // must fill the rest of the file.
    if (22 + length != f.size()) throw std::runtime_error("track length does not match the file");
    size_t p = 22;
    uint64_t tick = 0;
    // A MIDI file runs at 500000 microseconds a quarter until it sets a tempo.
    double usPerQuarter = 500000, us = 0;
    std::map<int, int> sounding;
    while (p < f.size()) {
        uint32_t delta = 0;
        // Seven bits a byte, high bit set while more follow: 0x83 0x60 gives 3 × 128 + 96 = 480.
        // The condition moves p on, after the body has read the byte.
        do delta = delta << 7 | (f.at(p) & 0x7F);
        while (f.at(p++) & 0x80);
        tick += delta;
        // Added before the event is read, so a tempo change counts only from the next delta on.
        us += delta * usPerQuarter / division;
        const uint8_t status = f.at(p++);
        if (status == 0xFF) {
            const uint8_t type = f.at(p++), len = f.at(p++);
            if (type == 0x51) usPerQuarter = be(p, 3);
            p += len;
            if (type == 0x2F) m.endsWithEndOfTrack = p == f.size();
        } else if ((status & 0xF0) == 0x90 || (status & 0xF0) == 0x80) {
            // Channel and key together, so equal keys on two channels stay apart: key 36 on
            // channel 9 is 9 × 256 + 36 = 2340.
            const int key = (status & 0x0F) << 8 | f.at(p);
            // A note-on with velocity 0 is a release in MIDI.
            const bool on = (status & 0xF0) == 0x90 && f.at(p + 1) > 0;
            p += 2;
            if (on) {
                ++m.notes;
                ++sounding[key];
            } else if (sounding[key] > 0) {
                // A release with nothing sounding is ignored; a negative count would cancel out a
                // note left hanging elsewhere.
                --sounding[key];
            }
        } else if ((status & 0xF0) == 0xC0) {
            p += 1;
        } else if ((status & 0xF0) == 0xB0) {
            p += 2;
        } else {
            // Also reached when a status byte is left out (running status), since a data byte
            // below 0x80 matches no branch.
            throw std::runtime_error("unexpected event");
        }
    }
    for (const auto& [key, count] : sounding) m.hanging += count;
    m.seconds = us / 1e6;
    return m;
}

class MusicFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must come before SDL_Init, which picks the audio driver; the dummy one needs no sound
        // card.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MID);
        ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
        Mix_SetSoundFonts("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    }
    static void TearDownTestSuite() {
        // Undoes the set-up in reverse: the device, the mixer's decoders, then SDL itself.
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
};

// The game restarts a piece when it ends, so each must end cleanly: every note released before
// the end of its track, a length fit for a loop, and the Ogg rendered from the same notes.
TEST_F(MusicFiles, EveryPieceEndsCleanlyAndLoadsAsMidiAndOgg) {
    for (const char* name : kPieces) {
        SCOPED_TRACE(name);
        const std::string base = (assets_test::GameDir() / "bgm" / name).string();
        MidiSummary midi;
        // The summary is declared outside the macro so that it outlives the statement; any throw
        // from the reader ends the test here.
        ASSERT_NO_THROW(midi = ReadMidi(assets_test::ReadGameFile(std::string("bgm/") + name + ".mid")));
        EXPECT_TRUE(midi.endsWithEndOfTrack);
        EXPECT_EQ(midi.hanging, 0);
        EXPECT_GT(midi.notes, 100);
        EXPECT_GT(midi.seconds, 25.0);
        EXPECT_LT(midi.seconds, 70.0);

        Mix_Music* mid = Mix_LoadMUS((base + ".mid").c_str());
        EXPECT_NE(mid, nullptr) << Mix_GetError();
        if (mid) Mix_FreeMusic(mid);

        Mix_Music* ogg = Mix_LoadMUS((base + ".ogg").c_str());
        // Fatal, unlike the MIDI check, because the type and duration below need a loaded piece.
        ASSERT_NE(ogg, nullptr) << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(ogg), MUS_OGG);
        // The piece repeats where its notes end: the reverb is cut off with a fade of a few
        // milliseconds, never a pause.
        EXPECT_NEAR(Mix_MusicDuration(ogg), midi.seconds, 0.06);
        Mix_FreeMusic(ogg);
    }
}

}  // namespace
