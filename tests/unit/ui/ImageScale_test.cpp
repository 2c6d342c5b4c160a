// Scaling a picture to the size it is shown at: exact at its own size, flat colours stay flat,
// fine detail averages out instead of aliasing, transparent pixels lend no colour, and a picture
// fits its square with its proportions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/ImageScale.h"

namespace {

// A BGRA image with its own pixels.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4) {}
    std::uint8_t* At(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    void Set(int x, int y, int r, int g, int b, int a) {
        std::uint8_t* p = At(x, y);
        p[0] = static_cast<std::uint8_t>(b);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(r);
        p[3] = static_cast<std::uint8_t>(a);
    }
    ui::PixelRows Rows() { return ui::PixelRows{pixels.data(), width, height, width * 4}; }
};

Image Scaled(Image& source, int width, int height) {
    Image target(width, height);
    ui::ScalePixels(source.Rows(), target.Rows());
    return target;
}

TEST(ImageScale, AtItsOwnSizeEveryPixelStaysPremultiplied) {
    Image source(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            source.Set(x, y, x * 37 % 256, y * 51 % 256, (x * y * 13) % 256, (x + y) % 2 ? 255 : 128);
    Image target = Scaled(source, 7, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const std::uint8_t* s = source.At(x, y);
            const std::uint8_t* t = target.At(x, y);
            EXPECT_EQ(t[3], s[3]) << x << "," << y;
            for (int c = 0; c < 3; ++c) {
                const int premultiplied = (s[c] * s[3] + 127) / 255;
                EXPECT_NEAR(t[c], premultiplied, 1) << x << "," << y << " channel " << c;
            }
        }
    }
}

TEST(ImageScale, AFlatColourStaysFlatAtEverySize) {
    const struct {
        int from, to;
    } cases[] = {{184, 16}, {184, 24}, {184, 40}, {184, 60}, {32, 40},
                 {32, 60},  {32, 16},  {1, 5},    {3, 7},    {7, 3}};
    for (const auto& c : cases) {
        Image source(c.from, c.from);
        for (int y = 0; y < c.from; ++y)
            for (int x = 0; x < c.from; ++x) source.Set(x, y, 30, 160, 60, 255);
        Image target = Scaled(source, c.to, c.to);
        for (int y = 0; y < c.to; ++y) {
            for (int x = 0; x < c.to; ++x) {
                const std::uint8_t* p = target.At(x, y);
                ASSERT_TRUE(p[0] == 60 && p[1] == 160 && p[2] == 30 && p[3] == 255)
                    << c.from << " to " << c.to << " at " << x << "," << y;
            }
        }
    }
}

TEST(ImageScale, FineDetailAveragesInsteadOfAliasing) {
    // One-pixel black and white stripes, shrunk four times: every pixel is grey. Picking one
    // source pixel per target pixel would give all black or all white.
    Image source(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) source.Set(x, y, x % 2 ? 255 : 0, x % 2 ? 255 : 0, x % 2 ? 255 : 0, 255);
    Image target = Scaled(source, 16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 1; x < 15; ++x) EXPECT_NEAR(target.At(x, y)[1], 128, 3) << x << "," << y;
}

TEST(ImageScale, QuartersKeepTheirColoursAndMeetAtTheMiddle) {
    // Shrunk and enlarged: well inside each quarter, its colour; the edge between them lies where
    // the scale puts it.
    for (int to : {16, 40, 60}) {
        Image source(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) source.Set(x, y, x < 16 ? 200 : 30, y < 16 ? 30 : 160, 40, 255);
        Image target = Scaled(source, to, to);
        const int inner = to / 4;
        EXPECT_EQ(target.At(inner, inner)[2], 200) << to;
        EXPECT_EQ(target.At(to - 1 - inner, inner)[2], 30) << to;
        EXPECT_EQ(target.At(inner, to - 1 - inner)[1], 160) << to;
        // Either side of the middle line: mostly the own side's colour.
        EXPECT_GT(target.At(to / 2 - 1, inner)[2], 115) << to;
        EXPECT_LT(target.At(to / 2, inner)[2], 115) << to;
    }
}

TEST(ImageScale, TransparentPixelsLendNoColour) {
    // Opaque blue beside fully transparent red: shrunk, the edge pixels turn partly transparent
    // but stay blue; straight-alpha averaging would tint them purple.
    Image source(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            if (x < 32) {
                source.Set(x, y, 40, 70, 200, 255);
            } else {
                source.Set(x, y, 255, 0, 0, 0);
            }
        }
    Image target = Scaled(source, 40, 30);
    int partial = 0;
    for (int x = 0; x < 40; ++x) {
        const std::uint8_t* p = target.At(x, 15);
        EXPECT_LE(p[2], p[3]) << x;  // premultiplied: no channel above alpha
        if (p[3] > 0 && p[3] < 255) {
            ++partial;
            EXPECT_NEAR(p[2] * 255.0 / p[3], 40, 6) << "red at " << x;
            EXPECT_NEAR(p[0] * 255.0 / p[3], 200, 6) << "blue at " << x;
        }
    }
    EXPECT_GT(partial, 0);
    EXPECT_EQ(target.At(5, 15)[3], 255);
    EXPECT_EQ(target.At(35, 15)[3], 0);
}

TEST(ImageScale, NothingHappensToEmptyImages) {
    Image source(4, 4);
    Image target(4, 4);
    target.pixels.assign(target.pixels.size(), 0x5A);
    ui::ScalePixels(ui::PixelRows{}, target.Rows());
    ui::ScalePixels(source.Rows(), ui::PixelRows{target.pixels.data(), 0, 4, 16});
    for (std::uint8_t v : target.pixels) ASSERT_EQ(v, 0x5A);
}

TEST(ImageScale, PicturesFitTheirSquareWithTheirProportions) {
    const struct {
        int width, height, side;
        ui::FittedBox expected;
    } cases[] = {
        {184, 184, 40, {0, 0, 40, 40}}, {32, 32, 60, {0, 0, 60, 60}}, {64, 48, 40, {0, 5, 40, 30}},
        {48, 64, 40, {5, 0, 30, 40}},   {100, 33, 16, {0, 5, 16, 5}}, {1024, 1, 16, {0, 7, 16, 1}},
        {3, 1, 10, {0, 3, 10, 3}},      {0, 5, 16, {0, 0, 0, 0}},     {5, 5, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const ui::FittedBox box = ui::FitInSquare(c.width, c.height, c.side);
        const std::string name =
            std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(c.side);
        EXPECT_EQ(box.x, c.expected.x) << name;
        EXPECT_EQ(box.y, c.expected.y) << name;
        EXPECT_EQ(box.width, c.expected.width) << name;
        EXPECT_EQ(box.height, c.expected.height) << name;
    }
}

}  // namespace
