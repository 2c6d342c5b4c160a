#pragma once
// What a PNG file says about itself in its first 33 bytes, read before anything decodes it, and
// the limits a picture file must keep to be decoded at all. Plain C++: no Windows headers.
#include <cstddef>
#include <cstdint>

namespace ui {

// A picture file larger than this is not read; an image wider or higher than this is not
// decoded. Together they bound the memory and time one picture can cost (at most 4 MB of pixels).
inline constexpr std::uint64_t kMaxPictureFileBytes = 1024 * 1024;
inline constexpr std::uint32_t kMaxPictureSide = 1024;

// The signature and the IHDR chunk that must follow it.
inline constexpr std::size_t kPngHeaderBytes = 8 + 4 + 4 + 13 + 4;

enum class PngCheck {
    kOk,
    kNotPng,     // no PNG signature
    kTruncated,  // the file ends inside the header
    kBadHeader,  // no IHDR first, a wrong CRC, a zero side or a field PNG does not allow
    kTooLarge,   // over kMaxPictureFileBytes or kMaxPictureSide
};

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Checks the first bytes of a PNG file (bytes: at least the first kPngHeaderBytes of it, or all
// of it when shorter) whose whole size is fileSize: signature, IHDR (length 13, CRC, width and
// height from 1, a bit depth its colour type allows, compression 0, filter 0, interlace 0 or 1)
// and the limits above. size: the image's size when the header reads (also when it is too large).
[[nodiscard]] PngCheck CheckPngHeader(const unsigned char* bytes, std::size_t available,
                                      std::uint64_t fileSize, PngSize& size) noexcept;

// Whether the whole file is there: its chunks, walked by their lengths from IHDR on, reach an IEND
// chunk inside the bytes. A file cut short (a copy that stopped half-way) fails here.
[[nodiscard]] bool PngReachesEnd(const unsigned char* file, std::size_t size) noexcept;

}  // namespace ui
