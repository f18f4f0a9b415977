/* The moment a window shows: watches the X display of $DISPLAY (one without a window manager, so
 * that the programs' windows are the root's children) and prints, once a top-level window whose
 * name starts with PREFIX is mapped, the wall-clock time of that map (CLOCK_REALTIME,
 * microseconds) and exits. "ready" on the line before says that it sees every map from then on,
 * so that a caller starts the program after it and times the start against the map. A window that
 * is mapped first and named after is taken when it gets the name. Gives up after SECONDS (60).
 *   cc -O2 -o window_map bench/window_map.c -lxcb
 *   DISPLAY=:5 ./window_map ZORVEK/MALTHEN 60 */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

static long long Now(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}

/* Whether the window's name (WM_NAME or _NET_WM_NAME) starts with the prefix. */
static int Named(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, const char* prefix) {
    const size_t length = strlen(prefix);
    xcb_get_property_reply_t* name = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, (uint32_t)(length + 3) / 4),
        NULL);
    const int match = name && (size_t)xcb_get_property_value_length(name) >= length &&
                      memcmp(xcb_get_property_value(name), prefix, length) == 0;
    free(name);
    return match;
}

static int Viewable(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), NULL);
    const int viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return viewable;
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: window_map PREFIX [SECONDS]\n");
        return 2;
    }
    const char* prefix = argv[1];
    const long seconds = argc > 2 ? strtol(argv[2], NULL, 10) : 60;
    if (seconds <= 0) {
        fprintf(stderr, "window_map: SECONDS takes a number above 0\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "window_map: cannot open the display '%s'\n",
                getenv("DISPLAY") ? getenv("DISPLAY") : "");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &rootMask));
    if (error) {
        fprintf(stderr, "window_map: cannot watch the root window (error %d)\n", error->error_code);
        free(error);
        return 1;
    }
    printf("ready\n");
    fflush(stdout);

    const long long deadline = Now(CLOCK_MONOTONIC) + seconds * 1000000LL;
    for (;;) {
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(c)) != NULL) {
            /* The time of the event's arrival, before the requests that look at the window. */
            const long long at = Now(CLOCK_REALTIME);
            xcb_window_t w = XCB_WINDOW_NONE;
            int shown = 0;
            switch (event->response_type & 0x7F) {
                case XCB_MAP_NOTIFY: {
                    const xcb_map_notify_event_t* map = (const xcb_map_notify_event_t*)event;
                    if (map->event != root) break;
                    w = map->window;
                    shown = Named(c, w, XCB_ATOM_WM_NAME, prefix) || Named(c, w, netName, prefix);
                    if (!shown) {
                        /* Named later, perhaps: its name changes are watched. */
                        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
                        xcb_flush(c);
                    }
                    break;
                }
                case XCB_PROPERTY_NOTIFY: {
                    const xcb_property_notify_event_t* p = (const xcb_property_notify_event_t*)event;
                    if (p->atom != XCB_ATOM_WM_NAME && p->atom != netName) break;
                    w = p->window;
                    shown = Named(c, w, p->atom, prefix) && Viewable(c, w);
                    break;
                }
                default:
                    break;
            }
            free(event);
            if (shown) {
                printf("%lld\n", at);
                xcb_disconnect(c);
                return 0;
            }
        }
        if (xcb_connection_has_error(c)) {
            fprintf(stderr, "window_map: the display went away\n");
            return 1;
        }
        const long long left = deadline - Now(CLOCK_MONOTONIC);
        if (left <= 0) {
            fprintf(stderr, "window_map: no window named '%s...' was shown in %ld s\n", prefix, seconds);
            xcb_disconnect(c);
            return 1;
        }
        struct pollfd p = {xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, (int)(left / 1000 + 1));
    }
}
