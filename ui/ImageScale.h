#pragma once
// Scaling a picture to the size it is shown at, once, with a good filter: the picture is then
// drawn pixel for pixel, as sharp as its size allows at every display scale. Plain C++.
#include <cstddef>
#include <cstdint>

namespace ui {

// 32-bit pixels in memory order B, G, R, A, rows stride bytes apart.
struct PixelRows {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// Scales source (straight alpha, as a decoder gives it) into target (premultiplied alpha, as
// GDI+'s PARGB bitmaps hold it and draw fastest), each side on its own. Every target pixel is a
// weighted sum of the source pixels around its centre: the Catmull-Rom cubic, stretched by the
// reduction factor when shrinking so that every source pixel counts (no aliasing), taken as it is
// when enlarging (smooth, no blocks). Weights are taken on premultiplied colours, so transparent
// pixels lend no colour to their neighbours' edges. A copy at the same size is exact. Does
// nothing when either image is empty.
void ScalePixels(const PixelRows& source, const PixelRows& target);

// Where a picture of width x height goes inside a square box of side pixels: as large as fits,
// its proportions kept (rounded to whole pixels, at least one), centred (the odd pixel to the
// left and top).
struct FittedBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
[[nodiscard]] FittedBox FitInSquare(int width, int height, int side) noexcept;

}  // namespace ui
