/*
 * Manages shared tables with a plain integer count, so calls on one table must not overlap between
 * threads.
 */
#include "orlix/conv_table.h"

#include <new>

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
