// The settings window, its about box and its message box on a private X server without a window
// manager: each is drawn through the screen's own colormap, which a capture of the root window
// (xwd -root) needs to show a box that lies inside the settings window instead of a black one.
#include <gtest/gtest.h>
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
#include <vector>

#include "configtool/about_form.h"
#include "configtool/desktop.h"
#include "configtool/screen_colormap.h"
#include "configtool/settings_form.h"
#include "tests/support/temp_files.h"
#include "tests/support/wait.h"
#include "tests/support/x_server.h"
#include "tests/support/x_windows.h"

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
    const std::vector<uint32_t> pixels = vumi_test::WindowPixels(connection, id);
    look.colours = std::set<uint32_t>(pixels.begin(), pixels.end()).size();
    return look;
}

void ExpectDrawnThroughTheScreenColormap(QWidget* window, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Exposed, the window is drawn in the toolkit's own time: its picture is waited for.
    // The check below tells what it saw where the wait ran out.
    static_cast<void>(
        QTest::qWaitFor([&] { return Look(window).colours > 2; }, vumi_test::kHangSeconds * 1000));
    const WindowLook look = Look(window);
    EXPECT_TRUE(look.screenColormap);
    EXPECT_GT(look.colours, 2u) << "the window holds its picture";
}

TEST(ConfigToolX11, DialogsUseTheScreenColormap) {
    vumi_test::XServer display;
    ASSERT_TRUE(display.Start()) << "Xvfb did not start";
    setenv("DISPLAY", display.Name().c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt makes /tmp/runtime-<user> where the session names no runtime folder, and leaves it.
    qputenv("XDG_RUNTIME_DIR", vumi_test::ProcessTempFolder("vumicfg-run").c_str());
    int argc = 1;
    char name[] = "configtool_x11_test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    application.installEventFilter(new ScreenColormap(&application));

    const vumi_test::TempFolder folder("vumicfg-x11");
    ASSERT_FALSE(folder.Path().empty());
    const vumi_test::WorkIn inFolder(folder.Path());
    ASSERT_TRUE(inFolder.Ok());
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
        // Run by the box's own loop, once it is up.
        QTimer::singleShot(0, &window, [&] {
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
}

}  // namespace
