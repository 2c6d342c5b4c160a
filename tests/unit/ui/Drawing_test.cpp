// The drawing helper: Chinese text must come out in some face, icons keep their alpha.
#include <cstring>
#include <vector>

#include "UiTestSupport.h"
#include "ui/Drawing_win.h"

namespace {

// Draws one line into a white bitmap and counts the pixels that are no longer white.
int InkOf(const wchar_t* text) {
    Gdiplus::Bitmap bitmap(120, 24, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&bitmap);
        g.Clear(Gdiplus::Color(255, 255, 255, 255));
        g.SetTextRenderingHint(ui::detail::DefaultTextHint());
        ui::detail::DrawLine(g, text, Gdiplus::RectF(0, 0, 120, 24), Gdiplus::Color(255, 0, 0, 0),
                             ui::detail::TextAlign::kLeft);
    }
    int ink = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 120; ++x) {
            Gdiplus::Color pixel;
            bitmap.GetPixel(x, y, &pixel);
            if (pixel.GetR() < 200) ++ink;
        }
    }
    return ink;
}

bool FaceInstalled(const std::wstring& face) {
    Gdiplus::FontFamily family(face.c_str());
    return family.GetLastStatus() == Gdiplus::Ok;
}

TEST(Drawing, ChineseTextIsDrawnWhateverFaceIsAskedFor) {
    // The product's face (missing under Wine), a face nobody has, and an empty name.
    for (const char* face : {"微软雅黑", "No Such Face 123", ""}) {
        ui::SetDefaultFont(face, 12, 5);
        const std::wstring used = ui::detail::DefaultFontFace();
        EXPECT_FALSE(used.empty()) << face;
        EXPECT_TRUE(FaceInstalled(used)) << face;
        EXPECT_GT(InkOf(L"启动"), 20) << face;
        EXPECT_GT(InkOf(L"上次登入: 2023年11月15日"), 100) << face;
    }
    ui::SetDefaultFont("微软雅黑", 12, 5);
}

TEST(Drawing, RequestedFaceIsUsedWhenInstalled) {
    ui::SetDefaultFont("No Such Face 123", 12, 5);
    const std::wstring fallback = ui::detail::DefaultFontFace();
    ASSERT_FALSE(fallback.empty());
    // Whatever the fallback found is installed, so asking for it by name must keep it.
    const std::string asked(fallback.begin(), fallback.end());
    if (asked.size() == fallback.size()) {  // plain ASCII names only, for this check
        ui::SetDefaultFont(asked, 12, 5);
        EXPECT_EQ(ui::detail::DefaultFontFace(), fallback);
    }
    ui::SetDefaultFont("微软雅黑", 12, 5);
}

TEST(Drawing, TextRenderingHintIsTheOneSet) {
    ui::SetDefaultFont("微软雅黑", 12, 5);
    EXPECT_EQ(ui::detail::DefaultTextHint(), Gdiplus::TextRenderingHintClearTypeGridFit);
}

// A 2x2 .ico with one 32-bit image: red opaque, green half, blue clear, white opaque.
std::vector<unsigned char> TinyIcon(bool withAlpha) {
    std::vector<unsigned char> file(6 + 16 + 40 + 16 + 8, 0);
    auto put16 = [&](std::size_t at, unsigned v) {
        file[at] = static_cast<unsigned char>(v);
        file[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    auto put32 = [&](std::size_t at, unsigned v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    put16(2, 1);
    put16(4, 1);
    file[6] = 2;
    file[7] = 2;
    put16(10, 1);
    put16(12, 32);
    put32(14, 40 + 16 + 8);
    put32(18, 22);
    put32(22, 40);
    put32(26, 2);
    put32(30, 4);  // twice the height: image and mask
    put16(34, 1);
    put16(36, 32);
    // Bottom-up BGRA rows: the bottom row (blue clear, white opaque) comes first.
    const unsigned char pixels[16] = {255, 0, 0,   0,   255, 255, 255, 255,   // bottom row
                                      0,   0, 255, 255, 0,   255, 0,   128};  // top row
    std::memcpy(&file[62], pixels, 16);
    if (!withAlpha) {
        for (int i = 3; i < 16; i += 4) file[62 + i] = 0;
        file[78] = 0x80;  // mask, bottom row: the first pixel is transparent
    }
    return file;
}

TEST(Drawing, IconFileDecodesWithItsAlpha) {
    const std::vector<unsigned char> file = TinyIcon(true);
    auto image = ui::detail::DecodeIconFile(file.data(), file.size(), 16);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 2u);
    EXPECT_EQ(image->GetHeight(), 2u);
    Gdiplus::Color c;
    image->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), Gdiplus::Color(255, 255, 0, 0).GetValue());
    image->GetPixel(1, 0, &c);
    EXPECT_EQ(c.GetA(), 128);
    EXPECT_EQ(c.GetG(), 255);
    image->GetPixel(0, 1, &c);
    EXPECT_EQ(c.GetA(), 0);
    image->GetPixel(1, 1, &c);
    EXPECT_EQ(c.GetValue(), Gdiplus::Color(255, 255, 255, 255).GetValue());
}

// The same 2x2 image as a PNG-compressed frame (as tools/make-icons.py writes them): it must
// decode to exactly the pixels of the bitmap frame, alpha and colour of every pixel.
std::vector<unsigned char> TinyPngIcon() {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D,
        0x24, 0x00, 0x00, 0x00, 0x14, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xCF, 0xC0, 0xF0,
        0x1F, 0x08, 0x1B, 0x18, 0xC1, 0x34, 0x10, 0x01, 0x00, 0x3D, 0xE2, 0x07, 0x7B, 0x62, 0xDF, 0x38,
        0x44, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    std::vector<unsigned char> file = TinyIcon(true);
    file.resize(22);
    file[14] = sizeof png;  // bytes in the image; the image still starts at 22
    file[15] = file[16] = file[17] = 0;
    file.insert(file.end(), png, png + sizeof png);
    return file;
}

TEST(Drawing, PngFrameDecodesToTheSamePixelsAsABitmapFrame) {
    const std::vector<unsigned char> bitmapFile = TinyIcon(true);
    const std::vector<unsigned char> pngFile = TinyPngIcon();
    auto fromBitmap = ui::detail::DecodeIconFile(bitmapFile.data(), bitmapFile.size(), 16);
    auto fromPng = ui::detail::DecodeIconFile(pngFile.data(), pngFile.size(), 16);
    ASSERT_TRUE(fromBitmap);
    ASSERT_TRUE(fromPng);
    EXPECT_EQ(fromPng->GetWidth(), 2u);
    EXPECT_EQ(fromPng->GetHeight(), 2u);
    EXPECT_EQ(fromPng->GetPixelFormat(), static_cast<Gdiplus::PixelFormat>(PixelFormat32bppARGB));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            Gdiplus::Color expected, got;
            fromBitmap->GetPixel(x, y, &expected);
            fromPng->GetPixel(x, y, &got);
            EXPECT_EQ(got.GetValue(), expected.GetValue()) << x << "," << y;
        }
    }
}

// Bytes that only start like a PNG give no image.
TEST(Drawing, CutPngFrameGivesNoImage) {
    std::vector<unsigned char> file = TinyPngIcon();
    file.resize(22 + 30);
    file[14] = 30;
    EXPECT_FALSE(ui::detail::DecodeIconFile(file.data(), file.size(), 16));
}

TEST(Drawing, IconWithoutAlphaUsesItsMask) {
    const std::vector<unsigned char> file = TinyIcon(false);
    auto image = ui::detail::DecodeIconFile(file.data(), file.size(), 16);
    ASSERT_TRUE(image);
    Gdiplus::Color c;
    image->GetPixel(0, 1, &c);
    EXPECT_EQ(c.GetA(), 0);
    image->GetPixel(1, 1, &c);
    EXPECT_EQ(c.GetA(), 255);
}

TEST(Drawing, BytesThatAreNoIconGiveNoImage) {
    std::vector<unsigned char> file = TinyIcon(true);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"header only", std::vector<unsigned char>(file.begin(), file.begin() + 6)});
    cases.push_back({"cut in the image", std::vector<unsigned char>(file.begin(), file.begin() + 70)});
    std::vector<unsigned char> wrongType = file;
    wrongType[2] = 2;  // a cursor file
    cases.push_back({"cursor", wrongType});
    std::vector<unsigned char> farOffset = file;
    farOffset[18] = 0xF0;
    cases.push_back({"offset past the end", farOffset});
    for (const Case& c : cases) {
        EXPECT_FALSE(ui::detail::DecodeIconFile(c.bytes.data(), c.bytes.size(), 16)) << c.name;
    }
    EXPECT_FALSE(ui::detail::DecodeIconFile(nullptr, 100, 16));
}

}  // namespace
