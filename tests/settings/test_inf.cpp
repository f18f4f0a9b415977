/*
 * Drives VumiInf, a table of name and value items grouped in numbered sections, through parsing,
 * reading, writing, lookup and its size limits. Table-driven cases feed it a line or a file's
 * text, then compare the items it holds, its counters, its error text and the bytes it writes
 * back. State carries over inside one VumiInf: a read leaves the last section stored as the
 * current one, and later lookups and updates work from there. So the loops over cases build a
 * fresh object per case, and the tests that touch files work in a folder from SettingsTempDir.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "settings/inf.h"
#include "tests/settings/settings_files.h"

namespace {

// An item copied out of the table, with its section as an index. The defaulted comparison lets
// whole vectors be checked with one EXPECT_EQ, order included.
struct Item {
    int section;
    std::string name;
    std::string value;
    bool operator==(const Item&) const = default;
};

// Copies just the first itemCount entries, so whatever lies past the count in the table never
// enters a comparison.
std::vector<Item> Items(const VumiInf& inf) {
    std::vector<Item> items;
    for (int i = 0; i < inf.itemCount; ++i) {
        items.push_back({inf.items[i].section, inf.items[i].name, inf.items[i].value});
    }
    return items;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Item's namespace;
// without it a failed comparison would not print the fields readably.
void PrintTo(const Item& item, std::ostream* os) {
    *os << "{" << item.section << ", \"" << item.name << "\", \"" << item.value << "\"}";
}

TEST(VumiInfParseLine, ClassifiesLines) {
    struct Case {
        const char* line;
        int result;
        std::vector<Item> items;
        // Counts section 0, which exists before any header is read: a line that opens no section
        // leaves 1, and "[S]" makes it 2.
        int sections;
    };
    // The split is at the first '=' and trims nothing, so "a=b=c" gives "a" and "b=c", and
    // "DIFFICULT = 2" keeps both spaces. An '=' outranks a leading ';': ";x=1" becomes an item,
    // while "; comment" reports stored yet adds none. A header or comment mark counts only in the
    // first column, so " [S]=1" is an item too.
    const Case cases[] = {
        {"DIFFICULT=2\n", kInfLineStored, {{0, "DIFFICULT", "2"}}, 1},
        {"DIFFICULT = 2\n", kInfLineStored, {{0, "DIFFICULT ", " 2"}}, 1},
        {"a=b=c\n", kInfLineStored, {{0, "a", "b=c"}}, 1},
        {"=x\n", kInfLineStored, {{0, "", "x"}}, 1},
        {";x=1\n", kInfLineStored, {{0, ";x", "1"}}, 1},
        {"last=line", kInfLineStored, {{0, "last", "line"}}, 1},
        {"[S]\n", kInfLineStored, {}, 2},
        {"[S\n", kInfLineIgnored, {}, 1},
        {" [S]=1\n", kInfLineStored, {{0, " [S]", "1"}}, 1},
        {"\n", kInfLineIgnored, {}, 1},
        {"; comment\n", kInfLineStored, {}, 1},
        {"plain text\n", kInfLineUnknown, {}, 1},
        {"   \n", kInfLineUnknown, {}, 1},
        {" ;comment\n", kInfLineUnknown, {}, 1},
        {"", kInfLineUnknown, {}, 1},
    };
    for (const Case& c : cases) {
        VumiInf inf;
        EXPECT_EQ(inf.ParseLine(c.line), c.result) << c.line;
        EXPECT_EQ(Items(inf), c.items) << c.line;
        EXPECT_EQ(inf.sectionCount, c.sections) << c.line;
    }
    VumiInf inf;
    EXPECT_EQ(inf.ParseLine(nullptr), kInfLineUnknown);
}

// The same file text read and written back: what the table holds, the error entry, the bytes.
TEST(VumiInfReadWrite, FilesRoundTrip) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Item> items;
        // Index of the last section opened by the read; 0 when the text has no header.
        int currentSection;
        std::string error;  // empty: no parse error
        std::string written;
    };
    const std::string longValue(252, 'v');
    // A CR is dropped only directly before an LF. A header seen twice opens a second section
    // instead of joining the first, which is why C lands in section 3 and the written file repeats
    // [X]. An empty section keeps its header.
    const Case cases[] = {
        {"plain",
         "DIFFICULT=2\nSOUND=1\n",
         {{0, "DIFFICULT", "2"}, {0, "SOUND", "1"}},
         0,
         "",
         "DIFFICULT=2\nSOUND=1\n"},
        {"no final line end", "A=1\nB=2", {{0, "A", "1"}, {0, "B", "2"}}, 0, "", "A=1\nB=2\n"},
        {"comments and blank lines dropped", "; head\n\nA=1\n;tail\n", {{0, "A", "1"}}, 0, "", "A=1\n"},
        {"CR LF lines", "A=1\r\n[S]\r\nB=2\r\n", {{0, "A", "1"}, {1, "B", "2"}}, 1, "", "A=1\n[S]\nB=2\n"},
        {"lone CR kept", "A=x\ry\n", {{0, "A", "x\ry"}}, 0, "", "A=x\ry\n"},
        {"CR at end of file kept", "A=1\r", {{0, "A", "1\r"}}, 0, "", "A=1\r\n"},
        {"unrecognised line keeps the rest",
         "A=1\ngarbage\nB=2\n",
         {{0, "A", "1"}, {0, "B", "2"}},
         0,
         "ファイル[@]を解析出来ません。。2行目:garbage\n",
         "A=1\nB=2\n"},
        {"first unrecognised line is the one named",
         "x\nA=1\ny\n",
         {{0, "A", "1"}},
         0,
         "ファイル[@]を解析出来ません。。1行目:x\n",
         "A=1\n"},
        {"CR LF unrecognised line",
         "A=1\r\nbad\r\n",
         {{0, "A", "1"}},
         0,
         "ファイル[@]を解析出来ません。。2行目:bad\n",
         "A=1\n"},
        {"sections in first-read order",
         "[X]\nA=1\n[Y]\nB=2\n[X]\nC=3\n[Empty]\n",
         {{1, "A", "1"}, {2, "B", "2"}, {3, "C", "3"}},
         4,
         "",
         "[X]\nA=1\n[Y]\nB=2\n[X]\nC=3\n[Empty]\n"},
        {"duplicate names kept", "A=1\nA=2\n", {{0, "A", "1"}, {0, "A", "2"}}, 0, "", "A=1\nA=2\n"},
        // 254 characters a piece: the rest of a long line is a line of its own.
        {"long line read in pieces",
         "L=" + longValue + "tail\nB=2\n",
         {{0, "L", longValue}, {0, "B", "2"}},
         0,
         "ファイル[@]を解析出来ません。。2行目:tail\n",
         "L=" + longValue + "\nB=2\n"},
        {"long line whose rest holds '='",
         "L=" + longValue + "k=v\n",
         {{0, "L", longValue}, {0, "k", "v"}},
         0,
         "",
         "L=" + longValue + "\nk=v\n"},
    };
    for (const Case& c : cases) {
        auto dir = SettingsTempDir();
        auto in = dir / "in.inf";
        auto out = dir / "out.inf";
        WriteBytes(in, c.text);
        VumiInf inf;
        // Read succeeds even when a line was not recognised; errorText is then the only sign of
        // it.
        ASSERT_TRUE(inf.Read(in.c_str())) << c.name;
        EXPECT_EQ(Items(inf), c.items) << c.name;
        EXPECT_EQ(inf.currentSection, c.currentSection) << c.name;
        std::string error = c.error;
        // '@' stands for the input path, known only once the folder is made. The match needs a
        // folder path short enough for the whole message to fit in 255 bytes.
        if (auto at = error.find('@'); at != std::string::npos) error.replace(at, 1, in.string());
        EXPECT_EQ(std::string(inf.errorText), error) << c.name;
        ASSERT_TRUE(inf.Write(out.c_str())) << c.name;
        EXPECT_EQ(vumi_test::ReadFile(out), c.written) << c.name;
    }
}

// Line ends are not remembered: a file read with CR LF is written back with LF alone.
TEST(VumiInfReadWrite, CrLfAndLfFilesReadTheSame) {
    auto dir = SettingsTempDir();
    WriteBytes(dir / "lf.inf", "[Game]\nDIFFICULT=3\nDEFAULTLOGIN=ABC\n");
    WriteBytes(dir / "crlf.inf", "[Game]\r\nDIFFICULT=3\r\nDEFAULTLOGIN=ABC\r\n");
    VumiInf lf, crlf;
    ASSERT_TRUE(lf.Read((dir / "lf.inf").c_str()));
    ASSERT_TRUE(crlf.Read((dir / "crlf.inf").c_str()));
    EXPECT_EQ(Items(lf), Items(crlf));
    ASSERT_TRUE(crlf.Write((dir / "out.inf").c_str()));
    EXPECT_EQ(vumi_test::ReadFile(dir / "out.inf"), "[Game]\nDIFFICULT=3\nDEFAULTLOGIN=ABC\n");
}

TEST(VumiInfReadWrite, FailuresAreReportedInErrorText) {
    auto dir = SettingsTempDir();
    VumiInf inf;
    auto missing = dir / "missing.inf";
    EXPECT_FALSE(inf.Read(missing.c_str()));
    EXPECT_EQ(std::string(inf.errorText), "ファイル[" + missing.string() + "]が開けません。");

    // The parent folder does not exist, and Write is expected to fail, not to create it.
    auto unwritable = dir / "no_such_folder" / "out.inf";
    EXPECT_FALSE(inf.Write(unwritable.c_str()));
    EXPECT_EQ(std::string(inf.errorText), "ファイル[" + unwritable.string() + "]が開けません。");

    // A path too long for the error buffer shortens the message, never overruns it.
    std::string longPath = (dir / std::string(240, 'p')).string() + "/x";
    // The fixed text takes 35 bytes in UTF-8 and the folder name 240, so the message passes 255
    // bytes however short the temporary path is.
    EXPECT_FALSE(inf.Read(longPath.c_str()));
    EXPECT_EQ(std::strlen(inf.errorText), 255u);
}

TEST(VumiInfReadWrite, AFileThatIsThereButCannotBeReadIsMarked) {
    auto dir = SettingsTempDir();
    WriteBytes(dir / "plain.inf", "A=1\n");
    WriteBytes(dir / "locked.inf", "A=1\n");
    chmod((dir / "locked.inf").c_str(), 0);
    std::filesystem::create_directory(dir / "folder.inf");
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test;
    // Read has to turn it down without waiting.
    ASSERT_EQ(mkfifo((dir / "fifo.inf").c_str(), 0600), 0);
    // A link to itself: following it fails, though the name is there, so it counts as unreadable
    // and not as missing.
    std::filesystem::create_symlink(dir / "loop.inf", dir / "loop.inf");
    struct Case {
        const char* name;
        bool read;
        bool unreadable;
    };
    // The superuser reads a file whatever its permissions say.
    const bool locked = geteuid() != 0;
    const Case cases[] = {
        {"plain.inf", true, false}, {"missing.inf", false, false}, {"folder.inf", false, true},
        {"fifo.inf", false, true},  {"loop.inf", false, true},     {"locked.inf", !locked, locked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VumiInf inf;
        // Starts as the opposite of what is expected, so the case passes only if Read sets the
        // flag both ways, including clearing it for a missing file.
        inf.fileUnreadable = !c.unreadable;
        EXPECT_EQ(inf.Read((dir / c.name).c_str()), c.read);
        EXPECT_EQ(inf.fileUnreadable, c.unreadable);
    }
    std::filesystem::remove_all(dir);
}

TEST(VumiInfReadWrite, WriteReplacesTheFileAndLeavesNoTemporary) {
    auto dir = SettingsTempDir();
    auto path = dir / "Config.inf";
    // Longer than the new content, so bytes left over from the old file would show up in the
    // comparison.
    WriteBytes(path, "OLD=1\nOLDER=2\n");
    VumiInf inf;
    inf.SetString("NEW", "3");
    ASSERT_TRUE(inf.Write(path.c_str()));
    EXPECT_EQ(vumi_test::ReadFile(path), "NEW=3\n");
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
}

TEST(VumiInfGet, IntegersAndStrings) {
    struct Case {
        const char* value;
        bool ok;
        int result;
    };
    // An empty value or a bare sign reads as 0 and succeeds; a space, a second sign or a CR makes
    // it fail. For the wrapped case, 99999999999 - 23 * 4294967296 = 1215752191.
    const Case cases[] = {
        {"-12", true, -12},
        {"+7", true, 7},
        {"", true, 0},
        {"-", true, 0},
        {"+", true, 0},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", true, INT_MIN},      // wraps as 32-bit arithmetic
        {"4294967297", true, 1},            // 2^32 + 1
        {"99999999999", true, 1215752191},  // 99999999999 mod 2^32
        {"0x10", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"--1", false, 0},
        {"1\r", false, 0},
    };
    for (const Case& c : cases) {
        VumiInf inf;
        inf.SetString("N", c.value);
        // A marker value: a failed GetInt must leave the caller's variable as it was, so callers
        // can put a default there first.
        int out = 4321;
        EXPECT_EQ(inf.GetInt(&out, "N"), c.ok) << c.value;
        EXPECT_EQ(out, c.ok ? c.result : 4321) << c.value;
        if (!c.ok) {
            EXPECT_STREQ(inf.errorText, "アイテム[N]は数字以外の文字が使用されています。");
        }
    }

    VumiInf inf;
    int out = 5;
    char text[256] = "untouched";
    EXPECT_FALSE(inf.GetInt(&out, "MISSING"));
    EXPECT_EQ(out, 5);
    EXPECT_FALSE(inf.GetString(text, "MISSING"));
    EXPECT_STREQ(text, "untouched");
    EXPECT_STREQ(inf.errorText, "アイテム[MISSING]が読み込めませんでした。");
}

// After the read the current section is [S], index 1, so A gives 1. With section 0 current A gives
// 0 and B is not found: there is no fallback to another section.
TEST(VumiInfGet, LooksOnlyInTheCurrentSection) {
    auto dir = SettingsTempDir();
    WriteBytes(dir / "a.inf", "A=0\n[S]\nA=1\nB=2\n");
    VumiInf inf;
    ASSERT_TRUE(inf.Read((dir / "a.inf").c_str()));
    int value = -1;
    ASSERT_TRUE(inf.GetInt(&value, "A"));
    EXPECT_EQ(value, 1);
    inf.currentSection = 0;
    ASSERT_TRUE(inf.GetInt(&value, "A"));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(inf.GetInt(&value, "B"));
}

// Unlike lookups, updates search beyond the current section. They return true when the name
// existed and false when it was not found. A keeps its place in the table while its section
// changes, so it is written under [S] ahead of B.
TEST(VumiInfSet, UpdatesMoveItemsToTheCurrentSection) {
    auto dir = SettingsTempDir();
    WriteBytes(dir / "a.inf", "A=0\nC=9\n[S]\nB=2\n");
    VumiInf inf;
    ASSERT_TRUE(inf.Read((dir / "a.inf").c_str()));
    EXPECT_TRUE(inf.SetString("A", "moved"));  // found in section 0, moves to section 1 in its place
    EXPECT_FALSE(inf.SetInt("D", -5));         // appended
    ASSERT_TRUE(inf.Write((dir / "b.inf").c_str()));
    EXPECT_EQ(vumi_test::ReadFile(dir / "b.inf"), "C=9\n[S]\nA=moved\nB=2\nD=-5\n");
}

TEST(VumiInfLimits, ItemsAndSectionsBeyondTheTableAreIgnored) {
    auto dir = SettingsTempDir();
    std::string text, expected;
    // The 200 items here and 150 sections below must stay above the table's limits, or nothing is
    // dropped and the count checks fail.
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        const std::string line = "K" + n + "=" + n + "\n";
        text += line;
        if (i < VumiInf::kMaxItems) expected += line;
    }
    WriteBytes(dir / "items.inf", text);
    VumiInf inf;
    ASSERT_TRUE(inf.Read((dir / "items.inf").c_str()));
    EXPECT_EQ(inf.itemCount, VumiInf::kMaxItems);
    // Items past the limit are dropped silently: the read succeeds and leaves no error text.
    EXPECT_EQ(inf.errorText[0], '\0');
    // False here means no room, the same result as for a name newly appended, so the item count is
    // what tells them apart.
    EXPECT_FALSE(inf.SetString("ONE_TOO_MANY", "x"));
    EXPECT_EQ(inf.itemCount, VumiInf::kMaxItems);
    ASSERT_TRUE(inf.Write((dir / "out.inf").c_str()));
    EXPECT_EQ(vumi_test::ReadFile(dir / "out.inf"), expected);

    // 127 sections fit beside section 0; the rest are dropped with their items.
    text.clear();
    expected.clear();
    for (int i = 1; i <= 150; ++i) {
        std::string lines = "[S" + std::to_string(i) + "]\nK" + std::to_string(i) + "=1\n";
        text += lines;
        // Section 0 takes one of the places, so headers 1 to kMaxSections - 1 are kept.
        if (i < VumiInf::kMaxSections) expected += lines;
    }
    WriteBytes(dir / "sections.inf", text);
    VumiInf sections;
    ASSERT_TRUE(sections.Read((dir / "sections.inf").c_str()));
    EXPECT_EQ(sections.sectionCount, VumiInf::kMaxSections);
    // One item per kept section: those after a dropped header are not added to the last section
    // that fitted.
    EXPECT_EQ(sections.itemCount, VumiInf::kMaxSections - 1);
    EXPECT_EQ(sections.currentSection, VumiInf::kMaxSections - 1);
    ASSERT_TRUE(sections.Write((dir / "out2.inf").c_str()));
    EXPECT_EQ(vumi_test::ReadFile(dir / "out2.inf"), expected);
}

// Name and value are cut separately, each from 300 to 255 characters. This is the limit for text
// set directly; a line read from a file is already split at 254.
TEST(VumiInfLimits, LongTextIsCutTo255Characters) {
    VumiInf inf;
    std::string name(300, 'n'), value(300, 'v');
    inf.SetString(name.c_str(), value.c_str());
    EXPECT_EQ(std::string(inf.items[0].name), name.substr(0, 255));
    EXPECT_EQ(std::string(inf.items[0].value), value.substr(0, 255));
}

}  // namespace
