// GDI+ start-up and shutdown, and the default font every control draws with.
#include <array>
#include <vector>

// After <windows.h> (through ui/Module_win.h), which it builds on.
#include "ui/Module_win.h"

#include <delayimp.h>

#include "base/Handles.h"
#include "base/ProgramEnd.h"
#include "base/SystemLibrary.h"
#include "base/Utf8.h"
#include "base/UiText.h"
#include "ui/Accessible_win.h"
#include "ui/Toolkit.h"

namespace {

// GDI+ is linked to be loaded at its first call (cmake/SorvellaModules.cmake), and this hook loads
// it: from the system directory only, whatever Windows version. A GDI+ that cannot be loaded
// (Windows always has it) is told, and the program ends before a call it cannot make.
FARPROC WINAPI LoadDelayedLibrary(unsigned notification, PDelayLoadInfo info) noexcept {
    if (notification != dliNotePreLoadLibrary || info == nullptr || info->szDll == nullptr) return nullptr;
    // The name is ASCII ("gdiplus.dll").
    wchar_t nameWide[MAX_PATH] = {};
    for (std::size_t i = 0; info->szDll[i] != '\0' && i + 1 < MAX_PATH; ++i)
        nameWide[i] = static_cast<unsigned char>(info->szDll[i]);
    HMODULE module = base::LoadSystemLibrary(nameWide);
    if (module == nullptr) {
        MessageBoxW(nullptr, nameWide, base::SayWide(base::UiText::kComponentNotLoaded).c_str(),
                    MB_ICONERROR);
        base::EndProgram(1);
    }
    return reinterpret_cast<FARPROC>(module);
}

}  // namespace

#if defined(_MSC_VER)
extern "C" const PfnDliHook __pfnDliNotifyHook2 = LoadDelayedLibrary;
#else
PfnDliHook __pfnDliNotifyHook2 = LoadDelayedLibrary;
#endif

namespace ui {

namespace {

ULONG_PTR gdiplusToken = 0;
bool gdiplusStarted = false;

struct FontSettings {
    std::wstring requestedFace = L"微软雅黑";
    float size = 12;
    Gdiplus::TextRenderingHint hint = Gdiplus::TextRenderingHintClearTypeGridFit;
    std::wstring usedFace;
    // One font per DPI the windows are drawn at; rarely more than one or two.
    struct Scaled {
        int dpi;
        detail::GdiplusPtr<Gdiplus::Font> font;
    };
    std::vector<Scaled> fonts;
    // With the system's message font (English), the Chinese face its CJK texts are drawn in:
    // GDI+ draws no glyph its font lacks, and account names are often Chinese.
    std::wstring cjkFace;
    std::vector<Scaled> cjkFonts;
};

FontSettings& Settings() {
    static FontSettings settings;
    return settings;
}

// Faces that carry Chinese glyphs, tried in this order when the requested one is missing:
// the usual ones on Windows first, then those of Linux desktops (Wine).
constexpr std::array<const wchar_t*, 9> kFallbackFaces = {
    L"Microsoft YaHei",     L"Microsoft YaHei UI", L"SimSun",           L"NSimSun",           L"SimHei",
    L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei",  L"Noto Sans CJK SC", L"Source Han Sans SC"};

bool FaceUsable(const wchar_t* face) {
    Gdiplus::FontFamily family(face);
    return family.GetLastStatus() == Gdiplus::Ok;
}

int CALLBACK CollectChineseFace(const LOGFONTW* logFont, const TEXTMETRICW*, DWORD, LPARAM found) {
    // Vertical-writing variants ("@face") are no use for a horizontal line.
    if (logFont->lfFaceName[0] == L'@') return 1;
    if (!FaceUsable(logFont->lfFaceName)) return 1;
    *reinterpret_cast<std::wstring*>(found) = logFont->lfFaceName;
    return 0;
}

// Any installed face with the GB2312 character set: no Chinese text may be drawn as nothing.
std::wstring FindChineseFace() {
    std::wstring found;
    const base::WindowDc screen(nullptr);
    if (screen.Get() == nullptr) return found;
    LOGFONTW query{};
    query.lfCharSet = GB2312_CHARSET;
    EnumFontFamiliesExW(screen.Get(), &query, CollectChineseFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

std::wstring ChooseFace(const std::wstring& requested) {
    // No face asked for: the system's message font.
    if (requested.empty()) return {};
    if (FaceUsable(requested.c_str())) return requested;
    for (const wchar_t* face : kFallbackFaces) {
        if (FaceUsable(face)) return face;
    }
    return FindChineseFace();
}

}  // namespace

bool StartModule() noexcept {
    if (gdiplusStarted) return true;
    Gdiplus::GdiplusStartupInput input;
    const Gdiplus::Status status = Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr);
    if (status == Gdiplus::OutOfMemory) base::ReportOutOfMemory();
    gdiplusStarted = status == Gdiplus::Ok;
    return gdiplusStarted;
}

void ShutdownModule() noexcept {
    detail::StopAccessibility();
    if (!gdiplusStarted) return;
    // The fonts are the module's own GDI+ objects; everything else was released before.
    Settings().fonts.clear();
    Settings().cjkFonts.clear();
    Settings().usedFace.clear();
    Gdiplus::GdiplusShutdown(gdiplusToken);
    gdiplusStarted = false;
    gdiplusToken = 0;
}

void SetDefaultFont(std::string_view face, float size, int textRenderingHint) {
    FontSettings& settings = Settings();
    settings.requestedFace = base::Utf8ToWide(face);
    settings.size = size > 0 ? size : 12;
    settings.hint = static_cast<Gdiplus::TextRenderingHint>(textRenderingHint);
    settings.fonts.clear();
    settings.cjkFonts.clear();
    settings.usedFace.clear();
}

namespace detail {

bool GdiplusRunning() noexcept { return gdiplusStarted; }

void CheckStatus(Gdiplus::Status status) noexcept {
    if (status == Gdiplus::OutOfMemory) base::ReportOutOfMemory();
}

const Gdiplus::Font& DefaultFont(int dpi) {
    FontSettings& settings = Settings();
    for (const FontSettings::Scaled& scaled : settings.fonts) {
        if (scaled.dpi == dpi) return *scaled.font;
    }
    if (settings.fonts.empty()) settings.usedFace = ChooseFace(settings.requestedFace);
    GdiplusPtr<Gdiplus::Font> font;
    // The size counts pixels at 96 DPI: controls 20 pixels high hold one line of it.
    if (!settings.usedFace.empty()) {
        font.reset(CheckCreated(new Gdiplus::Font(settings.usedFace.c_str(), ScaleLength(settings.size, dpi),
                                                  Gdiplus::FontStyleRegular, Gdiplus::UnitPixel)));
    } else {
        // The system's message font, at its own size for this DPI: for English, and where no face
        // with CJK glyphs is installed, as GDI makes it: its name may be one only GDI resolves
        // ("MS Shell Dlg").
        LOGFONTW message{};
        if (!SystemMessageFont(dpi, message)) {
            GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof message, &message);
            message.lfHeight = message.lfHeight * dpi / kBaseDpi;
        }
        const base::WindowDc screen(nullptr);
        font.reset(CheckCreated(new Gdiplus::Font(screen.Get(), &message)));
    }
    settings.fonts.push_back(FontSettings::Scaled{dpi, std::move(font)});
    return *settings.fonts.back().font;
}

const Gdiplus::Font& FontFor(std::wstring_view text, int dpi) {
    const Gdiplus::Font& font = DefaultFont(dpi);
    FontSettings& settings = Settings();
    if (!settings.usedFace.empty()) return font;
    bool wide = false;
    for (const wchar_t c : text) wide = wide || c >= 0x2E80;
    if (!wide) return font;
    for (const FontSettings::Scaled& scaled : settings.cjkFonts) {
        if (scaled.dpi == dpi) return *scaled.font;
    }
    if (settings.cjkFonts.empty()) settings.cjkFace = ChooseFace(L"微软雅黑");
    if (settings.cjkFace.empty()) return font;
    GdiplusPtr<Gdiplus::Font> cjk(CheckCreated(new Gdiplus::Font(settings.cjkFace.c_str(), font.GetSize(),
                                                                 Gdiplus::FontStyleRegular, Gdiplus::UnitPixel)));
    settings.cjkFonts.push_back(FontSettings::Scaled{dpi, std::move(cjk)});
    return *settings.cjkFonts.back().font;
}

std::wstring DefaultFontFace() {
    (void)DefaultFont(kBaseDpi);
    return Settings().usedFace;
}

}  // namespace detail

std::wstring DefaultFontFaceName() {
    std::wstring face = detail::GdiplusRunning() ? detail::DefaultFontFace() : Settings().requestedFace;
    if (!face.empty()) return face;
    LOGFONTW message{};
    if (SystemMessageFont(kBaseDpi, message)) face = message.lfFaceName;
    return face;
}

namespace detail {

Gdiplus::TextRenderingHint DefaultTextHint() noexcept { return Settings().hint; }

}  // namespace detail
}  // namespace ui
