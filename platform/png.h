#pragma once
// A small writer of 8-bit palette PNG images: how frames and contact sheets are looked at.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct Rgb {
    uint8_t r, g, b;
};

// pixels: height rows of width palette indices, top row first, rows `pitch` bytes apart.
std::vector<uint8_t> EncodePng8(const uint8_t* pixels, int width, int height, int pitch,
                                const Rgb palette[256]);

// Written as ReplaceFile writes (a path is taken as ReplaceFile takes it, an overlay's too): the
// picture is whole or absent, and a link at its name is replaced, not written through. False, with
// errno saying why, when it cannot be written (told as ReplaceFile tells a failure).
bool WritePng8(const std::string& path, const uint8_t* pixels, int width, int height, int pitch,
               const Rgb palette[256]);

}  // namespace plat
