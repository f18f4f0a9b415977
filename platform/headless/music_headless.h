#pragma once
// Control of the headless music devices: every command and notice is recorded as a line of text;
// a piece plays until a test ends it, and a disc exists only when a test inserts one.
#include <cstdint>
#include <string>
#include <vector>

namespace plat::headless {

// "open 1 sequencer bgm/a.mid", "play 1 from 0 notify", "stop 1", "close 1",
// "status 1 item 4 = 526", "notice 1 1" (code, device), "... error 275".
// The latest lines (RecordLog::kKept) are kept.
std::vector<std::string> MusicLog();
void ClearMusicLog();

// MIDI outputs the machine reports (1 unless set; 0 runs music commands on the caller's thread).
void SetMidiOutputs(int count);
// The next `plays` stream plays answer that the MIDI port is busy.
void SetPortBusy(int plays);
// Ends the playing piece as if it had reached its end; false when none plays.
bool EndMusicStream();
// The number of the stream play started last, as its end names it.
uint32_t MusicStreamPlay();
// While held, every piece's load waits (as a slow one does) until released; the loads waiting now.
void HoldMusicLoads(bool hold);
int HeldMusicLoads();
// A disc of tracks with these lengths in frames (75 a second); empty: no disc in the drive.
void SetCdDisc(const std::vector<uint32_t>& trackFrames);
bool EndCdPlay();

}  // namespace plat::headless
