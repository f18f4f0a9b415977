#pragma once
// The settings window: one group of option buttons per setting, the login name, a memo that
// explains the control under the mouse, and the button that checks the name and saves.
#include <QHash>
#include <QWidget>

#include "configtool/desktop.h"
#include "settings/config.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TForm2;

class TForm1 : public QWidget {
public:
    // Reads Config.inf from the working directory (or writes the defaults when it is missing, or
    // says that it cannot be read and then never saves over it) and builds the about box, hidden.
    explicit TForm1(ConfigDesktop desktop);

    void FormCreate();
    void FormMouseMove();
    void ShowHelp(int number);
    void AutoLoginOnClick();
    void SaveEndClick();
    void Image1Click();

    static const char* const kHelpTexts[9];

    QLabel* Image1;
    QGroupBox* GroupBox1;
    QLineEdit* AutoLoginName;
    QGroupBox* Difficult;
    QRadioButton* VeryEasy;
    QRadioButton* Easy;
    QRadioButton* Normal;
    QRadioButton* Hard;
    QRadioButton* VeryHard;
    QGroupBox* BGM;
    QRadioButton* BgmOff;
    QRadioButton* BgmMidi;
    QRadioButton* BgmWave;
    QGroupBox* Sound;
    QRadioButton* SoundOff;
    QRadioButton* SoundOn;
    QGroupBox* AutoLogin;
    QRadioButton* AutoLoginOff;
    QRadioButton* AutoLoginOn;
    QGroupBox* MidiPreload;
    QRadioButton* MIDIPreloadOff;
    QRadioButton* MIDIPreloadOn;
    QPushButton* SaveEnd;
    QPlainTextEdit* Message;
    QGroupBox* GroupBox2;
    QRadioButton* WindowMode;
    QRadioButton* FullScreenMode;
    TForm2* Form2;

    int helpIndex = -1;
    VumiConfig config;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // One group of option buttons and the setting it edits; a button's id is its value.
    struct Choice {
        QButtonGroup* buttons;
        int VumiConfig::*field;
    };

    void Build();
    void SetUpMouse();
    void Select(const Choice& choice);
    // Puts the settings into the store and writes Config.inf, saying so when that fails.
    void StoreAndWrite();

    ConfigDesktop desktop;
    Choice difficultChoice, bgmChoice, soundChoice, autoLoginChoice, preloadChoice, screenChoice;
    // Help text of each control that has one; -1 for those that change nothing.
    QHash<QObject*, int> helpOf;
};
