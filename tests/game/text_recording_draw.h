#pragma once
// A recording display list that also keeps the texts queued through the string entry points
// (whole texts, in place of their glyphs).
#include <string>
#include <vector>

#include "tests/enemies/recording_draw.h"

struct RecordedText {
    std::string text;
    int32_t x, y, rop, priority, font;
};

class TextRecordingDraw : public RecordingDraw {
public:
    void DrawString(int32_t x, int32_t y, const char* text, int32_t priority, int32_t font) override {
        texts.push_back({text, x, y, -1, priority, font});
    }
    void DrawStringRop(int32_t x, int32_t y, const char* text, int32_t rop, int32_t priority,
                       int32_t font) override {
        texts.push_back({text, x, y, rop, priority, font});
    }
    void ClearAll() {
        Clear();
        texts.clear();
    }
    // The texts drawn at one place.
    std::vector<RecordedText> TextsAt(int32_t x, int32_t y) const {
        std::vector<RecordedText> out;
        for (const RecordedText& t : texts)
            if (t.x == x && t.y == y) out.push_back(t);
        return out;
    }

    std::vector<RecordedText> texts;
};
