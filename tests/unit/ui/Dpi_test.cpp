// Display scale: the one rule that turns 96-DPI layout into device pixels, checked as a table
// over the main window's layout; then a page that moves to another DPI, as WM_DPICHANGED says.
#include <cmath>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "ui/Dpi.h"
#include "ui/Module_win.h"

namespace {

constexpr int kDpis[] = {96, 120, 144, 168, 192, 240};  // 100, 125, 150, 175, 200, 250 %

struct Box {
    const char* name;
    RECT rect;  // at 96 DPI
};

// Everything the main window lays out, at 96 DPI: the window, its caption strip and buttons,
// the six controls; and the rows of an open drop-down list (in the list's own coordinates).
const Box kWindow[] = {
    {"window", {0, 0, 272, 215}},          {"caption", {0, 0, 272, 36}},    {"minimise", {211, 0, 239, 26}},
    {"close", {239, 0, 272, 26}},          {"picker", {30, 40, 210, 60}},   {"nickname", {30, 70, 230, 90}},
    {"last sign-in", {30, 100, 190, 120}}, {"Launch", {28, 130, 108, 170}}, {"New", {122, 130, 162, 170}},
    {"About", {172, 130, 212, 170}},
};
const Box kListRows[] = {
    {"border", {0, 0, 180, 1}},    {"row 1", {1, 1, 179, 25}},    {"row 2", {1, 25, 179, 49}},
    {"row 3", {1, 49, 179, 73}},   {"row 4", {1, 73, 179, 97}},   {"row 5", {1, 97, 179, 121}},
    {"row 6", {1, 121, 179, 145}}, {"row 7", {1, 145, 179, 169}}, {"row 8", {1, 169, 179, 193}},
};

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
// Side by side or one above the other with no pixel between them.
bool Touch(const RECT& a, const RECT& b) {
    const bool rowsShared = a.top < b.bottom && b.top < a.bottom;
    const bool columnsShared = a.left < b.right && b.left < a.right;
    return (rowsShared && (a.right == b.left || b.right == a.left)) ||
           (columnsShared && (a.bottom == b.top || b.bottom == a.top));
}

void CheckLayout(const Box* boxes, std::size_t count, int dpi) {
    const double scale = dpi / 96.0;
    std::vector<RECT> scaled;
    for (std::size_t i = 0; i < count; ++i) {
        const RECT& r = boxes[i].rect;
        const RECT s = ui::ScaleRect(r, dpi);
        scaled.push_back(s);
        // Every edge where the 96-DPI edge lies, times the scale, to half a pixel.
        for (auto [at96, at] :
             {std::pair{r.left, s.left}, {r.top, s.top}, {r.right, s.right}, {r.bottom, s.bottom}})
            EXPECT_LE(std::fabs(at - at96 * scale), 0.5) << boxes[i].name << " at " << dpi;
    }
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < count; ++j) {
            if (i == j) continue;
            const RECT& a = boxes[i].rect;
            const RECT& b = boxes[j].rect;
            const std::string pair =
                std::string(boxes[i].name) + " / " + boxes[j].name + " at " + std::to_string(dpi);
            EXPECT_EQ(Overlap(scaled[i], scaled[j]), Overlap(a, b)) << pair;
            EXPECT_EQ(Touch(scaled[i], scaled[j]), Touch(a, b)) << pair;
            EXPECT_EQ(Inside(scaled[i], scaled[j]), Inside(a, b)) << pair;
        }
    }
}

TEST(Dpi, LayoutKeepsItsEdgesAtEveryScale) {
    for (int dpi : kDpis) {
        CheckLayout(kWindow, std::size(kWindow), dpi);
        CheckLayout(kListRows, std::size(kListRows), dpi);
    }
}

TEST(Dpi, SizesLinesAndCaptionAtTheCommonScales) {
    struct Case {
        int dpi, width, height, caption, line, font;
    };
    const Case cases[] = {
        {96, 272, 215, 36, 1, 12},  {120, 340, 269, 45, 1, 15}, {144, 408, 323, 54, 2, 18},
        {168, 476, 376, 63, 2, 21}, {192, 544, 430, 72, 2, 24}, {240, 680, 538, 90, 3, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::ScaleEdge(272, c.dpi), c.width) << c.dpi;
        EXPECT_EQ(ui::ScaleEdge(215, c.dpi), c.height) << c.dpi;
        EXPECT_EQ(ui::ScaleEdge(36, c.dpi), c.caption) << c.dpi;
        EXPECT_EQ(ui::LineWidth(c.dpi), c.line) << c.dpi;
        EXPECT_EQ(ui::ScaleLength(12, c.dpi), static_cast<float>(c.font)) << c.dpi;
    }
}

TEST(Dpi, EdgesLeftOfTheOriginRoundLikeAllOthers) {
    // A window's edges on a monitor left of or above the primary one: the nearest pixel there
    // too, halves up, so a box keeps its size wherever it lies.
    for (int dpi : kDpis) {
        for (int edge = -100; edge <= 100; ++edge) {
            const double exact = edge * dpi / 96.0;
            EXPECT_EQ(ui::ScaleEdge(edge, dpi), static_cast<int>(std::floor(exact + 0.5)))
                << edge << " at " << dpi;
        }
    }
}

TEST(Dpi, MeasuredPixelsGoBackToTheSmallest96DpiLengthThatCoversThem) {
    for (int dpi : kDpis) {
        for (int pixels = 0; pixels < 400; ++pixels) {
            const int length = ui::UnscaleCovering(pixels, dpi);
            EXPECT_GE(ui::ScaleEdge(length, dpi), pixels) << pixels << " at " << dpi;
            if (length > 0) {
                EXPECT_LT(ui::ScaleEdge(length - 1, dpi), pixels) << pixels << " at " << dpi;
            }
        }
    }
}

// ---- A page that moves to a monitor of another scale ----------------------------------------

LRESULT HitTest(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    return SendMessageW(window, WM_NCHITTEST, 0, uitest::At(point.x, point.y));
}

// WM_DPICHANGED as the system sends it: the new DPI and the rectangle it suggests.
void MoveToDpi(HWND window, int dpi) {
    RECT suggested;
    GetWindowRect(window, &suggested);
    suggested.right = suggested.left + ui::ScaleEdge(272, dpi);
    suggested.bottom = suggested.top + ui::ScaleEdge(215, dpi);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

struct MainLikePage {
    uitest::TestPage host{true};
    ui::Button launch;
    ui::DropDownList picker;
    int clicks = 0;
    MainLikePage() {
        picker.Create(host.page.ParentHandle(), 30, 40, 180, 20);
        for (const char* name : {"alice", "bob", "carol"}) picker.AddItem(name, 0);
        launch.Create(host.page.ParentHandle(), 28, 130, 80, 40, "启动");
        launch.SetTooltip("tip");
        launch.OnClick([this] { ++clicks; });
    }
};

TEST(Dpi, PageTakesTheNewScaleAndBackAgain) {
    MainLikePage page;
    HWND window = page.host.window;
    for (int dpi : {144, 120, 96}) {
        MoveToDpi(window, dpi);
        const auto px = [dpi](int value) { return ui::ScaleEdge(value, dpi); };
        RECT rect, client;
        GetWindowRect(window, &rect);
        GetClientRect(window, &client);
        EXPECT_EQ(rect.right - rect.left, px(272)) << dpi;
        EXPECT_EQ(rect.bottom - rect.top, px(215)) << dpi;
        EXPECT_EQ(client.right, px(272)) << dpi;

        // The caption strip moves the window down to its scaled height; its buttons sit flush
        // in the corner.
        EXPECT_EQ(HitTest(window, px(100), px(36) - 1), HTCAPTION) << dpi;
        EXPECT_EQ(HitTest(window, px(100), px(36)), HTCLIENT) << dpi;
        EXPECT_EQ(HitTest(window, client.right - 1, 0), HTCLIENT) << dpi;  // close button
        EXPECT_EQ(HitTest(window, px(211) - 1, 2), HTCAPTION) << dpi;      // left of minimise

        // Controls take the mouse where they are drawn, to their last pixel.
        const int before = page.clicks;
        uitest::Click(window, px(108) - 1, px(170) - 1);
        uitest::Click(window, px(108), px(150));
        EXPECT_EQ(page.clicks, before + 1) << dpi;

        // The shadow hugs the window at its scaled width.
        HWND shadow = FindWindowW(ui::detail::kShadowClass, nullptr);
        ASSERT_NE(shadow, nullptr);
        RECT around;
        GetWindowRect(shadow, &around);
        EXPECT_EQ(rect.left - around.left, px(10)) << dpi;
        EXPECT_EQ(around.bottom - rect.bottom, px(10)) << dpi;
    }
}

TEST(Dpi, ListRowsAndTooltipScaleWithThePage) {
    MainLikePage page;
    HWND window = page.host.window;
    MoveToDpi(window, 144);
    uitest::Click(window, 150, 75);  // the picker at 144 DPI: 45..315 by 60..90
    HWND list = FindWindowW(ui::detail::kDropListClass, nullptr);
    ASSERT_NE(list, nullptr);
    RECT client;
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, 270);
    EXPECT_EQ(client.bottom, 3 * 36 + 2 * 2);  // rows of 36 pixels inside a 2-pixel border
    // The second row: pixels 38 to 73.
    uitest::Click(list, 40, 38);
    EXPECT_EQ(page.picker.CurrentIndex(), 2);

    uitest::MouseMove(window, 100, 225);  // on Launch
    SendMessageW(window, WM_TIMER, ui::detail::kTooltipTimer, 0);
    HWND tip = ui::detail::Host::FromWindow(window)->TooltipWindow();
    ASSERT_NE(tip, nullptr);
    RECT at144;
    GetWindowRect(tip, &at144);
    MoveToDpi(window, 96);
    uitest::MouseMove(window, 60, 150);
    SendMessageW(window, WM_TIMER, ui::detail::kTooltipTimer, 0);
    tip = ui::detail::Host::FromWindow(window)->TooltipWindow();
    ASSERT_NE(tip, nullptr);
    RECT at96;
    GetWindowRect(tip, &at96);
    // Text, padding and all, half as large again (within the rounding of the measured text).
    EXPECT_NEAR(at144.bottom - at144.top, 1.5 * (at96.bottom - at96.top), 2);
    EXPECT_NEAR(at144.right - at144.left, 1.5 * (at96.right - at96.left), 3);
}

TEST(Dpi, DefaultFontIsOnePerScale) {
    const Gdiplus::Font& normal = ui::detail::DefaultFont(96);
    const Gdiplus::Font& large = ui::detail::DefaultFont(144);
    EXPECT_EQ(normal.GetSize(), 12.0f);
    EXPECT_EQ(large.GetSize(), 18.0f);
    EXPECT_EQ(&ui::detail::DefaultFont(144), &large);
    EXPECT_NE(&normal, &large);
}

}  // namespace
