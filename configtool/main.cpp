// vumicfg: the settings program. It edits Config.inf in the working directory (the game's
// folder) and never talks to the game itself.
#include <QApplication>
#include <exception>

#include "configtool/desktop.h"
#include "configtool/pictures.h"
#include "configtool/screen_colormap.h"
#include "configtool/settings_form.h"

namespace {

// An exception that escapes an event handler ends the event loop; main then shows it.
class ConfigApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& failure) {
            Fail(failure.what());
        } catch (...) {
            Fail("");
        }
        return false;
    }

    QString failure;
    bool failed = false;

private:
    void Fail(const char* what) {
        if (!failed) failure = QString::fromLocal8Bit(what);
        failed = true;
        exit(0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    ConfigApplication application(argc, argv);
    application.setApplicationName(QString::fromUtf8(kConfigCaption));
    application.setWindowIcon(ProgramIcon());
    application.installEventFilter(new ScreenColormap(&application));
    const ConfigDesktop desktop = RealDesktop();
    try {
        TForm1 form1(desktop);
        form1.show();
        application.exec();
    } catch (const std::exception& failure) {
        application.failed = true;
        application.failure = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        application.failed = true;
    }
    if (application.failed) desktop.message(nullptr, application.failure);
    return 0;
}
