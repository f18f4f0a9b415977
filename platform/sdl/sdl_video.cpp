#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/end_signals_internal.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/picture_fit.h"
#include "platform/renderer_choice.h"
#include "platform/sdl/box_process.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"
#include "platform/window_internal.h"

namespace plat::sdl {

namespace {

// A streaming texture of one size, remade when the size changes.
struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

struct Native {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Texture whole;   // the whole screen, as last taken
    Texture zoomed;  // the pixels of the screen's enlarged picture, taken at every present
    // Screen pixels per pixel of the picture last seen enlarged on a screen of this size: full
    // screen keeps the game's pixels whole-number squares even while a frame shows no enlargement.
    int unit = 1;
    int unitWidth = 0;
    int unitHeight = 0;
    // Everything around the enlarged picture is this one colour (index), when `plainAround`: then
    // that colour fills the output instead of a copy of the whole screen.
    bool plainAround = false;
    uint8_t around = 0;
};

// Whether every pixel outside the zoomed picture is one index, and which.
bool PlainAround(const Screen& s, const ZoomedPicture& z, uint8_t* index) {
    if (s.pixels.empty()) return false;
    const int right = z.x + z.width * z.zoomX, bottom = z.y + z.height * z.zoomY;
    const uint8_t c = z.x > 0 || z.y > 0 ? s.pixels[0] : s.pixels.back();
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* row = s.pixels.data() + static_cast<size_t>(y) * s.width;
        const bool inside = y >= z.y && y < bottom;
        for (int x = 0; x < s.width; ++x) {
            if (inside && x == z.x) x = right;
            if (x < s.width && row[x] != c) return false;
        }
    }
    *index = c;
    return true;
}

bool g_videoUp = false;

Native* N(WindowRec* w) {
    return static_cast<Native*>(w->native);
}

WindowRec* FromId(uint32_t id) {
    SDL_Window* win = SDL_GetWindowFromID(id);
    if (!win) return nullptr;
    return LookUp(static_cast<WindowRec*>(SDL_GetWindowData(win, "vumi")));
}

int KeyToVk(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return vk::F1 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return vk::Numpad0 + 1 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_KP_0:
            return vk::Numpad0;
        case SDLK_LEFT:
            return vk::Left;
        case SDLK_RIGHT:
            return vk::Right;
        case SDLK_UP:
            return vk::Up;
        case SDLK_DOWN:
            return vk::Down;
        case SDLK_ESCAPE:
            return vk::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return vk::Return;
        case SDLK_SPACE:
            return vk::Space;
        case SDLK_TAB:
            return vk::Tab;
        case SDLK_BACKSPACE:
            return vk::Back;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return vk::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return vk::Control;
        case SDLK_LALT:
        case SDLK_RALT:
            return vk::Menu;
        case SDLK_PRINTSCREEN:
            return vk::Snapshot;
        case SDLK_PAUSE:
            return vk::Pause;
        case SDLK_INSERT:
            return vk::Insert;
        case SDLK_DELETE:
            return vk::Delete;
        case SDLK_HOME:
            return vk::Home;
        case SDLK_END:
            return vk::End;
        case SDLK_PAGEUP:
            return vk::Prior;
        case SDLK_PAGEDOWN:
            return vk::Next;
        default:
            return 0;
    }
}

// Where the screen is shown in the output: as large as fits with the pixels of its enlarged picture
// (the game's own) whole-number squares, centred, black around.
PictureFit PictureRect(WindowRec* w) {
    Native* n = N(w);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(n->renderer, &ow, &oh);
    const int unit = n->unitWidth == w->screen.width && n->unitHeight == w->screen.height ? n->unit : 1;
    return FitPicture(w->screen.width, w->screen.height, unit, ow, oh);
}

bool FitTexture(Native* n, Texture* t, int width, int height) {
    if (t->texture && t->width == width && t->height == height) return true;
    if (t->texture) SDL_DestroyTexture(t->texture);
    t->texture =
        SDL_CreateTexture(n->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    t->width = t->texture ? width : 0;
    t->height = t->texture ? height : 0;
    return t->texture != nullptr;
}

// Takes every stepX-th pixel of every stepY-th row of the area at `top` into the texture, through
// the palette.
void Upload(Texture* t, const uint8_t* top, int pitch, int stepX, int stepY, const uint32_t lut[256]) {
    void* bits = nullptr;
    int texturePitch = 0;
    if (SDL_LockTexture(t->texture, nullptr, &bits, &texturePitch) != 0) return;
    for (int y = 0; y < t->height; ++y) {
        const uint8_t* in = top + static_cast<intptr_t>(y) * stepY * pitch;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) +
                                                static_cast<intptr_t>(y) * texturePitch);
        if (stepX == 1) {
            for (int x = 0; x < t->width; ++x) out[x] = lut[in[x]];
        } else {
            for (int x = 0; x < t->width; ++x) out[x] = lut[in[x * stepX]];
        }
    }
    SDL_UnlockTexture(t->texture);
}

// Converts only what changed: the enlarged picture from its own pixels (the renderer enlarges it),
// the rest of the screen only when something outside that picture or the palette changed.
void Render(WindowRec* w) {
    Native* n = N(w);
    if (!n || !n->renderer) return;
    Screen& s = w->screen;
    if (s.width <= 0 || s.height <= 0) return;
    const ZoomedPicture& z = s.zoomed;
    const bool haveZoomed = z.width > 0 && z.height > 0;
    if (haveZoomed) {
        n->unit = z.zoomX == z.zoomY ? z.zoomX : 1;
        n->unitWidth = s.width;
        n->unitHeight = s.height;
    }
    const bool zoomedIsAll =
        haveZoomed && z.x == 0 && z.y == 0 && z.width * z.zoomX == s.width && z.height * z.zoomY == s.height;
    uint32_t lut[256];
    for (int i = 0; i < 256; ++i) {
        lut[i] =
            0xFF000000u | (uint32_t(s.palette[i].r) << 16) | (uint32_t(s.palette[i].g) << 8) | s.palette[i].b;
    }
    if (!zoomedIsAll && (s.changedAll || n->whole.width != s.width || n->whole.height != s.height)) {
        if (!FitTexture(n, &n->whole, s.width, s.height)) return;
        Upload(&n->whole, s.pixels.data(), s.width, 1, 1, lut);
        n->plainAround = haveZoomed && PlainAround(s, z, &n->around);
    }
    s.changedAll = false;
    if (haveZoomed && FitTexture(n, &n->zoomed, z.width, z.height))
        Upload(&n->zoomed, s.pixels.data() + static_cast<size_t>(z.y) * s.width + z.x, s.width, z.zoomX,
               z.zoomY, lut);
    const bool plain = haveZoomed && !zoomedIsAll && n->plainAround;
    const Rgb& back = plain ? s.palette[n->around] : Rgb{0, 0, 0};
    const PictureFit fit = PictureRect(w);
    // Black beside the picture; the mode's plain surround, if it has one, over the picture's place.
    SDL_SetRenderDrawColor(n->renderer, 0, 0, 0, 255);
    SDL_RenderClear(n->renderer);
    if (plain) {
        // A black surround is there already: the clear drew it, and a software renderer would fill
        // the whole screen's place a second time.
        if (back.r != 0 || back.g != 0 || back.b != 0) {
            const SDL_Rect all{fit.x, fit.y, fit.width, fit.height};
            SDL_SetRenderDrawColor(n->renderer, back.r, back.g, back.b, 255);
            SDL_RenderFillRect(n->renderer, &all);
        }
    } else if (!zoomedIsAll && n->whole.texture) {
        const SDL_Rect all{fit.x, fit.y, fit.width, fit.height};
        SDL_RenderCopy(n->renderer, n->whole.texture, nullptr, &all);
    }
    if (haveZoomed && n->zoomed.texture) {
        const SDL_Rect part{fit.x + fit.Scale(z.x), fit.y + fit.Scale(z.y), fit.Scale(z.width * z.zoomX),
                            fit.Scale(z.height * z.zoomY)};
        SDL_RenderCopy(n->renderer, n->zoomed.texture, nullptr, &part);
    }
}

// The client area at its whole-number enlargement, centred on the usable desktop.
void PlaceWindow(WindowRec* w, SDL_Rect* place) {
    SDL_Rect desk{0, 0, 1024, 768};
    int display = 0;
    if (Native* n = N(w)) display = std::max(SDL_GetWindowDisplayIndex(n->window), 0);
    SDL_GetDisplayUsableBounds(display, &desk);
    const int cw = std::max(w->clientWidth, 1), ch = std::max(w->clientHeight, 1);
    const int k = ComfortableScale(cw, ch, desk.w, desk.h);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (Native* n = N(w)) {
        if (SDL_GetWindowBordersSize(n->window, &top, &left, &bottom, &right) != 0)
            top = left = bottom = right = 0;
    }
    place->w = cw * k;
    place->h = ch * k;
    place->x = desk.x + std::max(0, (desk.w - place->w - left - right) / 2) + left;
    place->y = desk.y + std::max(0, (desk.h - place->h - top - bottom) / 2) + top;
}

// A point of the window (in its own units) in the screen's pixels.
void ToScreen(WindowRec* w, int* x, int* y) {
    Native* n = N(w);
    if (!n) return;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(n->window, &ww, &wh);
    SDL_GetRendererOutputSize(n->renderer, &ow, &oh);
    const PictureFit fit = PictureRect(w);
    const int px = ww > 0 ? static_cast<int>(int64_t(*x) * ow / ww) : *x;
    const int py = wh > 0 ? static_cast<int>(int64_t(*y) * oh / wh) : *y;
    *x = fit.Unscale(px - fit.x);
    *y = fit.Unscale(py - fit.y);
}

// SDL's video up; false, with SDL's reason in `why`, where no driver starts.
bool StartVideo(std::string* why) {
    if (g_videoUp) return true;
    // Only the game's own guard decides about the screen saver; nearest pixels when scaled.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    g_videoUp = true;
    // SDL talks to X through the same Xlib, so its connections come under our handler.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && SDL_strcmp(driver, "x11") == 0)
        WatchX11Connection();
    return true;
}

bool EnsureVideo() {
    std::string why;
    if (StartVideo(&why)) return true;
    std::fprintf(stderr, "video: %s\n", why.c_str());
    return false;
}

// The value of an environment variable that is set and not empty, else null.
const char* Given(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value && *value ? value : nullptr;
}

// libwayland looks for a socket of a relative name (WAYLAND_DISPLAY's, else "wayland-0") in
// XDG_RUNTIME_DIR, and where that holds no full path it prints a line of its own and fails: no
// Wayland display can answer then.
bool WaylandReachable() {
    const char* name = Given("WAYLAND_DISPLAY");
    const char* runtime = Given("XDG_RUNTIME_DIR");
    return Given("WAYLAND_SOCKET") || (name && name[0] == '/') || (runtime && runtime[0] == '/');
}

// SDL's own drivers in its own order, but for Wayland's.
void SkipWayland() {
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (SDL_strcasecmp(driver, "wayland") != 0)
            others += (others.empty() ? "" : ",") + std::string(driver);
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

// Where SDL_VIDEODRIVER names no driver, SDL tries each of its own and, where none finds a display,
// settles for one that shows nothing (offscreen, dummy): a program nobody sees, holding its folder for
// good. Without DISPLAY or WAYLAND_DISPLAY nothing is tried, and Wayland is not tried where it cannot
// answer, so that its library says nothing of the runtime folder.
bool OpenDisplay(std::string* why) {
    const char* driverNamed = Given("SDL_VIDEODRIVER");
    std::string given;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = Given(variable))
            given += std::string(given.empty() ? "" : ", ") + variable + "=" + value;
    }
    const char* set = "set DISPLAY or WAYLAND_DISPLAY to the display to show it on";
    if (!driverNamed && given.empty()) {
        *why = std::string("no display: ") + set;
        return false;
    }
    if (!driverNamed && !WaylandReachable()) {
        if (!Given("DISPLAY")) {
            *why = "no display answers at " + given +
                   " (XDG_RUNTIME_DIR, the folder of its socket, is not set): set XDG_RUNTIME_DIR, "
                   "or DISPLAY to the display to show it on";
            return false;
        }
        SkipWayland();
    }
    std::string failed;
    if (!StartVideo(&failed)) {
        *why = driverNamed ? "no display: the video driver of SDL_VIDEODRIVER=" + std::string(driverNamed) +
                                 " did not start (" + failed + ")"
                           : "no display answers at " + given + " (" + failed + "): " + set;
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverNamed && driver &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_videoUp = false;
        *why = "no display answers at " + given + ": " + set;
        return false;
    }
    return true;
}

// The GL_RENDERER of the OpenGL context current on this thread (the one a renderer just made), or
// null.
const char* CurrentGlRenderer() {
    if (!SDL_GL_GetCurrentContext()) return nullptr;
    using GetString = const unsigned char*(SDLCALL*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
}

// OpenGL on a graphics card, with the display's vertical sync. Without a card, OpenGL runs on the
// processor (Mesa's llvmpipe wakes a thread per core for every frame and X gets the result only
// after them): its presents come late whenever any of those threads waits for a processor, so
// there the plain software renderer draws instead, its pixels handed to X directly rather than
// through OpenGL again (SDL's default for a software window surface). It scales by whole numbers
// with the nearest pixel like OpenGL, so the picture is the same.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_RendererInfo info;
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
        PreferSoftwareRenderer(SDL_GetHint(SDL_HINT_RENDER_DRIVER), SDL_GetCurrentVideoDriver(), info.name,
                               CurrentGlRenderer())) {
        SDL_DestroyRenderer(renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

bool CreateNative(WindowRec* w) {
    if (!EnsureVideo()) return false;
    auto* n = new Native;
    uint32_t flags = (w->visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (!(w->style & kWsCaption)) flags |= SDL_WINDOW_BORDERLESS;
    SDL_Rect place;
    PlaceWindow(w, &place);
    n->window = SDL_CreateWindow(w->title.c_str(), place.x, place.y, place.w, place.h, flags);
    if (!n->window) {
        delete n;
        return false;
    }
    n->renderer = CreateRenderer(n->window);
    if (!n->renderer) {
        SDL_DestroyWindow(n->window);
        delete n;
        return false;
    }
    SDL_SetWindowData(n->window, "vumi", w);
    w->native = n;
    return true;
}

void DestroyNative(WindowRec* w) {
    Native* n = N(w);
    if (!n) return;
    for (Texture* t : {&n->whole, &n->zoomed}) {
        if (t->texture) SDL_DestroyTexture(t->texture);
    }
    if (n->renderer) SDL_DestroyRenderer(n->renderer);
    if (n->window) SDL_DestroyWindow(n->window);
    delete n;
    w->native = nullptr;
}

void ApplyTitle(WindowRec* w) {
    if (Native* n = N(w)) SDL_SetWindowTitle(n->window, w->title.c_str());
}

void ApplyGeometry(WindowRec* w) {
    Native* n = N(w);
    if (!n) return;
    SDL_SetWindowBordered(n->window, (w->style & kWsCaption) ? SDL_TRUE : SDL_FALSE);
    if (!w->displayMode) {
        SDL_Rect place;
        PlaceWindow(w, &place);
        SDL_SetWindowSize(n->window, place.w, place.h);
        SDL_SetWindowPosition(n->window, place.x, place.y);
    }
    if (w->visible) {
        SDL_ShowWindow(n->window);
    } else {
        SDL_HideWindow(n->window);
    }
}

void ApplyDisplayMode(WindowRec* w) {
    Native* n = N(w);
    if (!n) return;
    if (w->displayMode) {
        // Cover the desktop first: without a window manager to honour the full-screen request,
        // the window would otherwise stay at its windowed place and size.
        SDL_Rect desk;
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(n->window), 0), &desk) == 0) {
            SDL_SetWindowBordered(n->window, SDL_FALSE);
            SDL_SetWindowPosition(n->window, desk.x, desk.y);
            SDL_SetWindowSize(n->window, desk.w, desk.h);
        }
        SDL_SetWindowFullscreen(n->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(n->window, 0);
        ApplyGeometry(w);
    }
}

void Present(WindowRec* w) {
    Native* n = N(w);
    if (!n) return;
    Render(w);
    SDL_RenderPresent(n->renderer);
}

bool ReadPixels(WindowRec* w, std::vector<uint32_t>* pixels, int* width, int* height) {
    Native* n = N(w);
    if (!n) return false;
    Render(w);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(n->renderer, &ow, &oh);
    pixels->assign(static_cast<size_t>(ow) * oh, 0);
    // The whole output, the bars beside a full-screen picture included.
    int rc = SDL_RenderReadPixels(n->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(), ow * 4);
    SDL_RenderPresent(n->renderer);
    *width = ow;
    *height = oh;
    return rc == 0;
}

void PumpEvents() {
    if (!g_videoUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_WINDOWEVENT: {
                WindowRec* w = FromId(e.window.windowID);
                if (!w) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        PostMessage(w, msg::Close, 0, 0);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        NoteActivation(w, true);
                        PostMessage(w, msg::NcActivate, 1, 0);
                        PostMessage(w, msg::ActivateApp, 1, 0);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        NoteActivation(w, false);
                        ReleaseAllKeys();
                        PostMessage(w, msg::NcActivate, 0, 0);
                        PostMessage(w, msg::ActivateApp, 0, 0);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        w->iconic = true;
                        PostMessage(w, msg::Size, kSizeMinimized, 0);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        if (w->iconic) {
                            w->iconic = false;
                            PostMessage(w, msg::Size, kSizeRestored,
                                        MakeLParam(w->clientWidth, w->clientHeight));
                        }
                        w->needsPaint = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        w->needsPaint = true;
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                        if (!w->displayMode) {
                            Rect f = FrameOf(w);
                            w->x = e.window.data1 - f.left;
                            w->y = e.window.data2 - f.top;
                        }
                        break;
                    default:
                        break;
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                int key = KeyToVk(e.key.keysym.sym);
                if (!key) break;
                bool down = e.type == SDL_KEYDOWN;
                bool wasHeld = GetAsyncKeyState(key) < 0;
                SetKeyHeld(key, down);
                WindowRec* w = FromId(e.key.windowID);
                if (!w) w = LookUp(GetFocusWindow());
                if (!w) break;
                uint32_t flags = 1u | (wasHeld ? 1u << 30 : 0u) | (down ? 0u : 3u << 30);
                PostMessage(w, down ? msg::KeyDown : msg::KeyUp, static_cast<WParam>(key),
                            static_cast<LParam>(flags));
                break;
            }
            case SDL_MOUSEMOTION: {
                if (WindowRec* w = FromId(e.motion.windowID)) {
                    int x = e.motion.x, y = e.motion.y;
                    ToScreen(w, &x, &y);
                    PostMessage(w, msg::MouseMove, 0, MakeLParam(uint16_t(x), uint16_t(y)));
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                WindowRec* w = FromId(e.button.windowID);
                if (!w) break;
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                uint32_t m = 0;
                if (e.button.button == SDL_BUTTON_LEFT) m = down ? msg::LButtonDown : msg::LButtonUp;
                if (e.button.button == SDL_BUTTON_RIGHT) m = down ? msg::RButtonDown : msg::RButtonUp;
                if (e.button.button == SDL_BUTTON_MIDDLE) m = down ? msg::MButtonDown : msg::MButtonUp;
                int x = e.button.x, y = e.button.y;
                ToScreen(w, &x, &y);
                if (m) PostMessage(w, m, 0, MakeLParam(uint16_t(x), uint16_t(y)));
                break;
            }
            default:
                break;
        }
    }
}

bool WaitEvents(const uint32_t* timerDue) {
    uint32_t wait = 10;
    if (timerDue) wait = std::min<uint32_t>(wait, *timerDue - TimeGetTime());
    if (!g_videoUp) {
        SDL_Delay(wait);
    } else {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
    }
    return true;
}

void ApplyCursorVisible(bool visible) {
    if (g_videoUp) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void ApplyCursorClip(WindowRec* w, const Rect* rect) {
    Native* n = N(w);
    if (!n) return;
    if (!rect) {
        SDL_SetWindowMouseRect(n->window, nullptr);
        return;
    }
    // The rectangle is in the picture's coordinates: map it onto the output. Window and output
    // sizes differ on high-density displays.
    int ww = 0, wh = 0, ow = 1, oh = 1;
    SDL_GetWindowSize(n->window, &ww, &wh);
    SDL_GetRendererOutputSize(n->renderer, &ow, &oh);
    const PictureFit pic = PictureRect(w);
    const double scale = double(pic.scaleNum) / pic.scaleDen;
    double sx = scale * ww / std::max(ow, 1), sy = scale * wh / std::max(oh, 1);
    double ox = double(pic.x) * ww / std::max(ow, 1), oy = double(pic.y) * wh / std::max(oh, 1);
    SDL_Rect r{int(ox + rect->left * sx), int(oy + rect->top * sy), int((rect->right - rect->left) * sx),
               int((rect->bottom - rect->top) * sy)};
    SDL_SetWindowMouseRect(n->window, &r);
}

bool CursorPos(Point* p) {
    int x = 0, y = 0;
    if (g_videoUp) SDL_GetGlobalMouseState(&x, &y);
    p->x = x;
    p->y = y;
    return true;
}

void DesktopSize(int* width, int* height) {
    SDL_Rect r{0, 0, 1024, 768};
    if (EnsureVideo()) SDL_GetDisplayUsableBounds(0, &r);
    *width = r.w;
    *height = r.h;
}

// A hidden window of ours where the window of process `pid` (a running copy of the game) is, to
// own a box that is to stand over that one: null when none is shown. `over`: that window. SDL's
// box only reads its owner's place, but taking the other client's window itself into SDL would set
// SDL's state on it (event masks, drag and drop): nothing of ours is written on another client's.
SDL_Window* StandInFor(int pid, unsigned long* over) {
    if (pid <= 0 || !EnsureVideo()) return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return nullptr;
    const ShownWindow shown = VisibleWindowOf(pid);
    if (!shown.id) return nullptr;
    *over = shown.id;
    return SDL_CreateWindow("", shown.x, shown.y, shown.width, shown.height, SDL_WINDOW_HIDDEN);
}

int ShowMessageBox(WindowRec* owner, int over, const char* text, const char* caption, uint32_t flags) {
    SDL_Window* parent = owner && N(owner) ? N(owner)->window : nullptr;
    uint32_t kind = SDL_MESSAGEBOX_INFORMATION;
    uint32_t icon = flags & 0xF0;
    if (icon == kMbIconHand) kind = SDL_MESSAGEBOX_ERROR;
    if (icon == kMbIconExclamation) kind = SDL_MESSAGEBOX_WARNING;
    const bool yesNo = (flags & 0xF) == kMbYesNo;
    const bool okCancel = (flags & 0xF) == kMbOkCancel;
    SDL_MessageBoxButtonData buttons[2];
    int count = 1;
    if (yesNo) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdYes, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdNo, "No"};
        count = 2;
    } else if (okCancel) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdOk, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdCancel, "Cancel"};
        count = 2;
    } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                      kIdOk, "OK"};
    }
    // The text also goes to standard error: X's own message box font often lacks the glyphs of
    // the Japanese texts, and without a display the box cannot show at all.
    std::fprintf(stderr, "%s: %s\n", caption, text);
    // A run that is ending waits for no one: the box goes as if closed with Escape.
    const int closed = buttons[count - 1].buttonid;
    if (EndRequested()) return closed;
    // The box of a refused second start stands over the running copy's window, where the player
    // looks: a window manager keeps a box above the window it belongs to, in full screen too.
    unsigned long overWindow = 0;
    SDL_Window* standIn = parent ? nullptr : StandInFor(over, &overWindow);
    // The watch's thread starts only once SDL has forked the box's process (BoxShowing says why).
    std::optional<BoxOverWatch> watch;
    const unsigned long standInWindow = standIn ? X11WindowOf(standIn) : 0;
    BoxShowing(true, standIn ? std::function<void()>([&] { watch.emplace(overWindow, standInWindow); })
                             : std::function<void()>());
    SDL_MessageBoxData data{kind, standIn ? standIn : parent, caption, text, count, buttons, nullptr};
    int pressed = kIdOk;
    const bool shown = SDL_ShowMessageBox(&data, &pressed) == 0;
    BoxShowing(false);
    watch.reset();
    if (standIn) SDL_DestroyWindow(standIn);
    if (!shown) return EndRequested() ? closed : yesNo ? kIdYes : kIdOk;
    return pressed;
}

void InhibitScreenSaver(bool inhibit) {
    if (!EnsureVideo()) return;
    if (inhibit) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace

const VideoOps kVideo = {CreateNative,    DestroyNative, ApplyTitle,  ApplyGeometry,  ApplyDisplayMode,
                         Present,         ReadPixels,    PumpEvents,  WaitEvents,     ApplyCursorVisible,
                         ApplyCursorClip, CursorPos,     DesktopSize, ShowMessageBox, InhibitScreenSaver,
                         OpenDisplay};

}  // namespace plat::sdl
