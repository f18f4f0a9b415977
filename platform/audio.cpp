#include "platform/audio.h"

#include "platform/audio_backends.h"
#include "platform/backend.h"

namespace plat {

#define PLAT_AUDIO_CALL(call) return IsHeadless() ? headless_audio::call : sdl_audio::call

bool AudioOpen() {
    PLAT_AUDIO_CALL(AudioOpen());
}
void AudioClose() {
    PLAT_AUDIO_CALL(AudioClose());
}
Voice CreateVoice(const WaveFormat& format, const uint8_t* data, uint32_t size) {
    PLAT_AUDIO_CALL(CreateVoice(format, data, size));
}
Voice DuplicateVoice(Voice voice) {
    PLAT_AUDIO_CALL(DuplicateVoice(voice));
}
void ReleaseVoice(Voice voice) {
    PLAT_AUDIO_CALL(ReleaseVoice(voice));
}
bool PlayVoice(Voice voice, bool loop) {
    PLAT_AUDIO_CALL(PlayVoice(voice, loop));
}
bool StopVoice(Voice voice) {
    PLAT_AUDIO_CALL(StopVoice(voice));
}
bool IsVoicePlaying(Voice voice, bool* playing) {
    PLAT_AUDIO_CALL(IsVoicePlaying(voice, playing));
}
bool SetVoiceVolume(Voice voice, int32_t volume) {
    PLAT_AUDIO_CALL(SetVoiceVolume(voice, volume));
}
bool SetVoicePan(Voice voice, int32_t pan) {
    PLAT_AUDIO_CALL(SetVoicePan(voice, pan));
}
bool SetVoiceFrequency(Voice voice, uint32_t hz) {
    PLAT_AUDIO_CALL(SetVoiceFrequency(voice, hz));
}
bool GetVoiceFrequency(Voice voice, uint32_t* hz) {
    PLAT_AUDIO_CALL(GetVoiceFrequency(voice, hz));
}

#undef PLAT_AUDIO_CALL

}  // namespace plat
