#pragma once
// What the two forms ask of the desktop: a message box, opening a web address, and whether the
// program has been asked to end. The program uses the real calls; the tests put recorders in
// their place, so no test shows a box or starts a browser.
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// The caption of the program, its settings window and its message boxes.
inline const char kConfigCaption[] = "ZORVEK/MALTHEN Configuration";

struct ConfigDesktop {
    // A box with the program's caption, the text and one OK button; returns once it is closed.
    std::function<void(QWidget* parent, const QString& text)> message;
    // Opens the address with whatever the desktop uses for it; where nothing can, nothing happens.
    std::function<void(const QUrl& address)> open;
    // True once a request to end (SIGTERM, Ctrl+C, a logout) has come in: from then on nothing is saved.
    std::function<bool()> ending = [] { return false; };
};

ConfigDesktop RealDesktop();
