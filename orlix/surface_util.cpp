#include "orlix/surface_util.h"

#include <cstring>
#include <new>

#include "orlix/error.h"
#include "orlix/orlix.h"

namespace {
uint32_t g_maskRed = 0, g_maskGreen = 0, g_maskBlue = 0;
}  // namespace

ConvTable* ConvTableCreate() {
    auto* t = new (std::nothrow) ConvTable;
    if (!t) return nullptr;
    t->refCount = 1;
    t->valid = 0;
    return t;
}

void ConvTableAddRef(ConvTable* table) {
    if (table) ++table->refCount;
}

void ConvTableRelease(ConvTable* table) {
    if (!table) return;
    if (--table->refCount < 1) delete table;
}

MaskShiftResult MaskShift(uint32_t mask) {
    if (mask == 0) return {};
    int low = 0;
    while (!(mask & (1u << low))) ++low;
    int n = 0;
    while (low + n < 32 && (mask & (1u << (low + n)))) ++n;
    if (n <= 8) return {low, 8 - n};
    return {low + n - 1 - 7, 0};
}
