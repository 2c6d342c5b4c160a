#pragma once
// The shadow window behind a page (ui/Shadow_win.cpp).
#include <windows.h>

#include "base/Handles.h"
#include "ui/Dpi.h"

namespace ui::detail {

// The soft shadow around a host: a layered window that follows it, shaped to a ring so it can
// never cover the host, even where the system shows layered pixels opaque.
class Shadow {
public:
    explicit Shadow(HWND target) noexcept : target_(target) {}
    ~Shadow();
    Shadow(const Shadow&) = delete;
    Shadow& operator=(const Shadow&) = delete;
    // Matches the target's position and visibility, drawn for the target's DPI.
    void Follow(int dpi = kBaseDpi) noexcept;
    // Its width around the target, at 96 DPI.
    static constexpr int kMargin = 10;

private:
    void Build(int width, int height, int margin) noexcept;
    HWND target_;
    HWND window_ = nullptr;
    // The shadow's pixels, selected into memory_ only while the window takes them.
    base::UniqueMemoryDc memory_;
    base::UniqueBitmap bitmap_;
    int width_ = 0;
    int height_ = 0;
    int margin_ = 0;
};

}  // namespace ui::detail
