#pragma once
// Drawing surface of the pattern generator: shapes given as signed distance functions, anti-aliased by
// their distance to the edge, painted in floating-point colour and quantised to the palette at the end.
#include <cstdint>
#include <functional>
#include <vector>

#include "assets/builder/palette.h"
#include "assets/lib/dar_writer.h"

namespace assets::art {

struct Colour {
    float r = 0, g = 0, b = 0;
};

Colour Mix(Colour a, Colour b, float t);
Colour Scale(Colour c, float k);

// Signed distance in pixels from a point to a shape's edge: negative inside.
using Sdf = std::function<float(float x, float y)>;

enum class Blend {
    kOver,  // paints over what is there, by coverage
    kAdd,   // adds light: glows and bright cores
};

class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Paints a shape where its distance is below 0, with a one-pixel soft edge.
    void Fill(const Sdf& shape, Colour colour, float opacity = 1.0f, Blend blend = Blend::kOver);
    // Adds light that falls off outside the shape over `radius` pixels.
    void Glow(const Sdf& shape, Colour colour, float radius, float strength = 1.0f);
    // Paints one pixel (bitmap fonts, noise); out-of-range positions are ignored.
    void Pixel(int x, int y, Colour colour, float opacity = 1.0f);
    // Fills everything (opaque pictures start from a background).
    void Clear(Colour colour, float opacity = 1.0f);

    // Colour over black and coverage of one pixel.
    Colour ColourAt(int x, int y) const;
    float AlphaAt(int x, int y) const;

private:
    void Paint(int index, Colour colour, float cover, Blend blend);
    int width_, height_;
    std::vector<float> r_, g_, b_, a_;  // premultiplied by coverage
};

// Nearest-colour matching against the art part of the palette, cached per colour cube cell.
class Quantiser {
public:
    explicit Quantiser(const PaletteDesign& palette);
    // transparent: pixels with little coverage become index 0 and the pattern keys on it; opaque
    // pictures keep black as black.
    DarPattern Quantise(const Canvas& canvas, bool transparent);
    uint8_t Nearest(Colour c, bool allowBlack);
    const PaletteDesign& Palette() const { return palette_; }

private:
    const PaletteDesign& palette_;
    std::vector<int16_t> cache_[2];
};

// Shapes, in pixel coordinates of the canvas.
Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);  // approximate distance, good for edges
Sdf Ring(float cx, float cy, float r, float halfWidth);
Sdf Segment(float x0, float y0, float x1, float y1, float halfWidth);
Sdf Box(float cx, float cy, float halfW, float halfH, float corner = 0);
Sdf Polygon(std::vector<float> xy);                       // filled, any simple polygon
Sdf Outline(std::vector<float> xy, float halfWidth);      // closed polyline stroke
Sdf Rotated(Sdf shape, float cx, float cy, float angle);  // angle in radians, clockwise on screen
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);

// Regular polygon corner list (radius r around cx, cy, first corner at angle a0, screen angles).
std::vector<float> RegularPolygon(float cx, float cy, float r, int corners, float a0);

// Deterministic small random source of the generator.
class Rand {
public:
    explicit Rand(uint32_t seed) : state_(seed * 2654435761u + 0x9e3779b9u) {}
    uint32_t Next();
    float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }  // [0, 1)
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint32_t state_;
};

}  // namespace assets::art
