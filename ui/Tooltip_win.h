#pragma once
// The tooltip window of a page (ui/Tooltip_win.cpp).
#include <windows.h>

#include <string>
#include <string_view>

#include "ui/Dpi.h"

namespace ui::detail {

// The tooltip popup: one line of text near the pointer.
class Tooltip {
public:
    explicit Tooltip(HWND owner) noexcept : owner_(owner) {}
    ~Tooltip();
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;
    // Text in the default font at dpi; the point is in screen pixels.
    void Show(std::wstring_view text, POINT screenPoint, int dpi = kBaseDpi);
    void Hide() noexcept;
    [[nodiscard]] HWND Window() const noexcept { return window_; }
    [[nodiscard]] bool Visible() const noexcept;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND owner_;
    HWND window_ = nullptr;
    std::wstring text_;
    int dpi_ = kBaseDpi;
};

}  // namespace ui::detail
