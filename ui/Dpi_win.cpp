// The DPI a window is drawn at. The per-monitor functions exist from Windows 10 (1607) on; they
// are looked up at run time so the program still starts on older systems, which scale every
// monitor alike and report it through the screen's device context.
#include "ui/Dpi_win.h"
#include "base/Handles.h"
#include "ui/Toolkit.h"

namespace ui {

namespace {

template <typename Function>
Function User32Function(const char* name) noexcept {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

int Checked(int dpi) noexcept { return dpi > 0 ? dpi : kBaseDpi; }

}  // namespace

namespace detail {

int SystemDpi() noexcept {
    using GetDpiForSystemFunction = UINT(WINAPI*)();
    static const auto getDpiForSystem = User32Function<GetDpiForSystemFunction>("GetDpiForSystem");
    if (getDpiForSystem != nullptr) return Checked(static_cast<int>(getDpiForSystem()));
    const base::WindowDc screen(nullptr);
    if (screen.Get() == nullptr) return kBaseDpi;
    return Checked(GetDeviceCaps(screen.Get(), LOGPIXELSX));
}

int MonitorDpi(HWND window) noexcept {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (window != nullptr && getDpiForWindow != nullptr) {
        const int dpi = static_cast<int>(getDpiForWindow(window));
        if (dpi > 0) return dpi;
    }
    return SystemDpi();
}

int SystemMetricForDpi(int index, int dpi) noexcept {
    using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
    static const auto forDpi = User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
    if (forDpi != nullptr) return forDpi(index, static_cast<UINT>(dpi));
    // The system's metrics are those of its own DPI: scale them from there.
    const int metric = GetSystemMetrics(index);
    const int systemDpi = SystemDpi();
    return systemDpi == dpi ? metric : MulDiv(metric, dpi, systemDpi);
}

}  // namespace detail

int WindowDpi(HWND window) noexcept { return detail::MonitorDpi(window); }

bool SystemMessageFont(int dpi, LOGFONTW& font) noexcept {
    using ForDpiFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto forDpi = User32Function<ForDpiFunction>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (forDpi != nullptr &&
        forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(Checked(dpi)))) {
        font = metrics.lfMessageFont;
        return true;
    }
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
    // The system's metrics are those of its own DPI.
    font = metrics.lfMessageFont;
    font.lfHeight = MulDiv(font.lfHeight, Checked(dpi), detail::SystemDpi());
    return true;
}

}  // namespace ui
