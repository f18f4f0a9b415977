/*
 * Turns calls on a display list into data a test can inspect: the overridden entry points pass
 * their name and arguments to one private helper, which appends them to a single public vector in
 * call order. That vector is the only state added here, and it grows over as many frames as the
 * object runs, so a test that wants one frame's commands empties it first. The two filters return
 * copies in queue order, and looking up by pattern depends on a rule that derives the pattern's
 * position from the operation's name.
 */
#pragma once
// A display list that records what is queued, for checking what an object draws in a frame.
#include <string>
#include <vector>

#include "game/draw.h"

// One queued command. The same index means different things in different operations: r is at 3 in
// PutRop but at 5 in PutCenteredScaledRop and PutWaveVRop.
struct RecordedDraw {
    std::string op;
    std::vector<int32_t> args;  // in the entry point's order

    // at() throws for an index past the operation's last argument, so a wrong index fails the test
    // instead of reading stray memory.
    int32_t operator[](size_t i) const { return args.at(i); }
};

class RecordingDraw : public VumiDraw {
public:
    RecordingDraw() : VumiDraw(2048, nullptr) {}

    void Put(int32_t x, int32_t y, int32_t p, int32_t q) override { Add("Put", {x, y, p, q}); }
    void PutRop(int32_t x, int32_t y, int32_t p, int32_t r, int32_t q) override {
        Add("PutRop", {x, y, p, r, q});
    }
    void PutCentered(int32_t x, int32_t y, int32_t p, int32_t q) override {
        Add("PutCentered", {x, y, p, q});
    }
    void PutCenteredRop(int32_t x, int32_t y, int32_t p, int32_t r, int32_t q) override {
        Add("PutCenteredRop", {x, y, p, r, q});
    }
    void PutCenteredScaled(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t p, int32_t q) override {
        Add("PutCenteredScaled", {x, y, sx, sy, p, q});
    }
    void PutCenteredScaledRop(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t p, int32_t r,
                              int32_t q) override {
        Add("PutCenteredScaledRop", {x, y, sx, sy, p, r, q});
    }
    void PutRotateDepthRop(int32_t x, int32_t y, int32_t p, int32_t r, int32_t a, int32_t z) override {
        Add("PutRotateDepthRop", {x, y, p, r, a, z});
    }
    void PutPerspective(int32_t x, int32_t y, int32_t p, int32_t d) override {
        Add("PutPerspective", {x, y, p, d});
    }
    void PutPerspectiveRop(int32_t x, int32_t y, int32_t p, int32_t r, int32_t d) override {
        Add("PutPerspectiveRop", {x, y, p, r, d});
    }
    void PutPerspectiveScaled(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t p, int32_t d) override {
        Add("PutPerspectiveScaled", {x, y, sx, sy, p, d});
    }
    void PutPerspectiveScaledRop(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t p, int32_t r,
                                 int32_t d) override {
        Add("PutPerspectiveScaledRop", {x, y, sx, sy, p, r, d});
    }
    void PutRaster(int32_t x, int32_t y, int32_t p, int32_t q, int32_t table) override {
        Add("PutRaster", {x, y, p, q, table});
    }
    void PutRasterRop(int32_t x, int32_t y, int32_t p, int32_t r, int32_t q, int32_t table) override {
        Add("PutRasterRop", {x, y, p, r, q, table});
    }
    void PutWaveV(int32_t x, int32_t y, int32_t p, int32_t period, int32_t phase, int32_t q) override {
        Add("PutWaveV", {x, y, p, period, phase, q});
    }
    void PutWaveVRop(int32_t x, int32_t y, int32_t p, int32_t period, int32_t phase, int32_t r,
                     int32_t q) override {
        Add("PutWaveVRop", {x, y, p, period, phase, r, q});
    }
    void PutWaveHCenteredRop(int32_t x, int32_t y, int32_t p, int32_t period, int32_t amplitude,
                             int32_t phase, int32_t r, int32_t q) override {
        // The real entry point queues nothing for a period of 0; so does the record.
        if (period == 0) return;
        Add("PutWaveHCenteredRop", {x, y, p, period, amplitude, phase, r, q});
    }

    // Commands of one operation, or drawing one pattern (its position in args given by op).
    std::vector<RecordedDraw> Of(const std::string& op) const {
        std::vector<RecordedDraw> out;
        // The name is matched whole, so asking for "Put" leaves out "PutRop" and "PutCentered".
        for (const auto& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    std::vector<RecordedDraw> WithPattern(int32_t pattern) const {
        std::vector<RecordedDraw> out;
        for (const auto& c : calls)
            if (c.args.at(PatternIndex(c.op)) == pattern) out.push_back(c);
        return out;
    }
    // The scaled operations carry sx and sy between the position and the pattern, which moves the
    // pattern from index 2 to 4: PutRaster has x, y, p, while PutPerspectiveScaled has x, y, sx,
    // sy, p. An entry point with another order needs its own case here, or WithPattern compares
    // the wrong argument.
    static size_t PatternIndex(const std::string& op) {
        if (op.find("Scaled") != std::string::npos) return 4;
        return 2;
    }
    void Clear() { calls.clear(); }

    // Oldest command first, so back() is the last one queued.
    std::vector<RecordedDraw> calls;

private:
    void Add(const char* op, std::vector<int32_t> args) { calls.push_back({op, std::move(args)}); }
};
