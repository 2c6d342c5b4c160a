// The tooltip: a small popup with one line of text, shown near the pointer while it rests on a
// control that has a tooltip.
#include <algorithm>

#include "ui/Internal_win.h"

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
                    Gdiplus::SolidBrush face(Gdiplus::Color(255, 0xFF, 0xFF, 0xFF));
                    CheckStatus(g.FillRectangle(&face, box));
                    const Gdiplus::SmoothingMode mode = g.GetSmoothingMode();
                    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
                    Gdiplus::Pen border(Gdiplus::Color(255, 0x8A, 0x94, 0xA3), 1);
                    CheckStatus(g.DrawRectangle(&border, 0.0f, 0.0f, box.Width - 1, box.Height - 1));
                    g.SetSmoothingMode(mode);
                    DrawLine(g, tooltip->text_,
                             Gdiplus::RectF(kPaddingX, 0, box.Width - kPaddingX, box.Height),
                             ColorFromRef(theme::kText), TextAlign::kLeft);
                });
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Tooltip::Show(std::wstring_view text, POINT screenPoint) {
    text_.assign(text);
    if (window_ == nullptr) {
        RegisterWindowClass(kTooltipClass, WindowProc, 0, nullptr, nullptr);
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTooltipClass, L"",
                                  WS_POPUP, 0, 0, 0, 0, owner_, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window_ == nullptr) return;
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // The window text is the tip itself, so the tip can be found and read from outside.
    SetWindowTextW(window_, text_.c_str());
    const Gdiplus::SizeF size = MeasureText(text_, 0);
    // Two pixels of slack: grid-fitted glyphs may come out a little wider than measured.
    const int width = static_cast<int>(size.Width + 0.99f) + 2 * kPaddingX + 2;
    const int height = static_cast<int>(size.Height + 0.99f) + 2 * kPaddingY;
    // Below the pointer's arrow, kept inside the work area.
    const RECT area = WorkAreaNear(owner_);
    const int x = std::clamp(static_cast<int>(screenPoint.x), static_cast<int>(area.left),
                             std::max(static_cast<int>(area.left), static_cast<int>(area.right) - width));
    int y = screenPoint.y + 20;
    if (y + height > area.bottom) y = screenPoint.y - height - 4;
    SetWindowPos(window_, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(window_, nullptr, FALSE);
}

void Tooltip::Hide() noexcept {
    if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
}

}  // namespace ui::detail
