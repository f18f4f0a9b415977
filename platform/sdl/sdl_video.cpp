#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window_internal.h"

namespace plat::sdl {

namespace {

struct Native {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    std::vector<uint32_t> argb;
};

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

// Where the screen is shown in the output: all of it in a window; in full screen the mode's
// picture as large as the desktop allows with its aspect kept, centred.
SDL_Rect PictureRect(WindowRec* w) {
    Native* n = N(w);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(n->renderer, &ow, &oh);
    if (!w->displayMode || w->screen.width <= 0 || w->screen.height <= 0) return {0, 0, ow, oh};
    double scale = std::min(double(ow) / w->screen.width, double(oh) / w->screen.height);
    int pw = static_cast<int>(w->screen.width * scale), ph = static_cast<int>(w->screen.height * scale);
    return {(ow - pw) / 2, (oh - ph) / 2, pw, ph};
}

void Render(WindowRec* w) {
    Native* n = N(w);
    if (!n || !n->renderer) return;
    Screen& s = w->screen;
    if (s.width <= 0 || s.height <= 0) return;
    if (!n->texture || n->textureWidth != s.width || n->textureHeight != s.height) {
        if (n->texture) SDL_DestroyTexture(n->texture);
        n->texture = SDL_CreateTexture(n->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       s.width, s.height);
        n->textureWidth = s.width;
        n->textureHeight = s.height;
    }
    if (!n->texture) return;
    uint32_t lut[256];
    for (int i = 0; i < 256; ++i) {
        lut[i] =
            0xFF000000u | (uint32_t(s.palette[i].r) << 16) | (uint32_t(s.palette[i].g) << 8) | s.palette[i].b;
    }
    n->argb.resize(static_cast<size_t>(s.width) * s.height);
    for (size_t i = 0; i < n->argb.size(); ++i) n->argb[i] = lut[s.pixels[i]];
    SDL_UpdateTexture(n->texture, nullptr, n->argb.data(), s.width * 4);
    SDL_SetRenderDrawColor(n->renderer, 0, 0, 0, 255);
    SDL_RenderClear(n->renderer);
    SDL_Rect dst = PictureRect(w);
    SDL_RenderCopy(n->renderer, n->texture, nullptr, &dst);
}

bool EnsureVideo() {
    if (g_videoUp) return true;
    // Only the game's own guard decides about the screen saver; nearest pixels when scaled.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return false;
    }
    g_videoUp = true;
    return true;
}

bool CreateNative(WindowRec* w) {
    if (!EnsureVideo()) return false;
    auto* n = new Native;
    uint32_t flags = (w->visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (!(w->style & kWsCaption)) flags |= SDL_WINDOW_BORDERLESS;
    Rect f = FrameOf(w);
    n->window = SDL_CreateWindow(w->title.c_str(), w->x + f.left, w->y + f.top, std::max(w->clientWidth, 1),
                                 std::max(w->clientHeight, 1), flags);
    if (!n->window) {
        delete n;
        return false;
    }
    n->renderer = SDL_CreateRenderer(n->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!n->renderer) n->renderer = SDL_CreateRenderer(n->window, -1, SDL_RENDERER_SOFTWARE);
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
    if (n->texture) SDL_DestroyTexture(n->texture);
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
        Rect f = FrameOf(w);
        SDL_SetWindowSize(n->window, std::max(w->clientWidth, 1), std::max(w->clientHeight, 1));
        SDL_SetWindowPosition(n->window, w->x + f.left, w->y + f.top);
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
                    PostMessage(w, msg::MouseMove, 0, MakeLParam(uint16_t(e.motion.x), uint16_t(e.motion.y)));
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
                if (m) PostMessage(w, m, 0, MakeLParam(uint16_t(e.button.x), uint16_t(e.button.y)));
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
    SDL_Rect pic = PictureRect(w);
    double sx = double(pic.w) / std::max(w->screen.width, 1) * ww / std::max(ow, 1);
    double sy = double(pic.h) / std::max(w->screen.height, 1) * wh / std::max(oh, 1);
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

int ShowMessageBox(WindowRec* owner, const char* text, const char* caption, uint32_t flags) {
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
    SDL_MessageBoxData data{kind, parent, caption, text, count, buttons, nullptr};
    int pressed = kIdOk;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return yesNo ? kIdYes : kIdOk;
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
                         ApplyCursorClip, CursorPos,     DesktopSize, ShowMessageBox, InhibitScreenSaver};

}  // namespace plat::sdl
