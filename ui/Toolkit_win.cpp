// Placeholder toolkit: a plain window so start-up and shutdown can run end to end.
#include "ui/Toolkit.h"

#include "base/Text.h"

namespace ui {

bool StartModule() noexcept { return true; }
void ShutdownModule() noexcept {}
void SetDefaultFont(std::string_view, float, int) {}

// The window handle is null until CreateTopLevel succeeds, and again after Release.
struct Page::Impl {
    HWND window = nullptr;
};
Page::Page() : impl_(std::make_unique<Impl>()) {}
Page::~Page() = default;
// A later call fails in RegisterClassW because the class already exists; the result is not
// checked, so the window is still created from the class registered first.
HWND Page::CreateTopLevel(std::string_view title, int width, int height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SorvellaWindow";
    // A system colour index plus one is how Win32 names that colour's brush for a window class.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
    // The window is placed at 100, 100 and given width and height as they come, without scaling
    // for DPI.
    impl_->window = CreateWindowExW(WS_EX_APPWINDOW, L"SorvellaWindow", base::Cp936ToWide(title).c_str(),
                                    WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CAPTION, 100, 100, width, height,
                                    nullptr, nullptr, wc.hInstance, nullptr);
    return impl_->window;
}
void Page::Bind(HWND, COLORREF, int, unsigned) {}
HWND Page::ParentHandle() const noexcept { return impl_->window; }
void Page::Show(int showCommand) { ShowWindow(impl_->window, showCommand); }
// DefWindowProcW destroys the window on WM_CLOSE, so the handle may already be stale; IsWindow
// guards that. Clearing the handle makes a second Release do nothing.
void Page::Release() noexcept {
    if (impl_ && impl_->window && IsWindow(impl_->window)) DestroyWindow(impl_->window);
    if (impl_) impl_->window = nullptr;
}

struct DropDownList::Impl {};
DropDownList::DropDownList() : impl_(std::make_unique<Impl>()) {}
DropDownList::~DropDownList() = default;
void DropDownList::Create(HWND, int, int, int, int) {}
// Returns 0, the index the header keeps for none, since no item is stored.
int DropDownList::AddItem(std::string_view, std::intptr_t) { return 0; }
int DropDownList::ItemCount() const noexcept { return 0; }
std::string DropDownList::ItemText(int) const { return {}; }
int DropDownList::CurrentIndex() const noexcept { return 0; }
void DropDownList::SetCurrentIndex(int) {}
void DropDownList::OnSelectionChanged(std::function<void()>) {}
void DropDownList::Release() noexcept {}

struct Label::Impl {};
Label::Label() : impl_(std::make_unique<Impl>()) {}
Label::~Label() = default;
void Label::Create(HWND, int, int, int, int, std::string_view) {}
void Label::SetText(std::string_view) {}
std::string Label::Text() const { return {}; }
void Label::Release() noexcept {}

struct Button::Impl {};
Button::Button() : impl_(std::make_unique<Impl>()) {}
Button::~Button() = default;
void Button::Create(HWND, int, int, int, int, std::string_view) {}
void Button::SetIconImage(const void*, std::size_t) {}
void Button::SetTooltip(std::string_view) {}
bool Button::HasTooltip() const noexcept { return false; }
void Button::OnClick(std::function<void()>) {}
void Button::Release() noexcept {}

// icon goes straight into MessageBoxW's type, so 0x40 shows the information icon, and with no
// button flags the system's single OK button appears.
void ShowMessageBox(HWND owner, std::string_view text, std::string_view title, unsigned icon) {
    MessageBoxW(owner, base::Cp936ToWide(text).c_str(), base::Cp936ToWide(title).c_str(), icon);
}

}  // namespace ui
