// The check a picture file passes before anything decodes it: the PNG signature, the IHDR chunk
// and the limits, as a table over headers built byte by byte; then the walk to IEND that tells a
// whole file from one cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/PngHeader.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Computes the CRC that PNG stores after each chunk. It starts from all ones, folds in each byte
// least significant bit first and inverts the result at the end. TheTestsChecksumIsPngs pins it to
// a known value, so the chunks the other tests build carry CRCs an encoder would write.
std::uint32_t Crc32(const unsigned char* p, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// Writes the four bytes most significant first, the order PNG uses for lengths, sizes and CRCs;
// 184 becomes 00 00 00 B8.
void PutBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// The CRC covers the type and the data but not the length, which is why typed is assembled apart.
// When goodCrc is false, only the CRC's lowest bit is flipped, so the chunk is whole apart from a
// checksum that no longer matches.
Bytes Chunk(const char* type, const Bytes& data, bool goodCrc = true) {
    Bytes chunk;
    PutBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    chunk.insert(chunk.end(), typed.begin(), typed.end());
    PutBigEndian(chunk, Crc32(typed.data(), typed.size()) ^ (goodCrc ? 0u : 1u));
    return chunk;
}

// The defaults describe a 184 x 184, 8-bit truecolour, non-interlaced header. The tables give only
// the leading fields they change, so {32, 32, 8, 6} keeps compression, filter and interlace at 0.
struct Ihdr {
    std::uint32_t width = 184, height = 184;
    unsigned depth = 8, colourType = 2, compression = 0, filter = 0, interlace = 0;
};

// Produces IHDR's 13 data bytes: width and height big-endian, then one byte each for depth, colour
// type, compression, filter and interlace.
Bytes IhdrData(const Ihdr& h) {
    Bytes data;
    PutBigEndian(data, h.width);
    PutBigEndian(data, h.height);
    for (unsigned v : {h.depth, h.colourType, h.compression, h.filter, h.interlace})
        data.push_back(static_cast<unsigned char>(v));
    return data;
}

const Bytes kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Signature, IHDR, an empty IDAT and IEND: a file whose chunks are whole (its pixels are not the
// point here).
Bytes File(const Ihdr& h, bool goodCrc = true) {
    // The tests rely on this layout: signature at 0-7, IHDR at 8-32 (type at 12, data 16-28, CRC
    // 29-32), empty IDAT at 33-44, IEND at 45-56, 57 bytes in all.
    Bytes file = kSignature;
    for (const Bytes& chunk : {Chunk("IHDR", IhdrData(h), goodCrc), Chunk("IDAT", {}), Chunk("IEND", {})})
        file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// The checker sees only the bytes at hand, but the size limit is judged against fileSize, so the
// two are passed separately. The size is copied out whatever the result.
ui::PngCheck Check(const Bytes& bytes, std::uint64_t fileSize, ui::PngSize* sizeOut = nullptr) {
    ui::PngSize size;
    const ui::PngCheck result = ui::CheckPngHeader(bytes.data(), bytes.size(), fileSize, size);
    if (sizeOut != nullptr) *sizeOut = size;
    return result;
}
// For a complete file held in memory, the file size is simply its byte count.
ui::PngCheck Check(const Bytes& bytes) { return Check(bytes, bytes.size()); }

TEST(PngHeader, TheTestsChecksumIsPngs) {
    // The IHDR of a 32 x 32 truecolour picture as any encoder writes it (zlib's CRC).
    const Bytes data = IhdrData({32, 32, 8, 2, 0, 0, 0});
    Bytes typed = {'I', 'H', 'D', 'R'};
    typed.insert(typed.end(), data.begin(), data.end());
    // If this fails, every chunk the other tests build has a CRC that no PNG encoder would write.
    EXPECT_EQ(Crc32(typed.data(), typed.size()), 0xFC18EDA3u);
}

TEST(PngHeader, HeadersAsTheyRead) {
    using ui::PngCheck;
    const struct {
        const char* name;
        Ihdr header;
        PngCheck expected;
    } cases[] = {
        {"Steam's 184 x 184 truecolour", {}, PngCheck::kOk},
        {"32 x 32 with alpha", {32, 32, 8, 6}, PngCheck::kOk},
        {"greyscale 1 bit", {16, 16, 1, 0}, PngCheck::kOk},
        {"greyscale 16 bits", {16, 16, 16, 0}, PngCheck::kOk},
        {"palette 4 bits", {16, 16, 4, 3}, PngCheck::kOk},
        {"grey with alpha 16 bits", {16, 16, 16, 4}, PngCheck::kOk},
        {"interlaced", {16, 16, 8, 6, 0, 0, 1}, PngCheck::kOk},
        {"1 x 1", {1, 1}, PngCheck::kOk},
        {"1024 a side, the limit", {1024, 1024}, PngCheck::kOk},
        {"1025 wide", {1025, 1}, PngCheck::kTooLarge},
        {"1025 high", {1, 1025}, PngCheck::kTooLarge},
        {"4 billion wide", {0x7FFFFFFFu, 10}, PngCheck::kTooLarge},
        {"wider than PNG allows", {0x80000000u, 10}, PngCheck::kBadHeader},
        {"zero wide", {0, 10}, PngCheck::kBadHeader},
        {"zero high", {10, 0}, PngCheck::kBadHeader},
        {"truecolour in 4 bits", {16, 16, 4, 2}, PngCheck::kBadHeader},
        {"palette in 16 bits", {16, 16, 16, 3}, PngCheck::kBadHeader},
        {"depth 0", {16, 16, 0, 0}, PngCheck::kBadHeader},
        {"colour type 5", {16, 16, 8, 5}, PngCheck::kBadHeader},
        {"colour type 7", {16, 16, 8, 7}, PngCheck::kBadHeader},
        {"compression 1", {16, 16, 8, 2, 1}, PngCheck::kBadHeader},
        {"filter 1", {16, 16, 8, 2, 0, 1}, PngCheck::kBadHeader},
        {"interlace 2", {16, 16, 8, 2, 0, 0, 2}, PngCheck::kBadHeader},
    };
    // The limit is 1024 a side. Both 1025 and 2^31 - 1, the largest width PNG permits, are
    // kTooLarge, while 2^31 and 0 break the format and are kBadHeader.
    for (const auto& c : cases) {
        ui::PngSize size;
        EXPECT_EQ(Check(File(c.header), File(c.header).size(), &size), c.expected) << c.name;
        // Dimensions are compared for kTooLarge as well, so the checker must report the size even
        // of a picture it refuses.
        if (c.expected != PngCheck::kBadHeader) {
            EXPECT_EQ(size.width, c.header.width) << c.name;
            EXPECT_EQ(size.height, c.header.height) << c.name;
        }
    }
}

TEST(PngHeader, BytesThatAreNoWholePngHeader) {
    using ui::PngCheck;
    const Bytes good = File({});
    Bytes badCrc = File({}, false);
    Bytes longIhdr = kSignature;
    Bytes longData = IhdrData({});
    longData.push_back(0);
    // The 14-byte IHDR carries a correct CRC, so its length is the only thing wrong with it.
    for (unsigned char b : Chunk("IHDR", longData)) longIhdr.push_back(b);
    Bytes otherFirst = kSignature;
    // gAMA is a whole, valid chunk; the only thing wrong is that IHDR is not first.
    for (const Bytes& chunk : {Chunk("gAMA", {0, 0, 0xB1, 0x8F}), Chunk("IHDR", IhdrData({}))})
        otherFirst.insert(otherFirst.end(), chunk.begin(), chunk.end());
    Bytes lowerCaseType = good;
    // Offset 12 is the first letter of IHDR's type. The CRC was computed before the change and now
    // mismatches too.
    lowerCaseType[12] = 'i';
    const struct {
        const char* name;
        Bytes bytes;
        PngCheck expected;
    } cases[] = {
        {"empty", {}, PngCheck::kNotPng},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, PngCheck::kNotPng},
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'}, PngCheck::kNotPng},
        {"text", {'<', 'h', 't', 'm', 'l', '>'}, PngCheck::kNotPng},
        {"signature with CRLF turned to LF", {0x89, 'P', 'N', 'G', '\n', 0x1A, '\n', 0}, PngCheck::kNotPng},
        {"the signature's first 4 bytes only", Bytes(good.begin(), good.begin() + 4), PngCheck::kTruncated},
        {"the signature only", Bytes(good.begin(), good.begin() + 8), PngCheck::kTruncated},
        {"cut inside IHDR", Bytes(good.begin(), good.begin() + 20), PngCheck::kTruncated},
        {"cut before IHDR's CRC ends", Bytes(good.begin(), good.begin() + 32), PngCheck::kTruncated},
        {"IHDR with a wrong CRC", badCrc, PngCheck::kBadHeader},
        {"IHDR 14 bytes long", longIhdr, PngCheck::kBadHeader},
        {"another chunk before IHDR", otherFirst, PngCheck::kBadHeader},
        {"ihdr in lower case", lowerCaseType, PngCheck::kBadHeader},
    };
    // A prefix of the signature, or any cut before IHDR's CRC ends at byte 33, is kTruncated.
    // Bytes whose start differs from the signature are kNotPng, even when there are eight of them.
    for (const auto& c : cases) EXPECT_EQ(Check(c.bytes), c.expected) << c.name;
    // A null pointer reads as nothing.
    ui::PngSize size;
    // A length of 100 with a null pointer still counts as no bytes.
    EXPECT_EQ(ui::CheckPngHeader(nullptr, 100, 100, size), PngCheck::kNotPng);
}

TEST(PngHeader, FileSizeLimitCountsTheWholeFile) {
    using ui::PngCheck;
    // Only the header is at hand; the size is the file's.
    const Bytes file = File({});
    // Only the header bytes are passed; the whole file's size is given separately.
    const Bytes header(file.begin(), file.begin() + ui::kPngHeaderBytes);
    EXPECT_EQ(Check(header, 1024 * 1024), PngCheck::kOk);
    // The limit of 1024 * 1024 bytes is inclusive. 0xFFFFFFFFFF does not fit in 32 bits and must
    // still come out kTooLarge.
    EXPECT_EQ(Check(header, 1024 * 1024 + 1), PngCheck::kTooLarge);
    EXPECT_EQ(Check(header, 0xFFFFFFFFFFull), PngCheck::kTooLarge);
    // More bytes at hand than the file has: only the file's count.
    EXPECT_EQ(Check(header, 20), PngCheck::kTruncated);
}

TEST(PngHeader, WholeFilesReachTheirEnd) {
    const Bytes whole = File({});
    // The walk has to find IEND complete at bytes 45-56.
    EXPECT_TRUE(ui::PngReachesEnd(whole.data(), whole.size()));
    // Bytes after IEND do not matter.
    Bytes trailing = whole;
    trailing.insert(trailing.end(), 100, 0xAB);
    EXPECT_TRUE(ui::PngReachesEnd(trailing.data(), trailing.size()));
    // Cut anywhere before IEND's last byte: not whole.
    for (std::size_t size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(ui::PngReachesEnd(whole.data(), size)) << size;

    // A chunk that says it is longer than the file, one of 2^32 - 1 bytes, no IEND at all.
    Bytes tooLong = whole;
    // IDAT's length is bytes 33-36; raising its low byte to 64 points the walk past the end of the
    // data.
    tooLong[33 + 3] = 0x40;  // IDAT's length: 64 bytes that are not there
    EXPECT_FALSE(ui::PngReachesEnd(tooLong.data(), tooLong.size()));
    Bytes huge = whole;
    // A length of 2^32 - 1 must be reported as not whole, even though adding it to a 32-bit
    // position would overflow.
    for (int i = 0; i < 4; ++i) huge[33 + i] = 0xFF;
    EXPECT_FALSE(ui::PngReachesEnd(huge.data(), huge.size()));
    // IEND's 12 bytes become a zero-length chunk whose type is four zero bytes. Every chunk is
    // still whole, but none is IEND.
    Bytes noEnd(whole.begin(), whole.end() - 12);
    noEnd.insert(noEnd.end(), 12, 0);
    EXPECT_FALSE(ui::PngReachesEnd(noEnd.data(), noEnd.size()));
    // A null pointer is never whole, whatever length comes with it.
    EXPECT_FALSE(ui::PngReachesEnd(nullptr, 100));
}

}  // namespace
