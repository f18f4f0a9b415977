/*
 * Declares one set of voice functions twice, in plat::sdl_audio and in plat::headless_audio, with
 * the signatures of platform/audio.h.
 */
#pragma once
// The two implementations behind platform/audio.h; only the system layer includes this.
#include "platform/audio.h"

// Keeping the list in one macro means both namespaces change together. A new function needs a
// backslash on the line before it, or the macro ends early.
#define PLAT_AUDIO_DECLS                                                             \
    bool AudioOpen();                                                                \
    void AudioClose();                                                               \
    Voice CreateVoice(const WaveFormat& format, const uint8_t* data, uint32_t size); \
    Voice DuplicateVoice(Voice voice);                                               \
    void ReleaseVoice(Voice voice);                                                  \
    bool PlayVoice(Voice voice, bool loop);                                          \
    bool StopVoice(Voice voice);                                                     \
    bool IsVoicePlaying(Voice voice, bool* playing);                                 \
    bool SetVoiceVolume(Voice voice, int32_t volume);                                \
    bool SetVoicePan(Voice voice, int32_t pan);                                      \
    bool SetVoiceFrequency(Voice voice, uint32_t hz);                                \
    bool GetVoiceFrequency(Voice voice, uint32_t* hz);

namespace plat::sdl_audio {
// Voice and WaveFormat are found in the enclosing plat namespace, so both sets share the same
// types.
PLAT_AUDIO_DECLS
}
namespace plat::headless_audio {
PLAT_AUDIO_DECLS
}

#undef PLAT_AUDIO_DECLS
