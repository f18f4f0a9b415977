/*
 * Turns a settings file into a flat table of items and back. Read opens the file, empties the
 * table and hands each line to ParseLine, which files items under the section last stored; Text
 * groups them by section again and Write puts that text in the file's place. Lookups see just the
 * current section, while SetString searches the whole table. Failures reach the caller as a false
 * result with a message in errorText, built by FormatError.
 */
#include "settings/inf.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace {

// What failed, as the entry of its text in kErrorTexts.
enum InfError : int {
    kInfCannotOpen = 1,
    kInfCannotRead = 2,
    kInfCannotWrite = 3,
    kInfCannotParse = 4,
    kInfItemMissing = 5,
    kInfNotANumber = 6,
    kInfValueTooLong = 7,  // no operation reports it: longer values are cut
};

// Indexed by InfError, so the order must match the enum; entry 0 is a filler, since the codes
// start at 1.
const char* const kErrorTexts[] = {
    "",
    "ファイル[%s]が開けません。",
    "ファイル[%s]が読み込めません。",
    "ファイル[%s]に書き込めません。",
    "ファイル[%s]を解析出来ません。。%s行目:%s",
    "アイテム[%s]が読み込めませんでした。",
    "アイテム[%s]は数字以外の文字が使用されています。",
    "指定されたアイテムのデータ長が255文字を超えました。",
};

// Copies at most size - 1 bytes and always terminates.
void CopyText(char* out, size_t size, const char* text, size_t length) {
    // The size must be at least 1, because size - 1 would wrap at zero.
    if (length > size - 1) length = size - 1;
    std::memcpy(out, text, length);
    out[length] = '\0';
}

// One line as text-mode reading on the other system gives it: at most limit - 1 bytes, up to
// and including a line end, with CR LF read as a single line end.
bool ReadLine(FILE* file, char* buffer, int limit) {
    int length = 0;
    // With Read's limit of 255 a call stores at most 254 bytes; a longer line comes out in pieces,
    // one per call.
    while (length < limit - 1) {
        int c = std::fgetc(file);
        if (c == EOF) break;
        if (c == '\r') {
            int next = std::fgetc(file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                // A lone CR stays in the line as an ordinary byte, and the byte after it goes back
                // for the next round.
                std::ungetc(next, file);
            }
        }
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[length] = '\0';
    return length > 0;
}

// The error texts are cut to the store's buffer: a long path or line only shortens the message.
void FormatError(char (&out)[VumiInf::kTextSize], InfError entry, const char* a, const char* b = "",
                 const char* c = "") {
    std::string text = kErrorTexts[entry];
    std::string result;
    const char* args[] = {a, b, c};
    int next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Arguments fill the %s marks from left to right. They go straight to the result and are
        // not scanned, so a %s inside a path stays as text.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && next < 3) {
            result += args[next++];
            ++i;
        } else {
            result += text[i];
        }
    }
    CopyText(out, sizeof out, result.data(), result.size());
}

}  // namespace

VumiInf::VumiInf() : items(new VumiInfItem[kMaxItems]), currentSection(0) {
    errorText[0] = '\0';
    std::memset(sectionNames, 0, sizeof sectionNames);
    Clear();
}

VumiInf::~VumiInf() {
    delete[] items;
}

// Section 0 is the unnamed one for items before any section line, so the count starts at 1 and
// named sections begin at index 1.
void VumiInf::Clear() {
    std::memset(items, 0, sizeof(VumiInfItem) * kMaxItems);
    itemCount = 0;
    sectionCount = 1;
    droppingSection = false;
}

int VumiInf::ParseLine(const char* line) {
    if (!line) return kInfLineUnknown;
    if (line[0] == '[') {
        const char* close = std::strchr(line, ']');
        if (!close) return kInfLineIgnored;
        if (sectionCount >= kMaxSections) {
            // Stays set until Clear, so items after the limit are left out instead of landing in
            // the last stored section.
            droppingSection = true;
            return kInfLineIgnored;
        }
        CopyText(sectionNames[sectionCount], kTextSize, line + 1, static_cast<size_t>(close - (line + 1)));
        currentSection = sectionCount++;
        return kInfLineStored;
    }
    // The first equals sign splits the line: "a=b=c" gives the name "a" and the value "b=c". This
    // test comes before the one for ';', so ";x=1" is kept as an item named ";x".
    if (const char* equals = std::strchr(line, '=')) {
        if (droppingSection || itemCount >= kMaxItems) return kInfLineIgnored;
        VumiInfItem& item = items[itemCount++];
        item.section = currentSection;
        CopyText(item.name, kTextSize, line, static_cast<size_t>(equals - line));
        const char* value = equals + 1;
        CopyText(item.value, kTextSize, value, std::strcspn(value, "\n"));
        return kInfLineStored;
    }
    if (line[0] == '\n') return kInfLineIgnored;
    if (line[0] == ';') return kInfLineStored;
    return kInfLineUnknown;
}

bool VumiInf::Read(const char* path) {
    FILE* file = plat::OpenRegularFile(path);
    // Only a file that is not there at all is no settings; anything else is kept from the writer.
    fileUnreadable = !file && errno != ENOENT && errno != ENOTDIR;
    if (!file) {
        FormatError(errorText, kInfCannotOpen, path);
        return false;
    }
    // Emptied only once the file is open, so a failed open leaves the table as it was.
    Clear();
    char line[256];
    bool reported = false;
    for (int number = 1; ReadLine(file, line, 255); ++number) {
        if (ParseLine(line) != kInfLineUnknown || reported) continue;
        // The rest of the file is still read, so the file written back keeps what follows.
        std::string lineNumber = std::to_string(number);
        FormatError(errorText, kInfCannotParse, path, lineNumber.c_str(), line);
        reported = true;
    }
    // Asked before fclose, which ends the stream; ReadLine gives the same false for an error as
    // for the end of the file.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        fileUnreadable = true;
        FormatError(errorText, kInfCannotRead, path);
        return false;
    }
    return true;
}

// Items keep their table order within a section, and a section without items still gets its
// header. Blank lines and comments without an equals sign were not stored, so they do not come
// back.
std::string VumiInf::Text() const {
    std::string text;
    for (int s = 0; s < sectionCount; ++s) {
        if (s > 0) text += std::string("[") + sectionNames[s] + "]\n";
        for (int i = 0; i < itemCount; ++i) {
            if (items[i].section != s) continue;
            text += std::string(items[i].name) + "=" + items[i].value + "\n";
        }
    }
    return text;
}

bool VumiInf::Write(const char* path) {
    const std::string text = Text();
    // Replaced through a temporary file, so a failed write never loses the settings.
    switch (plat::ReplaceFile(path, text.data(), text.size(), abandonWrite)) {
        case plat::ReplaceResult::Replaced:
            return true;
        case plat::ReplaceResult::NotCreated:
            FormatError(errorText, kInfCannotOpen, path);
            return false;
        case plat::ReplaceResult::NotWritten:
            break;
    }
    FormatError(errorText, kInfCannotWrite, path);
    return false;
}

// Among items of the same name in the section, the first one wins.
VumiInfItem* VumiInf::FindInCurrentSection(const char* name) {
    for (int i = 0; i < itemCount; ++i) {
        if (items[i].section == currentSection && std::strcmp(items[i].name, name) == 0) return &items[i];
    }
    return nullptr;
}

bool VumiInf::GetString(char* out, const char* name) {
    VumiInfItem* item = FindInCurrentSection(name);
    if (!item) {
        FormatError(errorText, kInfItemMissing, name);
        return false;
    }
    // Copies up to 256 bytes with the terminator, so the caller's buffer must have room for
    // kTextSize.
    std::memcpy(out, item->value, std::strlen(item->value) + 1);
    return true;
}

bool VumiInf::GetInt(int* out, const char* name) {
    VumiInfItem* item = FindInCurrentSection(name);
    if (!item) {
        FormatError(errorText, kInfItemMissing, name);
        return false;
    }
    const char* p = item->value;
    bool negative = false;
    // A sign is optional, and an empty value or a sign alone reads as 0. On failure *out is
    // untouched.
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    // Unsigned, so a long number wraps as 32-bit arithmetic does instead of overflowing.
    uint32_t value = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') {
            FormatError(errorText, kInfNotANumber, name);
            return false;
        }
        // Wraps modulo 2^32: "4294967297" gives 1.
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    }
    if (negative) value = 0u - value;
    *out = static_cast<int>(value);
    return true;
}

// A match in another section is moved to the current one, not duplicated. A full table can still
// change its items but takes no new one.
bool VumiInf::SetString(const char* name, const char* value) {
    for (int i = 0; i < itemCount; ++i) {
        if (std::strcmp(items[i].name, name) == 0) {
            CopyText(items[i].value, kTextSize, value, std::strlen(value));
            items[i].section = currentSection;
            return true;
        }
    }
    if (itemCount >= kMaxItems) return false;
    VumiInfItem& item = items[itemCount++];
    item.section = currentSection;
    CopyText(item.name, kTextSize, name, std::strlen(name));
    CopyText(item.value, kTextSize, value, std::strlen(value));
    return false;
}

bool VumiInf::SetInt(const char* name, int value) {
    // Enough for the longest 32-bit value, "-2147483648", with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return SetString(name, text);
}
