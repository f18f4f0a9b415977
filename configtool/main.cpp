// vumicfg: the settings program. It edits Config.inf in the game's folder (the working directory,
// or the game folder beside the program when that holds no game data) and never talks to the game
// itself.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "configtool/desktop.h"
#include "configtool/pictures.h"
#include "configtool/screen_colormap.h"
#include "configtool/settings_form.h"
#include "settings/game_folder.h"
#include "settings/standard_descriptors.h"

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

// Written by the signal handler, read in the event loop.
int g_endPipe[2] = {-1, -1};
bool g_ending = false;
// Set by the handler itself, so that a save is never made after the request, even before the
// event loop has seen it: the save asks before it starts and again before its file replaces the
// old one. The handler runs on whichever of the program's threads the signal meets.
std::atomic<bool> g_endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores the request");

void OnEndSignal(int) {
    const int error = errno;  // the interrupted code may be about to read it
    g_endRequested.store(true);
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(g_endPipe[1], &byte, 1);
    errno = error;
}

// A request to end (kill, Ctrl+C in a terminal, a logout) ends the program as closing its window
// does: nothing is saved and it returns 0. A dialog that is open at the time ends with it, and so
// does the start-up's notice about a missing file, without writing the defaults.
void EndOnSignals(QApplication& application) {
    if (pipe2(g_endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_endPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char bytes[16];
        while (read(g_endPipe[0], bytes, sizeof bytes) > 0) {
        }
        g_ending = true;
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Whether Qt is given a display, or a platform that needs none: without, it ends the program with a page
// of text and an abort. The platform and display may also come as Qt's own options.
bool DisplayGiven(int argc, char** argv) {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(variable)) return true;
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-platform", "--platform", "-display", "--display"})
            if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

// A display that is named but does not answer, or a platform that Qt does not have, ends Qt's start
// with its page of text: what Qt said of it, in one line of ours, stands for the page. What else Qt
// says while it starts is kept until it has started, then said as it would have been.
QtMessageHandler g_qtHandler = nullptr;
bool g_qtStarted = false;
struct StartMessage {
    QtMsgType type;
    const char* category;  // a category's name lives as long as the program
    QString message;
};
std::vector<StartMessage> g_startMessages;

// The platform that Qt's complaint says it has no plugin for, else "".
QString MissingPlatform(const StartMessage& said) {
    const QString notFound = QStringLiteral("Could not find the Qt platform plugin \"");
    if (!said.category || std::strcmp(said.category, "qt.qpa.plugin") != 0 ||
        !said.message.startsWith(notFound))
        return QString();
    return said.message.mid(notFound.size()).section(QLatin1Char('"'), 0, 0);
}

// The platforms that Qt's last words name as installed, else "".
QString InstalledPlatforms(const QString& fatal) {
    const QString available = QStringLiteral("Available platform plugins are: ");
    const qsizetype at = fatal.indexOf(available);
    return at < 0 ? QString() : fatal.mid(at + available.size()).section(QLatin1Char('.'), 0, 0).trimmed();
}

// Qt's start failed: one line saying why and what to set.
[[noreturn]] void EndQtStart(const QString& fatal) {
    QStringList missing;
    QString complaint;
    for (const StartMessage& said : g_startMessages) {
        if (const QString platform = MissingPlatform(said); !platform.isEmpty()) {
            missing.push_back(platform);
        } else if (complaint.isEmpty() && said.type != QtInfoMsg) {
            complaint = said.message.section(QLatin1Char('\n'), 0, 0).trimmed();
        }
    }
    const QString notInstalled =
        QStringLiteral("Qt has no platform \"%1\" installed").arg(missing.join(QStringLiteral("\" or \"")));
    QString line;
    if (complaint.isEmpty() && !missing.isEmpty()) {
        const QString installed = InstalledPlatforms(fatal);
        line = notInstalled + QStringLiteral(": set QT_QPA_PLATFORM to one it has") +
               (installed.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(installed));
    } else {
        line = QStringLiteral("no display answers (%1%2): set DISPLAY or WAYLAND_DISPLAY to one that runs")
                   .arg(complaint.isEmpty() ? fatal.section(QLatin1Char('\n'), 0, 0) : complaint,
                        missing.isEmpty() ? QString() : QStringLiteral("; ") + notInstalled);
    }
    std::fprintf(stderr, "vumicfg: %s\n", line.toLocal8Bit().constData());
    _exit(1);
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Said where XDG_RUNTIME_DIR is not set (over ssh, a bare account): nothing of ours is kept there.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    // The X server went away: Xlib's own lines would follow Qt's, and it ends the program with 1.
    if (message.startsWith(QLatin1String("The X11 connection broke"))) {
        std::fprintf(stderr, "vumicfg: the display stopped answering (%s)\n",
                     message.toLocal8Bit().constData());
        std::exit(1);
    }
    if (!g_qtStarted) {
        if (type == QtFatalMsg) EndQtStart(message);
        g_startMessages.push_back({type, context.category, message});
    } else if (g_qtHandler) {
        g_qtHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

void StartedQt() {
    g_qtStarted = true;
    for (const StartMessage& said : g_startMessages)
        OnQtMessage(said.type, QMessageLogContext(nullptr, 0, nullptr, said.category), said.message);
    g_startMessages.clear();
}

}  // namespace

int main(int argc, char** argv) {
    OpenStandardDescriptors();
    if (!DisplayGiven(argc, argv)) {
        std::fprintf(stderr,
                     "vumicfg: no display: set DISPLAY or WAYLAND_DISPLAY to the display to show it on\n");
        return 1;
    }
    g_qtHandler = qInstallMessageHandler(OnQtMessage);
    ConfigApplication application(argc, argv);
    StartedQt();
    application.setApplicationName(QString::fromUtf8(kConfigCaption));
    application.setWindowIcon(ProgramIcon());
    application.installEventFilter(new ScreenColormap(&application));
    EndOnSignals(application);
    ConfigDesktop desktop = RealDesktop();
    desktop.ending = [] { return g_endRequested.load(); };
    // A Config.inf written where the game does not look would be lost on the player.
    const GameFolderLookup folder = EnterGameFolder();
    if (folder.found == GameFolderFound::Beside)
        std::fprintf(stderr, "vumicfg: no game data in %s, editing the settings in %s\n",
                     folder.start.c_str(), folder.beside.c_str());
    if (folder.found == GameFolderFound::Nowhere) {
        const std::string text = GameFolderMissingText(folder);
        std::fprintf(stderr, "vumicfg: %s\n", text.c_str());
        desktop.message(nullptr, QString::fromStdString(text));
        return 1;
    }
    try {
        TForm1 form1(desktop);
        form1.show();
        // A signal met while the start-up's message box was open has ended it already.
        if (!g_ending) application.exec();
    } catch (const std::exception& failure) {
        application.failed = true;
        application.failure = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        application.failed = true;
    }
    if (application.failed) desktop.message(nullptr, application.failure);
    return 0;
}
