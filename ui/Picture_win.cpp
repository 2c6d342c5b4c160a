// Pictures from PNG files: read within limits, checked before decoding, decoded by GDI+, scaled
// once to the size shown and drawn pixel for pixel. The picture element of the page lives here.
#include "ui/Picture_win.h"

#include <cstring>

#include "base/Handles.h"
#include "base/Utf8.h"
#include "ui/Accessible_win.h"
#include "ui/Drawing_win.h"
#include "ui/Element_win.h"
#include "ui/Host_win.h"
#include "ui/ImageScale.h"
#include "ui/Picture.h"
#include "ui/PngHeader.h"

namespace ui {

namespace detail {

namespace {

// A file opened for reading, shared with its writer, if it is a plain file on a disk; its size.
base::UniqueKernelHandle OpenPictureFile(const std::wstring& pathWide, std::uint64_t& size) {
    if (pathWide.empty()) return {};
    base::UniqueKernelHandle file(CreateFileW(pathWide.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER length{};
    if (!file || GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.Get(), &length) ||
        length.QuadPart <= 0)
        return {};
    size = static_cast<std::uint64_t>(length.QuadPart);
    return file;
}

// Reads up to size bytes; a read that delivers nothing ends it (the file shrank).
std::size_t ReadUpTo(HANDLE file, unsigned char* into, std::size_t size) noexcept {
    std::size_t total = 0;
    while (total < size) {
        DWORD got = 0;
        if (!ReadFile(file, into + total, static_cast<DWORD>(size - total), &got, nullptr) || got == 0) break;
        total += got;
    }
    return total;
}

}  // namespace

bool ReadPictureFile(const std::wstring& pathWide, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::uint64_t size = 0;
    const base::UniqueKernelHandle file = OpenPictureFile(pathWide, size);
    if (!file || size > kMaxPictureFileBytes) return false;
    bytes.resize(static_cast<std::size_t>(size));
    bytes.resize(ReadUpTo(file.Get(), bytes.data(), bytes.size()));
    return !bytes.empty();
}

bool PictureFileHeaderOk(const std::wstring& pathWide) {
    std::uint64_t size = 0;
    const base::UniqueKernelHandle file = OpenPictureFile(pathWide, size);
    if (!file) return false;
    unsigned char header[kPngHeaderBytes];
    const std::size_t got = ReadUpTo(file.Get(), header, sizeof header);
    PngSize pngSize;
    return CheckPngHeader(header, got, size, pngSize) == PngCheck::kOk;
}

GdiplusPtr<Gdiplus::Bitmap> DecodePicture(const unsigned char* bytes, std::size_t size, int side) {
    PngSize pngSize;
    if (side <= 0 || !GdiplusRunning() || CheckPngHeader(bytes, size, size, pngSize) != PngCheck::kOk ||
        !PngReachesEnd(bytes, size))
        return nullptr;
    const UniqueStream stream = StreamOverCopy(bytes, size);
    if (!stream) return nullptr;
    const int width = static_cast<int>(pngSize.width);
    const int height = static_cast<int>(pngSize.height);
    const FittedBox fitted = FitInSquare(width, height, side);
    GdiplusPtr<Gdiplus::Bitmap> picture;
    // A status other than Ok means bytes GDI+ cannot read (it says OutOfMemory for some of those
    // too): no picture, and no message.
    Gdiplus::Bitmap decoded(stream.get());
    if (decoded.GetLastStatus() != Gdiplus::Ok || static_cast<int>(decoded.GetWidth()) != width ||
        static_cast<int>(decoded.GetHeight()) != height)
        return nullptr;
    Gdiplus::BitmapData source{};
    Gdiplus::Rect all(0, 0, width, height);
    if (decoded.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &source) != Gdiplus::Ok)
        return nullptr;
    if (source.Scan0 != nullptr) {
        picture.reset(CheckCreated(new Gdiplus::Bitmap(fitted.width, fitted.height, PixelFormat32bppPARGB)));
        Gdiplus::BitmapData target{};
        Gdiplus::Rect fittedAll(0, 0, fitted.width, fitted.height);
        if (picture->LockBits(&fittedAll, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &target) ==
                Gdiplus::Ok &&
            target.Scan0 != nullptr) {
            ScalePixels(PixelRows{static_cast<std::uint8_t*>(source.Scan0), width, height, source.Stride},
                        PixelRows{static_cast<std::uint8_t*>(target.Scan0), fitted.width, fitted.height,
                                  target.Stride});
            picture->UnlockBits(&target);
        } else {
            picture.reset();
        }
    }
    decoded.UnlockBits(&source);
    return picture;
}

GdiplusPtr<Gdiplus::Bitmap> LoadPicture(const std::wstring& pathWide, int side) {
    std::vector<unsigned char> bytes;
    if (!ReadPictureFile(pathWide, bytes)) return nullptr;
    return DecodePicture(bytes.data(), bytes.size(), side);
}

void DrawPicture(Gdiplus::Graphics& g, Gdiplus::Bitmap& picture, const RECT& box) {
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    const int side = std::min(box.right - box.left, box.bottom - box.top);
    const int x = box.left + (box.right - box.left - width) / 2;
    const int y = box.top + (box.bottom - box.top - height) / 2;
    if (width <= 0 || height <= 0 || width > side || height > side) return;
    // Already at its size: copied, never filtered again.
    const Gdiplus::InterpolationMode mode = g.GetInterpolationMode();
    const Gdiplus::PixelOffsetMode offset = g.GetPixelOffsetMode();
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    CheckStatus(
        g.DrawImage(&picture, Gdiplus::Rect(x, y, width, height), 0, 0, width, height, Gdiplus::UnitPixel));
    g.SetPixelOffsetMode(offset);
    g.SetInterpolationMode(mode);
}

// ---- the list's pictures ----------------------------------------------------------------------

void ItemPictures::SetSource(std::function<std::wstring(int index)> fileOf) {
    fileOf_ = std::move(fileOf);
    held_.clear();
    decidedFor_ = -1;
    room_ = false;
}

bool ItemPictures::RoomMade(int count) {
    if (count == decidedFor_) return room_;
    decidedFor_ = count;
    room_ = false;
    if (!fileOf_) return false;
    for (int index = 1; index <= count && !room_; ++index) {
        const std::wstring path = fileOf_(index);
        room_ = !path.empty() && PictureFileHeaderOk(path);
    }
    return room_;
}

Gdiplus::Bitmap* ItemPictures::PictureOf(int index, int side) {
    if (!fileOf_) return nullptr;
    auto found =
        std::find_if(held_.begin(), held_.end(), [index](const Held& held) { return held.index == index; });
    if (found == held_.end()) found = held_.insert(held_.end(), Held{index, 0, nullptr});
    Held& held = *found;
    if (held.side != side) {
        held.side = side;
        held.picture = LoadPicture(fileOf_(index), side);
    }
    return held.picture.get();
}

void ItemPictures::Trim(int first, int last) noexcept {
    if (held_.size() <= kKept) return;
    held_.erase(
        std::remove_if(held_.begin(), held_.end(),
                       [first, last](const Held& held) { return held.index < first || held.index > last; }),
        held_.end());
}

void ItemPictures::Release() noexcept {
    fileOf_ = nullptr;
    std::vector<Held>().swap(held_);
    decidedFor_ = -1;
    room_ = false;
}

}  // namespace detail

// ---- the picture element ----------------------------------------------------------------------

struct Picture::Impl final : detail::Element {
    std::wstring path;
    // Decoded for the DPI it was last asked for at; 0: not yet. Asked for by painting and by
    // screen readers, so a picture set while the window is hidden costs nothing until the window
    // is shown (or never, when the program ends before).
    mutable detail::GdiplusPtr<Gdiplus::Bitmap> picture;
    mutable int pictureDpi = 0;
    std::wstring accessibleName;
    std::wstring accessibleDescription;

    // The file read and decoded for the DPI drawn at, unless it already is; whether a picture is
    // there now.
    bool Load() const {
        if (pictureDpi != Dpi()) {
            pictureDpi = Dpi();
            const RECT box = PixelBounds();
            picture = path.empty()
                          ? nullptr
                          : detail::LoadPicture(path, std::min(box.right - box.left, box.bottom - box.top));
        }
        return picture != nullptr;
    }

    void Paint(Gdiplus::Graphics& g, detail::PaintState) override {
        const bool before = picture != nullptr;
        if (Load()) detail::DrawPicture(g, *picture, PixelBounds());
        // The first paint of a picture set while hidden, or another scale at which the file no
        // longer reads.
        if (before != (picture != nullptr)) NotifyReorder();
    }
    [[nodiscard]] bool TakesMouse() const noexcept override { return false; }
    // A graphic while a picture is shown; out of the accessible tree otherwise.
    [[nodiscard]] long Role() const noexcept override { return Load() ? ROLE_SYSTEM_GRAPHIC : 0; }
    void Describe(detail::Description& description) const override {
        description.name = accessibleName;
        description.description = accessibleDescription;
        description.state = STATE_SYSTEM_READONLY;
    }

    // The page's children changed: the picture came or went.
    void NotifyReorder() const noexcept {
        if (detail::Host* host = HostOf())
            detail::NotifyClientEvent(EVENT_OBJECT_REORDER, host->Window(), CHILDID_SELF);
    }
    [[nodiscard]] bool WindowVisible() const noexcept {
        const detail::Host* host = HostOf();
        return host != nullptr && IsWindowVisible(host->Window());
    }
};

Picture::Picture() : impl_(std::make_unique<Impl>()) {}
Picture::~Picture() = default;

void Picture::Create(HWND parent, int x, int y, int width, int height) {
    impl_->Attach(parent, RECT{x, y, x + width, y + height});
}

void Picture::SetFile(std::wstring pathWide) {
    const bool before = impl_->picture != nullptr;
    impl_->path = std::move(pathWide);
    impl_->picture.reset();
    impl_->pictureDpi = 0;
    impl_->Invalidate();
    // On a window in sight the picture comes at once, and screen readers hear of it.
    if (impl_->WindowVisible() && before != impl_->Load()) impl_->NotifyReorder();
}

bool Picture::Shown() const noexcept { return impl_ && impl_->Load(); }

void Picture::SetAccessibleName(std::string_view name) {
    impl_->accessibleName = base::Utf8ToWide(name);
    if (impl_->picture) impl_->NotifyChanged(EVENT_OBJECT_NAMECHANGE);
}

void Picture::SetAccessibleDescription(std::string_view description) {
    std::wstring wide = base::Utf8ToWide(description);
    if (wide == impl_->accessibleDescription) return;
    impl_->accessibleDescription = std::move(wide);
    if (impl_->picture) impl_->NotifyChanged(EVENT_OBJECT_DESCRIPTIONCHANGE);
}

void Picture::Release() noexcept {
    if (!impl_) return;
    impl_->Detach();
    impl_->picture.reset();
    impl_->pictureDpi = 0;
    std::wstring().swap(impl_->path);
    std::wstring().swap(impl_->accessibleName);
    std::wstring().swap(impl_->accessibleDescription);
}

}  // namespace ui
