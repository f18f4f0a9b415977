// vumi-run's input file: what is taken as a file of keys, what is refused, and how a refused line is
// shown.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_files.h"
#include "tools/run_options.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// True when the message is one line a terminal shows as it is: printable ASCII only.
bool Printable(const std::string& message) {
    for (const char c : message)
        if (c < 0x20 || c > 0x7E) return false;
    return !message.empty();
}

std::vector<std::string> Events(const std::vector<FrameKey>& keys) {
    std::vector<std::string> events;
    for (const FrameKey& k : keys)
        events.push_back(std::to_string(k.frame) + " " + k.key + (k.down ? " down" : " up"));
    return events;
}

// Lines as editors write them are taken as before: tabs between the fields, a CR before each line
// end, a last line without its end.
TEST(RunInput, LinesAsEditorsWriteThemAreTaken) {
    const std::string text = "# keys\r\n3\tZ down\r\n\t5  z\tup \r\n\r\n10 pad 17\t# up and Z\r\n12 X down\r";
    std::vector<FrameKey> keys;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, &keys, &error)) << error;
    EXPECT_EQ(Events(keys),
              (std::vector<std::string>{"3 Z down", "5 z up", "10 Up down", "10 Z down", "12 X down"}));
}

// A control byte in a line refuses it, showing the line's bytes escaped; so does every other message
// that shows a piece of a line.
TEST(RunInput, ARefusedLineIsShownEscaped) {
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        // A NUL used to end the key's name, so the line played as "100 Down down".
        {std::string("100 Down\0garbage down\n", 22),
         "line 1: a control byte (\\x00) in \"100 Down\\x00garbage down\""},
        {"3 Z down\n\x1b[2J5 Z up\n", "line 2: a control byte (\\x1b) in \"\\x1b[2J5 Z up\""},
        {"3 Z down # \x07\n", "line 1: a control byte (\\x07) in \"3 Z down # \\x07\""},
        {"3 Z\rdown\n", "line 1: a control byte (\\x0d) in \"3 Z\\x0ddown\""},
        {"3 Z down\r5 Z up\r", "line 1: a control byte (\\x0d) in \"3 Z down\\x0d5 Z up\""},
        {"3 Z\vdown\n", "line 1: a control byte (\\x0b)"},
        {"3 Z\fdown\n", "line 1: a control byte (\\x0c)"},
        {"3 Z down\x7f\n", "line 1: a control byte (\\x7f)"},
        {"3 \xc2\x9b"
         "31m down\n",
         "line 1: no key is called \"\\xc2\\x9b31m\""},
        {"3 a\\b down\n", "line 1: no key is called \"a\\\\b\""},
        {"3 Z \xff\n", "line 1: a key goes \"down\" or \"up\", not \"\\xff\""},
        {"\xe2\x80\xae"
         "3 Z down\n",
         "line 1: the frame is a decimal number from 1 to 80000000, not \"\\xe2\\x80\\xae3\""},
        {"3 pad \xef\xbc\x91\n",
         "line 1: a pad word is a decimal number from 0 to 127, not \"\\xef\\xbc\\x91\""},
        // A long piece is cut after 60 bytes.
        {"3 " + std::string(100, 'k') + " down\n",
         "line 1: no key is called \"" + std::string(60, 'k') + "...\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<FrameKey> keys;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, &keys, &error));
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
        EXPECT_TRUE(Printable(error)) << error;
    }
}

// Only a regular file of at most kRunLargestInput bytes is read, and anything else is refused at
// once with a line that says why; /dev/zero used to be read until memory ran out.
TEST(RunInput, OnlyARegularFileOfSensibleSizeIsRead) {
    const vumi_test::TempFolder folder("vumi-run-input");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    // The bound itself is taken, a byte more is not.
    const std::string line = "3 Z down\n";
    std::string largest(kRunLargestInput - line.size(), ' ');
    largest[largest.size() - 1] = '\n';
    Write(folder / "largest", largest + line);
    Write(folder / "larger", largest + line + " ");
    Write(folder / "keys", line);
    struct Case {
        fs::path path;
        const char* says;  // nullptr: taken, with the one key
    };
    const Case cases[] = {
        {folder / "keys", nullptr},
        {folder / "largest", nullptr},
        {folder / "larger", "larger than 2 MiB, more than any input"},
        {folder / "folder", "a folder, not a file of keys"},
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {folder / "missing", "cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<FrameKey> keys;
        std::string error;
        EXPECT_EQ(ReadInputScript(c.path.string(), &keys, &error), c.says == nullptr) << error;
        if (c.says) {
            EXPECT_EQ(error, c.says);
        } else {
            EXPECT_EQ(Events(keys), std::vector<std::string>{"3 Z down"});
        }
    }
}

// The runner refuses such an input with one line before anything runs (a folder used to play a run
// with no keys, and exit 0).
TEST(RunInput, TheRunnerRefusesABadInputBeforeItPlays) {
    const vumi_test::TempFolder folder("vumi-run-input");
    ASSERT_FALSE(folder.Path().empty());
    fs::create_directory(folder / "keys");
    Write(folder / "nul.txt", std::string("100 Down\0garbage down\n", 22));
    struct Case {
        const char* input;
        const char* says;
    };
    const Case cases[] = {
        {"keys", "vumi-run: keys: a folder, not a file of keys\n"},
        {"/dev/zero", "vumi-run: /dev/zero: not a regular file\n"},
        {"nul.txt", "vumi-run: nul.txt: line 1: a control byte (\\x00) in \"100 Down\\x00garbage down\"\n"},
        // The path as given, its control bytes escaped.
        {"k\x1b]0;x\a\\eys", "vumi-run: k\\x1b]0;x\\x07\\\\eys: cannot be read: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const fs::path errors = folder / "stderr.txt";
        const std::string command = "cd '" + folder.Path().string() +
                                    "' && timeout -s KILL 30 '" VUMI_RUN_PATH "' --frames 40 --input '" +
                                    c.input + "' 2>'" + errors.string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[256];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(vumi_test::ReadFile(errors), c.says);
        EXPECT_FALSE(fs::exists(folder / "Config.inf")) << "the game did not start";
    }
}

}  // namespace
