// The page: the program's top-level window and the skin that covers it.
#include "base/Text.h"
#include "ui/Internal_win.h"
#include "ui/Toolkit.h"

namespace ui {

struct Page::Impl {
    detail::Host host;
};

Page::Page() : impl_(std::make_unique<Impl>()) {}
Page::~Page() = default;

HWND Page::CreateTopLevel(std::string_view title, int width, int height) {
    // Centred in the work area of the primary monitor, where the taskbar does not cover it.
    const RECT area = detail::WorkAreaNear(nullptr);
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    // No frame: the page draws all of it, so the window size is the client size.
    constexpr DWORD kStyle = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    return impl_->host.Create(base::Cp936ToWide(title), kStyle, WS_EX_APPWINDOW, nullptr,
                              RECT{x, y, x + width, y + height});
}

void Page::Bind(HWND window, COLORREF background, int opacity, unsigned captionItems) {
    // Only a window this page created can be bound: its window procedure is the page's.
    if (window == nullptr || window != impl_->host.Window()) return;
    impl_->host.Bind(background, opacity, captionItems);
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
