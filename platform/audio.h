#pragma once
// Wave voices: a piece of PCM data that plays once or looping, with volume, pan and frequency.
// Units follow the library's: volume in hundredths of a decibel (0 full, -10000 silent), pan in
// hundredths of a decibel taken off the other side (-10000 left only, +10000 right only).
#include <cstdint>

namespace plat {

struct WaveFormat {
    uint16_t formatTag = 0;  // 1 integer PCM, 3 float PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

using Voice = int32_t;  // 0 = none

constexpr int32_t kVolumeMax = 0;
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;

// Brings the wave output up (counted: every successful open needs one close). False when the
// system has no wave output.
bool AudioOpen();
void AudioClose();

// A voice owns a copy of the data; 0 when the format cannot be played or there is no output.
Voice CreateVoice(const WaveFormat& format, const uint8_t* data, uint32_t size);
// A second voice over the same data, with its own position and settings.
Voice DuplicateVoice(Voice voice);
void ReleaseVoice(Voice voice);

// From the start, unless the voice is already playing (then it goes on).
bool PlayVoice(Voice voice, bool loop);
// Stops and rewinds to the start.
bool StopVoice(Voice voice);
bool IsVoicePlaying(Voice voice, bool* playing);
bool SetVoiceVolume(Voice voice, int32_t volume);
bool SetVoicePan(Voice voice, int32_t pan);
// Samples per second at which the data is played (the next play of the voice on the mixer).
bool SetVoiceFrequency(Voice voice, uint32_t hz);
bool GetVoiceFrequency(Voice voice, uint32_t* hz);

}  // namespace plat
