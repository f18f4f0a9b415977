#pragma once
// Small files for the settings suites, each in a folder of its own.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_files.h"

inline std::filesystem::path SettingsTempDir() {
    return vumi_test::ProcessTempFolder("vumi_settings");
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
