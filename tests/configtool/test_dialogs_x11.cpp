// The settings window, its about box and its message box on a private X server without a window
// manager: each is drawn through the screen's own colormap, which a capture of the root window
// (xwd -root) needs to show a box that lies inside the settings window instead of a black one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "configtool/about_form.h"
#include "configtool/desktop.h"
#include "configtool/screen_colormap.h"
#include "configtool/settings_form.h"
#include "tests/x_server.h"

namespace {

struct WindowLook {
    bool screenColormap = false;
    size_t colours = 0;  // distinct pixels the server holds for the window
};

WindowLook Look(QWidget* window) {
    WindowLook look;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return look;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    if (attributes) look.screenColormap = attributes->colormap == screen->default_colormap;
    std::free(attributes);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, static_cast<uint16_t>(window->width()),
                      static_cast<uint16_t>(window->height()), ~0u),
        nullptr);
    if (image) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        const int count = xcb_get_image_data_length(image) / 4;
        look.colours = std::set<uint32_t>(pixels, pixels + count).size();
    }
    std::free(image);
    return look;
}

void ExpectDrawnThroughTheScreenColormap(QWidget* window, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(50);
    const WindowLook look = Look(window);
    EXPECT_TRUE(look.screenColormap);
    EXPECT_GT(look.colours, 2u) << "the window holds its picture";
}

TEST(ConfigToolX11, DialogsUseTheScreenColormap) {
    vumi_test::XServer display;
    ASSERT_TRUE(display.Start()) << "Xvfb did not start";
    setenv("DISPLAY", display.Name().c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "configtool_x11_test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    application.installEventFilter(new ScreenColormap(&application));

    const auto previous = std::filesystem::current_path();
    const auto folder =
        std::filesystem::temp_directory_path() / ("vumi_configtool_x11_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    std::ofstream("Config.inf") << "SOUND=1\n";
    {
        TForm1 window(RealDesktop());
        window.show();
        ExpectDrawnThroughTheScreenColormap(&window, "settings window");

        bool aboutSeen = false;
        QTimer::singleShot(0, window.Form2, [&] {
            aboutSeen = true;
            ExpectDrawnThroughTheScreenColormap(window.Form2, "about box");
            window.Form2->accept();
        });
        window.Image1Click();
        EXPECT_TRUE(aboutSeen);

        bool boxSeen = false;
        QTimer::singleShot(100, &window, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            boxSeen = box != nullptr;
            if (!box) return;
            ExpectDrawnThroughTheScreenColormap(box, "name-check box");
            box->accept();
        });
        window.AutoLoginName->setText("ab");
        window.SaveEndClick();
        EXPECT_TRUE(boxSeen);
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

}  // namespace
