/*
 * Each override turns its call into one RecordedDraw instead of queuing it, so a test can ask
 * afterwards what was drawn and how. It passes Add the raw arguments in call order and the same
 * values sorted by meaning, which lets one check read a pattern or a priority from calls of
 * different entry points. The records pile up in calls, in the order drawn, and Of and WithPattern
 * copy matching ones out. Nothing here empties the list at a new frame, so counts for one frame
 * need a Clear before it.
 */
#pragma once
// A display list that records what is queued, for checking what an object draws in a frame.
// Entries it does not record go to the real list behind it.
#include <string>
#include <vector>

#include "game/services/draw.h"

// Add fills this struct by position, so the order of the fields is part of the contract. An entry
// without a rop keeps -1, one without scales keeps 256 for both.
struct RecordedDraw {
    std::string op;
    std::vector<int32_t> args;  // in the entry point's order
    // The same arguments by meaning; the depth of the depth and perspective entries is the
    // priority, a circle's radius its pattern and its pen its rop, a text's font its pattern.
    int32_t x = 0, y = 0, pattern = -1, rop = -1, priority = 0, angle = 0, scaleX = 256, scaleY = 256;
    std::string text;

    // Goes through at(), so an index past the last argument throws instead of reading outside the
    // vector.
    int32_t operator[](size_t i) const { return args.at(i); }
};

class RecordingDraw : public VumiDraw {
public:
    RecordingDraw() : VumiDraw(2048, nullptr) {}

    void Put(int32_t x, int32_t y, int32_t p, int32_t q) override {
        Add("Put", {x, y, p, q}, x, y, p, -1, q);
    }
    void PutRop(int32_t x, int32_t y, int32_t p, int32_t r, int32_t q) override {
        Add("PutRop", {x, y, p, r, q}, x, y, p, r, q);
    }
    void PutCentered(int32_t x, int32_t y, int32_t p, int32_t q) override {
        Add("PutCentered", {x, y, p, q}, x, y, p, -1, q);
    }
    void PutCenteredRop(int32_t x, int32_t y, int32_t p, int32_t r, int32_t q) override {
        Add("PutCenteredRop", {x, y, p, r, q}, x, y, p, r, q);
    }
    void PutCenteredScaled(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t p, int32_t q) override {
        // The 0 is the angle, which has to be passed to reach the scale parameters behind it.
        Add("PutCenteredScaled", {x, y, sx, sy, p, q}, x, y, p, -1, q, 0, sx, sy);
    }
    void PutCenteredScaledRop(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t p, int32_t r,
                              int32_t q) override {
        Add("PutCenteredScaledRop", {x, y, sx, sy, p, r, q}, x, y, p, r, q, 0, sx, sy);
    }
    void PutRotateDepth(int32_t x, int32_t y, int32_t p, int32_t a, int32_t z) override {
        Add("PutRotateDepth", {x, y, p, a, z}, x, y, p, -1, z, a);
    }
    void PutRotateDepthRop(int32_t x, int32_t y, int32_t p, int32_t r, int32_t a, int32_t z) override {
        // The entry point takes the angle before the depth, but Add takes the priority before the
        // angle, so a and z change places. Both are int32_t, so the compiler would accept them the
        // wrong way round.
        Add("PutRotateDepthRop", {x, y, p, r, a, z}, x, y, p, r, z, a);
    }
    void PutPerspective(int32_t x, int32_t y, int32_t p, int32_t d) override {
        Add("PutPerspective", {x, y, p, d}, x, y, p, -1, d);
    }
    void PutPerspectiveRop(int32_t x, int32_t y, int32_t p, int32_t r, int32_t d) override {
        Add("PutPerspectiveRop", {x, y, p, r, d}, x, y, p, r, d);
    }
    void PutPerspectiveScaled(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t p, int32_t d) override {
        Add("PutPerspectiveScaled", {x, y, sx, sy, p, d}, x, y, p, -1, d, 0, sx, sy);
    }
    void PutPerspectiveScaledRop(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t p, int32_t r,
                                 int32_t d) override {
        Add("PutPerspectiveScaledRop", {x, y, sx, sy, p, r, d}, x, y, p, r, d, 0, sx, sy);
    }
    void PutRotatePerspective(int32_t x, int32_t y, int32_t p, int32_t a, int32_t z) override {
        Add("PutRotatePerspective", {x, y, p, a, z}, x, y, p, -1, z, a);
    }
    void PutRotatePerspectiveRop(int32_t x, int32_t y, int32_t p, int32_t r, int32_t a, int32_t z) override {
        Add("PutRotatePerspectiveRop", {x, y, p, r, a, z}, x, y, p, r, z, a);
    }
    void PutRaster(int32_t x, int32_t y, int32_t p, int32_t q, int32_t table) override {
        // The table has no field of its own and is found only as args[4].
        Add("PutRaster", {x, y, p, q, table}, x, y, p, -1, q);
    }
    void PutRasterRop(int32_t x, int32_t y, int32_t p, int32_t r, int32_t q, int32_t table) override {
        Add("PutRasterRop", {x, y, p, r, q, table}, x, y, p, r, q);
    }
    void PutWaveV(int32_t x, int32_t y, int32_t p, int32_t period, int32_t phase, int32_t q) override {
        Add("PutWaveV", {x, y, p, period, phase, q}, x, y, p, -1, q);
    }
    void PutWaveVRop(int32_t x, int32_t y, int32_t p, int32_t period, int32_t phase, int32_t r,
                     int32_t q) override {
        Add("PutWaveVRop", {x, y, p, period, phase, r, q}, x, y, p, r, q);
    }
    void PutWaveHCenteredRop(int32_t x, int32_t y, int32_t p, int32_t period, int32_t amplitude,
                             int32_t phase, int32_t r, int32_t q) override {
        // The real entry point queues nothing for a period of 0; so does the record.
        if (period == 0) return;
        // Period, amplitude and phase are kept only in args, at 3, 4 and 5.
        Add("PutWaveHCenteredRop", {x, y, p, period, amplitude, phase, r, q}, x, y, p, r, q);
    }
    void DrawStringRop(int32_t x, int32_t y, const char* text, int32_t rop, int32_t pr,
                       int32_t font) override {
        Add("DrawStringRop", {x, y, rop, pr, font}, x, y, font, rop, pr);
        // Add leaves the text empty, so it is set on the record just appended. The string is
        // copied, so the caller's buffer may change later; text must not be null.
        calls.back().text = text;
    }
    void DrawCircle(int32_t x, int32_t y, int32_t radius, int32_t pen, int32_t red, int32_t green,
                    int32_t blue, int32_t pr) override {
        // The colour is kept only in args, at 4 to 6.
        Add("DrawCircle", {x, y, radius, pen, red, green, blue, pr}, x, y, radius, pen, pr);
    }

    // Commands of one operation, or drawing one pattern.
    std::vector<RecordedDraw> Of(const std::string& op) const {
        // The result holds copies, so it stays valid after further draws or a Clear. An operation
        // that was not drawn gives an empty vector.
        std::vector<RecordedDraw> out;
        for (const auto& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    std::vector<RecordedDraw> WithPattern(int32_t pattern) const {
        std::vector<RecordedDraw> out;
        // Circles and texts are left out because their pattern field holds a radius or a font: a
        // circle of radius 1387 would otherwise count as a draw of pattern 1387.
        for (const auto& c : calls)
            if (c.op != "DrawCircle" && c.op != "DrawStringRop" && c.pattern == pattern) out.push_back(c);
        return out;
    }
    void Clear() { calls.clear(); }

    std::vector<RecordedDraw> calls;

private:
    void Add(const char* op, std::vector<int32_t> args, int32_t x, int32_t y, int32_t pattern, int32_t rop,
             int32_t priority, int32_t angle = 0, int32_t sx = 256, int32_t sy = 256) {
        calls.push_back({op, std::move(args), x, y, pattern, rop, priority, angle, sx, sy, ""});
    }
};
