// The six screen lookup tables of data/: for every screen pixel, which pixel of a 240 x 240
// picture it shows (column in the low 16 bits, row in the high 16 bits, both 0-239). The
// backgrounds scroll the picture through a table, so the table fixes the shape of the effect
// and the scroll offsets animate it.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <numbers>
#include <vector>

#include "assets/builder/generator.h"

namespace assets {
namespace {

constexpr int kSize = 240;

// Source coordinates are reduced into 0-239, the picture wraps both ways.
int Wrap(double v) {
    int i = static_cast<int>(std::floor(v));
    i %= kSize;
    return i < 0 ? i + kSize : i;
}

using Mapping = std::function<void(int c, int r, double& u, double& v)>;

void WriteTable(const std::filesystem::path& path, const Mapping& map) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kSize * kSize * 4);
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            double u = c, v = r;
            map(c, r, u, v);
            const uint32_t e = static_cast<uint32_t>(Wrap(u)) | (static_cast<uint32_t>(Wrap(v)) << 16);
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>((e >> (8 * b)) & 0xFF));
        }
    }
    WriteGameFile(path, bytes);
}

constexpr double kPi = std::numbers::pi;

// Looking down a round tunnel: the picture's columns run around the wall, its rows run
// along the depth, so a vertical scroll flies through it and a horizontal one turns it.
void Tunnel(int c, int r, double& u, double& v) {
    const double dx = c - 119.5, dy = r - 119.5;
    const double radius = std::max(std::sqrt(dx * dx + dy * dy), 2.0);
    u = (std::atan2(dy, dx) + kPi) / (2 * kPi) * kSize;
    v = 9600.0 / radius;
}

// A floor stretching away to a horizon above the top edge: near rows at full size at the
// bottom, far rows compressed toward the top; a vertical scroll moves it toward the viewer.
void Floor(int c, int r, double& u, double& v) {
    constexpr double kHorizon = 120.0;  // pixels above the top row
    constexpr double kNear = kSize - 1 + kHorizon;
    const double depth = r + kHorizon;
    u = 120.0 + (c - 119.5) * kNear / depth;
    v = kNear * kNear / depth;
}

// Rows pushed sideways by one sine wave down the screen.
void ShearWave(int, int r, double& u, double&) {
    u += 10.0 * std::sin(2 * kPi * r / 80.0);
}

// Columns pushed up and down by one sine wave across the screen.
void VerticalWave(int c, int, double&, double& v) {
    v += 10.0 * std::sin(2 * kPi * c / 80.0);
}

// Two sine waves of different frequency, so the rows ripple unevenly.
void DoubleShearWave(int, int r, double& u, double&) {
    u += 12.0 * std::sin(2 * kPi * r / 120.0) + 5.0 * std::sin(2 * kPi * r / 30.0);
}

// Each row one pixel further right than the row above: the picture's verticals run from the
// top right to the bottom left.
void DiagonalShear(int, int r, double& u, double&) {
    u += r;
}

void BuildRasterTables(const BuildContext& ctx) {
    const auto dir = ctx.outDir / "data";
    std::filesystem::create_directories(dir);
    WriteTable(dir / "PCT.dat", Tunnel);
    WriteTable(dir / "up.dat", Floor);
    WriteTable(dir / "rasterX.dat", ShearWave);
    WriteTable(dir / "rasterY.dat", VerticalWave);
    WriteTable(dir / "rasterXX.dat", DoubleShearWave);
    WriteTable(dir / "rt-lb.dat", DiagonalShear);
}

}  // namespace

VUMI_GENERATOR("40-raster", BuildRasterTables);

}  // namespace assets
