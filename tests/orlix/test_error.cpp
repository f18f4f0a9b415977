#include <gtest/gtest.h>

#include <string>

#include "orlix/error.h"
#include "platform/debug.h"
#include "platform/message_box.h"

namespace {

const std::string kRequest = "\n(上記をアプリケーションの作者に正確にお伝えください)";

struct ErrorCase {
    int code;
    const char* context;
    std::string expected;
};

TEST(OrlixError, TextsSuffixesAndDebugOutput) {
    const ErrorCase cases[] = {
        {-1, "title.DAR", "title.DAR: ﾘｿｰｽが見つかりません" + kRequest},
        {-2, "PatEntryDARFile", "PatEntryDARFile: 登録パターンが多すぎます" + kRequest},
        {-3, "CreateRop", "CreateRop: メモリ不足です"},
        {-4, "rop/a.rop", "rop/a.rop: ファイルのオープンに失敗しました"},
        {-5, "DeleteRop", "DeleteRop: ROPがCreateRopされていません" + kRequest},
        {-6, "RopFromTbl", "RopFromTbl: ハンドルが無効です" + kRequest},
        {-7, "PatEntryDAR...",
         "PatEntryDAR...: DARが未知のバージョンです。新しいOrlixを入手してください" + kRequest},
        {-8, "OrlixEnd", "OrlixEnd: OrlixInitされていないORLIX構造体が渡されました" + kRequest},
        {-9, "x", "x: error" + kRequest},
        {-1000, "", ": error" + kRequest},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.code);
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
    for (int code : {0, 1, 7, 100000}) OrlixError(code, "anything");
    EXPECT_TRUE(plat::MessageBoxLog().empty());
    EXPECT_TRUE(plat::DebugOutput().empty());
    EXPECT_EQ(OrlixErrorText(0, "x"), "");
}

TEST(OrlixError, LongContextIsKeptWhole) {
    // A path far longer than any fixed message buffer must neither overrun nor be cut.
    std::string context(5000, 'p');
    std::string text = OrlixErrorText(-4, context.c_str());
    EXPECT_EQ(text, context + ": ファイルのオープンに失敗しました");
    EXPECT_EQ(OrlixErrorText(-3, nullptr), ": メモリ不足です");
}

}  // namespace
