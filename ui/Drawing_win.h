#pragma once
// The toolkit's one drawing helper (ui/Drawing_win.cpp): text in the default font, rounded
// boxes, frames, buffered painting, icon frames, and the colours of the current theme.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ui/Module_win.h"
#include "ui/Palette.h"

namespace ui::detail {

[[nodiscard]] Gdiplus::Color ColorFromRef(COLORREF color, BYTE alpha = 255) noexcept;
[[nodiscard]] Gdiplus::RectF ToRectF(const RECT& rect) noexcept;

enum class TextAlign { kLeft, kCenter, kRight };
// Boxes, widths and dpi below are in device pixels: the default font is taken at dpi.
// One line of text in the default font, vertically centred in the box, cut with an ellipsis.
// With accessKeys, an "&" underlines the character after it and is not drawn ("&&" draws one).
void DrawLine(Gdiplus::Graphics& g, std::wstring_view text, const Gdiplus::RectF& box, Gdiplus::Color color,
              TextAlign align, int dpi = kBaseDpi, bool accessKeys = false);
// Wrapped text from the top-left of the box.
void DrawWrapped(Gdiplus::Graphics& g, std::wstring_view text, const Gdiplus::RectF& box,
                 Gdiplus::Color color, int dpi = kBaseDpi);
// Size of text in the default font, wrapped at maxWidth (0: one line).
[[nodiscard]] Gdiplus::SizeF MeasureText(std::wstring_view text, float maxWidth, int dpi = kBaseDpi);
// One line of text as it fits in width: the whole text, or its longest start followed by "…"
// that does (the ellipsis alone when nothing more fits).
[[nodiscard]] std::wstring FitWithEllipsis(std::wstring_view text, float width, int dpi = kBaseDpi);

void FillRoundRect(Gdiplus::Graphics& g, const Gdiplus::RectF& box, float radius, Gdiplus::Color fill);
// The outline lies inside the box: width whole pixels wide on every side.
void StrokeRoundRect(Gdiplus::Graphics& g, const Gdiplus::RectF& box, float radius, Gdiplus::Color line,
                     int width = 1);
// A frame of whole pixels just inside the box, drawn without anti-aliasing.
void FillFrame(Gdiplus::Graphics& g, const RECT& box, int width, Gdiplus::Color color);

// Paints a window through an off-screen bitmap, so nothing flickers: paint receives a Graphics
// with the toolkit's text rendering and anti-aliasing set.
void PaintBufferedImpl(HWND window, void (*call)(void*, Gdiplus::Graphics&), void* context);
template <typename Paint>
void PaintBuffered(HWND window, Paint&& paint) {
    PaintBufferedImpl(
        window, [](void* context, Gdiplus::Graphics& g) { (*static_cast<Paint*>(context))(g); }, &paint);
}

struct StreamRelease {
    void operator()(IStream* stream) const noexcept { stream->Release(); }
};
using UniqueStream = std::unique_ptr<IStream, StreamRelease>;
// A stream over a copy of the bytes, as GDI+ reads images from streams; null when no memory.
[[nodiscard]] UniqueStream StreamOverCopy(const void* bytes, std::size_t size);

// The image of an .ico file (the entry closest to size), with its alpha. Null when the bytes
// are no icon.
[[nodiscard]] GdiplusPtr<Gdiplus::Bitmap> DecodeIconFile(const void* bytes, std::size_t size, int wantedSize);

// A PNG-compressed icon frame of up to 256 pixels a side, decoded by the system's icon reader
// with its alpha. Null when the bytes are no whole PNG or the system gives no alpha.
[[nodiscard]] GdiplusPtr<Gdiplus::Bitmap> DecodePngFrameBySystem(const BYTE* data, std::size_t size);

// The frame of an .ico file to show in a box of boxSize pixels: the largest that fits, or the
// smallest there is when none fits. Drawn at its own size, it stays as sharp as it was drawn.
[[nodiscard]] int IconFrameFor(const void* bytes, std::size_t size, int boxSize) noexcept;

// The current theme's colour for a role (ui/Palette.h), as GDI+ takes it.
[[nodiscard]] Gdiplus::Color ThemeColor(Role role) noexcept;

}  // namespace ui::detail
