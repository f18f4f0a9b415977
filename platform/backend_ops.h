#pragma once
// What a back end supplies: one table of operations per service. The tables are taken together
// when the back end is chosen (SelectBackend); the rest of the system layer calls through them
// and never learns which back end it talks to. Only the system layer includes this.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/joystick.h"
#include "platform/types.h"

namespace plat {

struct WindowRec;
class MusicEngine;

struct VideoOps {
    bool (*createNative)(WindowRec* w);
    void (*destroyNative)(WindowRec* w);
    void (*applyTitle)(WindowRec* w);
    void (*applyGeometry)(WindowRec* w);  // position, client size, caption, visibility
    void (*applyDisplayMode)(WindowRec* w);
    void (*present)(WindowRec* w);  // the window's screen has changed: show it
    // The window's shown pixels as 0xAARRGGBB (tests).
    bool (*readPixels)(WindowRec* w, std::vector<uint32_t>* pixels, int* width, int* height);
    void (*pumpEvents)();  // turns what has happened into posted messages
    // Waits for something to happen, at the latest until timerDue (when given). False when the
    // caller should not wait again before it has looked at its queue.
    bool (*waitEvents)(const uint32_t* timerDue);
    void (*applyCursorVisible)(bool visible);
    void (*applyCursorClip)(WindowRec* w, const Rect* rect);
    bool (*cursorPos)(Point* p);
    void (*desktopSize)(int* width, int* height);
    // `over`: the process whose window a box without an owner stands over (0: none).
    int (*showMessageBox)(WindowRec* owner, int over, const char* text, const char* caption, uint32_t flags);
    void (*inhibitScreenSaver)(bool inhibit);
    // Brings up the display the windows show on; false, with why, where there is none.
    bool (*openDisplay)(std::string* why);
};

// Wave output. The voice table, its settings and the checks of every argument are the core's
// (platform/audio.cpp); a back end plays sound data on channels of its own.
struct AudioOps {
    bool (*open)();  // every successful open is matched by one close
    void (*close)();
    // The data as this output plays it when read at hz samples a second; null when it cannot.
    // Made once per sound and rate and shared by every voice that plays it.
    std::shared_ptr<const void> (*convert)(const WaveFormat& format, const std::vector<uint8_t>& pcm,
                                           uint32_t hz);
    int (*openChannel)();  // -1 when there is none
    void (*closeChannel)(int channel);
    bool (*play)(int channel, const void* data, bool loop);
    void (*halt)(int channel);
    bool (*playing)(int channel);
    void (*setLevels)(int channel, int32_t volume, int32_t pan);
    // Keeps a line of what the core was asked (tests read it); null where nothing is kept.
    void (*record)(const std::string& line);
};

struct JoystickOps {
    int (*count)();
    bool (*getCaps)(int index, JoystickCaps* caps);
    bool (*getPos)(int index, JoystickPos* pos);
    void (*release)();
};

struct ClockOps {
    uint32_t (*now)();
    void (*sleep)(uint32_t ms);
};

struct Backend {
    const VideoOps* video;
    const AudioOps* audio;
    MusicEngine& (*music)();
    const JoystickOps* joystick;
    const ClockOps* clock;
};

// Each back end's tables, defined in its own folder.
extern const Backend kSdlBackend;
extern const Backend kHeadlessBackend;

// The chosen back end (headless until one is chosen, so a test never opens a window by mistake).
extern const Backend* g_backend;

inline const VideoOps& Video() {
    return *g_backend->video;
}
inline const AudioOps& AudioOut() {
    return *g_backend->audio;
}
inline MusicEngine& Music() {
    return g_backend->music();
}
inline const JoystickOps& Joysticks() {
    return *g_backend->joystick;
}
inline const ClockOps& Clock() {
    return *g_backend->clock;
}

// Voices created and not yet released, also those an output close took with it (tests).
int UnreleasedVoiceCount();

}  // namespace plat
