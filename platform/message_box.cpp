#include "platform/message_box.h"

#include <cstdio>

#include "platform/backend.h"
#include "platform/sdl/sdl_video.h"
#include "platform/window_internal.h"

namespace plat {

namespace {
std::vector<MessageBoxRecord>& Log() {
    static std::vector<MessageBoxRecord> log;
    return log;
}
}  // namespace

int MessageBox(Hwnd owner, const char* text, const char* caption, uint32_t flags) {
    Log().push_back({text ? text : "", caption ? caption : "", flags, owner});
    if (IsHeadless()) return (flags & 0xF) == kMbYesNo ? kIdYes : kIdOk;
    return sdl::ShowMessageBox(LookUp(owner), text ? text : "", caption ? caption : "", flags);
}

const std::vector<MessageBoxRecord>& MessageBoxLog() {
    return Log();
}
void ClearMessageBoxLog() {
    Log().clear();
}

}  // namespace plat
