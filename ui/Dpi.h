#pragma once
// Display scale. Every size and position the program and the toolkit state is given at 96 DPI;
// the window turns it into device pixels at its own DPI here, and only here. Plain C++: no
// Windows headers, so the rule can be tested on its own.
namespace ui {

constexpr int kBaseDpi = 96;

// A coordinate given at 96 DPI, in pixels at dpi: value * dpi / 96, halves rounded up. Edges are
// scaled, not sizes: two boxes that meet at 96 DPI meet at every scale (the same edge gives the
// same pixel), and boxes apart stay apart (the rule never decreases). A size on its own is the
// edge of a box that starts at 0.
[[nodiscard]] constexpr int ScaleEdge(int value, int dpi) noexcept {
    const long long scaled = static_cast<long long>(value) * dpi * 2 + kBaseDpi;
    const long long twice = 2LL * kBaseDpi;
    // Floor division, also for edges left of or above the origin.
    return static_cast<int>(scaled >= 0 ? scaled / twice : -((-scaled + twice - 1) / twice));
}

// The thinnest line at dpi: one pixel at 96 DPI, scaled like an edge (never less than one).
[[nodiscard]] constexpr int LineWidth(int dpi) noexcept {
    const int width = ScaleEdge(1, dpi);
    return width > 0 ? width : 1;
}

// A length for drawing (glyph strokes, radii, font sizes): value * dpi / 96 unrounded.
[[nodiscard]] constexpr float ScaleLength(float value, int dpi) noexcept {
    return value * static_cast<float>(dpi) / kBaseDpi;
}

// The smallest 96-DPI length that covers pixels device pixels at dpi: used where something
// measured in pixels (a text) decides a size that is then stated at 96 DPI.
[[nodiscard]] constexpr int UnscaleCovering(int pixels, int dpi) noexcept {
    if (dpi <= 0) return pixels;
    int value = static_cast<int>((static_cast<long long>(pixels) * kBaseDpi) / dpi);
    while (ScaleEdge(value, dpi) < pixels) ++value;
    return value;
}

// Any rectangle with left, top, right and bottom members (RECT, for one): each edge scaled.
template <typename Rect>
[[nodiscard]] constexpr Rect ScaleRect(const Rect& rect, int dpi) noexcept {
    Rect scaled = rect;
    scaled.left = ScaleEdge(rect.left, dpi);
    scaled.top = ScaleEdge(rect.top, dpi);
    scaled.right = ScaleEdge(rect.right, dpi);
    scaled.bottom = ScaleEdge(rect.bottom, dpi);
    return scaled;
}

}  // namespace ui
