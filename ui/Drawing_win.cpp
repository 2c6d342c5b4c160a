// The one drawing helper of the toolkit: text in the default font, rounded boxes, buffered
// painting and icon decoding, all on GDI+.
#include <objbase.h>

#include <cstring>
#include <vector>

#include "base/Handles.h"
#include "ui/Drawing_win.h"
#include "ui/Palette_win.h"
#include "ui/PngHeader.h"

namespace ui::detail {

Gdiplus::Color ColorFromRef(COLORREF color, BYTE alpha) noexcept {
    return Gdiplus::Color(alpha, GetRValue(color), GetGValue(color), GetBValue(color));
}

Gdiplus::Color ThemeColor(Role role) noexcept { return ColorFromRef(ThemeRef(role)); }

Gdiplus::RectF ToRectF(const RECT& rect) noexcept {
    return Gdiplus::RectF(static_cast<float>(rect.left), static_cast<float>(rect.top),
                          static_cast<float>(rect.right - rect.left),
                          static_cast<float>(rect.bottom - rect.top));
}

namespace {

void SetUpFormat(Gdiplus::StringFormat& format, TextAlign align, bool oneLine) {
    format.SetAlignment(align == TextAlign::kCenter  ? Gdiplus::StringAlignmentCenter
                        : align == TextAlign::kRight ? Gdiplus::StringAlignmentFar
                                                     : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(oneLine ? Gdiplus::StringAlignmentCenter : Gdiplus::StringAlignmentNear);
    if (oneLine) {
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    } else {
        format.SetTrimming(Gdiplus::StringTrimmingWord);
    }
}

Gdiplus::GraphicsPath* RoundPath(Gdiplus::GraphicsPath& path, const Gdiplus::RectF& box, float radius) {
    const float d = radius * 2;
    if (radius <= 0 || d > box.Width || d > box.Height) {
        path.AddRectangle(box);
        return &path;
    }
    path.AddArc(box.X, box.Y, d, d, 180, 90);
    path.AddArc(box.X + box.Width - d, box.Y, d, d, 270, 90);
    path.AddArc(box.X + box.Width - d, box.Y + box.Height - d, d, d, 0, 90);
    path.AddArc(box.X, box.Y + box.Height - d, d, d, 90, 90);
    path.CloseFigure();
    return &path;
}

}  // namespace

void DrawLine(Gdiplus::Graphics& g, std::wstring_view text, const Gdiplus::RectF& box, Gdiplus::Color color,
              TextAlign align, int dpi, bool accessKeys) {
    if (text.empty()) return;
    Gdiplus::StringFormat format;
    SetUpFormat(format, align, true);
    if (accessKeys) format.SetHotkeyPrefix(Gdiplus::HotkeyPrefixShow);
    Gdiplus::SolidBrush brush(color);
    CheckStatus(
        g.DrawString(text.data(), static_cast<INT>(text.size()), &FontFor(text, dpi), box, &format, &brush));
}

void DrawWrapped(Gdiplus::Graphics& g, std::wstring_view text, const Gdiplus::RectF& box,
                 Gdiplus::Color color, int dpi) {
    if (text.empty()) return;
    Gdiplus::StringFormat format;
    SetUpFormat(format, TextAlign::kLeft, false);
    Gdiplus::SolidBrush brush(color);
    CheckStatus(
        g.DrawString(text.data(), static_cast<INT>(text.size()), &FontFor(text, dpi), box, &format, &brush));
}

Gdiplus::SizeF MeasureText(std::wstring_view text, float maxWidth, int dpi) {
    Gdiplus::SizeF size;
    if (!GdiplusRunning()) return size;
    const base::WindowDc screen(nullptr);
    Gdiplus::Graphics g(screen.Get());
    CheckStatus(g.GetLastStatus());
    g.SetTextRenderingHint(DefaultTextHint());
    Gdiplus::StringFormat format;
    SetUpFormat(format, TextAlign::kLeft, maxWidth <= 0);
    const Gdiplus::SizeF limit(maxWidth > 0 ? maxWidth : 10000.0f, 10000.0f);
    const wchar_t* chars = text.empty() ? L" " : text.data();
    const INT length = text.empty() ? 1 : static_cast<INT>(text.size());
    CheckStatus(g.MeasureString(chars, length, &FontFor(text, dpi), limit, &format, &size));
    return size;
}

std::wstring FitWithEllipsis(std::wstring_view text, float width, int dpi) {
    if (text.empty() || MeasureText(text, 0, dpi).Width <= width) return std::wstring(text);
    // The longest start that fits with the ellipsis after it, found by halving; GDI+'s own
    // trimming is not there on every system, so the cut is made here.
    std::size_t fits = 0;
    std::size_t over = text.size();
    while (over - fits > 1) {
        const std::size_t middle = fits + (over - fits) / 2;
        std::wstring trial(text.substr(0, middle));
        trial += L'\u2026';
        if (MeasureText(trial, 0, dpi).Width <= width) {
            fits = middle;
        } else {
            over = middle;
        }
    }
    // Never half of a surrogate pair.
    if (fits > 0 && text[fits - 1] >= 0xD800 && text[fits - 1] <= 0xDBFF) --fits;
    std::wstring cut(text.substr(0, fits));
    cut += L'\u2026';
    return cut;
}

void FillRoundRect(Gdiplus::Graphics& g, const Gdiplus::RectF& box, float radius, Gdiplus::Color fill) {
    Gdiplus::GraphicsPath path;
    Gdiplus::SolidBrush brush(fill);
    CheckStatus(g.FillPath(&brush, RoundPath(path, box, radius)));
}

void StrokeRoundRect(Gdiplus::Graphics& g, const Gdiplus::RectF& box, float radius, Gdiplus::Color line,
                     int width) {
    // A line of whole pixels sits on the middle of its pixels: half its width inside the box on
    // every side.
    const float half = static_cast<float>(width) / 2;
    const Gdiplus::RectF inner(box.X + half, box.Y + half, box.Width - 2 * half, box.Height - 2 * half);
    Gdiplus::GraphicsPath path;
    Gdiplus::Pen pen(line, static_cast<float>(width));
    CheckStatus(g.DrawPath(&pen, RoundPath(path, inner, radius)));
}

void FillFrame(Gdiplus::Graphics& g, const RECT& box, int width, Gdiplus::Color color) {
    const Gdiplus::SmoothingMode mode = g.GetSmoothingMode();
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    if (width == 1) {
        // The one-pixel line as it always was drawn.
        Gdiplus::Pen frame(color, 1);
        CheckStatus(g.DrawRectangle(&frame, static_cast<float>(box.left), static_cast<float>(box.top),
                                    static_cast<float>(box.right - box.left - 1),
                                    static_cast<float>(box.bottom - box.top - 1)));
    } else {
        Gdiplus::SolidBrush brush(color);
        const INT w = box.right - box.left;
        const INT h = box.bottom - box.top;
        const Gdiplus::Rect sides[] = {{box.left, box.top, w, width},
                                       {box.left, box.bottom - width, w, width},
                                       {box.left, box.top + width, width, h - 2 * width},
                                       {box.right - width, box.top + width, width, h - 2 * width}};
        for (const Gdiplus::Rect& side : sides) CheckStatus(g.FillRectangle(&brush, side));
    }
    g.SetSmoothingMode(mode);
}

void PaintBufferedImpl(HWND window, void (*call)(void*, Gdiplus::Graphics&), void* context) {
    const base::PaintDc dc(window);
    if (dc.Get() == nullptr) return;
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    const base::UniqueMemoryDc memory(CreateCompatibleDC(dc.Get()));
    const base::UniqueBitmap bitmap(
        memory && width > 0 && height > 0 ? CreateCompatibleBitmap(dc.Get(), width, height) : nullptr);
    if (!bitmap || !GdiplusRunning()) return;
    const base::SelectedObject selected(memory.Get(), bitmap.Get());
    {
        Gdiplus::Graphics g(memory.Get());
        CheckStatus(g.GetLastStatus());
        g.SetTextRenderingHint(DefaultTextHint());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        call(context, g);
    }
    BitBlt(dc.Get(), 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
}

UniqueStream StreamOverCopy(const void* bytes, std::size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == nullptr) return nullptr;
    void* copy = GlobalLock(memory);
    if (copy == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(copy, bytes, size);
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // The stream frees the memory when it is released.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream)) || stream == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    return UniqueStream(stream);
}

namespace {

#pragma pack(push, 1)
struct IconDirEntry {
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInRes;
    DWORD imageOffset;
};
#pragma pack(pop)

// A new 32-bit ARGB bitmap of width x height whose rows fill(y, row) writes (width * 4 bytes of
// straight BGRA each). Null when the new bitmap cannot be written to.
template <typename Fill>
GdiplusPtr<Gdiplus::Bitmap> NewArgbBitmap(int width, int height, Fill fill) {
    GdiplusPtr<Gdiplus::Bitmap> image(CheckCreated(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB)));
    // Zeroed, so a failed lock leaves no stray pointer to write through; only a lock that
    // succeeded is copied into.
    Gdiplus::BitmapData locked{};
    Gdiplus::Rect all(0, 0, width, height);
    const Gdiplus::Status lockStatus =
        image->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &locked);
    CheckStatus(lockStatus);
    if (lockStatus != Gdiplus::Ok || locked.Scan0 == nullptr) return nullptr;
    for (int y = 0; y < height; ++y)
        fill(y, static_cast<BYTE*>(locked.Scan0) + static_cast<std::ptrdiff_t>(y) * locked.Stride);
    image->UnlockBits(&locked);
    return image;
}

// A 32-bit BGRA image as an .ico file stores it: bottom-up rows, then the AND mask.
GdiplusPtr<Gdiplus::Bitmap> DecodeBgraImage(const BYTE* data, std::size_t size) {
    BITMAPINFOHEADER header;
    if (size < sizeof header) return nullptr;
    std::memcpy(&header, data, sizeof header);
    const int width = header.biWidth;
    const int height = header.biHeight / 2;
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || width <= 0 || height <= 0 ||
        width > 256 || height > 256)
        return nullptr;
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * height * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    if (header.biSize > size || size - header.biSize < pixelBytes) return nullptr;
    const BYTE* pixels = data + header.biSize;
    const bool maskPresent = size - header.biSize - pixelBytes >= maskStride * height;
    const BYTE* mask = pixels + pixelBytes;

    // Old icons leave the alpha channel empty and rely on the mask alone.
    bool anyAlpha = false;
    for (std::size_t i = 3; i < pixelBytes; i += 4) anyAlpha = anyAlpha || pixels[i] != 0;

    return NewArgbBitmap(width, height, [&](int y, BYTE* target) {
        const int sourceRow = height - 1 - y;
        std::memcpy(target, pixels + static_cast<std::size_t>(sourceRow) * width * 4,
                    static_cast<std::size_t>(width) * 4);
        if (!anyAlpha) {
            for (int x = 0; x < width; ++x) {
                const bool transparent =
                    maskPresent && (mask[sourceRow * maskStride + x / 8] & (0x80 >> (x % 8))) != 0;
                target[x * 4 + 3] = transparent ? 0 : 255;
            }
        }
    });
}

// A PNG-compressed frame: GDI+ decodes it with its alpha, straight as the file holds it, the
// same pixels a 32-bit bitmap frame gives. They are copied into a bitmap of their own: one read
// from a stream keeps reading that stream.
GdiplusPtr<Gdiplus::Bitmap> DecodePngImage(const BYTE* data, std::size_t size) {
    static constexpr BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) return nullptr;
    const UniqueStream stream = StreamOverCopy(data, size);
    if (!stream) return nullptr;
    GdiplusPtr<Gdiplus::Bitmap> image;
    {
        // A status other than Ok here means bytes GDI+ cannot read (it says OutOfMemory for
        // some of those too): no image, and the system gets its turn.
        Gdiplus::Bitmap decoded(stream.get());
        const int width = static_cast<int>(decoded.GetWidth());
        const int height = static_cast<int>(decoded.GetHeight());
        Gdiplus::BitmapData source{};
        Gdiplus::Rect all(0, 0, width, height);
        if (decoded.GetLastStatus() == Gdiplus::Ok && width > 0 && height > 0 && width <= 256 &&
            height <= 256 &&
            decoded.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &source) ==
                Gdiplus::Ok) {
            if (source.Scan0 != nullptr) {
                image = NewArgbBitmap(width, height, [&](int y, BYTE* target) {
                    std::memcpy(target,
                                static_cast<const BYTE*>(source.Scan0) +
                                    static_cast<std::ptrdiff_t>(y) * source.Stride,
                                static_cast<std::size_t>(width) * 4);
                });
            }
            decoded.UnlockBits(&source);
        }
    }
    return image;
}

}  // namespace

// A PNG-compressed frame read by the system's own icon decoder, which keeps the alpha in the
// icon's colour bitmap; its pixels are read back unchanged. The frame's PNG header says its size,
// so nothing is scaled. Under Wine this costs a fraction of a first GDI+ decode, which starts the
// imaging codecs and COM: a start-up paid that for the Launch button's icon.
GdiplusPtr<Gdiplus::Bitmap> DecodePngFrameBySystem(const BYTE* data, std::size_t size) {
    PngSize png;
    if (CheckPngHeader(data, size, size, png) != PngCheck::kOk || png.width > 256 || png.height > 256 ||
        !PngReachesEnd(data, size))
        return nullptr;
    const int width = static_cast<int>(png.width);
    const int height = static_cast<int>(png.height);
    const base::UniqueIcon icon(CreateIconFromResourceEx(const_cast<BYTE*>(data), static_cast<DWORD>(size),
                                                         TRUE, 0x00030000, width, height, LR_DEFAULTCOLOR));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon.Get(), &info)) return nullptr;
    const base::UniqueBitmap color(info.hbmColor);
    const base::UniqueBitmap mask(info.hbmMask);
    const base::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!color || !dc) return nullptr;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top-down, as GDI+ keeps its rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
    if (GetDIBits(dc.Get(), color.Get(), 0, static_cast<UINT>(height), pixels.data(), &format,
                  DIB_RGB_COLORS) != height)
        return nullptr;
    // A colour bitmap without alpha (a system that kept it elsewhere): GDI+ decodes instead.
    bool anyAlpha = false;
    for (std::size_t i = 3; i < pixels.size() && !anyAlpha; i += 4) anyAlpha = pixels[i] != 0;
    if (!anyAlpha) return nullptr;
    return NewArgbBitmap(width, height, [&](int y, BYTE* target) {
        std::memcpy(target, pixels.data() + static_cast<std::size_t>(y) * width * 4,
                    static_cast<std::size_t>(width) * 4);
    });
}

namespace {

// Any other image (palette, or PNG that GDI+ could not read): the system decodes it as an icon.
GdiplusPtr<Gdiplus::Bitmap> DecodeBySystem(const BYTE* data, std::size_t size, int width, int height) {
    const base::UniqueIcon icon(CreateIconFromResourceEx(const_cast<BYTE*>(data), static_cast<DWORD>(size),
                                                         TRUE, 0x00030000, width, height, LR_DEFAULTCOLOR));
    if (!icon) return nullptr;
    GdiplusPtr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromHICON(icon.Get()));
    if (image) CheckStatus(image->GetLastStatus());
    return image;
}

}  // namespace

int IconFrameFor(const void* bytes, std::size_t size, int boxSize) noexcept {
    const BYTE* file = static_cast<const BYTE*>(bytes);
    if (file == nullptr || size < 6) return boxSize;
    const int count = file[4] | file[5] << 8;
    int fitting = 0;
    int smallest = 0;
    for (int i = 0; i < count && size >= 6 + static_cast<std::size_t>(i + 1) * 16; ++i) {
        const int width = file[6 + i * 16] == 0 ? 256 : file[6 + i * 16];
        if (width <= boxSize && width > fitting) fitting = width;
        if (smallest == 0 || width < smallest) smallest = width;
    }
    if (fitting != 0) return fitting;
    return smallest != 0 ? smallest : boxSize;
}

GdiplusPtr<Gdiplus::Bitmap> DecodeIconFile(const void* bytes, std::size_t size, int wantedSize) {
    const BYTE* file = static_cast<const BYTE*>(bytes);
    if (file == nullptr || size < 6 || !GdiplusRunning()) return nullptr;
    const WORD reserved = static_cast<WORD>(file[0] | file[1] << 8);
    const WORD type = static_cast<WORD>(file[2] | file[3] << 8);
    const WORD count = static_cast<WORD>(file[4] | file[5] << 8);
    if (reserved != 0 || type != 1 || count == 0 || size < 6 + static_cast<std::size_t>(count) * 16)
        return nullptr;

    // The entry nearest the wanted size; on a tie the one with more colours.
    int best = -1;
    int bestDistance = 0;
    int bestBits = 0;
    for (int i = 0; i < count; ++i) {
        IconDirEntry entry;
        std::memcpy(&entry, file + 6 + i * 16, sizeof entry);
        if (entry.imageOffset > size || entry.bytesInRes > size - entry.imageOffset) continue;
        const int width = entry.width == 0 ? 256 : entry.width;
        const int distance = width > wantedSize ? width - wantedSize : wantedSize - width;
        if (best < 0 || distance < bestDistance || (distance == bestDistance && entry.bitCount > bestBits)) {
            best = i;
            bestDistance = distance;
            bestBits = entry.bitCount;
        }
    }
    if (best < 0) return nullptr;
    IconDirEntry entry;
    std::memcpy(&entry, file + 6 + best * 16, sizeof entry);
    const BYTE* image = file + entry.imageOffset;
    if (GdiplusPtr<Gdiplus::Bitmap> decoded = DecodeBgraImage(image, entry.bytesInRes)) return decoded;
    if (GdiplusPtr<Gdiplus::Bitmap> decoded = DecodePngFrameBySystem(image, entry.bytesInRes)) return decoded;
    if (GdiplusPtr<Gdiplus::Bitmap> decoded = DecodePngImage(image, entry.bytesInRes)) return decoded;
    const int width = entry.width == 0 ? 256 : entry.width;
    const int height = entry.height == 0 ? 256 : entry.height;
    return DecodeBySystem(image, entry.bytesInRes, width, height);
}

}  // namespace ui::detail
