/*
 * Checks PNG bytes without decoding them. CheckPngHeader matches the signature and then the IHDR
 * chunk that must follow it, and applies the toolkit's size limits only after the header itself is
 * valid. PngReachesEnd walks the chunk lengths until it finds IEND inside the buffer. The header
 * check needs only the first kPngHeaderBytes bytes, with the file's full size passed separately.
 */
#include "ui/PngHeader.h"

#include <cstring>

namespace ui {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The caller must make sure four bytes can be read at p; PNG stores its lengths, sides and CRCs in
// this order.
std::uint32_t ReadBigEndian(const unsigned char* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// The CRC-32 of PNG's chunks (ISO 3309, the one zlib computes), bit by bit: it runs over 17
// bytes once per picture.
std::uint32_t Crc32(const unsigned char* p, std::size_t length) noexcept {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= p[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero when it is not, so the
        // constant is XORed in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// The bit depths each colour type allows (PNG 11.2.2, table 11.1).
bool DepthAllowed(unsigned colourType, unsigned depth) noexcept {
    switch (colourType) {
        case 0:  // greyscale
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:  // palette
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:  // truecolour
        case 4:  // greyscale with alpha
        case 6:  // truecolour with alpha
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

}  // namespace

PngCheck CheckPngHeader(const unsigned char* bytes, std::size_t available, std::uint64_t fileSize,
                        PngSize& size) noexcept {
    size = PngSize{};
    if (bytes == nullptr) available = 0;
    // A buffer longer than the file counts only up to the file's size: with 100 bytes available
    // and a fileSize of 40, only 40 are checked.
    if (available > fileSize) available = static_cast<std::size_t>(fileSize);
    // A short buffer is compared only over the bytes it has, so a cut-off file that begins like a
    // PNG gives kTruncated, not kNotPng.
    const std::size_t signature = available < sizeof kSignature ? available : sizeof kSignature;
    if (signature == 0 || std::memcmp(bytes, kSignature, signature) != 0) return PngCheck::kNotPng;
    if (available < kPngHeaderBytes) return PngCheck::kTruncated;

    const unsigned char* chunk = bytes + sizeof kSignature;
    if (ReadBigEndian(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return PngCheck::kBadHeader;
    const unsigned char* data = chunk + 8;
    // The CRC covers the chunk type and its 13 data bytes, and it is stored right after the data.
    if (Crc32(chunk + 4, 4 + 13) != ReadBigEndian(data + 13)) return PngCheck::kBadHeader;
    const std::uint32_t width = ReadBigEndian(data);
    const std::uint32_t height = ReadBigEndian(data + 4);
    const unsigned depth = data[8];
    const unsigned colourType = data[9];
    // PNG allows sides up to 2^31 - 1.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return PngCheck::kBadHeader;
    // The compression and filter method bytes must be 0, and the interlace byte must be 0 or 1.
    if (!DepthAllowed(colourType, depth) || data[10] != 0 || data[11] != 0 || data[12] > 1)
        return PngCheck::kBadHeader;
    // The size is filled in before the limit check, so a kTooLarge result still reports the
    // picture's sides.
    size.width = width;
    size.height = height;
    if (fileSize > kMaxPictureFileBytes || width > kMaxPictureSide || height > kMaxPictureSide)
        return PngCheck::kTooLarge;
    return PngCheck::kOk;
}

bool PngReachesEnd(const unsigned char* file, std::size_t size) noexcept {
    if (file == nullptr || size < sizeof kSignature) return false;
    std::size_t at = sizeof kSignature;
    // Each chunk: length (4), type (4), data (length), CRC (4).
    while (size - at >= 12) {
        const std::uint32_t length = ReadBigEndian(file + at);
        // Comparing against the bytes left, rather than adding to at, cannot overflow. With size
        // 20 and at 8, the 12 bytes left fit only a chunk of length 0.
        if (length > 0x7FFFFFFFu || length > size - at - 12) return false;
        if (std::memcmp(file + at + 4, "IEND", 4) == 0) return true;
        at += 12 + static_cast<std::size_t>(length);
    }
    return false;
}

}  // namespace ui
