/*
 * Builds one message from a negative code and a context, then shows it. OrlixErrorText does the
 * table lookup and can be used without a box; OrlixError adds the display.
 */
#include "orlix/error.h"

#include "platform/debug.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

const char* const kRequest = "\n(上記をアプリケーションの作者に正確にお伝えください)";

struct ErrorText {
    int32_t code;
    const char* text;
    bool request;
};

// Searched by code, so the order is free. The flag adds the line asking the user to pass the
// message on to the application's author.
const ErrorText kErrorTexts[] = {
    {kOrlixResourceMissing, "ﾘｿｰｽが見つかりません", true},
    {kOrlixTooManyPatterns, "登録パターンが多すぎます", true},
    {kOrlixOutOfMemory, "メモリ不足です", false},
    {kOrlixOpenFailed, "ファイルのオープンに失敗しました", false},
    {kOrlixRopNotCreated, "ROPがCreateRopされていません", true},
    {kOrlixBadHandle, "ハンドルが無効です", true},
    {kOrlixUnknownDarVersion, "DARが未知のバージョンです。新しいOrlixを入手してください", true},
    {kOrlixNotInitialised, "OrlixInitされていないORLIX構造体が渡されました", true},
};

}  // namespace

std::string OrlixErrorText(int32_t code, const char* context) {
    if (code >= 0) return {};
    // Used for codes not in the table: -9 with context "Load" gives "Load: error" followed by the
    // request line.
    const char* text = "error";
    bool request = true;
    for (const ErrorText& e : kErrorTexts) {
        if (e.code == code) {
            text = e.text;
            request = e.request;
            break;
        }
    }
    // Built as a string: a long context (a file path) must never overrun a fixed buffer.
    std::string message = context ? context : "";
    message += ": ";
    message += text;
    if (request) message += kRequest;
    return message;
}

void OrlixError(int32_t code, const char* context) {
    if (code >= 0) return;
    std::string message = OrlixErrorText(code, context);
    // The debug text is written only after the box call returns.
    plat::MessageBox(plat::GetActiveWindow(), message.c_str(), "Orlix Error", plat::kMbIconHand);
    plat::OutputDebugString(message.c_str());
    plat::OutputDebugString("\n");
}
