/*
 * Builds the colour set the window is drawn with, picks the theme from the system's settings, and
 * measures how well two colours contrast. kRows holds one row per role, with a light colour, a
 * dark colour and a system colour. PaletteFor takes one of those three columns for each role,
 * choosing by the theme that ChooseTheme returns. ContrastRatio compares two packed colours by
 * their relative luminance, which Linear and Luminance compute.
 */
#include "ui/Palette.h"

#include <cmath>

namespace ui {

namespace {

// One row per role, in the order of the enum: the light colour (the window as it always looked),
// the dark one, and the system colour that stands for it under high contrast. Light and dark keep
// every text at 4.5:1 or more against what it is drawn on (tests/unit/ui/Palette_test.cpp checks
// it): the grey mark of the highlighted row is darker than on white, the blue disc darker than
// it once was, so that its white sign reads.
// High contrast draws a hot or pressed control in the highlight colours, as the system's own
// controls do, and a box's icons in the text colour.
struct Row {
    // Lets RowsInRoleOrder check at compile time that each row sits at its role's index.
    Role role;
    PaletteColor light;
    PaletteColor dark;
    // An index into the SystemColors passed to PaletteFor, so high contrast follows the system's
    // live colours rather than constants.
    SystemColor highContrast;
};

using S = SystemColor;
// A new role needs its row here, at the same position as in the enum, or the two static_asserts
// below stop the build.
constexpr Row kRows[] = {
    {Role::kWindow, MakeColor(0xFE, 0xFE, 0xFF), MakeColor(0x20, 0x20, 0x20), S::kWindow},
    {Role::kText, MakeColor(0x00, 0x00, 0x00), MakeColor(0xF3, 0xF3, 0xF3), S::kWindowText},
    {Role::kFrame, MakeColor(0x22, 0x52, 0x8E), MakeColor(0x2F, 0x5C, 0x96), S::kWindowText},
    {Role::kCaption, MakeColor(0x2A, 0x62, 0xA8), MakeColor(0x1C, 0x3F, 0x6E), S::kHighlight},
    {Role::kCaptionText, MakeColor(0xFF, 0xFF, 0xFF), MakeColor(0xFF, 0xFF, 0xFF), S::kHighlightText},
    {Role::kCaptionHover, MakeColor(0x3C, 0x76, 0xBC), MakeColor(0x2A, 0x51, 0x85), S::kHighlightText},
    {Role::kCaptionPressed, MakeColor(0x22, 0x52, 0x8E), MakeColor(0x16, 0x33, 0x5A), S::kHighlightText},
    {Role::kCloseHover, MakeColor(0xE8, 0x11, 0x23), MakeColor(0xE8, 0x11, 0x23), S::kHighlightText},
    {Role::kClosePressed, MakeColor(0xC5, 0x0F, 0x1F), MakeColor(0xC5, 0x0F, 0x1F), S::kHighlightText},
    {Role::kCaptionHotText, MakeColor(0xFF, 0xFF, 0xFF), MakeColor(0xFF, 0xFF, 0xFF), S::kHighlight},
    {Role::kFooter, MakeColor(0xF0, 0xF3, 0xF7), MakeColor(0x2B, 0x2B, 0x2B), S::kButtonFace},
    {Role::kButtonFace, MakeColor(0xFF, 0xFF, 0xFF), MakeColor(0x38, 0x38, 0x38), S::kButtonFace},
    {Role::kButtonBorder, MakeColor(0xB4, 0xBE, 0xCC), MakeColor(0x5C, 0x5C, 0x5C), S::kButtonText},
    {Role::kButtonText, MakeColor(0x00, 0x00, 0x00), MakeColor(0xF3, 0xF3, 0xF3), S::kButtonText},
    {Role::kButtonHotFace, MakeColor(0xE9, 0xF2, 0xFD), MakeColor(0x3A, 0x45, 0x56), S::kHighlight},
    {Role::kButtonHotBorder, MakeColor(0x5B, 0x9B, 0xE0), MakeColor(0x5B, 0x9B, 0xE0), S::kHighlight},
    {Role::kButtonHotText, MakeColor(0x00, 0x00, 0x00), MakeColor(0xF3, 0xF3, 0xF3), S::kHighlightText},
    {Role::kButtonPressedFace, MakeColor(0xCC, 0xE2, 0xF8), MakeColor(0x24, 0x46, 0x6F), S::kHighlight},
    {Role::kButtonPressedBorder, MakeColor(0x2A, 0x62, 0xA8), MakeColor(0x5B, 0x9B, 0xE0), S::kButtonText},
    {Role::kButtonPressedText, MakeColor(0x00, 0x00, 0x00), MakeColor(0xF3, 0xF3, 0xF3), S::kHighlightText},
    {Role::kFieldFace, MakeColor(0xFF, 0xFF, 0xFF), MakeColor(0x2B, 0x2B, 0x2B), S::kWindow},
    {Role::kFieldBorder, MakeColor(0xB4, 0xBE, 0xCC), MakeColor(0x5C, 0x5C, 0x5C), S::kWindowText},
    {Role::kFieldHotBorder, MakeColor(0x5B, 0x9B, 0xE0), MakeColor(0x5B, 0x9B, 0xE0), S::kHighlight},
    {Role::kFieldText, MakeColor(0x00, 0x00, 0x00), MakeColor(0xF3, 0xF3, 0xF3), S::kWindowText},
    {Role::kNote, MakeColor(0x76, 0x76, 0x76), MakeColor(0xB3, 0xB3, 0xB3), S::kGrayText},
    {Role::kChevron, MakeColor(0x50, 0x5A, 0x68), MakeColor(0xC8, 0xCD, 0xD4), S::kWindowText},
    {Role::kSelection, MakeColor(0xD6, 0xE8, 0xFB), MakeColor(0x1C, 0x3F, 0x66), S::kHighlight},
    {Role::kSelectionText, MakeColor(0x00, 0x00, 0x00), MakeColor(0xF3, 0xF3, 0xF3), S::kHighlightText},
    {Role::kSelectionNote, MakeColor(0x59, 0x59, 0x59), MakeColor(0xB3, 0xB3, 0xB3), S::kHighlightText},
    {Role::kScrollThumb, MakeColor(0xB0, 0xB8, 0xC4), MakeColor(0x6B, 0x73, 0x80), S::kWindowText},
    {Role::kFocusRing, MakeColor(0x1A, 0x1A, 0x1A), MakeColor(0xF3, 0xF3, 0xF3), S::kWindowText},
    {Role::kTooltipFace, MakeColor(0xFF, 0xFF, 0xFF), MakeColor(0x2B, 0x2B, 0x2B), S::kWindow},
    {Role::kTooltipBorder, MakeColor(0x8A, 0x94, 0xA3), MakeColor(0x6B, 0x73, 0x80), S::kWindowText},
    {Role::kTooltipText, MakeColor(0x00, 0x00, 0x00), MakeColor(0xF3, 0xF3, 0xF3), S::kWindowText},
    {Role::kErrorIcon, MakeColor(0xD9, 0x2B, 0x2B), MakeColor(0xD4, 0x2A, 0x2A), S::kWindowText},
    {Role::kWarningIcon, MakeColor(0xF2, 0xB0, 0x1E), MakeColor(0xF2, 0xB0, 0x1E), S::kWindowText},
    {Role::kWarningIconSign, MakeColor(0x20, 0x20, 0x20), MakeColor(0x20, 0x20, 0x20), S::kWindow},
    {Role::kInfoIcon, MakeColor(0x1A, 0x6D, 0xC8), MakeColor(0x1A, 0x6D, 0xC8), S::kWindowText},
    {Role::kIconSign, MakeColor(0xFF, 0xFF, 0xFF), MakeColor(0xFF, 0xFF, 0xFF), S::kWindow},
};
// A missing or extra row fails here rather than leaving a role without its colour.
static_assert(sizeof kRows / sizeof kRows[0] == kRoleCount, "one row per role");

// Runs at compile time, comparing each row's role with its position; the first mismatch makes the
// assert below fail.
constexpr bool RowsInRoleOrder() noexcept {
    for (std::size_t i = 0; i < kRoleCount; ++i)
        if (static_cast<std::size_t>(kRows[i].role) != i) return false;
    return true;
}
static_assert(RowsInRoleOrder(), "the rows follow the order of the roles");

// A channel's share of the light, sRGB decoded.
double Linear(unsigned channel) noexcept {
    // Example: channel 0x76 is 118, so c is about 0.463, above the cut-off, and the curve gives
    // about 0.181.
    const double c = channel / 255.0;
    // Below the cut-off the decoding is linear, which avoids the steep part of the power curve
    // near black.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(PaletteColor color) noexcept {
    // Red is read from the low byte and blue from the third; the weights sum to 1, so a grey gets
    // its channel's value, white gets 1 and black gets 0.
    return 0.2126 * Linear(color & 0xFF) + 0.7152 * Linear((color >> 8) & 0xFF) +
           0.0722 * Linear((color >> 16) & 0xFF);
}

}  // namespace

Palette PaletteFor(Theme theme, const SystemColors& system) noexcept {
    Palette palette;
    // Each role is set exactly once, from the column the theme picks; a theme value outside the
    // three cases sets no role.
    for (const Row& row : kRows) {
        switch (theme) {
            case Theme::kLight:
                palette.Set(row.role, row.light);
                break;
            case Theme::kDark:
                palette.Set(row.role, row.dark);
                break;
            case Theme::kHighContrast:
                palette.Set(row.role, system[static_cast<std::size_t>(row.highContrast)]);
                break;
        }
    }
    return palette;
}

// High contrast wins over the light/dark setting whatever that value holds.
Theme ChooseTheme(bool highContrastOn, bool lightThemeValueRead, std::uint32_t appsUseLightTheme) noexcept {
    if (highContrastOn) return Theme::kHighContrast;
    // Dark is chosen only when the value was read and is 0; an unread value or any nonzero one
    // gives light.
    return lightThemeValueRead && appsUseLightTheme == 0 ? Theme::kDark : Theme::kLight;
}

double ContrastRatio(PaletteColor a, PaletteColor b) noexcept {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The brighter colour is always the numerator, so the result is at least 1 and the argument
    // order does not matter. The 0.05 keeps black from dividing by zero, so black on white gives
    // 1.05/0.05 = 21. Grey 0x767676 on white gives 1.05/0.231, about 4.55, just above 4.5.
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

}  // namespace ui
