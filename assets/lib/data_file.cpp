/*
 * Puts a block of bytes at a path through plat::ReplaceFile, after checking that what stands there
 * may be replaced. Success is an empty string; a refusal or failure comes back as a sentence
 * naming the path, and nothing is thrown for it.
 */
#include "assets/lib/data_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

const char* KindOf(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::fifo:
            return "a FIFO";
        case fs::file_type::socket:
            return "a socket";
        case fs::file_type::block:
        case fs::file_type::character:
            return "a device";
        default:
            return "something that is not a file";
    }
}

}  // namespace

std::string WriteDataFile(const std::string& path, const void* data, size_t size) {
    std::error_code failed;
    // Looks at the link itself, so a link to a folder counts as a link and may be replaced.
    const fs::file_type found = fs::symlink_status(path, failed).type();
    // A missing name is the normal first write, so that error alone passes.
    if (failed && failed != std::errc::no_such_file_or_directory)
        return "cannot look at " + path + ": " + failed.message();
    if (found != fs::file_type::not_found && found != fs::file_type::regular &&
        found != fs::file_type::symlink)
        return path + " is " + KindOf(found) + ", not a file; left as it is";
    // Not flushed (data_file.h says what a power loss leaves): a flush of each would cost time.
    if (plat::ReplaceFile(path, data, size, {}, plat::Flush::No) == plat::ReplaceResult::Replaced) return {};
    return "cannot write " + path + ": " + std::strerror(errno);
}
