/*
 * Drives the settings window through its widgets and compares what it shows, reports and writes
 * with exact expected text. A typical case puts a `Config.inf` into the current folder, opens
 * `TForm1` on it, clicks or types, clicks `SaveEnd` and reads the file back. The window's message
 * boxes end up in the fixture's `messages` list in the order they came, so a loop that expects a
 * certain list has to clear it between rows. File names are relative, so the helpers that list or
 * describe files look at the current folder, and several checks count on nothing but `Config.inf`
 * being there.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <functional>
#include <set>

#include "tests/configtool/configtool_fixture.h"

namespace {

// Compared byte for byte, so the order of the keys and the last line break matter. Difficulty 1
// brings its own four values with it: 25000, 500, 5000 and 500. The same key order decides where a
// save appends keys that a file lacks, as the rows of `SaveKeepsWhatTheWindowCannotShow` expect.
const char kDefaultFile[] =
    "DIFFICULT=1\nDAMAGE=25000\nMALTHENWAVE=500\nCUBE=5000\nNETDOWN=500\nREF=0\nSOUND=1\nBGM=1\nVIDEO=0\n"
    "AUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\nSCREENMODE=1\n";
// Texts are matched whole, line break included, so a change of wording in the window has to be
// repeated here. `fromUtf8` is needed because the literals hold Japanese as UTF-8 bytes.
const QString kMissingText = QString::fromUtf8("設定ファイルがありません。\n初期設定で保存します。");
const QString kRefusedText = QString::fromUtf8("ログインネームが不正です。\n保存を中断します。");
const QString kWriteFailedText = QString::fromUtf8("ファイル[Config.inf]に書き込めません。");
// Shares its first line with the text for a refused save below; the second line tells whether the
// message came at opening or at saving.
const QString kUnreadableText =
    QString::fromUtf8("ファイル[Config.inf]が読み込めません。\n保存は出来ません。");
const QString kUnreadableSaveText =
    QString::fromUtf8("ファイル[Config.inf]が読み込めません。\n保存を中断します。");

// The name of the selected option button of a group, "" when none is selected.
std::string Selected(QGroupBox* group) {
    // Goes by the object name, not the caption, so tests don't depend on the display text. The
    // empty result is an ordinary answer: a file value without a button, such as `DIFFICULT=5`, is
    // expected to give it.
    for (QRadioButton* option : group->findChildren<QRadioButton*>()) {
        if (option->isChecked()) return option->objectName().toStdString();
    }
    return "";
}

// Files may grow only to a few bytes while it lives: every write of the settings fails.
class FileSizeLimit {
public:
    // The limit holds for the whole process, not just for the settings file, so keep the object's
    // scope down to the step that has to fail. By default the system ends a process that exceeds
    // the limit with SIGXFSZ; with the signal ignored, the write returns an error instead. That is
    // why the signal is dealt with before the limit is lowered.
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved;
        // Lowers the soft limit only. An ordinary user can't raise a hard limit again once it is
        // lowered, and the destructor could then not restore it. Sixteen bytes are fewer than the
        // settings text has in the saves made under the limit, so none of them can complete.
        tight.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    // Undoes the steps in reverse: the limit goes back up before the old signal handling returns,
    // so there is no moment at which a write could end the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit saved{};
    sighandler_t previousHandler;
};

// The order of a directory listing is unspecified. Comparing the result with a list works here
// because the tests expect one name or none; a test with more files would have to sort first.
std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// What stands at the path, without following a link: its kind and mode, and a link's target, a
// folder's names and bytes or a file's bytes (a file without read permission is opened for the
// moment of reading and given its mode back).
std::string Describe(const std::filesystem::path& path) {
    // With `stat` instead of `lstat`, a link to itself would fail to resolve and be taken for
    // missing, and other links would be described by their target.
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return "missing";
    // The mode carries the kind of file as well as the permissions, so a folder or link replaced
    // by a regular file changes the text, and so does a lost permission bit.
    std::string text = std::to_string(status.st_mode) + ":";
    const auto bytes = [](const std::filesystem::path& file) { return vumi_test::ReadFile(file); };
    // A FIFO matches none of the branches and is described by its mode alone. Reading it here
    // would wait for a writer that never comes.
    if (S_ISLNK(status.st_mode)) {
        text += std::filesystem::read_symlink(path).string();
    } else if (S_ISDIR(status.st_mode)) {
        // A sorted set gives the same text for the same contents, whatever order the directory
        // iterator delivers them in.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.insert(entry.path().string());
        for (const std::string& name : names) text += name + "=" + bytes(name) + ";";
    } else if (S_ISREG(status.st_mode)) {
        // A file of mode 0 can't be opened by an ordinary user, not even by its owner. The mode in
        // the text was taken before this change, and the mask 07777 cuts the file-kind bits off
        // `st_mode` to leave what `chmod` takes.
        chmod(path.c_str(), 0600);
        text += bytes(path);
        chmod(path.c_str(), status.st_mode & 07777);
    }
    return text;
}

// Pastes, one way each: the keys of both kinds and the box's context menu.
void PasteByKeys(QLineEdit* box) {
    // Takes whatever the clipboard holds, so the caller has to fill it first; the same goes for
    // the two other ways of pasting.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

void PasteByShiftInsert(QLineEdit* box) {
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
}

void PasteByMenu(QLineEdit* box) {
    QContextMenuEvent click(QContextMenuEvent::Mouse, box->rect().center(),
                            box->mapToGlobal(box->rect().center()));
    // The event is delivered before `sendEvent` returns, and the line edit pops its menu up
    // without waiting for a choice. The next line can therefore pick it up as the active popup.
    QApplication::sendEvent(box, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // A failed ASSERT leaves this helper only; the calling test goes on with the box unpasted and
    // then fails on its text as well. ASSERT also requires the function to return void.
    ASSERT_NE(menu, nullptr) << "the box's menu is open";
    // Found by its caption, which the toolkit gives it untranslated here.
    QAction* paste = nullptr;
    // Compares the start of the caption only, since the toolkit may put the shortcut after it.
    for (QAction* action : menu->actions())
        if (action->text().startsWith("&Paste")) paste = action;
    ASSERT_NE(paste, nullptr);
    // Triggering a disabled action does nothing, so without this check an empty clipboard would
    // look like a paste that was cut to nothing.
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    // Triggering the action from code doesn't close the menu as a click would. Left open, it would
    // remain the active popup and take the keys of the following steps.
    menu->close();
}

TEST_F(ConfigToolTest, MissingFileIsReportedThenWrittenWithDefaults) {
    TForm1& window = Open();
    // An ASSERT, because the next two checks index the first element of `messages` and of
    // `fileWhenMessage`.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kMissingText);
    EXPECT_FALSE(fileWhenMessage[0]) << "the box comes before the file is written";
    EXPECT_EQ(ReadFile(), kDefaultFile);
    EXPECT_EQ(Selected(window.Difficult), "Easy");
    EXPECT_EQ(Selected(window.BGM), "BgmMidi");
    EXPECT_EQ(Selected(window.Sound), "SoundOn");
    EXPECT_EQ(Selected(window.AutoLogin), "AutoLoginOff");
    EXPECT_EQ(window.AutoLoginName->text(), "QWX");
    EXPECT_TRUE(window.AutoLoginName->isEnabled());
    EXPECT_EQ(Selected(window.MidiPreload), "MIDIPreloadOff");
    EXPECT_EQ(Selected(window.GroupBox2), "FullScreenMode");
    // No control is under the mouse yet: index -1 stands for no help, and the memo is empty to
    // match.
    EXPECT_EQ(window.helpIndex, -1);
    EXPECT_TRUE(window.Message->toPlainText().isEmpty());
    // A fixed frame with the close box only.
    EXPECT_EQ(window.minimumSize(), QSize(404, 214));
    // Equal minimum and maximum sizes are what keeps the frame from being resized.
    EXPECT_EQ(window.maximumSize(), QSize(404, 214));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window.windowTitle(), "ZORVEK/MALTHEN Configuration");
}

TEST_F(ConfigToolTest, ButtonsShowTheFile) {
    struct Case {
        const char* file;
        const char *difficult, *bgm, *sound, *autoLogin, *preload, *screen, *name;
    };
    // Two kinds of odd value have to be told apart. `DIFFICULT=5` is kept as a value and merely
    // has no button, so its group shows nothing selected. `DIFFICULT=9`, `SOUND=on` and `BGM= 2`
    // with its space are not usable at all and become the defaults. A key that is absent takes its
    // default too, whereas an empty `DEFAULTLOGIN=` is a real value and gives an empty box.
    const Case cases[] = {
        {"DIFFICULT=0\nBGM=0\nSOUND=0\nAUTOLOGIN=1\nDEFAULTLOGIN=AB\nSOUNDPRELOAD=1\nSCREENMODE=0\n",
         "VeryEasy", "BgmOff", "SoundOff", "AutoLoginOn", "MIDIPreloadOn", "WindowMode", "AB"},
        {"DIFFICULT=1\nBGM=1\nSOUND=1\nAUTOLOGIN=0\nDEFAULTLOGIN=Z9\nSOUNDPRELOAD=0\nSCREENMODE=1\n", "Easy",
         "BgmMidi", "SoundOn", "AutoLoginOff", "MIDIPreloadOff", "FullScreenMode", "Z9"},
        {"DIFFICULT=2\nBGM=2\n", "Normal", "BgmWave", "SoundOn", "AutoLoginOff", "MIDIPreloadOff",
         "FullScreenMode", "QWX"},
        {"DIFFICULT=3\n", "Hard", "BgmMidi", "SoundOn", "AutoLoginOff", "MIDIPreloadOff", "FullScreenMode",
         "QWX"},
        {"DIFFICULT=4\n", "VeryHard", "BgmMidi", "SoundOn", "AutoLoginOff", "MIDIPreloadOff",
         "FullScreenMode", "QWX"},
        // Values the window has no button for select none in their group.
        {"DIFFICULT=5\nDAMAGE=1\nBGM=3\nSOUND=2\nAUTOLOGIN=2\nSOUNDPRELOAD=7\nSCREENMODE=-1\n", "", "", "",
         "", "", "", "QWX"},
        // Unusable values take the store's defaults.
        {"DIFFICULT=9\nSOUND=on\nBGM= 2\n", "Easy", "BgmMidi", "SoundOn", "AutoLoginOff", "MIDIPreloadOff",
         "FullScreenMode", "QWX"},
        {"", "Easy", "BgmMidi", "SoundOn", "AutoLoginOff", "MIDIPreloadOff", "FullScreenMode", "QWX"},
        {"DEFAULTLOGIN=\n", "Easy", "BgmMidi", "SoundOn", "AutoLoginOff", "MIDIPreloadOff", "FullScreenMode",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.clear();
        TForm1& window = OpenWith(c.file);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(Selected(window.Difficult), c.difficult);
        EXPECT_EQ(Selected(window.BGM), c.bgm);
        EXPECT_EQ(Selected(window.Sound), c.sound);
        EXPECT_EQ(Selected(window.AutoLogin), c.autoLogin);
        EXPECT_EQ(Selected(window.MidiPreload), c.preload);
        EXPECT_EQ(Selected(window.GroupBox2), c.screen);
        EXPECT_EQ(window.AutoLoginName->text().toStdString(), c.name);
        // Holds for rows with `AUTOLOGIN=0` too: loading the file doesn't disable the name, only a
        // click on the button does, as `AutoLoginSwitchesTheName` shows.
        EXPECT_TRUE(window.AutoLoginName->isEnabled());
        // Even an empty file or one lacking most keys is left alone here. Defaults are written at
        // opening only when there is no file.
        EXPECT_EQ(ReadFile(), c.file) << "opening writes nothing";
    }
}

// Saving writes what the window shows and keeps what it cannot show: the file's own difficulty
// values, a music mode without a button, VIDEO and keys the program does not know.
TEST_F(ConfigToolTest, SaveKeepsWhatTheWindowCannotShow) {
    // Difficulty 5 and music mode 3 have no buttons, and the four values after the difficulty
    // belong to no preset. REF, SOUND and the login and screen keys are left out so that the save
    // has to add them.
    const std::string custom =
        "DIFFICULT=5\nDAMAGE=1234\nMALTHENWAVE=55\nCUBE=66\nNETDOWN=77\nBGM=3\nVIDEO=2\nCOLOR=blue\n";
    struct Case {
        const char* what;
        std::string file;
        std::function<void(TForm1&)> change;
        std::string saved;
    };
    // Keys the file already has keep their places and the missing ones follow at the end in the
    // order of `kDefaultFile`. In the first row BGM, VIDEO and the unknown COLOR stay where they
    // were, and REF, SOUND, AUTOLOGIN, DEFAULTLOGIN, SOUNDPRELOAD and SCREENMODE are added after
    // them. `W=x=y` in the third row shows that an unknown line with a second equals sign also
    // survives unaltered.
    const Case cases[] = {
        {"another group changed", custom, [](TForm1& w) { Click(w.SoundOff); },
         "DIFFICULT=5\nDAMAGE=1234\nMALTHENWAVE=55\nCUBE=66\nNETDOWN=77\nBGM=3\nVIDEO=2\nCOLOR=blue\nREF=0\n"
         "SOUND=0\nAUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\nSCREENMODE=1\n"},
        {"difficulty and music picked", custom,
         [](TForm1& w) {
             // Picking a difficulty replaces the file's own four values by those of the preset:
             // 1234, 55, 66 and 77 become 100000, 2500, 8000 and 500. The first row leaves the
             // difficulty alone and so keeps them.
             Click(w.Hard);
             Click(w.BgmWave);
         },
         "DIFFICULT=3\nDAMAGE=100000\nMALTHENWAVE=2500\nCUBE=8000\nNETDOWN=500\nBGM=2\nVIDEO=2\nCOLOR=blue\n"
         "REF=0\nSOUND=1\nAUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\nSCREENMODE=1\n"},
        {"unchanged, VIDEO and unknown keys in their places", "Z=1\nDIFFICULT=2\nVIDEO=1\nREF=3\nW=x=y\n",
         [](TForm1&) {},
         "Z=1\nDIFFICULT=2\nVIDEO=1\nREF=3\nW=x=y\nDAMAGE=50000\nMALTHENWAVE=1000\nCUBE=7500\nNETDOWN=500\n"
         "SOUND=1\nBGM=1\nAUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\nSCREENMODE=1\n"},
        {"every group changed", "SOUND=1\n",
         [](TForm1& w) {
             // The casts give the braced list a single element type; radio buttons of one class
             // would do without them, but the list is typed by the base class that the loop
             // variable uses.
             for (QAbstractButton* b : {(QAbstractButton*)w.VeryHard, (QAbstractButton*)w.BgmOff,
                                        (QAbstractButton*)w.SoundOff, (QAbstractButton*)w.AutoLoginOn,
                                        (QAbstractButton*)w.MIDIPreloadOn, (QAbstractButton*)w.WindowMode}) {
                 Click(b);
             }
             // Two characters, one of them a full stop: a name may be shorter than three and need
             // not consist of letters.
             w.AutoLoginName->setText("A.");
         },
         "SOUND=0\nDIFFICULT=4\nDAMAGE=200000\nMALTHENWAVE=5000\nCUBE=10000\nNETDOWN=500\nREF=0\nBGM=0\n"
         "VIDEO=0\nAUTOLOGIN=1\nDEFAULTLOGIN=A.\nSOUNDPRELOAD=1\nSCREENMODE=0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm1& window = OpenWith(c.file);
        c.change(window);
        Click(window.SaveEnd);
        EXPECT_EQ(ReadFile(), c.saved);
        // A second save without changes writes the same bytes again.
        Click(window.SaveEnd);
        EXPECT_EQ(ReadFile(), c.saved);
        // The list isn't cleared between rows, so a message in one row makes the rows after it
        // fail as well. Look at the first failing row.
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(ConfigToolTest, RefusedNamesLeaveTheFileAlone) {
    // Lacks most of the known keys, so a save that went through would add them and show up even if
    // it changed no value.
    const std::string file = "SOUND=1\nCOLOR=blue\n";
    // Covers lower case, an inner space, a lone space, an underscore, a hyphen, full-width
    // capitals and an accented letter. The last two are not ASCII, which is why the text goes
    // through `fromUtf8`.
    for (const char* name : {"qwx", "Q X", " ", "A_B", "AB-", "ＡＢ", "é"}) {
        SCOPED_TRACE(name);
        messages.clear();
        TForm1& window = OpenWith(file);
        Click(window.SoundOff);
        window.AutoLoginName->setText(QString::fromUtf8(name));
        Click(window.SaveEnd);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], kRefusedText);
        EXPECT_EQ(ReadFile(), file);
        // The button shows sound off while the stored value is still 1, so the name has to be
        // checked before any control is read into `config`. Copying first and checking afterwards
        // would leave a half-taken state behind a refused save.
        EXPECT_EQ(window.config.sound, 1) << "nothing is copied from the controls";
        // A refusal leaves the rejected name and the clicked button as they are, so the user can
        // correct the name and save again.
        EXPECT_EQ(window.AutoLoginName->text(), QString::fromUtf8(name));
        EXPECT_TRUE(window.SoundOff->isChecked());
    }
}

TEST_F(ConfigToolTest, AcceptedNamesAreSaved) {
    // An empty name is acceptable, and so are brackets, a less-than sign, digits, a slash, a comma
    // and a full stop.
    for (const char* name : {"", "QWX", "(<)", "9/,", "Z."}) {
        SCOPED_TRACE(name);
        TForm1& window = OpenWith("SOUND=1\n");
        window.AutoLoginName->setText(name);
        Click(window.SaveEnd);
        EXPECT_TRUE(messages.empty());
        // The line break in front ties the match to a whole line. It is there because the file
        // starts with SOUND and the name's key is appended after it.
        EXPECT_NE(ReadFile().find(std::string("\nDEFAULTLOGIN=") + name + "\n"), std::string::npos)
            << ReadFile();
        // The save also updates the values held in memory, not just the file.
        EXPECT_STREQ(window.config.defaultLogin, name);
    }
    // A disabled name is still checked and saved.
    TForm1& window = OpenWith("AUTOLOGIN=0\n");
    // The click is needed although the file already says 0, because the box starts out enabled.
    // `setText` works on a disabled box, so the name can still be changed below.
    Click(window.AutoLoginOff);
    ASSERT_FALSE(window.AutoLoginName->isEnabled());
    window.AutoLoginName->setText("XY");
    Click(window.SaveEnd);
    EXPECT_NE(ReadFile().find("\nDEFAULTLOGIN=XY\n"), std::string::npos);
    window.AutoLoginName->setText("xy");
    Click(window.SaveEnd);
    // The saves before this one left no message, so the list holds exactly this one refusal.
    EXPECT_EQ(messages, std::vector<QString>{kRefusedText});
}

TEST_F(ConfigToolTest, FailedWriteIsReportedAndKeepsTheOldFile) {
    {
        SCOPED_TRACE("save");
        // Has a difficulty of its own and an unknown key, so a rewritten file would differ from it
        // in several places.
        const std::string file = "DIFFICULT=5\nDAMAGE=1234\nCOLOR=blue\n";
        TForm1& window = OpenWith(file);
        Click(window.Hard);
        {
            // Lives for the failing save alone. It has to be gone before the second save further
            // down, which is expected to succeed.
            FileSizeLimit limit;
            Click(window.SaveEnd);
        }
        EXPECT_EQ(messages, std::vector<QString>{kWriteFailedText});
        EXPECT_EQ(ReadFile(), file);
        // A half-written file under another name would appear here, so a failed save has to clear
        // up after itself.
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Config.inf"}) << "no temporary file is left";
        // Once the file can be written again, the same save goes through.
        Click(window.SaveEnd);
        // The window still holds the choice of `Hard` after the failed attempt; nothing is clicked
        // again but the save. Twelve is the length of `DIFFICULT=3` with its line break.
        EXPECT_EQ(ReadFile().substr(0, 12), "DIFFICULT=3\n");
    }
    messages.clear();
    std::filesystem::remove("Config.inf");
    {
        SCOPED_TRACE("start-up without a file");
        // Declared before the window opens, since here it is the writing of the defaults during
        // start-up that has to fail.
        FileSizeLimit limit;
        Open();
        // Both messages are expected in this order: the missing file is reported first, then the
        // failed attempt to write the defaults.
        EXPECT_EQ(messages, (std::vector<QString>{kMissingText, kWriteFailedText}));
        EXPECT_TRUE(FolderEntries().empty());
    }
}

// A name longer than the three characters the edit takes is shown whole; an edit may shorten
// it, typing puts nothing in that would leave more than three characters, and the save checks
// and writes what the edit holds.
TEST_F(ConfigToolTest, LongLoginNameIsShownWholeAndEditedFromThere) {
    // As long as a line of the store holds it beside the key.
    const std::string longest(240, 'W');
    using Edit = void (*)(QLineEdit*);
    // A null pointer marks the rows without an edit; the loop tests for it before calling.
    const Edit untouched = nullptr;
    // The box starts with its cursor at the front, so `End` has to come first for the Backspace to
    // take the last character. Lambdas that capture nothing convert to the plain function pointer
    // that `Edit` is.
    const Edit endBackspace = [](QLineEdit* e) {
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Backspace);
    };
    const Edit homeDelete = [](QLineEdit* e) {
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_Delete);
    };
    // With `ABCD` both keys are refused, as the name is over three already. With `QW` the X fills
    // the third place and only the Y is refused.
    const Edit typeAtTheEnd = [](QLineEdit* e) {
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, "XY");
    };
    // Two off `ABCDE` leave `ABC`, which is full at three, so none of the three letters typed
    // afterwards goes in.
    const Edit shortenThenType = [](QLineEdit* e) {
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, "XYZ");
    };
    // Typing back what was taken off is typing all the same.
    const Edit typeBack = [](QLineEdit* e) {
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, "DE");
    };
    const Edit replaceWithXY = [](QLineEdit* e) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, "XY");
    };
    const Edit empty = [](QLineEdit* e) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
    };
    const Edit endBackspaceZ = [](QLineEdit* e) {
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, "Z");
    };
    // Selects `CDE` in `ABCDEFG`. Replacing it by Z would leave `ABZFG`, five characters, so the
    // key is refused as a whole and the selected text isn't removed either.
    const Edit middleReplaced = [](QLineEdit* e) {
        e->setSelection(2, 3);
        QTest::keyClicks(e, "Z");
    };
    // Selects `ABCDEF` in `ABCDEFG`. X makes `XG` and Y makes `XYG`, exactly three, so this
    // replacement goes through although the name was too long before it.
    const Edit frontReplaced = [](QLineEdit* e) {
        e->setSelection(0, 6);
        QTest::keyClicks(e, "XY");
    };
    // Qt's own undo brings back what the box held, and its redo what was undone; typing is
    // refused after either as before.
    static const Edit shortenAtBothEnds = [](QLineEdit* e) {
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_Delete);
    };
    // Starting from `ABCDEF`, the shared helper leaves `BCD`. One undo takes back the Delete but
    // not the Backspaces, giving `ABCD`, and Z finds no room. The helper is static because a
    // lambda that captured it could no longer become a function pointer.
    const Edit undoThenZ = [](QLineEdit* e) {
        shortenAtBothEnds(e);
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClicks(e, "Z");
    };
    // The redo brings `ABCD` back to `BCD`, which is full again, so the Z is refused here too,
    // this time at exactly three characters.
    const Edit undoRedoThenZ = [](QLineEdit* e) {
        shortenAtBothEnds(e);
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClicks(e, "Z");
    };
    // A paste puts in what fits.
    const Edit shortenThenPaste = [](QLineEdit* e) {
        QTest::keyClick(e, Qt::Key_End);
        // Three off `ABCDE` leave `AB` with one place free, so of `XYZ` just the X goes in.
        for (int i = 0; i < 3; ++i) QTest::keyClick(e, Qt::Key_Backspace);
        QGuiApplication::clipboard()->setText("XYZ");
        PasteByKeys(e);
    };
    struct Case {
        std::string file;
        Edit edit;
        const char* what;
        std::string held;   // by the edit after the edit
        const char* saved;  // nullptr: refused, the file stays as it was
    };
    // Length alone never causes a refusal: `ABCDEFG` and the 240 letters are saved as they stand.
    // The characters do: `ABC_z` came from the file untouched and is still refused, while `ABCD_`
    // becomes acceptable once its underscore is deleted. The pointer taken from `longest` stays
    // valid because that string outlives the table.
    const Case cases[] = {
        {"ABCDEFG", untouched, "untouched", "ABCDEFG", "ABCDEFG"},
        {longest, untouched, "untouched", longest, longest.c_str()},
        {"QWX", untouched, "untouched", "QWX", "QWX"},
        {"ABCD", endBackspace, "End, BackSpace", "ABC", "ABC"},
        {"ABCD", homeDelete, "Home, Delete", "BCD", "BCD"},
        {"ABCD", typeAtTheEnd, "typed at the end", "ABCD", "ABCD"},
        {"ABCDE", shortenThenType, "two off, three typed", "ABC", "ABC"},
        {"ABCD", endBackspaceZ, "End, BackSpace, Z", "ABC", "ABC"},
        {"ABCDE", typeBack, "two off, typed back", "ABC", "ABC"},
        {"ABCDEFG", middleReplaced, "CDE replaced by Z", "ABCDEFG", "ABCDEFG"},
        {"ABCDEFG", frontReplaced, "ABCDEF replaced by XY", "XYG", "XYG"},
        {"ABCDEF", undoThenZ, "two off, Delete undone, Z", "ABCD", "ABCD"},
        {"ABCDEF", undoRedoThenZ, "two off, Delete undone and redone, Z", "BCD", "BCD"},
        {"ABCDE", shortenThenPaste, "three off, XYZ pasted", "ABX", "ABX"},
        {"QW", typeAtTheEnd, "typed at the end", "QWX", "QWX"},
        {"ABCDEFG", replaceWithXY, "replaced", "XY", "XY"},
        {"ABCD", empty, "emptied", "", ""},
        {"QWX", typeAtTheEnd, "typed at the end", "QWX", "QWX"},
        {"ABC_z", untouched, "untouched", "ABC_z", nullptr},
        {"ABCD_", endBackspace, "End, BackSpace", "ABCD", "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " / " + c.what);
        messages.clear();
        const std::string before = "AUTOLOGIN=1\nDEFAULTLOGIN=" + c.file + "\nCOLOR=blue\n";
        TForm1& window = OpenWith(before);
        EXPECT_EQ(window.AutoLoginName->text().toStdString(), c.file) << "shown as the file has it";
        if (c.edit) c.edit(window.AutoLoginName);
        EXPECT_EQ(window.AutoLoginName->text().toStdString(), c.held);
        // Gives the save something besides the name to write. The file has no SOUND key, so
        // `SOUND=0` can only get there through a save that went through.
        Click(window.SoundOff);
        // Saving twice shows that the first save neither shortens nor alters the held name. For a
        // refused name it yields two identical messages, which the check after the loop counts.
        for (int save = 0; save < 2; ++save) {
            Click(window.SaveEnd);
            const std::string file = ReadFile();
            if (!c.saved) {
                EXPECT_EQ(file, before);
                continue;
            }
            EXPECT_NE(file.find("\nDEFAULTLOGIN=" + std::string(c.saved) + "\n"), std::string::npos) << file;
            EXPECT_NE(file.find("\nSOUND=0\n"), std::string::npos) << "the other settings are saved";
        }
        EXPECT_EQ(messages, c.saved ? std::vector<QString>{} : std::vector<QString>(2, kRefusedText));
    }
}

// A paste puts in what fits the three characters, whatever the file held: into a name of three
// the length limit cuts it, into a longer name it is cut as typing would stop. Its characters
// are taken as typed ones are (the save refuses those outside the alphabet), and the edits
// around it work as around typing.
TEST_F(ConfigToolTest, PasteIsCutToWhatFits) {
    // Clears the messages itself, so messages from opening the window don't count. A refused save
    // has to leave the file identical to `before`, while an accepted one is checked for the name's
    // line only, as other keys get added.
    const auto saveAndCheck = [this](TForm1& window, const std::string& before, const char* saved) {
        messages.clear();
        Click(window.SaveEnd);
        const std::string file = ReadFile();
        if (!saved) {
            EXPECT_EQ(messages, std::vector<QString>{kRefusedText});
            EXPECT_EQ(file, before);
            return;
        }
        EXPECT_TRUE(messages.empty());
        EXPECT_NE(file.find("\nDEFAULTLOGIN=" + std::string(saved) + "\n"), std::string::npos) << file;
    };
    // Goes through the box's own selection and key handling, as a user would, and so leaves an
    // edit that undo could take back.
    const auto emptyTheBox = [](QLineEdit* box) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
    };
    {
        SCOPED_TRACE("select all, delete, paste");
        struct Row {
            const char* paste;
            const char* held;
            const char* saved;  // nullptr: refused, the file stays as it was
        };
        // The cut comes first and the check at the save: `hijkl` goes in as `hij` and is then
        // refused. Spaces use up places, so `H J K` becomes `H J`. Full-width letters count as one
        // character each, not as their three UTF-8 bytes, so three of the four remain.
        const Row rows[] = {
            {"HIJKL", "HIJ", "HIJ"},         {"HIJ", "HIJ", "HIJ"},     {"HI", "HI", "HI"},
            {"(<)/,.", "(<)", "(<)"},        {"hijkl", "hij", nullptr}, {"H J K", "H J", nullptr},
            {"ＡＢＣＤ", "ＡＢＣ", nullptr},
        };
        // Names above, at and below three characters, an empty one and a very long one. Once the
        // box is emptied, each has to give the same result, so nothing of the loaded length may
        // linger.
        for (const std::string& name : {std::string("ABCDEFG"), std::string("QWX"), std::string("ABCD"),
                                        std::string("AB"), std::string(""), std::string(240, 'W')}) {
            for (const Row& row : rows) {
                SCOPED_TRACE(name.substr(0, 8) + " / " + row.paste);
                const std::string before = "SOUND=1\nDEFAULTLOGIN=" + name + "\n";
                TForm1& window = OpenWith(before);
                emptyTheBox(window.AutoLoginName);
                QGuiApplication::clipboard()->setText(QString::fromUtf8(row.paste));
                PasteByKeys(window.AutoLoginName);
                EXPECT_EQ(window.AutoLoginName->text(), QString::fromUtf8(row.held));
                saveAndCheck(window, before, row.saved);
            }
        }
    }
    using Edit = void (*)(QLineEdit*);
    // A function that does nothing rather than a null pointer, because the loop calls `before` and
    // `after` without testing them.
    const Edit none = [](QLineEdit*) {};
    const Edit toTheEnd = [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_End); };
    // Leaves `AB` of `ABCDEFG` and nothing of `ABCDE`. For `QWX` the two extra Backspaces meet an
    // empty box and do nothing.
    const Edit fiveOffTheEnd = [](QLineEdit* e) {
        QTest::keyClick(e, Qt::Key_End);
        for (int i = 0; i < 5; ++i) QTest::keyClick(e, Qt::Key_Backspace);
    };
    const Edit firstSelected = [](QLineEdit* e) { e->setSelection(0, 1); };
    const Edit firstFiveSelected = [](QLineEdit* e) { e->setSelection(0, 5); };
    // Takes `BCD` out of `ABCDE`, but just `WX` out of `QWX`, because the selection ends with the
    // text.
    const Edit middleSelected = [](QLineEdit* e) { e->setSelection(1, 3); };
    const Edit homeDelete = [](QLineEdit* e) {
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_Delete);
    };
    const Edit undo = [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier); };
    const Edit undoTwice = [](QLineEdit* e) {
        for (int i = 0; i < 2; ++i) QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    };
    const Edit typeK = [](QLineEdit* e) { QTest::keyClicks(e, "K"); };
    const Edit backspaceThenK = [](QLineEdit* e) {
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, "K");
    };
    struct Case {
        std::string file;
        Edit before;
        const char* what;
        void (*paste)(QLineEdit*);
        const char* text;
        Edit after;
        const char* held;
        const char* saved;  // nullptr: refused
    };
    // The room is three less what remains once the selection is gone. Over `ABCDE` in `ABCDEFG`,
    // `FG` remains, so one character goes in and gives `XFG`. Over A in `ABCD`, `BCD` remains and
    // nothing fits; the paste is then dropped entirely and the A stays. Over `WX` in `QWX`, Q
    // remains and two characters fit, giving `QXY`. In the rows with two undos the first takes
    // back the paste and the second restores all that the Backspaces removed.
    const Case cases[] = {
        {"ABCDEFG", none, "at the start", PasteByKeys, "XY", none, "ABCDEFG", "ABCDEFG"},
        {"ABCDEFG", toTheEnd, "at the end", PasteByKeys, "XY", none, "ABCDEFG", "ABCDEFG"},
        {"ABCDEFG", fiveOffTheEnd, "five off the end", PasteByKeys, "XYZ", none, "ABX", "ABX"},
        {"ABCDE", fiveOffTheEnd, "five off the end", PasteByKeys, "XYZ", none, "XYZ", "XYZ"},
        {"ABCDEFG", firstFiveSelected, "over ABCDE", PasteByKeys, "XYZ", none, "XFG", "XFG"},
        {"QWX", firstSelected, "over Q", PasteByKeys, "XYZ", none, "XWX", "XWX"},
        {"ABCD", firstSelected, "over A", PasteByKeys, "XYZ", none, "ABCD", "ABCD"},
        {"ABCDE", middleSelected, "over BCD", PasteByKeys, "XYZ", none, "AXE", "AXE"},
        {"QWX", middleSelected, "over WX", PasteByKeys, "XYZ", none, "QXY", "QXY"},
        {"ABCD", homeDelete, "after Home, Delete", PasteByKeys, "XYZ", none, "BCD", "BCD"},
        {"QW", toTheEnd, "at the end", PasteByKeys, "XYZ", none, "QWX", "QWX"},
        {"ABCDEFG", fiveOffTheEnd, "five off the end", PasteByShiftInsert, "XYZ", none, "ABX", "ABX"},
        {"ABCDEFG", fiveOffTheEnd, "five off the end", PasteByMenu, "XYZ", none, "ABX", "ABX"},
        {"QWX", fiveOffTheEnd, "emptied", PasteByMenu, "XYZW", none, "XYZ", "XYZ"},
        // Undo takes the paste back as one edit, and typing after it is held to three as ever.
        {"ABCDEFG", fiveOffTheEnd, "five off the end", PasteByKeys, "XYZ", undo, "AB", "AB"},
        {"ABCDEFG", fiveOffTheEnd, "five off the end", PasteByKeys, "XYZ", undoTwice, "ABCDEFG", "ABCDEFG"},
        {"ABCDEFG", fiveOffTheEnd, "five off the end", PasteByKeys, "XYZ", typeK, "ABX", "ABX"},
        {"ABCDEFG", fiveOffTheEnd, "five off the end", PasteByKeys, "XYZ", backspaceThenK, "ABK", "ABK"},
        {"QWX", fiveOffTheEnd, "emptied", PasteByKeys, "XYZW", undoTwice, "QWX", "QWX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " / " + c.what + " / " + c.text);
        const std::string before = "SOUND=1\nDEFAULTLOGIN=" + c.file + "\n";
        TForm1& window = OpenWith(before);
        c.before(window.AutoLoginName);
        // Filled after the first edit and right before the paste, so each row pastes its own text
        // and not what an earlier row left.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.text));
        c.paste(window.AutoLoginName);
        c.after(window.AutoLoginName);
        EXPECT_EQ(window.AutoLoginName->text(), QString::fromUtf8(c.held));
        saveAndCheck(window, before, c.saved);
    }
}

// The box shows a name from its first character, as a box holding only the first four does.
TEST_F(ConfigToolTest, LoginNameIsShownFromItsFirstCharacter) {
    for (const std::string& name : {std::string("ABCDEFG"), std::string("QWXYZ"), std::string(240, 'W')}) {
        SCOPED_TRACE(name.substr(0, 8));
        TForm1& window = OpenWith("AUTOLOGIN=1\nDEFAULTLOGIN=" + name + "\n");
        QLineEdit* box = window.AutoLoginName;
        ASSERT_EQ(box->text().toStdString(), name);
        // Renders another line edit with the same parent, size and font, so that a pixel
        // comparison is fair. It is destroyed when the lambda returns and is out of the window
        // again before the next picture is taken.
        const auto look = [box](const QString& text) {
            QLineEdit other(text, box->parentWidget());
            other.setGeometry(box->geometry());
            other.setFont(box->font());
            return other.grab().toImage();
        };
        const QImage shown = box->grab().toImage();
        const QImage start = look(QString::fromStdString(name.substr(0, 4)));
        const QImage blank = look("");
        ASSERT_EQ(shown.size(), start.size());
        // The columns the first four characters take, found where they differ from an empty box.
        int right = -1;
        // The comparison has to stop where the fourth character ends, because the real box goes on
        // with the fifth. The last column in which the two reference pictures differ marks that
        // edge.
        for (int x = 0; x < start.width(); ++x)
            for (int y = 0; y < start.height(); ++y)
                if (start.pixel(x, y) != blank.pixel(x, y)) right = std::max(right, x);
        // If the text drew nothing visible, the comparison below would run over no columns and
        // pass without having tested anything.
        ASSERT_GT(right, 0);
        int differing = 0;
        for (int x = 0; x <= right; ++x)
            for (int y = 0; y < shown.height(); ++y) differing += shown.pixel(x, y) != start.pixel(x, y);
        EXPECT_EQ(differing, 0) << "the box's start shows the name's first characters";
    }
}

// A request to end that comes while a box is open, or before a save, leaves the folder as it was.
TEST_F(ConfigToolTest, RequestToEndSavesNothing) {
    bool ending = false;
    ConfigDesktop desktop = Recorder();
    // Takes a copy before the callback is replaced. The new callback calls the old one through it,
    // so messages are still recorded; going through `desktop.message` instead would make it call
    // itself without end.
    const auto record = desktop.message;
    // The request comes while the box is open.
    desktop.message = [&](QWidget* parent, const QString& text) {
        // Records first and raises the flag afterwards, so the request exists from the moment the
        // box returns. Start-up then has to notice it before writing the defaults.
        record(parent, text);
        ending = true;
    };
    // Reads the flag by reference each time it is asked, so setting the local variable acts on a
    // window that is already open.
    desktop.ending = [&] { return ending; };
    {
        SCOPED_TRACE("start-up without a file");
        // The constructor does the whole start-up, message included, so there is nothing to click
        // before checking.
        TForm1 window(desktop);
        EXPECT_EQ(messages, std::vector<QString>{kMissingText});
        EXPECT_TRUE(FolderEntries().empty());
    }
    {
        SCOPED_TRACE("a save");
        const std::string file = "SOUND=1\nCOLOR=blue\n";
        WriteFile(file);
        // The block above left the flag set. It is cleared before this window is built, and set
        // again only just before the save.
        ending = false;
        TForm1 window(desktop);
        Click(window.SoundOff);
        ending = true;
        Click(window.SaveEnd);
        EXPECT_EQ(ReadFile(), file);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Config.inf"});
    }
    // The request comes once the save has begun, while its new file is written and flushed: it is
    // asked again before that file takes the old one's place, and the save ends without a word.
    struct Late {
        const char* what;
        std::string file;  // "": none
        std::function<void(TForm1&)> save;
    };
    const Late lates[] = {
        {"the start-up's defaults", "", [](TForm1&) {}},
        {"a save", "SOUND=1\nCOLOR=blue\n",
         [](TForm1& window) {
             Click(window.SoundOff);
             Click(window.SaveEnd);
         }},
    };
    for (const Late& c : lates) {
        SCOPED_TRACE(c.what);
        // Removing a file that isn't there is no error, so the first row needs no special case.
        std::filesystem::remove("Config.inf");
        if (!c.file.empty()) WriteFile(c.file);
        messages.clear();
        int asked = 0;
        ConfigDesktop late = Recorder();
        // The first question gets no and later ones yes. A save that has passed its first check
        // therefore goes on to write its new file, and learns of the request when it asks again.
        late.ending = [&] { return ++asked > 1; };
        TForm1 window(late);
        c.save(window);
        // One question alone would mean that nothing looked again after the writing began, and the
        // file checks below would not be testing the late request.
        EXPECT_GE(asked, 2);
        // Dropping the write at this point is not a failed write: the start-up row has the notice
        // about the missing file and no write error after it, and the save row has no message at
        // all.
        EXPECT_EQ(messages, c.file.empty() ? std::vector<QString>{kMissingText} : std::vector<QString>{});
        EXPECT_EQ(FolderEntries(),
                  c.file.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Config.inf"});
        if (!c.file.empty()) {
            EXPECT_EQ(ReadFile(), c.file);
        }
    }
}

// A settings file that is there but cannot be read is said to be so, and nothing is ever saved over
// it: the window holds the defaults, not the player's settings.
TEST_F(ConfigToolTest, UnreadableFileIsReportedAndNeverSavedOver) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // Each row makes a `Config.inf` that exists but can't be read as a settings file, so none may
    // be mistaken for a missing one and replaced by defaults. Opening a FIFO for reading normally
    // waits for a writer, so that row would hang rather than fail if start-up did the same.
    const Case cases[] = {
        {"a folder",
         [] {
             // The file inside becomes part of what `Describe` returns, so emptying or replacing
             // the folder would show up.
             std::filesystem::create_directory("Config.inf");
             std::ofstream("Config.inf/kept", std::ios::binary) << "SOUND=0\n";
         }},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("Config.inf", 0600), 0); }},
        {"a link to itself", [] { std::filesystem::create_symlink("Config.inf", "Config.inf"); }},
        // Reading the process's own memory from offset 0 fails with an I/O error.
        {"a read error", [] { std::filesystem::create_symlink("/proc/self/mem", "Config.inf"); }},
        {"no permission",
         [] {
             // The contents are written while the file is still accessible; after the `chmod` an
             // ordinary user could no longer do it.
             WriteFile("DIFFICULT=5\nDAMAGE=1234\nCOLOR=blue\n");
             chmod("Config.inf", 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The superuser reads a file whatever its permissions say.
        if (std::string(c.name) == "no permission" && geteuid() == 0) continue;
        messages.clear();
        form.reset();
        // Removes a folder along with its contents, and a link itself rather than its target,
        // which matters for the row that points into `/proc`.
        std::filesystem::remove_all("Config.inf");
        c.make();
        const std::string before = Describe("Config.inf");
        TForm1& window = Open();
        EXPECT_EQ(messages, std::vector<QString>{kUnreadableText});
        EXPECT_EQ(Selected(window.Difficult), "Easy") << "the defaults are shown";
        // Two real changes, so the save has something to write and can't pass merely because
        // nothing differed.
        Click(window.SoundOff);
        Click(window.Hard);
        Click(window.SaveEnd);
        // The list still holds the message from opening; the save has to add its own text and
        // nothing else.
        EXPECT_EQ(messages, (std::vector<QString>{kUnreadableText, kUnreadableSaveText}));
        EXPECT_EQ(Describe("Config.inf"), before);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Config.inf"}) << "no temporary file either";
        std::filesystem::remove_all("Config.inf");
    }
}

TEST_F(ConfigToolTest, AutoLoginSwitchesTheName) {
    TForm1& window = OpenWith("AUTOLOGIN=0\n");
    EXPECT_TRUE(window.AutoLoginName->isEnabled()) << "starts as the form has it";
    // Off, on, off again: the name has to follow in both directions, and the second switch-off
    // shows that the first was no one-time effect.
    for (auto [button, enabled] : {std::pair{window.AutoLoginOff, false}, std::pair{window.AutoLoginOn, true},
                                   std::pair{window.AutoLoginOff, false}}) {
        Click(button);
        EXPECT_EQ(window.AutoLoginName->isEnabled(), enabled) << button->objectName().toStdString();
    }
    TForm1& on = OpenWith("AUTOLOGIN=1\n");
    EXPECT_TRUE(on.AutoLoginName->isEnabled());
    Click(on.AutoLoginOff);
    EXPECT_FALSE(on.AutoLoginName->isEnabled());
}

TEST_F(ConfigToolTest, HelpTextFollowsTheMouse) {
    TForm1& window = OpenShown();
    // A spot on the window itself that no control covers; the end of the test confirms that it
    // gives index -1.
    const QPoint background(92, 140);
    // Must differ from any index the window can report, and -1 is already taken for no help.
    const int kUnchanged = -2;
    struct Case {
        QWidget* control;
        int help;  // kUnchanged: the memo keeps what it showed
    };
    // An option button in the first groups shows its group's text, but those in `MidiPreload` and
    // `GroupBox2`, the image and the memo itself leave the help as it was. Index 7 belongs to
    // `SaveEnd`, the starting point of each row, and no row expects 3.
    const Case cases[] = {
        {window.Difficult, 0},
        {window.VeryEasy, 0},
        {window.Easy, 0},
        {window.Normal, 0},
        {window.Hard, 0},
        {window.VeryHard, 0},
        {window.BGM, 1},
        {window.BgmOff, 1},
        {window.BgmMidi, 1},
        {window.BgmWave, 1},
        {window.Sound, 2},
        {window.SoundOff, 2},
        {window.SoundOn, 2},
        {window.AutoLogin, 4},
        {window.AutoLoginOff, 4},
        {window.AutoLoginOn, 4},
        {window.GroupBox1, 5},
        {window.AutoLoginName, 5},
        {window.MidiPreload, 6},
        {window.MIDIPreloadOff, kUnchanged},
        {window.MIDIPreloadOn, kUnchanged},
        {window.GroupBox2, 8},
        {window.WindowMode, kUnchanged},
        {window.FullScreenMode, kUnchanged},
        {window.Image1, kUnchanged},
        {window.Message, kUnchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        // Each row starts from the same state: out to the background, then onto `SaveEnd`, which
        // sets 7. A control that changes nothing is then recognised by the 7 staying, whatever the
        // row before it showed.
        QTest::mouseMove(&window, background);
        QTest::mouseMove(window.SaveEnd);
        ASSERT_EQ(window.helpIndex, 7);
        // A group box is met on its own frame, a control in its middle.
        QGroupBox* group = qobject_cast<QGroupBox*>(c.control);
        // The middle of a group box may lie on one of its option buttons, which would test the
        // button instead. Three pixels in from the lower right corner the mouse is on the box
        // itself; a group of 100 by 50 would be met at (97, 47).
        QPoint point = group ? QPoint(group->width() - 3, group->height() - 3) : c.control->rect().center();
        QTest::mouseMove(c.control, point);
        int expected = c.help == kUnchanged ? 7 : c.help;
        EXPECT_EQ(window.helpIndex, expected);
        EXPECT_EQ(window.Message->toPlainText(), QString::fromUtf8(TForm1::kHelpTexts[expected]));
    }
    QTest::mouseMove(&window, background);
    EXPECT_EQ(window.helpIndex, -1);
    EXPECT_TRUE(window.Message->toPlainText().isEmpty());

    // The name's help also shows while the name is disabled.
    Click(window.AutoLoginOff);
    ASSERT_FALSE(window.AutoLoginName->isEnabled());
    // Sets the index to 7 first, so the 5 below has to come from the disabled name and can't be
    // left over.
    QTest::mouseMove(window.SaveEnd);
    QTest::mouseMove(window.AutoLoginName);
    EXPECT_EQ(window.helpIndex, 5);
}

// Sweeping the whole window meets every text but the one no control shows.
TEST_F(ConfigToolTest, SweepMeetsEveryHelpTextButVram) {
    // At 404 by 214 pixels a step of four makes 101 columns and 54 rows, fine enough to meet the
    // narrow strips of group frame between the controls.
    TForm1& window = OpenShown();
    std::set<int> seen;
    for (int y = 1; y < window.height(); y += 4) {
        for (int x = 1; x < window.width(); x += 4) {
            QTest::mouseMove(&window, QPoint(x, y));
            seen.insert(window.helpIndex);
        }
    }
    // Index 3 is the one that is absent; -1 comes from the bare background.
    EXPECT_EQ(seen, (std::set<int>{-1, 0, 1, 2, 4, 5, 6, 7, 8}));
}

TEST_F(ConfigToolTest, CaptionsFitTheirControls) {
    TForm1& window = OpenShown();
    for (QRadioButton* option : window.findChildren<QRadioButton*>()) {
        SCOPED_TRACE(option->objectName().toStdString());
        // The style works out its rectangles from this option object, so it has to carry the
        // button's state, font and caption before it is asked.
        QStyleOptionButton look;
        look.initFrom(option);
        look.text = option->text();
        // The part left for the caption beside the round indicator. Measuring against the full
        // width of the button would let a clipped caption pass.
        QRect contents = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &look, option);
        EXPECT_LE(option->fontMetrics().horizontalAdvance(option->text()), contents.width());
        EXPECT_LE(option->fontMetrics().height(), option->height());
        // The button stays inside its group's frame.
        EXPECT_LE(option->geometry().right(), option->parentWidget()->width() - 2);
    }
    for (QGroupBox* group : window.findChildren<QGroupBox*>()) {
        SCOPED_TRACE(group->objectName().toStdString());
        QStyleOptionGroupBox look;
        look.initFrom(group);
        look.text = group->title();
        // Names the parts the style should lay out; the title's place depends on the frame being
        // among them.
        look.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        QRect label =
            group->style()->subControlRect(QStyle::CC_GroupBox, &look, QStyle::SC_GroupBoxLabel, group);
        EXPECT_TRUE(group->rect().contains(label)) << label.x() << "," << label.width();
        EXPECT_GE(label.width(), group->fontMetrics().horizontalAdvance(group->title()));
    }
    // The margin is counted once on each side of the caption, hence twice in the sum below.
    const int margin = window.style()->pixelMetric(QStyle::PM_ButtonMargin);
    EXPECT_LE(window.SaveEnd->fontMetrics().horizontalAdvance(window.SaveEnd->text()) + 2 * margin,
              window.SaveEnd->width());
    // Every help line fits the memo without wrapping, and every text's lines fit its height.
    QFontMetrics metrics(window.Message->font());
    for (const char* text : TForm1::kHelpTexts) {
        // The texts carry their own line breaks. Each line is held against the width by itself,
        // and the height check relies on that: a wrapped line would take up more rows than the
        // split counts.
        const QStringList lines = QString::fromUtf8(text).split('\n');
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), window.Message->viewport()->width())
                << line.toStdString();
        }
        EXPECT_LE(metrics.lineSpacing() * lines.size(), window.Message->viewport()->height()) << text;
    }
}

}  // namespace

namespace {

// Tab stops at each group of option buttons once, in the window's order, then at the name, the
// save button and the memo, and comes round again.
TEST_F(ConfigToolTest, TabWalksTheControlsInOrder) {
    TForm1& window = OpenShown();
    // Qt reports no focus widget while none of its windows is active, and the first round of the
    // loop would then fail.
    window.activateWindow();
    window.VeryEasy->setFocus();
    std::vector<std::string> walked;
    // Nine stops and a tenth to show that the walk comes back to the start.
    for (int i = 0; i < 10; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // An option button stands for its group, whichever of its buttons has the focus. A group
        // that took more than one Tab would appear twice in the list.
        QWidget* stop = qobject_cast<QRadioButton*>(focus) ? focus->parentWidget() : focus;
        walked.push_back(stop->objectName().toStdString());
        // Sent to the widget that has the focus, so the memo gets it as well; it has to pass the
        // focus on rather than take the Tab as text.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(walked,
              (std::vector<std::string>{"Difficult", "BGM", "Sound", "AutoLogin", "MidiPreload", "GroupBox2",
                                        "AutoLoginName", "SaveEnd", "Message", "Difficult"}));
}

}  // namespace
