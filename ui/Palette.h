#pragma once
// Every colour the toolkit draws with, in one place: a palette per theme (light, dark, high
// contrast), the rule that picks the theme, and the contrast of two colours. Plain C++: a colour
// is a 0x00BBGGRR value, the layout of a COLORREF. The system side is ui/Palette_win.cpp.
#include <array>
#include <cstddef>
#include <cstdint>

namespace ui {

using PaletteColor = std::uint32_t;

[[nodiscard]] constexpr PaletteColor MakeColor(unsigned red, unsigned green, unsigned blue) noexcept {
    return (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16;
}

enum class Theme { kLight, kDark, kHighContrast };

// What a colour is for. A text role names the background it is drawn on in its comment.
enum class Role : unsigned {
    kWindow,          // the page's and the boxes' background
    kText,            // labels and a box's sentence, on kWindow
    kFrame,           // the hairline around a skinned window
    kCaption,         // the caption strip
    kCaptionText,     // the title and the caption buttons' glyphs at rest, on kCaption
    kCaptionHover,    // a caption button under the pointer
    kCaptionPressed,  // a caption button held down
    kCloseHover,
    kClosePressed,
    kCaptionHotText,  // a caption button's glyph on the four faces above
    kFooter,          // the band of a box's buttons
    kButtonFace,
    kButtonBorder,
    kButtonText,
    kButtonHotFace,
    kButtonHotBorder,
    kButtonHotText,
    kButtonPressedFace,
    kButtonPressedBorder,
    kButtonPressedText,
    kFieldFace,  // the account field and its open list
    kFieldBorder,
    kFieldHotBorder,  // the field under the pointer or open, and the open list's frame
    kFieldText,       // on kFieldFace
    kNote,            // the grey mark at a row's end (signed in), on kFieldFace
    kChevron,
    kSelection,      // the highlighted row of the open list
    kSelectionText,  // on kSelection
    kSelectionNote,  // on kSelection
    kScrollThumb,
    kFocusRing,  // the keyboard focus cue, on kWindow
    kTooltipFace,
    kTooltipBorder,
    kTooltipText,  // on kTooltipFace
    kErrorIcon,    // a box's icons: the disc or triangle, and the sign on it
    kWarningIcon,
    kWarningIconSign,  // on kWarningIcon
    kInfoIcon,         // the information and question discs
    kIconSign,         // on kErrorIcon and kInfoIcon
    kCount
};
constexpr std::size_t kRoleCount = static_cast<std::size_t>(Role::kCount);

// The colours of high contrast, as the system gives them (GetSysColor).
enum class SystemColor : unsigned {
    kWindow,         // COLOR_WINDOW
    kWindowText,     // COLOR_WINDOWTEXT
    kHighlight,      // COLOR_HIGHLIGHT
    kHighlightText,  // COLOR_HIGHLIGHTTEXT
    kButtonFace,     // COLOR_BTNFACE
    kButtonText,     // COLOR_BTNTEXT
    kGrayText,       // COLOR_GRAYTEXT
    kCount
};
using SystemColors = std::array<PaletteColor, static_cast<std::size_t>(SystemColor::kCount)>;

class Palette {
public:
    constexpr Palette() noexcept = default;
    [[nodiscard]] constexpr PaletteColor operator[](Role role) const noexcept {
        return colors_[static_cast<std::size_t>(role)];
    }
    constexpr void Set(Role role, PaletteColor color) noexcept {
        colors_[static_cast<std::size_t>(role)] = color;
    }
    [[nodiscard]] constexpr bool operator==(const Palette& other) const noexcept {
        for (std::size_t i = 0; i < kRoleCount; ++i)
            if (colors_[i] != other.colors_[i]) return false;
        return true;
    }
    [[nodiscard]] constexpr bool operator!=(const Palette& other) const noexcept { return !(*this == other); }

private:
    std::array<PaletteColor, kRoleCount> colors_{};
};

// The palette of a theme; system gives the colours of high contrast (the other two ignore it).
[[nodiscard]] Palette PaletteFor(Theme theme, const SystemColors& system) noexcept;

// The theme Windows asks for: high contrast when it is on, whatever else is set; dark when the
// user's AppsUseLightTheme value was read and is 0; light otherwise.
[[nodiscard]] Theme ChooseTheme(bool highContrastOn, bool lightThemeValueRead,
                                std::uint32_t appsUseLightTheme) noexcept;

// The contrast ratio of two colours as the Web Content Accessibility Guidelines define it: from
// 1 (the same luminance) to 21 (black on white); text wants at least 4.5.
[[nodiscard]] double ContrastRatio(PaletteColor a, PaletteColor b) noexcept;

}  // namespace ui
