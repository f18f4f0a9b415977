#include "configtool/desktop.h"

#include <QDesktopServices>
#include <QMessageBox>

ConfigDesktop RealDesktop() {
    ConfigDesktop desktop;
    desktop.message = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kConfigCaption), text, QMessageBox::Ok,
                        parent);
        box.exec();
    };
    // The desktop's own URL handler, never a shell: the address is a fixed https constant anyway.
    desktop.open = [](const QUrl& address) { QDesktopServices::openUrl(address); };
    return desktop;
}
