#pragma once
// The toolkit's windows: their class names (tests and accessibility clients find the windows by
// them), registering a class, and where a window may go on the screen (ui/Window_win.cpp).
#include <windows.h>

namespace ui::detail {

// Window classes: the page, the drop-down's list, the tooltip, the shadow behind a page.
inline constexpr wchar_t kPageClass[] = L"Ex_DirectUI";
inline constexpr wchar_t kDropListClass[] = L"SorvellaDropList";
inline constexpr wchar_t kTooltipClass[] = L"SorvellaTooltip";
inline constexpr wchar_t kShadowClass[] = L"SorvellaShadow";

// Registers a window class once per process; returns false when the system refuses.
bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure, UINT style, HICON icon,
                         HICON smallIcon) noexcept;

// Takes the window's input-method context away. The toolkit's windows have no text field of
// their own (the drop-down's field cannot be typed into): a character typed to one finds an item,
// and a Chinese input method left on would hold Latin letters in its composition instead of
// handing them over. imm32 is loaded on the first call, from the system directory.
void WithoutInputMethod(HWND window) noexcept;

// The rectangle of the work area of the monitor nearest to the window (or the primary one).
[[nodiscard]] RECT WorkAreaNear(HWND window) noexcept;

}  // namespace ui::detail
