// How a real display lays out a window's picture: whole-number squares for the game's pixels.
#include <gtest/gtest.h>

#include "platform/picture_fit.h"

namespace {

TEST(PictureFit, LargestWholeNumberSquaresCentred) {
    struct Case {
        int pictureW, pictureH, unit, outputW, outputH;
        int x, y, w, h, num, den;
    };
    const Case cases[] = {
        {240, 240, 1, 720, 720, 0, 0, 720, 720, 3, 1},        // a window three times the client
        {240, 240, 1, 800, 600, 160, 60, 480, 480, 2, 1},     // black around what is left over
        {640, 480, 2, 1920, 1080, 320, 60, 1280, 960, 4, 2},  // the game's pixels 4 × 4
        {640, 480, 2, 1024, 768, 32, 24, 960, 720, 3, 2},     // 3 × 3, though the mode's are 1.5
        {640, 480, 2, 1920, 1200, 160, 0, 1600, 1200, 5, 2},
        {640, 480, 1, 1920, 1200, 320, 120, 1280, 960, 2, 1},  // no enlargement known
        {240, 240, 1, 200, 100, 50, 0, 100, 100, 100, 240},    // too small: shrunk, aspect kept
    };
    for (const Case& c : cases) {
        const plat::PictureFit f = plat::FitPicture(c.pictureW, c.pictureH, c.unit, c.outputW, c.outputH);
        SCOPED_TRACE(testing::Message() << c.pictureW << "x" << c.pictureH << " unit " << c.unit << " on "
                                        << c.outputW << "x" << c.outputH);
        EXPECT_EQ(f.x, c.x);
        EXPECT_EQ(f.y, c.y);
        EXPECT_EQ(f.width, c.w);
        EXPECT_EQ(f.height, c.h);
        EXPECT_EQ(f.scaleNum * c.den, c.num * f.scaleDen);
    }
}

TEST(PictureFit, OutputPointsBackInPicturePixels) {
    const plat::PictureFit f = plat::FitPicture(640, 480, 2, 1024, 768);  // 3 / 2
    EXPECT_EQ(f.Unscale(0), 0);
    EXPECT_EQ(f.Unscale(2), 1);
    EXPECT_EQ(f.Unscale(3), 2);
    EXPECT_EQ(f.Unscale(-1), -1) << "left of the picture is outside it";
    EXPECT_EQ(f.Scale(80), 120);
}

TEST(PictureFit, WindowScaleLeavesRoomOnTheDesktop) {
    struct Case {
        int desktopW, desktopH, scale;
    };
    const Case cases[] = {{800, 600, 2},   {1280, 960, 3}, {1920, 1080, 4},
                          {3840, 2160, 8}, {640, 480, 1},  {200, 200, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(plat::ComfortableScale(240, 240, c.desktopW, c.desktopH), c.scale)
            << c.desktopW << "x" << c.desktopH;
    EXPECT_EQ(plat::ComfortableScale(0, 240, 1920, 1080), 1);
}

}  // namespace
