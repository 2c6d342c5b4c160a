#pragma once
// The palette the toolkit draws with now, chosen from the system's settings (ui/Palette_win.cpp).
#include <windows.h>

#include "ui/Palette.h"

namespace ui::detail {

// The current palette and theme: read from the system when first asked for, then kept until a
// theme message says the setting changed.
[[nodiscard]] const Palette& CurrentPalette() noexcept;
[[nodiscard]] Theme CurrentTheme() noexcept;
// The current colour of a role, as a COLORREF.
[[nodiscard]] inline COLORREF ThemeRef(Role role) noexcept { return CurrentPalette()[role]; }

// Whether the message says that the theme may have changed: WM_SYSCOLORCHANGE, or
// WM_SETTINGCHANGE for "ImmersiveColorSet" (the apps' light or dark setting) or
// SPI_SETHIGHCONTRAST. Such a message reads the palette again, and the window that got it
// repaints. Every top-level window gets the broadcast, in no set order, so each asks.
[[nodiscard]] bool FollowThemeChange(UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace ui::detail
