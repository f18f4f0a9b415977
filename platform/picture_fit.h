#pragma once
// How a back end with a real display lays out a window's picture: every pixel of the game's own
// picture a square of whole output pixels, all of one size.
#include <cstdint>

namespace plat {

// Where a picture of pictureWidth × pictureHeight shows in an output, centred, scaled by
// scaleNum / scaleDen: as large as fits with every unit × unit block of the picture (one pixel of
// the picture it enlarges) a whole number of output pixels square. An output smaller than that
// block allows takes the picture shrunk to fit, its aspect kept.
struct PictureFit {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t scaleNum = 1;
    int32_t scaleDen = 1;
    int32_t Scale(int32_t v) const { return static_cast<int32_t>(int64_t(v) * scaleNum / scaleDen); }
    int32_t Unscale(int32_t v) const;  // an output distance back in picture pixels, rounded down
};
PictureFit FitPicture(int pictureWidth, int pictureHeight, int unit, int outputWidth, int outputHeight);

// The largest whole number (at least 1) by which a client area of clientWidth × clientHeight can
// be enlarged and still sit comfortably on a desktop of desktopWidth × desktopHeight, leaving
// room for the window's frame and the desktop's own bars.
int ComfortableScale(int clientWidth, int clientHeight, int desktopWidth, int desktopHeight);

}  // namespace plat
