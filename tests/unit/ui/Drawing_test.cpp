// The drawing helper: Chinese text must come out in some face, icons keep their alpha.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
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
    // The product's face (missing under Wine), a face nobody has, and none: the system's message
    // font, as English asks for, whose Chinese texts go to a Chinese face.
    for (const char* face : {"微软雅黑", "No Such Face 123", ""}) {
        ui::SetDefaultFont(face, 12, 5);
        const std::wstring used = ui::detail::DefaultFontFace();
        EXPECT_EQ(used.empty(), *face == '\0') << face;
        if (!used.empty()) {
            EXPECT_TRUE(FaceInstalled(used)) << face;
        }
        EXPECT_GT(InkOf(L"启动"), 20) << face;
        EXPECT_GT(InkOf(L"上次登入: 2023年11月15日"), 100) << face;
    }
    ui::SetDefaultFont("微软雅黑", 12, 5);
}

// A line too long for its width is cut, on every system, to its longest start that fits with
// "…" after it.
TEST(Drawing, ALineTooLongIsCutWithAnEllipsis) {
    ui::SetDefaultFont("微软雅黑", 12, 5);
    const std::wstring name = L"a_very_long_account_name_2026";
    const float whole = ui::detail::MeasureText(name, 0).Width;
    EXPECT_EQ(ui::detail::FitWithEllipsis(name, whole + 1), name);
    for (const int dpi : {96, 144}) {
        const float width = ui::detail::MeasureText(name, 0, dpi).Width / 2;
        const std::wstring cut = ui::detail::FitWithEllipsis(name, width, dpi);
        ASSERT_GE(cut.size(), 2u) << dpi;
        EXPECT_EQ(cut.back(), L'\u2026') << dpi;
        const std::wstring start = cut.substr(0, cut.size() - 1);
        EXPECT_EQ(name.compare(0, start.size(), start), 0) << dpi;
        EXPECT_LE(ui::detail::MeasureText(cut, 0, dpi).Width, width) << dpi;
        // One character more would not fit.
        EXPECT_GT(ui::detail::MeasureText(name.substr(0, start.size() + 1) + L"\u2026", 0, dpi).Width, width)
            << dpi;
    }
    EXPECT_EQ(ui::detail::FitWithEllipsis(name, 1), L"\u2026");
    EXPECT_EQ(ui::detail::FitWithEllipsis(L"", 1), L"");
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

// No face asked for: the system's message font, its face and its size at each DPI.
TEST(Drawing, NoFaceIsTheSystemsMessageFont) {
    ui::SetDefaultFont("", 12, 5);
    for (const int dpi : {96, 144}) {
        LOGFONTW message{};
        ASSERT_TRUE(ui::SystemMessageFont(dpi, message));
        const Gdiplus::Font& font = ui::detail::DefaultFont(dpi);
        Gdiplus::FontFamily family;
        font.GetFamily(&family);
        wchar_t name[LF_FACESIZE] = {};
        family.GetFamilyName(name);
        if (FaceInstalled(message.lfFaceName)) {
            EXPECT_STREQ(name, message.lfFaceName) << dpi;
        }
        EXPECT_FLOAT_EQ(font.GetSize(), static_cast<float>(message.lfHeight < 0 ? -message.lfHeight
                                                                                : message.lfHeight * 4 / 5))
            << dpi;
    }
    // The program's own boxes take the same face.
    LOGFONTW message{};
    ASSERT_TRUE(ui::SystemMessageFont(96, message));
    EXPECT_EQ(ui::DefaultFontFaceName(), std::wstring(message.lfFaceName));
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

// The program's own icon files, read from the source tree (a Unix path through Wine's drive Z:).
std::vector<unsigned char> SourceFile(const std::string& relative) {
    const std::string file = __FILE__;
    std::string path = file.substr(0, file.rfind("tests")) + relative;
    if (!path.empty() && path.front() == '/') path = "Z:" + path;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    return std::vector<unsigned char>(text.begin(), text.end());
}

// The icons' PNG frames are read by the system's icon decoder, which must give GDI+'s pixels
// exactly: every frame of both icon files, every pixel's alpha and colour.
TEST(Drawing, SystemDecodeOfThePngFramesEqualsGdiplus) {
    for (const char* name : {"res/Launch.ico", "res/Sorvella.ico"}) {
        const std::vector<unsigned char> file = SourceFile(name);
        ASSERT_GE(file.size(), 6u) << name;
        const int count = file[4] | file[5] << 8;
        int frames = 0;
        for (int i = 0; i < count; ++i) {
            const unsigned char* entry = &file[6 + i * 16];
            auto word = [&](int at) {
                return static_cast<std::size_t>(entry[at] | entry[at + 1] << 8 | entry[at + 2] << 16 |
                                                static_cast<unsigned>(entry[at + 3]) << 24);
            };
            const std::size_t bytes = word(8), offset = word(12);
            ASSERT_LE(offset + bytes, file.size()) << name << " frame " << i;
            const unsigned char* image = file.data() + offset;
            if (bytes < 8 || std::memcmp(image, "\x89PNG", 4) != 0) continue;
            ++frames;
            auto bySystem = ui::detail::DecodePngFrameBySystem(image, bytes);
            ASSERT_TRUE(bySystem) << name << " frame " << i;
            const ui::detail::UniqueStream stream = ui::detail::StreamOverCopy(image, bytes);
            ASSERT_TRUE(stream);
            Gdiplus::Bitmap byGdiplus(stream.get());
            ASSERT_EQ(byGdiplus.GetLastStatus(), Gdiplus::Ok) << name << " frame " << i;
            ASSERT_EQ(bySystem->GetWidth(), byGdiplus.GetWidth()) << name << " frame " << i;
            ASSERT_EQ(bySystem->GetHeight(), byGdiplus.GetHeight()) << name << " frame " << i;
            int differing = 0;
            for (UINT y = 0; y < byGdiplus.GetHeight(); ++y) {
                for (UINT x = 0; x < byGdiplus.GetWidth(); ++x) {
                    Gdiplus::Color expected, got;
                    byGdiplus.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &expected);
                    bySystem->GetPixel(static_cast<INT>(x), static_cast<INT>(y), &got);
                    if (got.GetValue() != expected.GetValue()) ++differing;
                }
            }
            EXPECT_EQ(differing, 0) << name << " frame " << i << " (" << byGdiplus.GetWidth() << " px)";
        }
        EXPECT_GT(frames, 0) << name << " has no PNG frame";
    }
}

// Bytes that are no whole PNG are left to GDI+ and the system's other paths.
TEST(Drawing, SystemDecodeRefusesWhatIsNoWholePng) {
    const std::vector<unsigned char> file = TinyPngIcon();
    const unsigned char* png = file.data() + 22;
    const std::size_t size = file.size() - 22;
    EXPECT_TRUE(ui::detail::DecodePngFrameBySystem(png, size));
    EXPECT_FALSE(ui::detail::DecodePngFrameBySystem(png, size - 12)) << "no IEND";
    EXPECT_FALSE(ui::detail::DecodePngFrameBySystem(png, 20)) << "cut in the header";
    const std::vector<unsigned char> bitmap = TinyIcon(true);
    EXPECT_FALSE(ui::detail::DecodePngFrameBySystem(bitmap.data() + 22, bitmap.size() - 22)) << "a bitmap frame";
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
