// The drop shadow: a separate layered window behind the page, so the page itself keeps exactly
// its own size and stays an ordinary opaque window.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/Shadow_win.h"
#include "ui/Window_win.h"

namespace ui::detail {

namespace {

// The shadow falls slightly downward, as from a light above the screen.
constexpr int kDropY = 2;
constexpr double kDarkest = 0.30;

LRESULT CALLBACK ShadowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (message == WM_NCHITTEST) return HTTRANSPARENT;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

Shadow::~Shadow() {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
}

void Shadow::Build(int width, int height, int margin) noexcept {
    if (!memory_) memory_.Reset(CreateCompatibleDC(nullptr));
    if (!memory_) return;
    bitmap_.Reset();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.Reset(CreateDIBSection(memory_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap_ || bits == nullptr) return;
    width_ = width;
    height_ = height;
    margin_ = margin;
    // The drop scales with the margin: the shadow keeps its shape at every DPI.
    const int drop = margin == kMargin ? kDropY : (kDropY * margin + kMargin / 2) / kMargin;

    // Premultiplied black whose alpha fades with the distance from the page's edge.
    const int innerLeft = margin;
    const int innerTop = margin + drop;
    const int innerRight = width - margin;
    const int innerBottom = height - margin + drop;
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Under the page itself nothing is drawn (alpha 0 also shapes the window on Wine).
            if (x >= margin && x < width - margin && y >= margin && y < height - margin) {
                pixels[y * width + x] = 0;
                continue;
            }
            const int dx = std::max({innerLeft - x, 0, x - (innerRight - 1)});
            const int dy = std::max({innerTop - y, 0, y - (innerBottom - 1)});
            const double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            double strength = 1.0 - distance / (margin + 1);
            strength = strength > 0 ? strength * strength * kDarkest : 0;
            const DWORD alpha = static_cast<DWORD>(strength * 255 + 0.5);
            pixels[y * width + x] = alpha << 24;
        }
    }

    // The ring only: the page's own rectangle is cut out of the shadow window.
    base::UniqueRegion ring(CreateRectRgn(0, 0, width, height));
    const base::UniqueRegion page(CreateRectRgn(margin, margin, width - margin, height - margin));
    if (ring && page && CombineRgn(ring.Get(), ring.Get(), page.Get(), RGN_DIFF) != ERROR) {
        if (SetWindowRgn(window_, ring.Get(), FALSE)) (void)ring.Release();  // the system owns it now
    }
}

void Shadow::Follow(int dpi) noexcept {
    if (target_ == nullptr || !IsWindow(target_)) return;
    const bool visible = IsWindowVisible(target_) && !IsIconic(target_);
    if (!visible) {
        if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
        return;
    }
    if (window_ == nullptr) {
        RegisterWindowClass(kShadowClass, ShadowProc, 0, nullptr, nullptr);
        // Owned by the page: it goes with the page in the z-order and never shows in the taskbar.
        window_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                  kShadowClass, L"", WS_POPUP, 0, 0, 0, 0, target_, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        if (window_ == nullptr) return;
    }
    RECT page;
    GetWindowRect(target_, &page);
    const int margin = ScaleEdge(kMargin, dpi);
    const int width = page.right - page.left + 2 * margin;
    const int height = page.bottom - page.top + 2 * margin;
    if (width != width_ || height != height_ || margin != margin_ || !bitmap_) Build(width, height, margin);
    if (!bitmap_) return;

    POINT position{page.left - margin, page.top - margin};
    SIZE size{width, height};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    {
        const base::SelectedObject selected(memory_.Get(), bitmap_.Get());
        UpdateLayeredWindow(window_, nullptr, &position, &size, memory_.Get(), &origin, 0, &blend, ULW_ALPHA);
    }
    if (!IsWindowVisible(window_)) {
        SetWindowPos(window_, nullptr, position.x, position.y, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

}  // namespace ui::detail
