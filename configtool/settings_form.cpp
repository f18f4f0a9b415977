#include "configtool/settings_form.h"

#include <QAction>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QValidator>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "configtool/about_form.h"
#include "configtool/fonts.h"
#include "configtool/option_style.h"
#include "configtool/pictures.h"

namespace {

const char kConfigFile[] = "Config.inf";
// A file that is there but cannot be read is never saved over: the window shows the defaults,
// not the player's settings, and the store would drop every key it could not read.
const char kUnreadableText[] = "ファイル[Config.inf]が読み込めません。\n保存は出来ません。";
const char kUnreadableSaveText[] = "ファイル[Config.inf]が読み込めません。\n保存を中断します。";
// What the name edit takes as typed.
constexpr int kLoginLength = 3;
// The characters a login name may hold, as typed.
const char kLoginAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/,.()<";

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Whether every character of part stands in whole, in the same order: what is left when
// characters are only taken away.
bool OnlyTakenFrom(const QString& part, const QString& whole) {
    qsizetype at = 0;
    for (QChar c : part) {
        at = whole.indexOf(c, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QRect& bounds, const char* caption) {
    auto* group = new QGroupBox(Text(caption), parent);
    group->setObjectName(name);
    group->setGeometry(bounds);
    return group;
}

QRadioButton* MakeOption(QStyle* style, QGroupBox* group, QButtonGroup* buttons, int value, const char* name,
                         const QRect& bounds, const char* caption) {
    auto* option = new QRadioButton(Text(caption), group);
    option->setObjectName(name);
    option->setStyle(style);
    option->setGeometry(bounds);
    buttons->addButton(option, value);
    return option;
}

}  // namespace

// The name box. A change that the validator below refuses is taken back whole; when it put
// several characters in at once (a paste, a drop, an input method's word), what fits of them is
// put in afterwards instead, as the length limit cuts a paste into a name of three. Every way in
// but the edit's own slots comes through an event or the edit's context menu.
class LoginNameEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // What a refused change would have left in the box.
    void Refused(const QString& text) { refused = text; }

protected:
    // Only the outermost event: the edit may be sent one of its own (an input method's query)
    // between a refusal and the end of the change that met it.
    bool event(QEvent* event) override {
        if (depth++ == 0) refused.reset();
        const bool handled = QLineEdit::event(event);
        if (--depth == 0) PutInWhatFits();
        return handled;
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Connected after the edit's own slots, so each runs once the action's work is done.
        for (QAction* action : menu->actions()) {
            connect(action, &QAction::triggered, this, [this] { PutInWhatFits(); });
        }
        menu->popup(event->globalPos());
    }

private:
    // The box holds what it held before the refused change, with the same cursor and selection:
    // the characters that change put in are what it left beyond those it kept on either side.
    void PutInWhatFits() {
        if (!refused) return;
        const QString wanted = *std::exchange(refused, std::nullopt);
        const QString held = text();
        const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
        const qsizetype end = hasSelectedText() ? selectionEnd() : start;
        const qsizetype kept = start + (held.size() - end);
        const qsizetype added = wanted.size() - kept;
        const qsizetype fits = std::min<qsizetype>(added, kLoginLength - kept);
        if (fits <= 0 || !wanted.startsWith(held.left(start)) || !wanted.endsWith(held.mid(end))) return;
        insert(wanted.mid(start, fits));
    }

    std::optional<QString> refused;
    int depth = 0;
};

// Typing in the name box leaves at most three characters: a longer name from the file may be
// shortened, but nothing is put into it while it would still be longer than that. The line edit
// consults this on every change and takes back a user's change it refuses (the box then puts in
// what fits of a paste). A text set from outside (the edit then has no history) and what its undo
// brings back (the undone edit is left to redo) are not typing; refusing them would also keep the
// edit from taking back the next change. A redo repeats an edit that was allowed from the same
// text.
class LoginNameValidator : public QValidator {
public:
    explicit LoginNameValidator(LoginNameEdit* edit) : QValidator(edit), edit(edit), current(edit->text()) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { current = text; });
    }

    State validate(QString& input, int&) const override {
        const bool typed = edit->isUndoAvailable() && !edit->isRedoAvailable();
        if (!typed || input.size() <= kLoginLength || OnlyTakenFrom(input, current)) return Acceptable;
        edit->Refused(input);
        return Invalid;
    }

private:
    LoginNameEdit* edit;
    QString current;  // the text before the change being checked
};

const char* const TForm1::kHelpTexts[9] = {
    "難易度を設定します。\n\u3000[５段階]",
    "BGMの設定をします。\n\u3000[無し]BGMは再生しません。\n\u3000[MIDI]MIDIを利用して再生します。\n"
    "\u3000[Wave]ストリーミング再生します。",
    "効果音を設定します。",
    // No control shows this one: the window has no VRAM setting.
    "VRAMの確保場所を指定します。\n\u3000[MainMemory]メインメモリ上に確保します。\n"
    "\u3000[VideoBoard]ビデオボード上に確保します。",
    "ネームエントリーを自動化します。",
    "ネームエントリーを自動化する際に登録する\nネームを指定します。\n"
    "\u3000[利用可能文字]空白 英数字 / , . ( ) <",
    "起動時にMIDIファイルを先読みします。\nゲーム展開がスムーズになりますが\n"
    "起動に時間が掛かるようになります。",
    "現在の設定をファイルに保存します。",
    "スクリーンモードを選択します。\n\u3000[Window]ウィンドウモードで起動します。\n"
    "\u3000[FullScreen]フルスクリーンモードで起動します。\n",
};

TForm1::TForm1(ConfigDesktop desktop)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      desktop(std::move(desktop)) {
    setObjectName("Form1");
    setWindowTitle(Text(kConfigCaption));
    setWindowIcon(ProgramIcon());
    setFixedSize(404, 214);
    setFont(FormFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    Build();
    SetUpMouse();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    config.abandonWrite = [this] { return this->desktop.ending(); };
    FormCreate();
    Form2 = new TForm2(this->desktop, this);
}

void TForm1::Build() {
    auto* optionStyle = new OptionStyle(this);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(360, 144, 33, 33);
    Image1->setPixmap(SmallPicture());

    GroupBox1 = MakeGroup(this, "GroupBox1", QRect(312, 72, 89, 65), "LoginName");
    auto* loginName = new LoginNameEdit("QWX", GroupBox1);
    AutoLoginName = loginName;
    AutoLoginName->setObjectName("AutoLoginName");
    AutoLoginName->setGeometry(8, 16, 73, 32);
    AutoLoginName->setMaxLength(kLoginLength);
    AutoLoginName->setFont(FixedFont(24));
    AutoLoginName->setValidator(new LoginNameValidator(loginName));

    auto* difficult = new QButtonGroup(this);
    Difficult = MakeGroup(this, "Difficult", QRect(0, 0, 89, 137), "難易度");
    VeryEasy = MakeOption(optionStyle, Difficult, difficult, 0, "VeryEasy", QRect(8, 16, 73, 17), "VeryEasy");
    Easy = MakeOption(optionStyle, Difficult, difficult, 1, "Easy", QRect(8, 40, 73, 17), "Easy");
    Normal = MakeOption(optionStyle, Difficult, difficult, 2, "Normal", QRect(8, 64, 73, 17), "Normal");
    Hard = MakeOption(optionStyle, Difficult, difficult, 3, "Hard", QRect(8, 88, 73, 17), "Hard");
    VeryHard =
        MakeOption(optionStyle, Difficult, difficult, 4, "VeryHard", QRect(8, 112, 73, 17), "VeryHard");
    Normal->setChecked(true);

    auto* bgm = new QButtonGroup(this);
    BGM = MakeGroup(this, "BGM", QRect(96, 0, 81, 73), "BGM");
    BgmOff = MakeOption(optionStyle, BGM, bgm, 0, "BgmOff", QRect(8, 16, 65, 17), "OFF");
    BgmMidi = MakeOption(optionStyle, BGM, bgm, 1, "BgmMidi", QRect(8, 32, 65, 17), "MIDI");
    BgmWave = MakeOption(optionStyle, BGM, bgm, 2, "BgmWave", QRect(8, 48, 65, 17), "WAVE");
    BgmMidi->setChecked(true);

    auto* sound = new QButtonGroup(this);
    Sound = MakeGroup(this, "Sound", QRect(184, 0, 121, 65), "Sound");
    SoundOff = MakeOption(optionStyle, Sound, sound, 0, "SoundOff", QRect(8, 16, 105, 17), "OFF");
    SoundOn = MakeOption(optionStyle, Sound, sound, 1, "SoundOn", QRect(8, 40, 105, 17), "ON");
    SoundOn->setChecked(true);

    auto* autoLogin = new QButtonGroup(this);
    AutoLogin = MakeGroup(this, "AutoLogin", QRect(312, 0, 89, 65), "AutoLogin");
    AutoLoginOff =
        MakeOption(optionStyle, AutoLogin, autoLogin, 0, "AutoLoginOff", QRect(8, 16, 57, 17), "OFF");
    AutoLoginOn = MakeOption(optionStyle, AutoLogin, autoLogin, 1, "AutoLoginOn", QRect(8, 40, 57, 17), "ON");
    AutoLoginOff->setChecked(true);
    // A button that becomes selected (by the start-up or the keyboard) runs the handler, and so
    // does a click on either button, also on the one already selected.
    for (QRadioButton* option : {AutoLoginOff, AutoLoginOn}) {
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) AutoLoginOnClick();
        });
        connect(option, &QRadioButton::clicked, this, &TForm1::AutoLoginOnClick);
    }

    auto* preload = new QButtonGroup(this);
    MidiPreload = MakeGroup(this, "MidiPreload", QRect(96, 80, 81, 57), "MIDI-Preload");
    MIDIPreloadOff =
        MakeOption(optionStyle, MidiPreload, preload, 0, "MIDIPreloadOff", QRect(8, 16, 65, 17), "OFF");
    MIDIPreloadOn =
        MakeOption(optionStyle, MidiPreload, preload, 1, "MIDIPreloadOn", QRect(8, 32, 65, 17), "ON");
    MIDIPreloadOn->setChecked(true);

    SaveEnd = new QPushButton(Text("保存"), this);
    SaveEnd->setObjectName("SaveEnd");
    SaveEnd->setGeometry(352, 184, 49, 25);
    connect(SaveEnd, &QPushButton::clicked, this, &TForm1::SaveEndClick);

    Message = new QPlainTextEdit(this);
    Message->setObjectName("Message");
    Message->setGeometry(0, 144, 345, 65);
    Message->setFrameStyle(QFrame::NoFrame);
    Message->setFont(FixedFont(13));
    Message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Message->setTabChangesFocus(true);
    Message->document()->setDocumentMargin(1);
    QPalette face = Message->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    Message->setPalette(face);

    auto* screen = new QButtonGroup(this);
    GroupBox2 = MakeGroup(this, "GroupBox2", QRect(184, 72, 121, 65), "ScreenMode");
    // Wider than the layout had them: these two captions are the longest in this system's face.
    WindowMode =
        MakeOption(optionStyle, GroupBox2, screen, 0, "WindowMode", QRect(8, 16, 105, 17), "WindowMode");
    FullScreenMode = MakeOption(optionStyle, GroupBox2, screen, 1, "FullScreenMode", QRect(8, 40, 111, 17),
                                "FullScreenMode");
    FullScreenMode->setChecked(true);

    difficultChoice = {difficult, &VumiConfig::difficult};
    bgmChoice = {bgm, &VumiConfig::bgm};
    soundChoice = {sound, &VumiConfig::sound};
    autoLoginChoice = {autoLogin, &VumiConfig::autoLogin};
    preloadChoice = {preload, &VumiConfig::soundPreload};
    screenChoice = {screen, &VumiConfig::screenMode};

    // Groups in their order, each group's buttons in theirs, then the name, save and the memo.
    QWidget* const order[] = {VeryEasy,       Easy,          Normal,         Hard,          VeryHard,
                              BgmOff,         BgmMidi,       BgmWave,        SoundOff,      SoundOn,
                              AutoLoginOff,   AutoLoginOn,   MIDIPreloadOff, MIDIPreloadOn, WindowMode,
                              FullScreenMode, AutoLoginName, SaveEnd,        Message};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm1::SetUpMouse() {
    const std::pair<QWidget*, int> helps[] = {
        {Difficult, 0},   {VeryEasy, 0},  {Easy, 0},          {Normal, 0},      {Hard, 0},
        {VeryHard, 0},    {BGM, 1},       {BgmOff, 1},        {BgmMidi, 1},     {BgmWave, 1},
        {Sound, 2},       {SoundOff, 2},  {SoundOn, 2},       {AutoLogin, 4},   {AutoLoginOff, 4},
        {AutoLoginOn, 4}, {GroupBox1, 5}, {AutoLoginName, 5}, {MidiPreload, 6}, {SaveEnd, 7},
        {GroupBox2, 8},
    };
    for (const auto& [control, number] : helps) helpOf.insert(control, number);
    // Every control reports its own moves and none passes them on to its parent, so a move over
    // a control without a help text (an option button of MIDI-Preload, the image, the memo)
    // changes nothing, and only the form's own background empties the memo.
    setMouseTracking(true);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->setAttribute(Qt::WA_NoMousePropagation);
        child->installEventFilter(this);
    }
}

void TForm1::FormCreate() {
    // Only a file that is not there at all gets the defaults written in its place.
    const bool loaded = config.Load(kConfigFile);
    if (config.fileUnreadable) {
        desktop.message(this, Text(kUnreadableText));
    } else if (!loaded) {
        desktop.message(this, Text("設定ファイルがありません。\n初期設定で保存します。"));
        StoreAndWrite();
    }
    Select(bgmChoice);
    Select(soundChoice);
    Select(autoLoginChoice);
    // The edit takes three characters as typed, but a longer name from the file is shown whole
    // (the limit would cut it), so that an edit starts from the name the file holds. Set text
    // leaves the cursor after its end, which scrolls the start of a long name out of the box.
    const QString login = Text(config.defaultLogin);
    AutoLoginName->setMaxLength(std::max<int>(kLoginLength, login.size()));
    AutoLoginName->setText(login);
    AutoLoginName->setCursorPosition(0);
    Select(preloadChoice);
    Select(screenChoice);
    Select(difficultChoice);
}

void TForm1::Select(const Choice& choice) {
    if (QAbstractButton* button = choice.buttons->button(config.*choice.field)) {
        button->setChecked(true);
        return;
    }
    // A value the group has no button for (BGM 3, DIFFICULT 5 with the file's own values) is
    // shown as no selection, and saving keeps it until the user picks a button of the group.
    if (QAbstractButton* selected = choice.buttons->checkedButton()) {
        choice.buttons->setExclusive(false);
        selected->setChecked(false);
        choice.buttons->setExclusive(true);
    }
}

void TForm1::ShowHelp(int number) {
    if (helpIndex == number) return;  // keeps the memo from being rewritten on every move
    helpIndex = number;
    Message->clear();
    Message->setPlainText(Text(kHelpTexts[number]));
}

void TForm1::FormMouseMove() {
    if (helpIndex == -1) return;
    helpIndex = -1;
    Message->clear();
}

void TForm1::AutoLoginOnClick() {
    if (AutoLoginOff->isChecked()) AutoLoginName->setEnabled(false);
    if (AutoLoginOn->isChecked()) AutoLoginName->setEnabled(true);
}

void TForm1::SaveEndClick() {
    if (config.fileUnreadable) {
        desktop.message(this, Text(kUnreadableSaveText));
        return;
    }
    const QString name = AutoLoginName->text();
    for (QChar c : name) {
        if (!QLatin1StringView(kLoginAlphabet).contains(c)) {
            desktop.message(this, Text("ログインネームが不正です。\n保存を中断します。"));
            return;
        }
    }
    for (const Choice* choice :
         {&difficultChoice, &bgmChoice, &soundChoice, &autoLoginChoice, &preloadChoice, &screenChoice}) {
        int value = choice->buttons->checkedId();
        if (value >= 0) config.*choice->field = value;
    }
    const QByteArray bytes = name.toUpper().toLatin1();
    const size_t length = std::min<size_t>(bytes.size(), sizeof config.defaultLogin - 1);
    std::memcpy(config.defaultLogin, bytes.constData(), length);
    config.defaultLogin[length] = '\0';
    StoreAndWrite();
}

void TForm1::StoreAndWrite() {
    config.Store();
    // A request to end that came in while a box was open (or before the save began) saves nothing,
    // and so does one that comes while the new file is being flushed: it is asked again just
    // before the new file replaces the old one.
    if (desktop.ending()) return;
    // The store writes beside the old file and renames, so a failed write leaves it whole. A save
    // given up for the end says nothing: the program is on its way out.
    if (!config.Write(kConfigFile) && !desktop.ending()) desktop.message(this, Text(config.errorText));
}

void TForm1::Image1Click() {
    Form2->exec();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        int number = helpOf.value(watched, -1);
        if (number >= 0) ShowHelp(number);
    } else if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Image1->rect().contains(mouse->position().toPoint())) {
            Image1Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
    FormMouseMove();
    QWidget::mouseMoveEvent(event);
}
