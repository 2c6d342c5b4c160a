// The system side of the palette: which theme Windows asks for, the colours of high contrast,
// and the dark title bar of a window with a system frame.
#include "ui/Palette_win.h"

#include <cwchar>

#include "base/Handles.h"
#include "base/SystemLibrary.h"
#include "ui/Toolkit.h"

namespace ui {

namespace {

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
// DWMWA_USE_IMMERSIVE_DARK_MODE since Windows 10 build 18985; the same request had the number
// 19 before it.
constexpr DWORD kDarkModeAttribute = 20;
constexpr DWORD kDarkModeAttributeBefore18985 = 19;

Palette Current;
Theme CurrentKind = Theme::kLight;
bool Read = false;

// A few calls: one system parameter, then either one registry value or the seven colours.
void ReadFromSystem() noexcept {
    HIGHCONTRASTW highContrast{};
    highContrast.cbSize = sizeof highContrast;
    const bool highContrastOn =
        SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof highContrast, &highContrast, 0) != FALSE &&
        (highContrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
    DWORD value = 1;
    DWORD size = sizeof value;
    const bool valueRead =
        !highContrastOn && RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme",
                                        RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS;
    CurrentKind = ChooseTheme(highContrastOn, valueRead, value);
    SystemColors system{};
    if (CurrentKind == Theme::kHighContrast) {
        constexpr int kIndexes[] = {COLOR_WINDOW,  COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT,
                                    COLOR_BTNFACE, COLOR_BTNTEXT,    COLOR_GRAYTEXT};
        static_assert(sizeof kIndexes / sizeof kIndexes[0] == std::tuple_size<SystemColors>::value,
                      "one system colour per entry");
        for (std::size_t i = 0; i < system.size(); ++i) system[i] = GetSysColor(kIndexes[i]);
    }
    Current = PaletteFor(CurrentKind, system);
    Read = true;
}

}  // namespace

void ReadTheme() noexcept { ReadFromSystem(); }

void FollowThemeInFrame(HWND window) noexcept {
    if (window == nullptr || detail::CurrentTheme() != Theme::kDark) return;
    // dwmapi only when a dark frame is asked for, and only once; a system without it, or without
    // the attribute, keeps its light frame.
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    static bool looked = false;
    static SetAttribute setAttribute = nullptr;
    if (!looked) {
        looked = true;
        setAttribute = base::SystemFunction<SetAttribute>(L"dwmapi.dll", "DwmSetWindowAttribute");
    }
    if (setAttribute == nullptr) return;
    // Windows 10 1809 (build 17763) is the first with a dark title bar; the attribute's number
    // changed with build 18985.
    const DWORD build = base::WindowsBuild();
    if (build < 17763) return;
    const BOOL dark = TRUE;
    (void)setAttribute(window, build >= 18985 ? kDarkModeAttribute : kDarkModeAttributeBefore18985, &dark,
                       sizeof dark);
}

bool ColorDialogControl(UINT message, WPARAM wParam, LRESULT& brush) noexcept {
    if (detail::CurrentTheme() != Theme::kDark || message < WM_CTLCOLORMSGBOX || message > WM_CTLCOLORSTATIC)
        return false;
    // One brush, made again when the palette changed: fields, text and body on the window colour.
    static base::UniqueBrush face;
    static COLORREF faceColor = CLR_INVALID;
    const COLORREF color = detail::ThemeRef(Role::kWindow);
    if (!face || faceColor != color) {
        face.Reset(CreateSolidBrush(color));
        faceColor = color;
    }
    const HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, detail::ThemeRef(Role::kText));
    SetBkColor(dc, color);
    brush = reinterpret_cast<LRESULT>(face.Get());
    return face.Get() != nullptr;
}

namespace detail {

const Palette& CurrentPalette() noexcept {
    if (!Read) ReadFromSystem();
    return Current;
}

Theme CurrentTheme() noexcept {
    if (!Read) ReadFromSystem();
    return CurrentKind;
}

bool FollowThemeChange(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    bool change = message == WM_SYSCOLORCHANGE;
    if (message == WM_SETTINGCHANGE) {
        const auto* area = reinterpret_cast<const wchar_t*>(lParam);
        change = wParam == SPI_SETHIGHCONTRAST ||
                 (area != nullptr && std::wcscmp(area, L"ImmersiveColorSet") == 0);
    }
    if (change) ReadFromSystem();
    return change;
}

}  // namespace detail

}  // namespace ui
