// The window of another running copy of the game, found on the X server by the pid its toolkit
// puts on it (with the machine it runs on, which makes the pid meaningful).
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_backend.h"

namespace plat::sdl {

namespace {

// A window that goes while it is looked at is only not the one looked for.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// The first item of a 32-bit property (`found` false when there is none).
unsigned long CardinalOf(Display* display, Window w, Atom property, Atom type, bool* found) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    *found = false;
    unsigned long value = 0;
    if (XGetWindowProperty(display, w, property, 0, 1, False, type, &actual, &format, &count, &left, &data) ==
            Success &&
        data && actual == type && format == 32 && count == 1) {
        value = *reinterpret_cast<unsigned long*>(data);
        *found = true;
    }
    if (data) XFree(data);
    return value;
}

// Whether the window's client runs on this machine (a window that does not say is taken as ours).
bool OnThisMachine(Display* display, Window w) {
    XTextProperty machine{};
    if (!XGetWMClientMachine(display, w, &machine) || !machine.value) return true;
    char host[HOST_NAME_MAX + 1] = {};
    const bool same = gethostname(host, sizeof host - 1) == 0 && machine.format == 8 &&
                      machine.nitems == std::strlen(host) &&
                      std::memcmp(machine.value, host, machine.nitems) == 0;
    XFree(machine.value);
    return same;
}

// The top-level windows of the display's clients: the window manager's list, else the root's
// children (without a window manager they are the clients' own windows).
std::vector<Window> ClientWindows(Display* display) {
    const Window root = DefaultRootWindow(display);
    std::vector<Window> windows;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    if (XGetWindowProperty(display, root, list, 0, 4096, False, XA_WINDOW, &actual, &format, &count, &left,
                           &data) == Success &&
        data && actual == XA_WINDOW && format == 32) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        windows.assign(ids, ids + count);
    }
    if (data) XFree(data);
    if (!windows.empty()) return windows;
    Window parent = None, top = None;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display, root, &top, &parent, &children, &n) && children) {
        windows.assign(children, children + n);
        XFree(children);
    }
    return windows;
}

}  // namespace

ShownWindow VisibleWindowOf(int pid) {
    ShownWindow found;
    if (pid <= 0) return found;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return found;
    // Xlib's handler is the process's: SDL's connection goes unheeded too while this looks.
    const XErrorHandler heeded = XSetErrorHandler(&IgnoreError);
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    for (Window w : ClientWindows(display)) {
        bool hasPid = false;
        if (CardinalOf(display, w, pidAtom, XA_CARDINAL, &hasPid) != static_cast<unsigned long>(pid) ||
            !hasPid)
            continue;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) continue;
        if (!OnThisMachine(display, w)) continue;
        int x = 0, y = 0;
        Window child = None;
        if (!XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &child)) continue;
        found = {w, x, y, a.width, a.height};
        break;
    }
    XSync(display, False);
    XSetErrorHandler(heeded);
    XCloseDisplay(display);
    return found;
}

struct BoxOverWatch::State {
    std::atomic<bool> done{false};
    std::thread thread;
};

namespace {

bool Viewable(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return viewable;
}

// The windows on the root and, with a window manager, the clients in its frames.
std::vector<xcb_window_t> Candidates(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList) {
    std::vector<xcb_window_t> windows;
    if (xcb_get_property_reply_t* p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr)) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(p));
        if (p->format == 32) windows.assign(ids, ids + xcb_get_property_value_length(p) / 4);
        free(p);
    }
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        windows.insert(windows.end(), children, children + xcb_query_tree_children_length(tree));
        free(tree);
    }
    return windows;
}

bool StandsFor(xcb_connection_t* c, xcb_window_t w, xcb_window_t over) {
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool stands = p && p->format == 32 && xcb_get_property_value_length(p) == 4 &&
                        *static_cast<const xcb_window_t*>(xcb_get_property_value(p)) == over;
    free(p);
    return stands;
}

// Moves box `w` to where a box stands over the rectangle at x, y of that size (across it, a third
// down, as SDL places a box over its owner), kept on the screen.
void PlaceOver(xcb_connection_t* c, const xcb_screen_t* screen, xcb_window_t w, int x, int y, int width,
               int height) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g) return;
    const int right = screen->width_in_pixels - g->width, bottom = screen->height_in_pixels - g->height;
    const int32_t at[2] = {std::max(0, std::min(x + (width - g->width) / 2, right)),
                           std::max(0, std::min(y + (height - g->height) / 3, bottom))};
    free(g);
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
}

// Where `w` is on the screen (false when it has gone).
bool OnScreen(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, int* x, int* y, int* width,
              int* height) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    xcb_translate_coordinates_reply_t* t =
        g ? xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr)
          : nullptr;
    const bool there = t != nullptr;
    if (there) {
        *x = t->dst_x;
        *y = t->dst_y;
        *width = g->width;
        *height = g->height;
    }
    free(t);
    free(g);
    return there;
}

// Only reads `over`: what is written goes on the boxes, which are this program's own.
void Watch(std::atomic<bool>* done, xcb_window_t over, xcb_window_t standIn) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char kClientList[] = "_NET_CLIENT_LIST";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kClientList - 1, kClientList), nullptr);
    const xcb_atom_t clientList = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(atom);
    std::vector<xcb_window_t> boxes, centred;
    while (!done->load()) {
        int x = 0, y = 0, width = 0, height = 0;
        const bool shown = Viewable(c, over) && OnScreen(c, screen->root, over, &x, &y, &width, &height);
        for (xcb_window_t w : Candidates(c, screen->root, clientList)) {
            // Until it is shown, SDL may still move it to its own place.
            if (std::find(boxes.begin(), boxes.end(), w) != boxes.end() || !StandsFor(c, w, standIn) ||
                !Viewable(c, w))
                continue;
            boxes.push_back(w);
            if (!shown) continue;
            // The window manager keeps it above the window it now stands for, in full screen too.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                                1, &over);
            PlaceOver(c, screen, w, x, y, width, height);
            // Raised: one put below that window before it stood for it would stay there.
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
        // A box over a window that has gone stands where it was, or nowhere: it goes where SDL puts
        // a box of no window.
        if (!shown) {
            for (xcb_window_t w : boxes) {
                if (std::find(centred.begin(), centred.end(), w) != centred.end()) continue;
                PlaceOver(c, screen, w, 0, 0, screen->width_in_pixels, screen->height_in_pixels);
                centred.push_back(w);
            }
        }
        xcb_flush(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    xcb_disconnect(c);
}

}  // namespace

BoxOverWatch::BoxOverWatch(unsigned long over, unsigned long standIn) : state_(new State) {
    state_->thread = std::thread(Watch, &state_->done, static_cast<xcb_window_t>(over),
                                 static_cast<xcb_window_t>(standIn));
}

BoxOverWatch::~BoxOverWatch() {
    state_->done.store(true);
    state_->thread.join();
    delete state_;
}

unsigned long X11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

}  // namespace plat::sdl
