// The page: the program's top-level window and the skin that covers it.
#include "base/Utf8.h"
#include "ui/Host_win.h"
#include "ui/Toolkit.h"
#include "ui/Window_win.h"

namespace ui {

struct Page::Impl {
    detail::Host host;
};

Page::Page() : impl_(std::make_unique<Impl>()) {}
Page::~Page() = default;

namespace {

// Centred in the work area of the primary monitor, where the taskbar does not cover it.
POINT CentreInWorkArea(HWND, SIZE pixels) {
    const RECT area = detail::WorkAreaNear(nullptr);
    return POINT{area.left + (area.right - area.left - pixels.cx) / 2,
                 area.top + (area.bottom - area.top - pixels.cy) / 2};
}

}  // namespace

HWND Page::CreateTopLevel(std::string_view title, int width, int height) {
    // No frame: the page draws all of it, so the window size is the client size.
    constexpr DWORD kStyle = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    return impl_->host.Create(base::Utf8ToWide(title), kStyle, WS_EX_APPWINDOW, nullptr, SIZE{width, height},
                              CentreInWorkArea);
}

void Page::Bind(HWND window, int opacity, unsigned captionItems) {
    // Only a window this page created can be bound: its window procedure is the page's.
    if (window == nullptr || window != impl_->host.Window()) return;
    impl_->host.Bind(opacity, captionItems);
}

HWND Page::ParentHandle() const noexcept { return impl_ ? impl_->host.Window() : nullptr; }

void Page::Show(int showCommand) {
    HWND window = impl_->host.Window();
    if (window == nullptr) return;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
}

void Page::Release() noexcept {
    if (impl_) impl_->host.Destroy();
}

}  // namespace ui
