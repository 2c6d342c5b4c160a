/*
 * Resamples a B, G, R, A picture in two passes, one per axis, with a Catmull-Rom kernel, and
 * places a picture inside a square box. MakeTaps builds each target index's source range and
 * weights once per axis. ScalePixels filters every source row across into a float buffer of
 * premultiplied colours, target width by source height. It then filters that buffer down each
 * column into the target bytes, clamping through ToByte. FitInSquare is separate integer
 * arithmetic that shares no state with the scaler.
 */
#include "ui/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// The Catmull-Rom cubic (B = 0, C = 1/2): 1 at 0, 0 at every other whole number, support [-2, 2].
float CatmullRom(float x) noexcept {
    x = std::fabs(x);
    if (x < 1.0f) return (1.5f * x - 2.5f) * x * x + 1.0f;
    if (x < 2.0f) return ((-0.5f * x + 2.5f) * x - 4.0f) * x + 2.0f;
    return 0.0f;
}

// One target index's share of the source: the first source index and its weights, which sum to 1.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// The taps of every target index along one side. Source indexes beyond the edges are folded
// onto the edge pixels, so the border keeps its colour.
std::vector<Taps> MakeTaps(int sourceLength, int targetLength) {
    std::vector<Taps> taps(static_cast<std::size_t>(targetLength));
    const float scale = static_cast<float>(sourceLength) / static_cast<float>(targetLength);
    // Shrinking 8 source pixels to 2 gives scale 4, so the kernel is widened fourfold and reaches
    // 8 source pixels each way. Enlarging keeps stretch 1 and a radius of 2.
    const float stretch = std::max(1.0f, scale);
    const float radius = 2.0f * stretch;
    for (int t = 0; t < targetLength; ++t) {
        // The target pixel's centre in source coordinates.
        const float centre = (static_cast<float>(t) + 0.5f) * scale;
        // from and to may fall outside the image, for example -6 and 10 for the first of those 2
        // targets, whose centre is 2. The weights array spans only their clamped range.
        const int from = static_cast<int>(std::floor(centre - radius));
        const int to = static_cast<int>(std::ceil(centre + radius));
        Taps& tap = taps[static_cast<std::size_t>(t)];
        tap.first = std::clamp(from, 0, sourceLength - 1);
        const int last = std::clamp(to, 0, sourceLength - 1);
        tap.weights.assign(static_cast<std::size_t>(last - tap.first + 1), 0.0f);
        float sum = 0;
        for (int s = from; s <= to; ++s) {
            // At the same size, centre is t + 0.5, so every offset is a whole number: the weight
            // is 1 at s = t and 0 elsewhere, which makes the copy exact.
            const float w = CatmullRom((static_cast<float>(s) + 0.5f - centre) / stretch);
            if (w == 0.0f) continue;
            // Indexes before 0 or past the end all add their weight to the edge pixel's slot.
            const int at = std::clamp(s, 0, sourceLength - 1);
            tap.weights[static_cast<std::size_t>(at - tap.first)] += w;
            sum += w;
        }
        // Dividing by the sum makes the weights total 1 even where clamping or the kernel's
        // negative lobes leave them off. A zero sum is left undivided rather than turned into
        // NaNs.
        if (sum != 0.0f)
            for (float& w : tap.weights) w /= sum;
    }
    return taps;
}

std::uint8_t ToByte(float value, float limit) noexcept {
    // The cubic overshoots a little at hard edges; a premultiplied colour never exceeds alpha.
    const float clamped = std::clamp(value, 0.0f, limit);
    return static_cast<std::uint8_t>(clamped + 0.5f);
}

}  // namespace

void ScalePixels(const PixelRows& source, const PixelRows& target) {
    if (source.pixels == nullptr || target.pixels == nullptr || source.width <= 0 || source.height <= 0 ||
        target.width <= 0 || target.height <= 0)
        return;
    const std::vector<Taps> across = MakeTaps(source.width, target.width);
    const std::vector<Taps> down = MakeTaps(source.height, target.height);

    // First across every source row, into premultiplied floats: target.width x source.height.
    const std::size_t rowFloats = static_cast<std::size_t>(target.width) * 4;
    // Holds target.width x source.height pixels of four floats each, so the second pass reads
    // whole rows at rowFloats strides.
    std::vector<float> middle(rowFloats * static_cast<std::size_t>(source.height));
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* row = source.pixels + static_cast<std::ptrdiff_t>(y) * source.stride;
        float* out = middle.data() + rowFloats * static_cast<std::size_t>(y);
        for (int x = 0; x < target.width; ++x) {
            const Taps& tap = across[static_cast<std::size_t>(x)];
            float b = 0, g = 0, r = 0, a = 0;
            for (std::size_t i = 0; i < tap.weights.size(); ++i) {
                const std::uint8_t* p = row + (static_cast<std::size_t>(tap.first) + i) * 4;
                const float w = tap.weights[i];
                const float alpha = static_cast<float>(p[3]);
                // Colour is multiplied by alpha / 255 here, so colour stays within 0..alpha and a
                // stays in 0..255.
                const float wa = w * alpha / 255.0f;
                b += wa * static_cast<float>(p[0]);
                g += wa * static_cast<float>(p[1]);
                r += wa * static_cast<float>(p[2]);
                a += w * alpha;
            }
            out[x * 4 + 0] = b;
            out[x * 4 + 1] = g;
            out[x * 4 + 2] = r;
            out[x * 4 + 3] = a;
        }
    }
    // Then down every column.
    for (int y = 0; y < target.height; ++y) {
        const Taps& tap = down[static_cast<std::size_t>(y)];
        std::uint8_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
        for (int x = 0; x < target.width; ++x) {
            float b = 0, g = 0, r = 0, a = 0;
            for (std::size_t i = 0; i < tap.weights.size(); ++i) {
                const float* p = middle.data() + rowFloats * (static_cast<std::size_t>(tap.first) + i) +
                                 static_cast<std::size_t>(x) * 4;
                const float w = tap.weights[i];
                b += w * p[0];
                g += w * p[1];
                r += w * p[2];
                a += w * p[3];
            }
            // Alpha is rounded first, because each colour is then clamped to it so that
            // premultiplied colour never exceeds alpha.
            const std::uint8_t alpha = ToByte(a, 255.0f);
            row[x * 4 + 0] = ToByte(b, alpha);
            row[x * 4 + 1] = ToByte(g, alpha);
            row[x * 4 + 2] = ToByte(r, alpha);
            row[x * 4 + 3] = alpha;
        }
    }
}

FittedBox FitInSquare(int width, int height, int side) noexcept {
    FittedBox box;
    if (width <= 0 || height <= 0 || side <= 0) return box;
    if (width >= height) {
        box.width = side;
        // Adding width before dividing by 2 * width rounds to nearest. For 640 x 480 in side 50,
        // the exact height is 37.5, and (48000 + 640) / 1280 gives 38. long long keeps side *
        // height * 2 from overflowing.
        box.height = std::max(
            1, static_cast<int>((static_cast<long long>(side) * height * 2 + width) / (2LL * width)));
    } else {
        box.height = side;
        box.width = std::max(
            1, static_cast<int>((static_cast<long long>(side) * width * 2 + height) / (2LL * height)));
    }
    // Integer division splits the spare pixels: 50 - 37 = 13 gives an offset of 6, leaving 7 on
    // the far side.
    box.x = (side - box.width) / 2;
    box.y = (side - box.height) / 2;
    return box;
}

}  // namespace ui
