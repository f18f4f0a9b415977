#pragma once
// A text file of "name=value" lines, optionally grouped under "[section]" lines, held as a
// table of items. The store never shows a message: it keeps the text of its last failure.
#include <cstdint>
#include <functional>
#include <string>

struct VumiInfItem {
    int32_t section;
    char name[256];
    char value[256];
};

// What VumiInf::ParseLine made of a line.
enum InfLine : int {
    kInfLineUnknown = -1,  // not recognised
    kInfLineStored = 0,    // an item or a section was stored, or a comment was passed over
    kInfLineIgnored = 1,   // recognised but left out (a broken section line, a full table, an empty line)
};

class VumiInf {
public:
    static constexpr int kMaxItems = 128;
    static constexpr int kMaxSections = 128;
    static constexpr int kTextSize = 256;

    VumiInf();
    ~VumiInf();
    VumiInf(const VumiInf&) = delete;
    VumiInf& operator=(const VumiInf&) = delete;

    virtual bool Read(const char* path);
    virtual bool Write(const char* path);
    // The file Write makes of the store.
    std::string Text() const;

    void Clear();
    // An InfLine.
    int ParseLine(const char* line);

    bool GetString(char* out, const char* name);
    bool GetInt(int* out, const char* name);
    // True when an item of that name existed (it now holds the value), false when one was added.
    bool SetString(const char* name, const char* value);
    bool SetInt(const char* name, int value);

    const VumiInfItem& Item(int index) const { return items[index]; }

    VumiInfItem* items;
    int itemCount;
    int sectionCount;
    int currentSection;
    char errorText[kTextSize];
    char sectionNames[kMaxSections][kTextSize];
    // The last Read found the file but could not read it (no permission, an I/O error, a folder
    // or a FIFO in its place): whoever writes the store back must not replace it with defaults.
    bool fileUnreadable = false;
    // Asked by Write just before the new file takes the old one's place: true leaves the old file
    // as it was (or none at all) and the write fails.
    std::function<bool()> abandonWrite;

private:
    VumiInfItem* FindInCurrentSection(const char* name);
    // Set once a section line beyond the table's limit was met: its items are dropped with it.
    bool droppingSection = false;
};
