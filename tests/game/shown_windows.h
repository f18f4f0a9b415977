#pragma once
// What a private X server shows on its root: the top-level windows with their names, a message box
// marked as a dialog, looked at through xcb.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vumi_test {

struct ShownWindow {
    xcb_window_t id = 0;
    std::string name;
    bool dialog = false;
};

// A connection to the display held for as long as a case runs: a server that resets when its last
// client leaves would turn away a program connecting during the reset.
class DisplayWatcher {
public:
    explicit DisplayWatcher(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
    DisplayWatcher(const DisplayWatcher&) = delete;
    DisplayWatcher& operator=(const DisplayWatcher&) = delete;
    ~DisplayWatcher() { xcb_disconnect(c_); }
    bool Connected() const { return !xcb_connection_has_error(c_); }

    // The windows mapped on the root, in stacking order.
    std::vector<ShownWindow> Shown() const {
        std::vector<ShownWindow> shown;
        if (!Connected()) return shown;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const xcb_atom_t type = Atom("_NET_WM_WINDOW_TYPE"), dialog = Atom("_NET_WM_WINDOW_TYPE_DIALOG");
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root), nullptr);
        const int count = tree ? xcb_query_tree_children_length(tree) : 0;
        for (int i = 0; i < count; ++i) {
            const xcb_window_t w = xcb_query_tree_children(tree)[i];
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (!viewable) continue;
            ShownWindow t{w, "", false};
            xcb_get_property_reply_t* name = xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
            if (name)
                t.name.assign(static_cast<const char*>(xcb_get_property_value(name)),
                              static_cast<size_t>(xcb_get_property_value_length(name)));
            std::free(name);
            xcb_get_property_reply_t* kind =
                xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, type, XCB_ATOM_ATOM, 0, 16), nullptr);
            if (kind) {
                const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(kind));
                for (int k = 0; k < xcb_get_property_value_length(kind) / 4; ++k)
                    t.dialog |= atoms[k] == dialog;
            }
            std::free(kind);
            shown.push_back(t);
        }
        std::free(tree);
        return shown;
    }

private:
    xcb_atom_t Atom(const char* name) const {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t* c_;
};

}  // namespace vumi_test
