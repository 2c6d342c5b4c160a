// Pictures from PNG files: a table of files decoded for the sizes they are shown at (the right
// picture or none, never a crash), the limits on what is read, drawing pixel for pixel, the
// picture element on a page with what a screen reader finds, and the drop-down list's pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AccessibleReader.h"
#include "UiTestSupport.h"
#include "base/Handles.h"
#include "ui/Picture.h"
#include "ui/Picture_win.h"
#include "ui/PngHeader.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The fixture's path as Windows reaches it (a Unix path through Wine's drive Z:).
std::wstring FixturePath(const std::string& name) {
    // Cuts the source path at its last "unit". For example ".../tests/unit/ui/Picture_test.cpp"
    // becomes ".../tests/fixtures/avatars/quadrants-184.png".
    std::string file = __FILE__;
    std::string path = file.substr(0, file.rfind("unit")) + "fixtures/avatars/" + name;
    // A Unix path like "/src/tests/..." becomes "Z:/src/tests/...". A path that already has a
    // drive letter is left as it is.
    if (!path.empty() && path.front() == '/') path = "Z:" + path;
    // Widens char by char, which is right for ASCII paths only.
    return std::wstring(path.begin(), path.end());
}

// The EXPECT is not fatal: a missing fixture gives empty bytes and the test goes on, failing later
// on what it reads.
Bytes Fixture(const std::string& name) {
    const std::wstring wide = FixturePath(name);
    // Narrows the wide path back the same char-by-char way, so it round-trips for ASCII.
    std::ifstream in(std::string(wide.begin(), wide.end()), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    return Bytes(text.begin(), text.end());
}

// A file of the temporary folder, removed at the end.
class TempFile {
public:
    explicit TempFile(const Bytes& bytes, const wchar_t* name = L"picture.png") {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id in the name keeps test processes running side by side from writing the
        // same file.
        path_ = std::wstring(temp) + L"sorvella-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
        // CREATE_ALWAYS truncates a file left by an earlier run. The write and close results are
        // not checked.
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        // Empty bytes skip the write and leave a zero-length file, which the empty-file case
        // relies on.
        if (!bytes.empty())
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    ~TempFile() { DeleteFileW(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // The path stays valid while the object lives; the file is deleted in the destructor.
    [[nodiscard]] const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

struct Rgba {
    // Signed ints, so Near can take differences that go below zero.
    int r, g, b, a;
};

// Reads one ARGB pixel through GDI+.
Rgba PixelOf(Gdiplus::Bitmap& bitmap, int x, int y) {
    Gdiplus::Color c;
    bitmap.GetPixel(x, y, &c);
    return Rgba{c.GetR(), c.GetG(), c.GetB(), c.GetA()};
}

::testing::AssertionResult Near(const Rgba& got, const Rgba& want, int tolerance = 3) {
    // Each of the four channels must lie within the tolerance. With the default 3, a red of 203
    // against 200 passes and 204 fails.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel " << got.r << "," << got.g << "," << got.b << "," << got.a << " instead of " << want.r
           << "," << want.g << "," << want.b << "," << want.a;
}

// The fixtures' colours (tools/make-avatars.py).
constexpr Rgba kRed{200, 30, 30, 255}, kGreen{30, 160, 60, 255}, kBlue{40, 70, 200, 255},
    kYellow{230, 200, 40, 255}, kClear{0, 0, 0, 0}, kDarkGreen{20, 90, 40, 255},
    kPaleYellow{250, 240, 170, 255};

// A byte of the first IDAT's compressed data changed: the chunk's CRC no longer matches.
Bytes DamagedData(Bytes bytes) {
    // Steps over the PNG chunks after the 8-byte signature. Each chunk is a 4-byte length, a
    // 4-byte type, its data and a 4-byte CRC, 12 + length bytes in all; the loop stops once a
    // chunk's fixed parts no longer fit.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        // The length is big-endian, most significant byte first.
        const std::size_t length = static_cast<std::size_t>(bytes[at]) << 24 | bytes[at + 1] << 16 |
                                   bytes[at + 2] << 8 | bytes[at + 3];
        if (std::string(bytes.begin() + at + 4, bytes.begin() + at + 8) == "IDAT") {
            // XOR with a nonzero byte always changes the byte. For an IDAT of length 100 at offset
            // 33, byte 33 + 8 + 50 = 91 changes, inside the data, so the CRC no longer matches.
            bytes[at + 8 + length / 2] ^= 0x5A;
            return bytes;
        }
        at += 12 + length;
    }
    // Not fatal: the bytes come back unchanged, and the case expecting no picture then fails on
    // its own.
    ADD_FAILURE() << "no IDAT";
    return bytes;
}

// Appends zero bytes after the file's end, making the file larger without changing its PNG
// content.
Bytes PaddedTo(Bytes bytes, std::size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

TEST(Picture, DecodeTable) {
    const Bytes quadrants = Fixture("quadrants-184.png");
    Bytes ihdrCrc = quadrants;
    // Byte 29 is the first byte of IHDR's CRC (8 signature + 4 length + 4 type + 13 data), so the
    // header's data stays intact while its check fails.
    ihdrCrc[29] ^= 0xFF;
    struct Sample {
        int x, y;
        Rgba colour;
    };
    const struct {
        const char* name;
        Bytes bytes;
        int side;
        int width, height;  // 0: no picture
        std::vector<Sample> samples;
    } cases[] = {
        {"184 x 184 in 40",
         quadrants,
         40,
         40,
         40,
         {{5, 5, kRed}, {34, 5, kGreen}, {5, 34, kBlue}, {34, 34, kYellow}, {0, 0, kRed}, {39, 39, kYellow}}},
        {"184 x 184 in 16",
         quadrants,
         16,
         16,
         16,
         {{2, 2, kRed}, {13, 2, kGreen}, {2, 13, kBlue}, {13, 13, kYellow}}},
        {"184 x 184 in 60",
         quadrants,
         60,
         60,
         60,
         {{8, 8, kRed}, {51, 8, kGreen}, {8, 51, kBlue}, {51, 51, kYellow}}},
        {"32 x 32 enlarged to 40",
         Fixture("quadrants-32.png"),
         40,
         40,
         40,
         {{5, 5, kRed}, {34, 5, kGreen}, {5, 34, kBlue}, {34, 34, kYellow}}},
        {"32 x 32 enlarged to 60",
         Fixture("quadrants-32.png"),
         60,
         60,
         60,
         {{8, 8, kRed}, {51, 51, kYellow}}},
        {"64 x 48 with alpha, fitted",
         Fixture("half-64x48.png"),
         40,
         40,
         30,
         {{5, 15, kBlue}, {15, 0, kBlue}, {35, 15, kClear}, {39, 29, kClear}}},
        {"palette",
         Fixture("palette-40.png"),
         40,
         40,
         40,
         {{0, 0, kDarkGreen}, {19, 39, kDarkGreen}, {20, 0, kPaleYellow}}},
        {"up to 1 MB with bytes after its end", PaddedTo(quadrants, 1024 * 1024), 40, 40, 40, {{5, 5, kRed}}},
        {"one byte over 1 MB", PaddedTo(quadrants, 1024 * 1024 + 1), 40, 0, 0, {}},
        {"1025 pixels wide", Fixture("wide-1025x4.png"), 40, 0, 0, {}},
        {"cut in half", Bytes(quadrants.begin(), quadrants.begin() + quadrants.size() / 2), 40, 0, 0, {}},
        {"cut before IEND ends", Bytes(quadrants.begin(), quadrants.end() - 1), 40, 0, 0, {}},
        {"cut after the header", Bytes(quadrants.begin(), quadrants.begin() + 33), 40, 0, 0, {}},
        {"cut inside the signature", Bytes(quadrants.begin(), quadrants.begin() + 5), 40, 0, 0, {}},
        {"damaged pixel data", DamagedData(quadrants), 40, 0, 0, {}},
        {"damaged header", ihdrCrc, 40, 0, 0, {}},
        {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0}, 40, 0, 0, {}},
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}, 40, 0, 0, {}},
        {"empty", {}, 40, 0, 0, {}},
        {"a good file at side 0", quadrants, 0, 0, 0, {}},
    };
    // Decodes each case for its side. A width of 0 expects no picture; the others check size and
    // sampled pixels.
    for (const auto& c : cases) {
        const auto picture = ui::detail::DecodePicture(c.bytes.data(), c.bytes.size(), c.side);
        if (c.width == 0) {
            EXPECT_EQ(picture, nullptr) << c.name;
            continue;
        }
        // Fatal, so the first case that wrongly gives no picture stops the table there.
        ASSERT_NE(picture, nullptr) << c.name;
        EXPECT_EQ(static_cast<int>(picture->GetWidth()), c.width) << c.name;
        EXPECT_EQ(static_cast<int>(picture->GetHeight()), c.height) << c.name;
        // Cases worth noting: 64 x 48 fits 40 as 40 x 30, keeping 4:3. Exactly 1 MB decodes and
        // one byte more does not. A width of 1025, side 0 and any cut or damaged file give no
        // picture.
        for (const Sample& s : c.samples)
            EXPECT_TRUE(Near(PixelOf(*picture, s.x, s.y), s.colour)) << c.name << " at " << s.x << "," << s.y;
    }
}

TEST(Picture, FilesAreReadWithinTheLimit) {
    const Bytes quadrants = Fixture("quadrants-184.png");
    Bytes bytes;
    // Reads the fixture's bytes unchanged.
    EXPECT_TRUE(ui::detail::ReadPictureFile(FixturePath("quadrants-184.png"), bytes));
    EXPECT_EQ(bytes, quadrants);
    EXPECT_TRUE(ui::detail::PictureFileHeaderOk(FixturePath("quadrants-184.png")));
    // LoadPicture reads and decodes in one call.
    EXPECT_NE(ui::detail::LoadPicture(FixturePath("quadrants-184.png"), 40), nullptr);

    // Over 1 MB: not read at all, whatever it holds.
    TempFile large(PaddedTo(quadrants, 1024 * 1024 + 1), L"large.png");
    // After a failed read, bytes is empty even though it held the fixture before, so the function
    // clears its output.
    EXPECT_FALSE(ui::detail::ReadPictureFile(large.Path(), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ui::detail::PictureFileHeaderOk(large.Path()));
    EXPECT_EQ(ui::detail::LoadPicture(large.Path(), 40), nullptr);

    // Missing, empty, a folder, no path at all: nothing, no wait.
    TempFile empty(Bytes{}, L"empty.png");
    // The temp folder itself stands for a path that names a folder, not a file.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    for (const std::wstring& path :
         {FixturePath("missing.png"), empty.Path(), std::wstring(temp), std::wstring()}) {
        // The same vector is reused; only the return value is checked here.
        EXPECT_FALSE(ui::detail::ReadPictureFile(path, bytes)) << std::string(path.begin(), path.end());
        EXPECT_FALSE(ui::detail::PictureFileHeaderOk(path));
        EXPECT_EQ(ui::detail::LoadPicture(path, 40), nullptr);
    }
    // A header that reads, with nothing behind it: the header check passes, the decoding not.
    TempFile cut(Bytes(quadrants.begin(), quadrants.begin() + 40), L"cut.png");
    EXPECT_TRUE(ui::detail::PictureFileHeaderOk(cut.Path()));
    // The check of the first bytes passes while the full decode fails, so a caller must not take
    // one for the other.
    EXPECT_EQ(ui::detail::LoadPicture(cut.Path(), 40), nullptr);
}

TEST(Picture, DrawnPixelForPixelInTheMiddleOfItsBox) {
    const Bytes quadrants = Fixture("quadrants-184.png");
    const Bytes half = Fixture("half-64x48.png");
    const auto square = ui::detail::DecodePicture(quadrants.data(), quadrants.size(), 40);
    const auto wide = ui::detail::DecodePicture(half.data(), half.size(), 40);
    ASSERT_NE(square, nullptr);
    ASSERT_NE(wide, nullptr);

    // 120 x 60 holds both 40 x 40 boxes side by side with a margin around each.
    Gdiplus::Bitmap canvas(120, 60, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&canvas);
        // As the page paints: anti-aliased, filtering set to something else.
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.Clear(Gdiplus::Color(255, 0xFE, 0xFE, 0xFF));
        ui::detail::DrawPicture(g, *square, RECT{10, 10, 50, 50});
        ui::detail::DrawPicture(g, *wide, RECT{70, 10, 110, 50});
        // The interpolation mode is the same after drawing, so the page's own setting survives.
        EXPECT_EQ(g.GetInterpolationMode(), Gdiplus::InterpolationModeHighQualityBicubic);
    }
    // Every pixel of the square picture where it belongs, none beside it.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_TRUE(Near(PixelOf(canvas, 10 + x, 10 + y), PixelOf(*square, x, y), 1)) << x << "," << y;
    const Rgba page{0xFE, 0xFE, 0xFF, 255};
    // One point just outside each edge of the 10..50 box; the right and bottom edges are
    // exclusive, hence 50.
    for (const POINT at : {POINT{9, 30}, POINT{50, 30}, POINT{30, 9}, POINT{30, 50}})
        EXPECT_TRUE(Near(PixelOf(canvas, at.x, at.y), page, 0)) << at.x << "," << at.y;
    // The 40 x 30 picture sits 5 pixels down; its transparent half shows the page.
    EXPECT_TRUE(Near(PixelOf(canvas, 75, 14), page, 0));
    EXPECT_TRUE(Near(PixelOf(canvas, 75, 15), kBlue));
    EXPECT_TRUE(Near(PixelOf(canvas, 75, 44), kBlue));
    EXPECT_TRUE(Near(PixelOf(canvas, 75, 45), page, 0));
    // x = 105 lies in the picture's right half, which is transparent, so the page colour shows
    // through.
    EXPECT_TRUE(Near(PixelOf(canvas, 105, 30), page, 0));
}

// ---- the picture element on a page --------------------------------------------------------

struct PicturePage {
    uitest::ControlsPage controls;
    ui::Picture picture;
    PicturePage() {
        // The box is 40 x 40 at (222, 92) on the controls page; later tests check its place and
        // the tab order around it.
        picture.Create(controls.host.window, 222, 92, 40, 40);
        picture.SetAccessibleName("头像");
    }
};

TEST(Picture, ShownOnlyWhenItsFileDecodes) {
    PicturePage page;
    const Bytes quadrants = Fixture("quadrants-184.png");
    TempFile damaged(DamagedData(quadrants), L"damaged.png");
    TempFile large(PaddedTo(quadrants, 1024 * 1024 + 1), L"large.png");
    // No file set yet, so nothing is shown.
    EXPECT_FALSE(page.picture.Shown());
    const struct {
        std::wstring path;
        bool shown;
    } steps[] = {
        {FixturePath("quadrants-184.png"), true},
        {FixturePath("missing.png"), false},
        {FixturePath("quadrants-32.png"), true},
        {damaged.Path(), false},
        {FixturePath("palette-40.png"), true},
        {large.Path(), false},
        {FixturePath("half-64x48.png"), true},
        {FixturePath("wide-1025x4.png"), false},
        {std::wstring(), false},
    };
    // The steps alternate good and bad files, so each step turns showing on or off.
    for (const auto& step : steps) {
        page.picture.SetFile(step.path);
        EXPECT_EQ(page.picture.Shown(), step.shown) << std::string(step.path.begin(), step.path.end());
        // Pumps messages so each state is also painted.
        uitest::Pump();  // and it paints without harm
    }
}

TEST(Picture, AScreenReaderFindsAGraphicNamedAndDescribedOnlyWhileShown) {
    PicturePage page;
    HWND window = page.controls.host.window;
    uitest::AccessibleRef client = uitest::ClientObject(window);
    ASSERT_TRUE(client);
    // The baseline count; the picture adds to it only while shown.
    const long without = uitest::ChildCount(client.get());
    // FindChild returns 0 when no child has the name.
    EXPECT_EQ(uitest::FindChild(client.get(), L"头像"), 0);

    // The description is set before the file, and is still reported once the picture shows.
    page.picture.SetAccessibleDescription("林小雨");
    page.picture.SetFile(FixturePath("quadrants-184.png"));
    EXPECT_EQ(uitest::ChildCount(client.get()), without + 1);
    const long child = uitest::FindChild(client.get(), L"头像");
    ASSERT_NE(child, 0);
    const uitest::ChildFacts facts = uitest::Facts(client.get(), child);
    // A graphic with no default action that is not focusable, so a screen reader treats it as an
    // image rather than a control.
    EXPECT_EQ(facts.role, ROLE_SYSTEM_GRAPHIC);
    EXPECT_TRUE(facts.action.empty());
    EXPECT_EQ(facts.state & STATE_SYSTEM_FOCUSABLE, 0);
    BSTR text = nullptr;
    ASSERT_EQ(client->get_accDescription(uitest::ChildId(child), &text), S_OK);
    EXPECT_EQ(uitest::TakeText(text), L"林小雨");
    // Where it is on the screen: its box.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The location is in screen coordinates, so it is made relative to the client area's origin
    // before comparing with the box.
    EXPECT_EQ(facts.where.left - origin.x, 222);
    EXPECT_EQ(facts.where.top - origin.y, 92);
    EXPECT_EQ(facts.where.right - facts.where.left, 40);

    // A file that fails to load hides the picture and takes its child away again.
    page.picture.SetFile(FixturePath("missing.png"));
    EXPECT_EQ(uitest::ChildCount(client.get()), without);
    EXPECT_EQ(uitest::FindChild(client.get(), L"头像"), 0);
}

TEST(Picture, TheTabOrderStaysAsItWas) {
    PicturePage page;
    page.picture.SetFile(FixturePath("quadrants-184.png"));
    ASSERT_TRUE(page.picture.Shown());
    std::vector<std::string> order;
    // Five tabs walk the four controls and wrap back to the first, with the picture never among
    // them.
    for (int i = 0; i < 5; ++i) {
        page.controls.Key(VK_TAB);
        order.push_back(page.controls.Focused());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"launch", "new", "about", "field", "launch"}));
    // The pointer passes over it to the page: it takes no mouse.
    EXPECT_EQ(page.controls.Host().ElementAt(POINT{240, 110}), nullptr);
}

// ---- the drop-down list's pictures ----------------------------------------------------------

TEST(Picture, ListRowsMakeRoomOnlyWhenSomeItemHasAPicture) {
    const Bytes quadrants = Fixture("quadrants-184.png");
    TempFile damaged(DamagedData(quadrants), L"damaged.png");
    const std::wstring good = FixturePath("quadrants-184.png");
    // A real file that is not a PNG.
    const std::wstring notPng = FixturePath("../demo/loginusers.vdf");
    const struct {
        const char* name;
        std::vector<std::wstring> files;  // per item
        bool room;
    } cases[] = {
        {"no item has a file", {L"", L"", L""}, false},
        {"files that are missing or no PNG", {FixturePath("missing.png"), notPng, L""}, false},
        {"only the last item has one", {L"", L"", good}, true},
        // The header decides: a file damaged further in still makes room (and its row stays empty).
        {"a damaged file", {L"", damaged.Path(), L""}, true},
        {"no items", {}, false},
    };
    for (const auto& c : cases) {
        ui::detail::ItemPictures pictures;
        int asked = 0;
        // Item indices start at 1, hence index - 1. The at() call throws if the list asks beyond
        // the items given.
        pictures.SetSource([&](int index) {
            ++asked;
            return c.files.at(static_cast<std::size_t>(index - 1));
        });
        const int count = static_cast<int>(c.files.size());
        // Room is made as soon as any item's file passes the header check, even if its data is
        // damaged.
        EXPECT_EQ(pictures.RoomMade(count), c.room) << c.name;
        // Decided once for the count.
        const int askedOnce = asked;
        EXPECT_EQ(pictures.RoomMade(count), c.room) << c.name;
        EXPECT_EQ(asked, askedOnce) << c.name;
    }
    // Without a source: no room and no pictures, asking nothing.
    ui::detail::ItemPictures none;
    EXPECT_FALSE(none.RoomMade(3));
    EXPECT_EQ(none.PictureOf(1, 16), nullptr);
}

TEST(Picture, ListPicturesAreDecodedOnceForTheirSizeAndBounded) {
    ui::detail::ItemPictures pictures;
    std::vector<int> asked;
    const std::wstring good = FixturePath("quadrants-184.png");
    pictures.SetSource([&](int index) {
        asked.push_back(index);
        // Even rows have a picture and odd rows none.
        return index % 2 == 0 ? good : std::wstring();
    });
    ASSERT_NE(pictures.PictureOf(2, 16), nullptr);
    EXPECT_EQ(pictures.PictureOf(2, 16)->GetWidth(), 16u);
    EXPECT_EQ(pictures.PictureOf(1, 16), nullptr);
    EXPECT_EQ(pictures.PictureOf(1, 16), nullptr);
    // A row without a picture is remembered too, so asking for row 1 twice calls the source once.
    EXPECT_EQ(asked, (std::vector<int>{2, 1}));  // each once
    // Another scale: decoded again at its size.
    ASSERT_NE(pictures.PictureOf(2, 24), nullptr);
    EXPECT_EQ(pictures.PictureOf(2, 24)->GetWidth(), 24u);
    EXPECT_EQ(asked.size(), 3u);

    // Scrolling through many rows keeps only a bounded number beyond those in sight.
    for (int first = 1; first <= 1000; first += 8) {
        for (int index = first; index < first + 8; ++index) (void)pictures.PictureOf(index, 16);
        pictures.Trim(first, first + 7);
        EXPECT_LE(pictures.HeldCount(), ui::detail::ItemPictures::kKept + 8);
    }
    // The rows in sight stay.
    const std::size_t before = asked.size();
    // Rows 993..1000 were the last kept by Trim, so asking for them again calls the source for
    // none.
    for (int index = 993; index < 1001; ++index) (void)pictures.PictureOf(index, 16);
    EXPECT_EQ(asked.size(), before);
}

// The open list as it is on the screen: its client area's pixels, read back from its window.
struct Snapshot {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    // Row-major: the pixel at (x, y) is at index y * width + x.
    [[nodiscard]] COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The leftmost column with dark grey ink (text) in a row band, -1 when none.
    [[nodiscard]] int FirstInk(int top, int bottom) const {
        // Scans columns left to right, so the first column with any ink in the band wins.
        for (int x = 0; x < width; ++x)
            for (int y = top; y < bottom; ++y) {
                const COLORREF c = At(x, y);
                const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
                // Dark grey is a max channel under 110 with a spread under 24: (80, 80, 90)
                // counts, while red (200, 30, 30) and green pictures do not.
                if (std::max({r, g, b}) < 110 && std::max({r, g, b}) - std::min({r, g, b}) < 24) return x;
            }
        return -1;
    }
};

Snapshot Take(HWND window) {
    // Paints anything pending before the copy, so the snapshot holds the finished list.
    UpdateWindow(window);
    Snapshot shot;
    RECT client;
    GetClientRect(window, &client);
    shot.width = client.right;
    shot.height = client.bottom;
    const base::WindowDc dc(window);
    const base::UniqueMemoryDc memory(CreateCompatibleDC(dc.Get()));
    const base::UniqueBitmap bitmap(CreateCompatibleBitmap(dc.Get(), shot.width, shot.height));
    const base::SelectedObject selected(memory.Get(), bitmap.Get());
    // Copies the client area from the window's DC into the memory bitmap, then reads it there
    // pixel by pixel.
    BitBlt(memory.Get(), 0, 0, shot.width, shot.height, dc.Get(), 0, 0, SRCCOPY);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) shot.pixels.push_back(GetPixel(memory.Get(), x, y));
    return shot;
}

struct ListPage {
    uitest::TestPage host{true};
    ui::DropDownList list;
    int dpi;
    // At other DPIs the host is sent WM_DPICHANGED with the scaled 272 x 215 size as its suggested
    // rectangle, as the system would send on a move to such a screen.
    explicit ListPage(int dpiToUse = 96) : dpi(dpiToUse) {
        if (dpi != 96) {
            RECT suggested;
            GetWindowRect(host.window, &suggested);
            suggested.right = suggested.left + ui::ScaleEdge(272, dpi);
            suggested.bottom = suggested.top + ui::ScaleEdge(215, dpi);
            SendMessageW(host.window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                         reinterpret_cast<LPARAM>(&suggested));
        }
        // 180 x 20 at (30, 40); the click below at the scaled (100, 50) falls inside it.
        list.Create(host.page.ParentHandle(), 30, 40, 180, 20);
        for (const char* name : {"alice", "bob", "carol"}) list.AddItem(name, 0);
        // Item 1 is selected, so the snapshot includes the selected row's colours.
        list.SetCurrentIndex(1);
    }
    Snapshot OpenAndTake() {
        uitest::Click(host.window, ui::ScaleEdge(100, dpi), ui::ScaleEdge(50, dpi));
        // The popup is found by its class, so only one list may be open at a time.
        HWND popup = FindWindowW(ui::detail::kDropListClass, nullptr);
        if (popup == nullptr) {
            ADD_FAILURE() << "the list did not open at " << dpi;
            return {};
        }
        // Moves the pointer outside so no row is drawn hot and both snapshots compare.
        uitest::MouseMove(popup, 1000, 1000);  // no row under the pointer
        const Snapshot shot = Take(popup);
        // Escape closes the popup before the next page opens its own.
        uitest::Key(host.window, VK_ESCAPE);
        return shot;
    }
};

TEST(Picture, ListWithoutPicturesIsDrawnAsBefore) {
    ListPage plain;
    const Snapshot before = plain.OpenAndTake();
    ASSERT_GT(before.width, 0);
    // The first row, between y 1 and 25, has text starting right of x = 0.
    ASSERT_GT(before.FirstInk(1, 25), 0);
    // A source that names no file, or only files that are no pictures: the same pixels.
    for (const std::wstring& file :
         {std::wstring(), FixturePath("missing.png"), FixturePath("../demo/loginusers.vdf")}) {
        ListPage page;
        page.list.SetItemPictures([&file](int) { return file; });
        const Snapshot after = page.OpenAndTake();
        ASSERT_EQ(after.pixels.size(), before.pixels.size());
        EXPECT_TRUE(after.pixels == before.pixels) << std::string(file.begin(), file.end());
    }
}

TEST(Picture, ListRowsShowTheirOwnPicturesAndEveryTextMovesAlike) {
    for (int dpi : {96, 144}) {
        // px scales a 96-DPI length to the current DPI.
        const auto px = [dpi](int value) { return ui::ScaleEdge(value, dpi); };
        ListPage plain(dpi);
        const Snapshot before = plain.OpenAndTake();
        ASSERT_GT(before.width, 0) << dpi;
        ListPage page(dpi);
        // alice: red quarters first; bob: none; carol: the palette picture.
        page.list.SetItemPictures([](int index) {
            return index == 1   ? FixturePath("quadrants-184.png")
                   : index == 3 ? FixturePath("palette-40.png")
                                : std::wstring();
        });
        const Snapshot after = page.OpenAndTake();
        ASSERT_EQ(after.width, before.width) << dpi;
        ASSERT_EQ(after.height, before.height) << dpi;  // rows keep their height
        const int border = ui::LineWidth(dpi);
        // Each row's text starts 20 pixels (at 96 DPI) further right, also bob's.
        for (int row = 0; row < 3; ++row) {
            // Rows are 24 pixels tall at 96 DPI and start 1 pixel down, inside the border.
            const int top = px(1 + row * 24), bottom = px(1 + (row + 1) * 24);
            // Text moves right by px(26) - px(6), 20 pixels at 96 DPI, in every row, with or
            // without a picture.
            EXPECT_EQ(after.FirstInk(top, bottom), before.FirstInk(top, bottom) + px(26) - px(6))
                << dpi << " row " << row;
        }
        // alice's picture: its top-left quarter red, its bottom-right yellow, in the 16-pixel square.
        const int left = border + px(6), top = px(5), side = px(16);
        // Samples the centres of the top-left and bottom-right quarters: at 96 DPI, 4 and 12
        // pixels into the square.
        const COLORREF red = after.At(left + side / 4, top + side / 4);
        const COLORREF yellow = after.At(left + side * 3 / 4, top + side * 3 / 4);
        EXPECT_TRUE(GetRValue(red) > 180 && GetGValue(red) < 60) << dpi;
        EXPECT_TRUE(GetRValue(yellow) > 200 && GetGValue(yellow) > 180 && GetBValue(yellow) < 80) << dpi;
        // Just outside the square: the list's face.
        EXPECT_EQ(after.At(left - 1, top + side / 2), before.At(left - 1, top + side / 2)) << dpi;
        EXPECT_EQ(after.At(left + side / 2, top - 1), before.At(left + side / 2, top - 1)) << dpi;
        // bob has none: his square is the list's white face, where his text began before; carol's
        // shows her picture.
        for (int x = left; x < left + side; ++x)
            for (int y = px(29); y < px(29) + side; ++y)
                ASSERT_EQ(after.At(x, y), RGB(255, 255, 255)) << x << "," << y;
        // Carol's square begins px(53), two rows down. The palette picture's left half is dark
        // green, so green clearly outweighs red there.
        const COLORREF green = after.At(left + side / 4, px(53) + side / 2);
        EXPECT_TRUE(GetGValue(green) > GetRValue(green) + 40) << dpi;
    }
}

}  // namespace
