#pragma once
// The about box: names the program and its makers and links to their web page. Shown modally
// from the settings window; only its OK button closes it.
#include <QDialog>

#include "configtool/desktop.h"

class QFrame;
class QLabel;
class QPushButton;

// The page the address label opens. A fixed https address: nothing from outside decides what
// is opened.
inline const char kAboutAddress[] = "https://www.example.com/zorvek-malthen/";

class TForm2 : public QDialog {
public:
    TForm2(ConfigDesktop desktop, QWidget* owner);

    void Label4Click();

    QLabel* Image1;
    QFrame* Panel1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* Button1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ConfigDesktop desktop;
};
