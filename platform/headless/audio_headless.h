#pragma once
// Control of the headless wave output: every voice command is recorded as a line of text, and a
// voice that plays once stops when the virtual clock has passed its length.
#include <string>
#include <vector>

namespace plat::headless {

// The latest lines (RecordLog::kKept) of "open", "close", "create 1 fmt=1 ch=1 hz=22050 bits=8 bytes=100",
// "duplicate 1 -> 2", "play 2", "play 2 loop", "stop 2", "volume 2 -500", "pan 2 100", "frequency 2 11025",
// "release 2".
std::vector<std::string> AudioLog();
void ClearAudioLog();
// With no output, AudioOpen fails (the machine has no wave device). Available unless set.
void SetAudioAvailable(bool available);
// Voices created and not released (a close that takes voices with it does not release them).
int LiveVoiceCount();
// How many times sound data was made ready for the output (once per sound and rate).
int SoundConversions();

}  // namespace plat::headless
