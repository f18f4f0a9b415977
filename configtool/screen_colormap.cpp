#include "configtool/screen_colormap.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Gives the window the default colormap of its screen when it uses that screen's visual; any
// other visual needs the colormap made for it, which the window keeps.
void UseScreenColormap(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (attributes && geometry) {
        for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
             xcb_screen_next(&screen)) {
            if (screen.data->root != geometry->root) continue;
            if (attributes->visual == screen.data->root_visual &&
                attributes->colormap != screen.data->default_colormap) {
                const uint32_t colormap = screen.data->default_colormap;
                xcb_change_window_attributes(connection, window, XCB_CW_COLORMAP, &colormap);
                xcb_flush(connection);
            }
            break;
        }
    }
    std::free(attributes);
    std::free(geometry);
}

}  // namespace
#endif

ScreenColormap::ScreenColormap(QObject* owner) : QObject(owner) {}

bool ScreenColormap::eventFilter(QObject* watched, QEvent* event) {
#if QT_CONFIG(xcb)
    // Before the window is mapped: the show event comes first.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Only the X11 platform's windows are X windows; another platform may offer the X11
        // interface without a connection behind it (offscreen with no display).
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (widget->isWindow() && connection && QGuiApplication::platformName() == QLatin1String("xcb"))
            UseScreenColormap(connection, static_cast<xcb_window_t>(widget->winId()));
    }
#endif
    return QObject::eventFilter(watched, event);
}
