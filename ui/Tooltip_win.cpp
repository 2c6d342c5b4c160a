// The tooltip: a small popup with one line of text, shown near the pointer while it rests on a
// control that has a tooltip.
#include <algorithm>

#include "ui/Drawing_win.h"
#include "ui/Tooltip_win.h"
#include "ui/Window_win.h"

namespace ui::detail {

namespace {
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;
}  // namespace

Tooltip::~Tooltip() {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
}

bool Tooltip::Visible() const noexcept { return window_ != nullptr && IsWindowVisible(window_); }

LRESULT CALLBACK Tooltip::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* tooltip = reinterpret_cast<Tooltip*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            if (tooltip != nullptr) {
                PaintBuffered(window, [&](Gdiplus::Graphics& g) {
                    RECT client;
                    GetClientRect(window, &client);
                    const Gdiplus::RectF box = ToRectF(client);
                    Gdiplus::SolidBrush face(ThemeColor(ui::Role::kTooltipFace));
                    CheckStatus(g.FillRectangle(&face, box));
                    const int dpi = tooltip->dpi_;
                    FillFrame(g, client, LineWidth(dpi), ThemeColor(ui::Role::kTooltipBorder));
                    const float padding = static_cast<float>(ScaleEdge(kPaddingX, dpi));
                    DrawLine(g, tooltip->text_, Gdiplus::RectF(padding, 0, box.Width - padding, box.Height),
                             ThemeColor(ui::Role::kTooltipText), TextAlign::kLeft, dpi);
                });
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Tooltip::Show(std::wstring_view text, POINT screenPoint, int dpi) {
    text_.assign(text);
    dpi_ = dpi;
    if (window_ == nullptr) {
        RegisterWindowClass(kTooltipClass, WindowProc, 0, nullptr, nullptr);
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTooltipClass, L"",
                                  WS_POPUP, 0, 0, 0, 0, owner_, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window_ == nullptr) return;
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // The window text is the tip itself, so the tip can be found and read from outside.
    SetWindowTextW(window_, text_.c_str());
    const Gdiplus::SizeF size = MeasureText(text_, 0, dpi);
    // Two pixels of slack: grid-fitted glyphs may come out a little wider than measured.
    const int width =
        static_cast<int>(size.Width + 0.99f) + 2 * ScaleEdge(kPaddingX, dpi) + ScaleEdge(2, dpi);
    const int height = static_cast<int>(size.Height + 0.99f) + 2 * ScaleEdge(kPaddingY, dpi);
    // Below the pointer's arrow, kept inside the work area.
    const RECT area = WorkAreaNear(owner_);
    const int x = std::clamp(static_cast<int>(screenPoint.x), static_cast<int>(area.left),
                             std::max(static_cast<int>(area.left), static_cast<int>(area.right) - width));
    int y = screenPoint.y + ScaleEdge(20, dpi);
    if (y + height > area.bottom) y = screenPoint.y - height - ScaleEdge(4, dpi);
    SetWindowPos(window_, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(window_, nullptr, FALSE);
}

void Tooltip::Hide() noexcept {
    if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
}

}  // namespace ui::detail
