#pragma once
// The windows on a private X server as a player sees them: the top-level ones, bottom to top, with
// their names and whether they are dialogs (the game's message boxes mark themselves so), and what
// one of them shows.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vumi_test {

struct TopWindow {
    xcb_window_t id = 0;
    std::string name;
    bool dialog = false;
};

inline xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply) atom = reply->atom;
    free(reply);
    return atom;
}

// A client of the display, looking at what the programs show there.
class Watcher {
public:
    explicit Watcher(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;
    ~Watcher() { xcb_disconnect(c_); }
    bool Connected() const { return !xcb_connection_has_error(c_); }
    xcb_connection_t* Connection() const { return c_; }
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

private:
    xcb_connection_t* c_;
};

// The 32-bit items of a property (empty when it is not there).
inline std::vector<uint32_t> PropertyItems(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                           xcb_atom_t type) {
    std::vector<uint32_t> items;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        items.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return items;
}

// `w` described, when it is viewable.
inline bool Describe(xcb_connection_t* c, xcb_window_t w, TopWindow* out) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    if (!viewable) return false;
    *out = TopWindow{w, "", false};
    xcb_get_property_reply_t* name = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    if (name)
        out->name.assign(static_cast<const char*>(xcb_get_property_value(name)),
                         static_cast<size_t>(xcb_get_property_value_length(name)));
    free(name);
    const xcb_atom_t dialog = Atom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    for (uint32_t kind : PropertyItems(c, w, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM))
        out->dialog |= kind == dialog;
    return true;
}

// The windows shown on the display's root, bottom to top.
inline std::vector<TopWindow> WindowsShown(const Watcher& display) {
    std::vector<TopWindow> shown;
    if (!display.Connected()) return shown;
    xcb_connection_t* c = display.Connection();
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, display.Root()), nullptr);
    const int count = tree ? xcb_query_tree_children_length(tree) : 0;
    for (int i = 0; i < count; ++i) {
        TopWindow t;
        if (Describe(c, xcb_query_tree_children(tree)[i], &t)) shown.push_back(t);
    }
    free(tree);
    return shown;
}

// The programs' windows, bottom to top: as a window manager stacks them (its frames hold them),
// else as they lie on the root.
inline std::vector<TopWindow> ClientsStacked(const Watcher& display) {
    if (!display.Connected()) return {};
    xcb_connection_t* c = display.Connection();
    const std::vector<uint32_t> managed =
        PropertyItems(c, display.Root(), Atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    if (managed.empty()) return WindowsShown(display);
    std::vector<TopWindow> stacked;
    for (uint32_t w : managed) {
        TopWindow t;
        if (Describe(c, w, &t)) stacked.push_back(t);
    }
    return stacked;
}

// The first window of that name among `windows` (0: none), of any kind or only a dialog (or only
// not one) when `dialog` says so.
inline xcb_window_t WindowNamed(const std::vector<TopWindow>& windows, const std::string& name,
                                std::optional<bool> dialog = std::nullopt) {
    for (const TopWindow& t : windows)
        if (t.name == name && (!dialog || t.dialog == *dialog)) return t.id;
    return 0;
}

// The window's pixels, 0xRRGGBB, row by row (a 24- or 32-bit window: a pixel is 32 bits); empty when
// they cannot be read (gone, or not mapped).
inline std::vector<uint32_t> WindowPixels(xcb_connection_t* c, xcb_window_t w, int* width = nullptr,
                                          int* height = nullptr) {
    std::vector<uint32_t> pixels;
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!size) return pixels;
    if (width) *width = size->width;
    if (height) *height = size->height;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, size->width, size->height, ~0u), nullptr);
    free(size);
    if (image && image->depth >= 24) {
        const auto* p = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        for (int i = 0; i < xcb_get_image_data_length(image) / 4; ++i) pixels.push_back(p[i] & 0xFFFFFFu);
    }
    free(image);
    return pixels;
}

}  // namespace vumi_test
