// Reader of the score text (format described in assets/music/README.txt).
#include "assets/builder/music_score.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace assets {
namespace {

// Turns the text of a piece into a Score whose notes carry absolute ticks. ParseScore reads one
// command per line and collects tracks and sections; notes appear only when an arrange line hands
// sections to a Builder, which lays them end to end, and a final line adds the closing chord. For
// each pattern token the Builder finds the chord at that step and lets TokenKeys turn the two into
// MIDI keys. Tracks, steps and sections therefore have to come before the arrange line they apply
// to. Timeline later splits the finished notes into sorted starts and ends for the writers.
constexpr int kTicksPerBar = 4 * kTicksPerQuarter;

// AddSection looks a pattern's name up here before it looks among the tracks, so a track that
// shares a drum's name would never receive its pattern.
const std::map<std::string, int> kDrumKeys = {
    {"kick", 36}, {"rim", 37}, {"snare", 38}, {"clap", 39},  {"hat", 42},  {"phat", 44},
    {"ohat", 46}, {"tom", 45}, {"htom", 50},  {"crash", 49}, {"ride", 51}, {"tamb", 54},
};

struct Chord {
    int root = 0;            // pitch class
    std::vector<int> tones;  // semitones above the root
};

// Copied whole by "like", so a new section can inherit chords, transposition and patterns and then
// replace some of them.
struct Section {
    std::vector<std::vector<Chord>> bars;  // each bar split evenly among its chords
    // Semitones added to the keys of instrument tracks; drums and the final chord ignore it.
    int transpose = 0;
    std::map<std::string, std::vector<std::string>> lines;  // track or drum name -> tokens
};

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

int ToInt(const std::string& s) {
    size_t used = 0;
    const int v = std::stoi(s, &used);
    // stoi stops at the first character it can't use, so "12x" would pass as 12 without this
    // check.
    if (used != s.size()) throw std::runtime_error("not a number: " + s);
    return v;
}

// Moves pos past the letter and its accidental, so the caller can read what follows; without a
// note letter, pos stays where it was.
std::optional<int> PitchClass(const std::string& s, size_t& pos) {
    static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (pos >= s.size()) return std::nullopt;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[pos])));
    if (c < 'a' || c > 'g') return std::nullopt;
    int pc = kBase[c - 'a'];
    ++pos;
    if (pos < s.size() && (s[pos] == '#' || s[pos] == 'b')) pc += s[pos++] == '#' ? 1 : -1;
    // Wraps the two ends of the octave: cb gives -1 and becomes 11, b# gives 12 and becomes 0.
    return (pc + 12) % 12;
}

Chord ParseChord(const std::string& s) {
    static const std::map<std::string, std::vector<int>> kQualities = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},    {"7", {0, 4, 7, 10}},    {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"sus2", {0, 2, 7}}, {"sus4", {0, 5, 7}},     {"dim", {0, 3, 6}},
        {"5", {0, 7}},           {"aug", {0, 4, 8}},  {"add9", {0, 4, 7, 14}}, {"madd9", {0, 3, 7, 14}},
        {"m6", {0, 3, 7, 9}},    {"6", {0, 4, 7, 9}},
    };
    size_t pos = 0;
    const auto root = PitchClass(s, pos);
    // Chord roots must be capitals, though PitchClass itself takes either case.
    if (!root || !std::isupper(static_cast<unsigned char>(s[0]))) throw std::runtime_error("bad chord: " + s);
    // All that follows the root has to match a quality: F#m7 is root 6 with "m7", and plain Bb is
    // root 10 with the empty quality, a major triad.
    const auto q = kQualities.find(s.substr(pos));
    if (q == kQualities.end()) throw std::runtime_error("unknown chord quality: " + s);
    return Chord{*root, q->second};
}

// MIDI key of a note name such as c4 (middle C), f#3 or bb2.
std::optional<int> NoteKey(const std::string& s) {
    size_t pos = 0;
    const auto pc = PitchClass(s, pos);
    if (!pc || pos >= s.size()) return std::nullopt;
    // The accidental may have been taken as part of the pitch class; an octave must follow.
    try {
        int octave = ToInt(s.substr(pos));
        // c4 is 12 * 5 + 0 = 60.
        int key = 12 * (octave + 1) + *pc;
        // b and # may cross an octave: cb4 is b3, b#3 is c4.
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
        // PitchClass has already wrapped cb to 11, so cb4 comes out as 71 and needs an octave
        // taken off to reach 59.
        if (letter == 'c' && pos == 2 && s[1] == 'b') key -= 12;
        if (letter == 'b' && pos == 2 && s[1] == '#') key += 12;
        return key;
    } catch (const std::exception&) {
        // Text that isn't a note is no error yet: TokenKeys goes on to read it as a chord tone
        // number, and that is where it fails if it is neither.
        return std::nullopt;
    }
}

// Keys that one pattern token sounds, or empty for a hold (.) or a rest (-).
std::vector<int> TokenKeys(std::string token, const ScoreTrack& track, const Chord& chord, int transpose) {
    std::vector<int> keys;
    if (token == "." || token == "-") return keys;
    // A chord root sits within a tritone of the track's C, so roots move by small steps.
    const int rootKey = 12 * (track.octave + 1) + (chord.root > 6 ? chord.root - 12 : chord.root);
    // Parts separated by commas sound together; each is x for the whole chord, a note name, or a
    // chord tone number.
    std::stringstream parts(token);
    for (std::string part; std::getline(parts, part, ',');) {
        if (part == "x") {
            for (int t : chord.tones) keys.push_back(rootKey + t + transpose);
        } else if (const auto key = NoteKey(part)) {
            keys.push_back(*key + transpose);
        } else {
            const int i = ToInt(part);
            const int n = static_cast<int>(chord.tones.size());
            // Tone numbers run on past the chord in both directions, and the division must round
            // down for negative ones. With three tones, 4 is tone 1 an octave up, -1 is tone 2 an
            // octave down, and -3 is tone 0 an octave down.
            const int octave = i >= 0 ? i / n : -((-i + n - 1) / n);
            keys.push_back(rootKey + chord.tones[i - octave * n] + 12 * octave + transpose);
        }
    }
    for (int k : keys)
        if (k < 0 || k > 127) throw std::runtime_error("note out of range: " + token);
    return keys;
}

// Appends notes to a Score that the caller owns and that must outlive it. One Builder serves the
// whole piece, since its origin is what places each section after the last.
class Builder {
public:
    // The division is exact because ParseScore accepts only step counts that divide the bar: 16
    // steps give 24 ticks each.
    Builder(Score& score, int steps) : score_(score), steps_(steps), stepTicks_(kTicksPerBar / steps) {}

    int SectionSteps(const Section& s) const { return static_cast<int>(s.bars.size()) * steps_; }

    const Chord& ChordAt(const Section& s, int step) const {
        const auto& bar = s.bars[step / steps_];
        // Multiplying before dividing shares out uneven bars too: three chords over 16 steps
        // change at steps 6 and 11.
        return bar[(step % steps_) * bar.size() / steps_];
    }

    // Writes every pattern from the same origin and moves the origin on only afterwards, so all
    // the lines of a section sound together.
    void AddSection(const Section& s) {
        const int length = SectionSteps(s);
        for (const auto& [name, tokens] : s.lines) {
            // An empty pattern stays silent; going on would divide by its size of zero.
            if (tokens.empty()) continue;
            const auto drum = kDrumKeys.find(name);
            if (drum != kDrumKeys.end()) {
                AddDrums(drum->second, tokens, length);
                continue;
            }
            const ScoreTrack& track = Track(name);
            CheckFits(name, static_cast<int>(tokens.size()), length);
            std::vector<int> sounding;
            int start = 0, velocity = 0;
            // Ends the notes now sounding at the given step. Their length is known only here,
            // because holds may have stretched them.
            auto close = [&](int step) {
                for (int key : sounding) {
                    // Four steps of 24 ticks at a gate of 90 last 86 ticks. The minimum of one
                    // tick keeps a small gate from giving an empty note.
                    const int len = std::max(1, (step - start) * stepTicks_ * track.gate / 100);
                    score_.notes.push_back({origin_ + start * stepTicks_, len, track.channel, key, velocity});
                }
                sounding.clear();
            };
            for (int step = 0; step < length; ++step) {
                // A short pattern starts over until the section is full, so a hold at its
                // beginning extends the last note of the previous round.
                std::string token = tokens[step % tokens.size()];
                bool accent = false;
                // The accent sign has to come off before TokenKeys sees the token; a lone + is
                // left as it is.
                if (token.size() > 1 && token.back() == '+') {
                    accent = true;
                    token.pop_back();
                }
                // A hold must be skipped before close is called, or it would cut the note it is
                // meant to prolong.
                if (token == ".") continue;
                close(step);
                if (token == "-") continue;
                sounding = TokenKeys(token, track, ChordAt(s, step), s.transpose);
                start = step;
                // The first step of each quarter of the bar is slightly louder. At velocity 96, an
                // accented note there gets 96 + 6 + 22 = 124.
                const int beat = (step % steps_) % (steps_ / 4) == 0 ? 6 : 0;
                velocity = std::clamp(track.velocity + beat + (accent ? 22 : 0), 1, 127);
            }
            // Notes still held stop at the section's end; none carries over into the next section.
            close(length);
        }
        origin_ += length * stepTicks_;
    }

    // Every instrument holds the closing chord; the drums mark its start.
    void AddFinal(const Chord& chord, int bars) {
        const int length = bars * kTicksPerBar;
        for (const auto& track : score_.tracks) {
            // Channel 9 gets a crash and a kick, since a chord's keys would strike unrelated drums
            // there.
            if (track.channel == 9) {
                score_.notes.push_back({origin_, stepTicks_, 9, 49, 110});
                score_.notes.push_back({origin_, stepTicks_, 9, 36, 110});
                continue;
            }
            // The chord stops an eighth note before its last bar ends: 336 of 384 ticks for one
            // bar.
            for (int key : TokenKeys("x", track, chord, 0))
                score_.notes.push_back({origin_, length - kTicksPerQuarter / 2, track.channel, key, 90});
        }
        origin_ += length;
    }

    int Origin() const { return origin_; }

private:
    // The first track of that name wins. The reference points into the score's track list, so no
    // track may be added while it is in use.
    const ScoreTrack& Track(const std::string& name) const {
        for (const auto& t : score_.tracks)
            if (t.name == name) return t;
        throw std::runtime_error("unknown track or drum: " + name);
    }

    // A pattern repeats a whole number of times in its section: a step too many or too few is
    // a slip of the pen, not a rhythm.
    static void CheckFits(const std::string& name, int patternSteps, int sectionSteps) {
        // Callers have already turned away empty patterns, so the divisor is not zero. In a
        // section of 32 steps a pattern of 16 fits, but one of 12 leaves 8 over and is refused.
        if (sectionSteps % patternSteps != 0)
            throw std::runtime_error("pattern " + name + " of " + std::to_string(patternSteps) +
                                     " steps does not fit a section of " + std::to_string(sectionSteps));
    }

    // Here each character is a step, unlike instrument patterns, where each word is one. Spaces
    // and bar lines only help the reader, so "x..." and "x . | . ." are the same four steps.
    void AddDrums(int key, const std::vector<std::string>& tokens, int length) {
        std::string hits;
        for (const auto& t : tokens)
            for (char c : t)
                if (c != '|') hits.push_back(c);
        if (hits.empty()) return;
        CheckFits("drums", static_cast<int>(hits.size()), length);
        // Cymbals sit under the drums they keep time with.
        const bool cymbal = key == 42 || key == 44 || key == 46 || key == 51 || key == 54;
        for (int step = 0; step < length; ++step) {
            const char c = hits[step % hits.size()];
            // x is a strong hit and o a soft one: 112 and 72, or 89 and 57 for the cymbal keys
            // above. Hits last half a step, and a dot has no hold meaning here.
            if (c == 'x' || c == 'o')
                score_.notes.push_back({origin_ + step * stepTicks_, stepTicks_ / 2, 9, key,
                                        (c == 'x' ? 112 : 72) * (cymbal ? 4 : 5) / 5});
            else if (c != '.' && c != '-')
                throw std::runtime_error(std::string("bad drum hit: ") + c);
        }
    }

    Score& score_;
    int steps_;
    int stepTicks_;
    // Tick at which the next section or the final chord starts.
    int origin_ = 0;
};

}  // namespace

Score ParseScore(std::string_view text, const std::string& name) {
    Score score;
    int steps = 16;
    std::map<std::string, Section> sections;
    Section* current = nullptr;
    // Created by the first arrange line, which fixes the step count; a later steps line no longer
    // changes it.
    std::optional<Builder> builder;
    bool ended = false;
    std::istringstream in{std::string(text)};
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        try {
            // A comment starts with a # that begins a word; within a word it is a sharp.
            for (size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
                    line.erase(i);
                    break;
                }
            }
            auto words = Words(line);
            if (words.empty()) continue;
            const std::string& cmd = words[0];
            if (cmd == "tempo") {
                score.tempo = ToInt(words.at(1));
            } else if (cmd == "steps") {
                steps = ToInt(words.at(1));
                // The step length must be a whole number of ticks, and AddSection needs four equal
                // beats to place its stress: 12 or 16 will do, 10 will not.
                if (steps <= 0 || kTicksPerBar % steps != 0 || steps % 4 != 0)
                    throw std::runtime_error("steps must divide the bar");
            } else if (cmd == "track") {
                ScoreTrack t;
                t.name = words.at(1);
                for (size_t i = 2; i + 1 < words.size(); i += 2) {
                    const int v = ToInt(words[i + 1]);
                    const std::string& k = words[i];
                    if (k == "ch")
                        t.channel = v;
                    else if (k == "prog")
                        t.program = v;
                    else if (k == "vol")
                        t.volume = v;
                    else if (k == "pan")
                        t.pan = v;
                    else if (k == "rev")
                        t.reverb = v;
                    else if (k == "oct")
                        t.octave = v;
                    else if (k == "vel")
                        t.velocity = v;
                    else if (k == "gate")
                        t.gate = v;
                    else
                        throw std::runtime_error("unknown track setting: " + k);
                }
                // MidiFile merges the channel into the low four bits of a status byte, so a larger
                // one would alter the kind of event.
                if (t.channel < 0 || t.channel > 15) throw std::runtime_error("bad channel");
                score.tracks.push_back(t);
            } else if (cmd == "section") {
                Section s;
                if (words.size() >= 4 && words[2] == "like") s = sections.at(words[3]);
                // A map keeps its elements in place as it grows, so this pointer stays good while
                // further sections are added.
                current = &(sections[words.at(1)] = s);
            } else if (cmd == "chords") {
                if (!current) throw std::runtime_error("chords outside a section");
                // Chords replace those inherited through "like" instead of adding to them.
                current->bars.clear();
                for (size_t i = 1; i < words.size(); ++i) {
                    std::vector<Chord> bar;
                    std::stringstream parts(words[i]);
                    // An underscore splits a bar: C_G is one bar, with C for its first half and G
                    // for the second.
                    for (std::string c; std::getline(parts, c, '_');) bar.push_back(ParseChord(c));
                    current->bars.push_back(bar);
                }
            } else if (cmd == "transpose") {
                if (!current) throw std::runtime_error("transpose outside a section");
                current->transpose = ToInt(words.at(1));
            } else if (cmd.back() == ':') {
                if (!current) throw std::runtime_error("pattern outside a section");
                // Replaces an earlier or inherited pattern of the same name and leaves the
                // section's others alone.
                current->lines[cmd.substr(0, cmd.size() - 1)] =
                    std::vector<std::string>(words.begin() + 1, words.end());
                std::erase(current->lines[cmd.substr(0, cmd.size() - 1)], "|");
            } else if (cmd == "arrange") {
                // Later arrange lines reuse the same builder and so carry on where the previous
                // one ended.
                if (!builder) builder.emplace(score, steps);
                for (size_t i = 1; i < words.size(); ++i) {
                    const Section& s = sections.at(words[i]);
                    // Without chords the section would have no bars and hence no length, and its
                    // patterns would vanish silently.
                    if (s.bars.empty()) throw std::runtime_error("section without chords: " + words[i]);
                    builder->AddSection(s);
                }
                // Further chords or patterns need a new section line; the notes already written
                // would not follow a change anyway.
                current = nullptr;
            } else if (cmd == "final") {
                if (!builder) throw std::runtime_error("final before arrange");
                builder->AddFinal(ParseChord(words.at(1)), words.size() > 2 ? ToInt(words[2]) : 1);
                ended = true;
            } else {
                throw std::runtime_error("unknown command: " + cmd);
            }
        } catch (const std::out_of_range&) {
            // Comes before the general handler, which would otherwise catch this too. It covers
            // the at() lookups above, for a missing word as well as an undefined section.
            throw std::runtime_error(name + ":" + std::to_string(lineNo) +
                                     ": missing value or unknown section");
        } catch (const std::exception& e) {
            throw std::runtime_error(name + ":" + std::to_string(lineNo) + ": " + e.what());
        }
    }
    if (!ended) throw std::runtime_error(name + ": a piece must end with a final chord");
    // The piece ends where its last note stops: it repeats from there, so any silence after
    // the closing chord would be heard as a gap in the loop.
    score.endTick = 0;
    // The latest end counts, not the last note in the list, since notes are stored pattern by
    // pattern and not by time.
    for (const ScoreNote& n : score.notes) score.endTick = std::max(score.endTick, n.tick + n.length);
    return score;
}

std::vector<ScoreEvent> Timeline(const Score& score) {
    std::vector<ScoreEvent> events;
    for (const auto& n : score.notes) {
        events.push_back({n.tick, true, n.channel, n.key, n.velocity});
        events.push_back({n.tick + n.length, false, n.channel, n.key, 0});
    }
    // Being stable, the sort keeps events that tie in the order of the score's notes, so a chord's
    // keys keep their order and the same score gives the same list each time.
    std::stable_sort(events.begin(), events.end(), [](const ScoreEvent& a, const ScoreEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
    });
    return events;
}

}  // namespace assets
