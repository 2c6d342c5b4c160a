/*
 * Tests the colour palettes and theme choice. They check contrast ratios on known colour pairs and
 * that every text role in each palette reaches 4.5:1 on its background. They pin the light
 * palette's exact colours and check that high contrast takes only the system's colours while light
 * and dark ignore them. The last tests check how ChooseTheme ranks high contrast over the apps'
 * registry value, and that a bound page re-reads that value only on the settings messages that
 * concern it.
 */
#include "ui/Palette.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "UiTestSupport.h"
#include "ui/Palette_win.h"

namespace {

using ui::MakeColor;
using ui::Palette;
using ui::PaletteColor;
using ui::Role;
using ui::SystemColors;
using ui::Theme;

// Prints bits 0–7 first, then 8–15, then 16–23, as six hex digits; the top byte is dropped. For
// example 0x00336699 prints "996633". Eight chars hold the six digits and the terminating null.
std::string Hex(PaletteColor color) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", static_cast<unsigned>(color & 0xFF),
                  static_cast<unsigned>((color >> 8) & 0xFF), static_cast<unsigned>((color >> 16) & 0xFF));
    return text;
}

// Windows' own high contrast schemes (GetSysColor under "High Contrast Black" and "High Contrast
// White"), in the order of ui::SystemColor: window, window text, highlight, highlight text,
// button face, button text, grey text.
constexpr SystemColors kHighContrastBlack = {MakeColor(0x00, 0x00, 0x00), MakeColor(0xFF, 0xFF, 0xFF),
                                             MakeColor(0x1A, 0xEB, 0xFF), MakeColor(0x00, 0x00, 0x00),
                                             MakeColor(0x00, 0x00, 0x00), MakeColor(0xFF, 0xFF, 0xFF),
                                             MakeColor(0x3F, 0xF2, 0x3F)};
constexpr SystemColors kHighContrastWhite = {MakeColor(0xFF, 0xFF, 0xFF), MakeColor(0x00, 0x00, 0x00),
                                             MakeColor(0x37, 0x00, 0x6E), MakeColor(0xFF, 0xFF, 0xFF),
                                             MakeColor(0xFF, 0xFF, 0xFF), MakeColor(0x00, 0x00, 0x00),
                                             MakeColor(0x60, 0x00, 0x00)};

// Besides the known ratios, the cases require the ratio to be symmetric (black on white equals
// white on black) and exactly 1 for a colour against itself, each within 0.01.
TEST(ContrastRatio, KnownPairs) {
    const struct {
        PaletteColor a, b;
        double ratio;
    } cases[] = {
        {MakeColor(0, 0, 0), MakeColor(0xFF, 0xFF, 0xFF), 21.0},
        {MakeColor(0xFF, 0xFF, 0xFF), MakeColor(0, 0, 0), 21.0},
        {MakeColor(0x76, 0x76, 0x76), MakeColor(0x76, 0x76, 0x76), 1.0},
        // The grey the guidelines name as the lightest that passes on white.
        {MakeColor(0x76, 0x76, 0x76), MakeColor(0xFF, 0xFF, 0xFF), 4.54},
        // Channels weigh differently: pure red and pure blue against black.
        {MakeColor(0xFF, 0, 0), MakeColor(0, 0, 0), 5.25},
        {MakeColor(0, 0, 0xFF), MakeColor(0, 0, 0), 2.44},
    };
    // On failure the message names both colours in hex, so a wrong ratio can be traced to its
    // pair.
    for (const auto& c : cases)
        EXPECT_NEAR(ui::ContrastRatio(c.a, c.b), c.ratio, 0.01) << Hex(c.a) << " on " << Hex(c.b);
}

// Every text and sign the toolkit draws, with what it is drawn on.
struct TextPair {
    // The role drawn in front, such as text, a glyph or an icon's sign.
    Role text;
    Role background;
    // Shown in the failure message only.
    const char* what;
};
// Each row is checked in every palette of ReadablePalette. A role that starts being drawn over
// another is only checked for 4.5:1 once a row for it is added here.
constexpr TextPair kTextPairs[] = {
    {Role::kText, Role::kWindow, "label, box sentence"},
    {Role::kCaptionText, Role::kCaption, "title"},
    {Role::kCaptionHotText, Role::kCaptionHover, "minimise glyph, hot"},
    {Role::kCaptionHotText, Role::kCaptionPressed, "minimise glyph, pressed"},
    {Role::kCaptionHotText, Role::kCloseHover, "close glyph, hot"},
    {Role::kCaptionHotText, Role::kClosePressed, "close glyph, pressed"},
    {Role::kButtonText, Role::kButtonFace, "button"},
    {Role::kButtonHotText, Role::kButtonHotFace, "button, hot"},
    {Role::kButtonPressedText, Role::kButtonPressedFace, "button, pressed"},
    {Role::kFieldText, Role::kFieldFace, "field and list rows"},
    {Role::kNote, Role::kFieldFace, "signed-in mark"},
    {Role::kSelectionText, Role::kSelection, "highlighted row"},
    {Role::kSelectionNote, Role::kSelection, "signed-in mark, highlighted row"},
    {Role::kTooltipText, Role::kTooltipFace, "tooltip"},
    {Role::kIconSign, Role::kInfoIcon, "question mark"},
    {Role::kIconSign, Role::kErrorIcon, "error cross"},
    {Role::kWarningIconSign, Role::kWarningIcon, "warning sign"},
};

// One palette under test: the theme plus the system colours PaletteFor is given.
struct PaletteCase {
    // Becomes the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    Theme theme;
    // Points to one of the file's constexpr tables, which outlive every test run.
    const SystemColors* system;
};

class ReadablePalette : public ::testing::TestWithParam<PaletteCase> {};

// 4.5 is a lower bound, not a tolerance: a pair at exactly 4.5 passes. The message gives both hex
// colours.
TEST_P(ReadablePalette, EveryTextAtLeastFourAndAHalfToOne) {
    const PaletteCase& c = GetParam();
    const Palette palette = ui::PaletteFor(c.theme, *c.system);
    for (const TextPair& pair : kTextPairs) {
        EXPECT_GE(ui::ContrastRatio(palette[pair.text], palette[pair.background]), 4.5)
            << pair.what << ": " << Hex(palette[pair.text]) << " on " << Hex(palette[pair.background]);
    }
}

// All entries are zero. Light and dark take no system colours (see the two tests below), so this
// table only fills the parameter.
constexpr SystemColors kNoSystemColors{};
// The lambda turns each case's name into the test name, e.g.
// Table/ReadablePalette.EveryTextAtLeastFourAndAHalfToOne/dark.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadablePalette,
    ::testing::Values(PaletteCase{"light", Theme::kLight, &kNoSystemColors},
                      PaletteCase{"dark", Theme::kDark, &kNoSystemColors},
                      PaletteCase{"high_contrast_black", Theme::kHighContrast, &kHighContrastBlack},
                      PaletteCase{"high_contrast_white", Theme::kHighContrast, &kHighContrastWhite}),
    [](const ::testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

// Light is the window as it always looked, but for two colours darkened until their text reads.
TEST(LightPalette, TodaysColours) {
    // High contrast black is passed on purpose. If light took any system colour, the window would
    // read 000000 instead of FEFEFF and the table would fail.
    const Palette light = ui::PaletteFor(Theme::kLight, kHighContrastBlack);
    const struct {
        Role role;
        const char* rgb;
    } cases[] = {
        {Role::kWindow, "FEFEFF"},
        {Role::kText, "000000"},
        {Role::kCaption, "2A62A8"},
        {Role::kCaptionText, "FFFFFF"},
        {Role::kCaptionHover, "3C76BC"},
        {Role::kCaptionPressed, "22528E"},
        {Role::kCloseHover, "E81123"},
        {Role::kClosePressed, "C50F1F"},
        {Role::kCaptionHotText, "FFFFFF"},
        {Role::kFrame, "22528E"},
        {Role::kFooter, "F0F3F7"},
        {Role::kButtonFace, "FFFFFF"},
        {Role::kButtonBorder, "B4BECC"},
        {Role::kButtonText, "000000"},
        {Role::kButtonHotFace, "E9F2FD"},
        {Role::kButtonHotBorder, "5B9BE0"},
        {Role::kButtonHotText, "000000"},
        {Role::kButtonPressedFace, "CCE2F8"},
        {Role::kButtonPressedBorder, "2A62A8"},
        {Role::kButtonPressedText, "000000"},
        {Role::kFieldFace, "FFFFFF"},
        {Role::kFieldBorder, "B4BECC"},
        {Role::kFieldHotBorder, "5B9BE0"},
        {Role::kFieldText, "000000"},
        {Role::kNote, "767676"},
        {Role::kChevron, "505A68"},
        {Role::kSelection, "D6E8FB"},
        {Role::kSelectionText, "000000"},
        {Role::kSelectionNote, "595959"},
        {Role::kScrollThumb, "B0B8C4"},
        {Role::kFocusRing, "1A1A1A"},
        {Role::kTooltipFace, "FFFFFF"},
        {Role::kTooltipBorder, "8A94A3"},
        {Role::kTooltipText, "000000"},
        {Role::kErrorIcon, "D92B2B"},
        {Role::kWarningIcon, "F2B01E"},
        {Role::kWarningIconSign, "202020"},
        {Role::kInfoIcon, "1A6DC8"},
        {Role::kIconSign, "FFFFFF"},
    };
    // Counts rows, not distinct roles, so a role listed twice while another is missing still
    // compiles. The loop below would then report nothing for the missing one.
    static_assert(sizeof cases / sizeof cases[0] == ui::kRoleCount, "every role");
    // The role is printed as its number so a failing row can be found in the enum.
    for (const auto& c : cases) EXPECT_EQ(Hex(light[c.role]), c.rgb) << static_cast<unsigned>(c.role);
}

// Under high contrast every colour is one of the system's, whatever the palettes hold: the
// caption strip in the highlight colours, the page in the window colours, the marks in grey text.
TEST(HighContrastPalette, EveryColourFromTheSystem) {
    // Each system entry differs from the others: index 0 is (1, 2, 10), index 6 is (1, 2, 16). So
    // every check below can tell which entry a role took, not just that it took one.
    SystemColors system{};
    for (std::size_t i = 0; i < system.size(); ++i)
        system[i] = MakeColor(1, 2, static_cast<unsigned>(10 + i));
    const Palette palette = ui::PaletteFor(Theme::kHighContrast, system);
    for (std::size_t role = 0; role < ui::kRoleCount; ++role) {
        const PaletteColor color = palette[static_cast<Role>(role)];
        bool fromSystem = false;
        // A linear search over the system table; a role passes if its colour equals any entry.
        for (const PaletteColor offered : system) fromSystem = fromSystem || offered == color;
        EXPECT_TRUE(fromSystem) << "role " << role << ": " << Hex(color);
    }
    // Indexes the table by SystemColor, matching the order kHighContrastBlack lists.
    const auto at = [&](ui::SystemColor which) { return system[static_cast<std::size_t>(which)]; };
    EXPECT_EQ(palette[Role::kWindow], at(ui::SystemColor::kWindow));
    EXPECT_EQ(palette[Role::kText], at(ui::SystemColor::kWindowText));
    EXPECT_EQ(palette[Role::kCaption], at(ui::SystemColor::kHighlight));
    EXPECT_EQ(palette[Role::kCaptionText], at(ui::SystemColor::kHighlightText));
    EXPECT_EQ(palette[Role::kButtonFace], at(ui::SystemColor::kButtonFace));
    EXPECT_EQ(palette[Role::kButtonText], at(ui::SystemColor::kButtonText));
    EXPECT_EQ(palette[Role::kNote], at(ui::SystemColor::kGrayText));
    // Selection and caption both take the highlight pair, so a highlighted row looks like the
    // caption strip.
    EXPECT_EQ(palette[Role::kSelection], at(ui::SystemColor::kHighlight));
    EXPECT_EQ(palette[Role::kSelectionText], at(ui::SystemColor::kHighlightText));
    // The other themes never take the system's colours.
    EXPECT_EQ(ui::PaletteFor(Theme::kDark, system), ui::PaletteFor(Theme::kDark, kHighContrastWhite));
}

// Cases: high contrast wins whatever the value says or whether it was read. Otherwise only a value
// of 0 that was read gives dark, and 1, 2 or an unread value all give light.
TEST(ThemeChoice, HighContrastThenTheAppsSetting) {
    const struct {
        bool highContrast;
        bool valueRead;
        std::uint32_t value;
        Theme theme;
    } cases[] = {
        {false, true, 0, Theme::kDark},         {false, true, 1, Theme::kLight},
        {false, false, 0, Theme::kLight},       {false, true, 2, Theme::kLight},
        {true, true, 0, Theme::kHighContrast},  {true, true, 1, Theme::kHighContrast},
        {true, false, 0, Theme::kHighContrast},
    };
    // The two bools stream as 0 or 1, so the message reads like "0102".
    for (const auto& c : cases)
        EXPECT_EQ(ui::ChooseTheme(c.highContrast, c.valueRead, c.value), c.theme)
            << c.highContrast << c.valueRead << c.value;
}

// The apps' light or dark value in this test's registry, written as Settings writes it and
// removed again at the end (the test prefix has none).
class AppsThemeValue {
public:
    // Touches the registry only when Set or Remove is called.
    AppsThemeValue() = default;
    // Removing the value on destruction leaves no apps setting for the tests that follow, even
    // after a failure.
    ~AppsThemeValue() { Remove(); }
    // Not copyable, so only one object removes the value at its end.
    AppsThemeValue(const AppsThemeValue&) = delete;
    AppsThemeValue& operator=(const AppsThemeValue&) = delete;

    void Set(DWORD value) {
        HKEY key = nullptr;
        // An ASSERT here returns from Set only; the test goes on, and its later theme checks fail
        // instead.
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // Written as a four-byte REG_DWORD, the type ChooseTheme's value parameter receives.
        EXPECT_EQ(RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The result is ignored because the value often does not exist, e.g. on the first call or a
    // second removal.
    void Remove() { (void)RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme"); }

private:
    // A key under HKEY_CURRENT_USER, so the test needs no rights beyond the user's own.
    static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
};

// SendMessageW returns only after the page's window has handled the message, so a theme check on
// the next line already sees any re-read.
void Tell(HWND window, WPARAM wParam, const wchar_t* area) {
    SendMessageW(window, WM_SETTINGCHANGE, wParam, reinterpret_cast<LPARAM>(area));
}

// A page reads the setting again when the system says that it, or high contrast, or the system's
// colours changed, and only then; a page bound later reads it as it is then.
TEST(ThemeFollowing, ReadWhenTheSystemSaysItChanged) {
    using ui::detail::CurrentTheme;
    AppsThemeValue value;
    // Starts with no value, so the first read falls back to light.
    value.Remove();
    uitest::TestPage page;
    // Fatal: if the page did not start light, the rest of the sequence cannot tell a re-read from
    // no read.
    ASSERT_EQ(CurrentTheme(), Theme::kLight);

    value.Set(0);
    // An unrelated area name and an unrelated SPI code: neither may trigger a read, so the 0 just
    // written stays unseen.
    Tell(page.window, 0, L"Policy");
    Tell(page.window, SPI_SETDESKWALLPAPER, nullptr);
    EXPECT_EQ(CurrentTheme(), Theme::kLight) << "read on a message about something else";
    Tell(page.window, 0, L"ImmersiveColorSet");
    EXPECT_EQ(CurrentTheme(), Theme::kDark);
    // The shared palette follows the theme; dark is compared against an all-zero system table,
    // which dark ignores.
    EXPECT_EQ(ui::detail::CurrentPalette(), ui::PaletteFor(Theme::kDark, SystemColors{}));

    value.Set(1);
    // WM_SYSCOLORCHANGE carries no area name, yet still counts as a change to re-read on.
    SendMessageW(page.window, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(CurrentTheme(), Theme::kLight);

    value.Set(0);
    // SPI_SETHIGHCONTRAST is the third trigger; the value 0 now reads as dark.
    Tell(page.window, SPI_SETHIGHCONTRAST, nullptr);
    EXPECT_EQ(CurrentTheme(), Theme::kDark);

    // Unheard: no message came, and the next window bound takes the value as it is.
    value.Remove();
    // No message was sent since the value went away, so the theme stays dark.
    EXPECT_EQ(CurrentTheme(), Theme::kDark);
    {
        // Binding a new page re-reads the value. The theme is shared, so the first page sees light
        // too from here on.
        uitest::TestPage later;
        EXPECT_EQ(CurrentTheme(), Theme::kLight);
    }
    value.Set(0);
    {
        uitest::TestPage later;
        // The same holds the other way: a page bound after writing 0 reads dark.
        EXPECT_EQ(CurrentTheme(), Theme::kDark);
    }
    value.Remove();
    // Ends on light with no value, so the next test starts where this one did.
    Tell(page.window, 0, L"ImmersiveColorSet");
    EXPECT_EQ(CurrentTheme(), Theme::kLight);
}

}  // namespace
