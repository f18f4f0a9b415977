/*
 * Records each message box and then passes it to the back end, whose answer is returned. Both
 * entry points meet in Show, one with an owner window and the other with a process to stand over.
 */
#include "platform/message_box.h"

#include <cstdio>

#include "platform/backend_ops.h"
#include "platform/window_internal.h"

namespace plat {

namespace {
std::vector<MessageBoxRecord>& Log() {
    // Built on first use, so a box shown while other globals are still being set up finds it
    // ready.
    static std::vector<MessageBoxRecord> log;
    return log;
}
}  // namespace

namespace {
int Show(Hwnd owner, int over, const char* text, const char* caption, uint32_t flags) {
    // The latest boxes are enough for whoever reads the record; a long run keeps it small.
    if (Log().size() == kMessageBoxesKept) Log().erase(Log().begin());
    // Null texts become empty ones, as a std::string cannot be made from a null pointer.
    Log().push_back({text ? text : "", caption ? caption : "", flags, owner, over});
    return Video().showMessageBox(LookUp(owner), over, text ? text : "", caption ? caption : "", flags);
}
}  // namespace

int MessageBox(Hwnd owner, const char* text, const char* caption, uint32_t flags) {
    return Show(owner, 0, text, caption, flags);
}

int MessageBoxOver(int over, const char* text, const char* caption, uint32_t flags) {
    return Show(nullptr, over, text, caption, flags);
}

const std::vector<MessageBoxRecord>& MessageBoxLog() {
    return Log();
}
void ClearMessageBoxLog() {
    Log().clear();
}

}  // namespace plat
