/*
 * Works out where a picture sits in an output, and converts output distances back to picture
 * pixels. FitPicture picks one scaleNum / scaleDen fraction, and the size and offsets follow from
 * it through Scale; Unscale inverts that fraction.
 */
#include "platform/picture_fit.h"

#include <algorithm>

namespace plat {

int32_t PictureFit::Unscale(int32_t v) const {
    const int64_t scaled = int64_t(v) * scaleDen;
    // Rounded down also left of the picture, so that a pointer there is outside it.
    return static_cast<int32_t>(scaled >= 0 ? scaled / scaleNum : -((-scaled + scaleNum - 1) / scaleNum));
}

PictureFit FitPicture(int pictureWidth, int pictureHeight, int unit, int outputWidth, int outputHeight) {
    PictureFit fit;
    // An empty picture or output gets the defaults: size 0 at scale 1/1, so Unscale still has a
    // non-zero divisor.
    if (pictureWidth <= 0 || pictureHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return fit;
    unit = std::max(unit, 1);
    // Output pixels per block side: 640 × 480 with unit 2 in 1920 × 1080 gives 6 across and 4
    // down, so scale 4/2, size 1280 × 960 at 320, 60.
    const int64_t across = int64_t(outputWidth) * unit / pictureWidth;
    const int64_t down = int64_t(outputHeight) * unit / pictureHeight;
    const int64_t whole = std::min(across, down);
    if (whole >= 1) {
        fit.scaleNum = static_cast<int32_t>(whole);
        fit.scaleDen = unit;
    } else if (int64_t(outputWidth) * pictureHeight <= int64_t(outputHeight) * pictureWidth) {
        fit.scaleNum = outputWidth;
        fit.scaleDen = pictureWidth;
    } else {
        fit.scaleNum = outputHeight;
        fit.scaleDen = pictureHeight;
    }
    fit.width = fit.Scale(pictureWidth);
    fit.height = fit.Scale(pictureHeight);
    fit.x = (outputWidth - fit.width) / 2;
    fit.y = (outputHeight - fit.height) / 2;
    return fit;
}

int ComfortableScale(int clientWidth, int clientHeight, int desktopWidth, int desktopHeight) {
    if (clientWidth <= 0 || clientHeight <= 0) return 1;
    // A tenth of the desktop stays free around the window.
    const int64_t across = int64_t(desktopWidth) * 9 / (10 * int64_t(clientWidth));
    // For 640 × 480 on 1920 × 1080 both directions give 2.
    const int64_t down = int64_t(desktopHeight) * 9 / (10 * int64_t(clientHeight));
    return static_cast<int>(std::max<int64_t>(1, std::min(across, down)));
}

}  // namespace plat
