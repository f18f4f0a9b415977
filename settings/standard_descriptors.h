#pragma once
// For the settings program, which reaches the file layer only through the settings store.
#include "platform/files.h"

// plat::OpenStandardDescriptors: called first in main.
inline void OpenStandardDescriptors() {
    plat::OpenStandardDescriptors();
}
