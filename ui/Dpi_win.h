#pragma once
// The display scale as the system reports it (ui/Dpi_win.cpp); the 96-DPI rules themselves are
// in ui/Dpi.h.
#include <windows.h>

#include "ui/Dpi.h"

namespace ui::detail {

// The DPI of the system (the primary monitor's), and of the monitor a window is on where the
// system tells it (GetDpiForWindow, looked up at run time); the system's DPI otherwise.
[[nodiscard]] int SystemDpi() noexcept;
[[nodiscard]] int MonitorDpi(HWND window) noexcept;
// A system metric at a DPI (GetSystemMetricsForDpi where it exists).
[[nodiscard]] int SystemMetricForDpi(int index, int dpi) noexcept;

}  // namespace ui::detail
