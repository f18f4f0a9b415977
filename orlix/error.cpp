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

const ErrorText kErrorTexts[] = {
    {-1, "ﾘｿｰｽが見つかりません", true},
    {-2, "登録パターンが多すぎます", true},
    {-3, "メモリ不足です", false},
    {-4, "ファイルのオープンに失敗しました", false},
    {-5, "ROPがCreateRopされていません", true},
    {-6, "ハンドルが無効です", true},
    {-7, "DARが未知のバージョンです。新しいOrlixを入手してください", true},
    {-8, "OrlixInitされていないORLIX構造体が渡されました", true},
};

}  // namespace

std::string OrlixErrorText(int32_t code, const char* context) {
    if (code >= 0) return {};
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
    plat::MessageBox(plat::GetActiveWindow(), message.c_str(), "Orlix Error", plat::kMbIconHand);
    plat::OutputDebugString(message.c_str());
    plat::OutputDebugString("\n");
}
