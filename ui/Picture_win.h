#pragma once
// The toolkit's pictures: PNG files read within limits, decoded by GDI+, scaled once to the size
// they are shown at (ui/ImageScale.h) and drawn pixel for pixel. Used by the picture element and
// by the drop-down list's rows. Nothing outside ui/ and its tests includes this.
#include <functional>
#include <string>
#include <vector>

#include "ui/Module_win.h"

namespace ui::detail {

// The whole of a picture file, opened shared (its writer may hold it open). False when it
// cannot be opened, is no plain file on a disk (a pipe or a device could keep a read waiting) or
// is larger than kMaxPictureFileBytes.
[[nodiscard]] bool ReadPictureFile(const std::wstring& pathWide, std::vector<unsigned char>& bytes);

// Whether a picture file's first bytes read as a PNG header within the limits (CheckPngHeader);
// reads only those bytes.
[[nodiscard]] bool PictureFileHeaderOk(const std::wstring& pathWide);

// PNG bytes decoded and scaled to fit a square of side pixels (FitInSquare), as a premultiplied
// 32-bit bitmap of that fitted size. Null, without a message, when the bytes are no whole PNG,
// are over the limits, or GDI+ cannot decode them.
[[nodiscard]] GdiplusPtr<Gdiplus::Bitmap> DecodePicture(const unsigned char* bytes, std::size_t size,
                                                        int side);
// The same from a file (ReadPictureFile).
[[nodiscard]] GdiplusPtr<Gdiplus::Bitmap> LoadPicture(const std::wstring& pathWide, int side);

// Draws a decoded picture centred in a square box of device pixels, one image pixel to one
// screen pixel.
void DrawPicture(Gdiplus::Graphics& g, Gdiplus::Bitmap& picture, const RECT& box);

// The pictures of a drop-down list's items, asked for by item index (from 1) through the
// program's handler. Decoded when a row is first drawn and kept only at the size drawn; at most
// kKept of them stay beyond the rows in sight.
class ItemPictures {
public:
    static constexpr std::size_t kKept = 64;

    void SetSource(std::function<std::wstring(int index)> fileOf);
    // Whether the rows make room for pictures: some item of the count has a file whose header
    // reads (PictureFileHeaderOk). Decided on the first call for a count and kept.
    [[nodiscard]] bool RoomMade(int count);
    // The item's picture for a square of side pixels, decoded when first asked for at that
    // side; null when it has none.
    [[nodiscard]] Gdiplus::Bitmap* PictureOf(int index, int side);
    // Forgets the pictures of items outside first..last once more than kKept are held.
    void Trim(int first, int last) noexcept;
    [[nodiscard]] std::size_t HeldCount() const noexcept { return held_.size(); }
    void Release() noexcept;

private:
    struct Held {
        int index = 0;
        int side = 0;
        GdiplusPtr<Gdiplus::Bitmap> picture;  // null: the item has none
    };
    std::function<std::wstring(int)> fileOf_;
    // Few (the rows in sight and up to kKept more): looked through in turn.
    std::vector<Held> held_;
    int decidedFor_ = -1;  // the count RoomMade answered for
    bool room_ = false;
};

}  // namespace ui::detail
