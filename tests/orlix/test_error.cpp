/*
 * Checks the text built for each error code and where it goes: OrlixErrorText composes it, and
 * OrlixError sends it to a message box and to the debug output. Negative codes report and the
 * others stay silent. Both outputs are global logs, so they are cleared before each measurement.
 */
#include <gtest/gtest.h>

#include <string>

#include "orlix/error.h"
#include "platform/debug.h"
#include "platform/message_box.h"

namespace {

// Follows most texts; in the table below only out of memory and a failed open come without it.
const std::string kRequest = "\n(上記をアプリケーションの作者に正確にお伝えください)";

struct ErrorCase {
    int code;
    const char* context;
    std::string expected;
};

TEST(OrlixError, TextsSuffixesAndDebugOutput) {
    const ErrorCase cases[] = {
        {kOrlixResourceMissing, "title.DAR", "title.DAR: ﾘｿｰｽが見つかりません" + kRequest},
        {kOrlixTooManyPatterns, "PatEntryDARFile", "PatEntryDARFile: 登録パターンが多すぎます" + kRequest},
        {kOrlixOutOfMemory, "CreateRop", "CreateRop: メモリ不足です"},
        {kOrlixOpenFailed, "rop/a.rop", "rop/a.rop: ファイルのオープンに失敗しました"},
        {kOrlixRopNotCreated, "DeleteRop", "DeleteRop: ROPがCreateRopされていません" + kRequest},
        {kOrlixBadHandle, "RopFromTbl", "RopFromTbl: ハンドルが無効です" + kRequest},
        {kOrlixUnknownDarVersion, "PatEntryDAR...",
         "PatEntryDAR...: DARが未知のバージョンです。新しいOrlixを入手してください" + kRequest},
        {kOrlixNotInitialised, "OrlixEnd",
         "OrlixEnd: OrlixInitされていないORLIX構造体が渡されました" + kRequest},
        {-9, "x", "x: error" + kRequest},  // codes without a text of their own
        {-1000, "", ": error" + kRequest},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared for every code, so that exactly one box can be demanded each time and entry 0
        // belongs to this code.
        plat::ClearMessageBoxLog();
        plat::ClearDebugOutput();
        OrlixError(c.code, c.context);
        ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
        EXPECT_EQ(plat::MessageBoxLog()[0].text, c.expected);
        EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Orlix Error");
        EXPECT_EQ(plat::MessageBoxLog()[0].flags, plat::kMbIconHand);
        // The same text, then a line break of its own.
        EXPECT_EQ(plat::DebugOutput(), c.expected + "\n");
    }
}

TEST(OrlixError, CodesOfZeroAndAboveReportNothing) {
    plat::ClearMessageBoxLog();
    plat::ClearDebugOutput();
    // Both the border value 0 and large positive codes must stay silent.
    for (int code : {0, 1, 7, 100000}) OrlixError(code, "anything");
    EXPECT_TRUE(plat::MessageBoxLog().empty());
    EXPECT_TRUE(plat::DebugOutput().empty());
    EXPECT_EQ(OrlixErrorText(0, "x"), "");
}

TEST(OrlixError, LongContextIsKeptWhole) {
    // A path far longer than any fixed message buffer must neither overrun nor be cut.
    std::string context(5000, 'p');
    std::string text = OrlixErrorText(kOrlixOpenFailed, context.c_str());
    EXPECT_EQ(text, context + ": ファイルのオープンに失敗しました");
    // A null context counts as an empty one: the text starts at the colon.
    EXPECT_EQ(OrlixErrorText(kOrlixOutOfMemory, nullptr), ": メモリ不足です");
}

}  // namespace
