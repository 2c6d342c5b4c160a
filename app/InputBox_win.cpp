#include "app/InputBox.h"

// <windows.h> comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <climits>
#include <cstring>

#include "app/InputBoxText.h"
#include "base/Handles.h"
#include "base/Utf8.h"
#include "ui/Dpi.h"
#include "ui/Toolkit.h"

namespace {

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The main icon of the dialog, a resource identifier.
constexpr WORD kMainIconId = 79;
constexpr int kFirstButtonId = 1;
constexpr int kSecondButtonId = 2;
// InputField: WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS, WS_VSCROLL, ES_WANTRETURN,
// ES_AUTOVSCROLL, ES_MULTILINE.
constexpr DWORD kFieldStyle = 0x54201044;
// The field's place and font at 96 DPI; the dialog's DPI scales them (FieldPlace).
constexpr int kFieldX = 52;
constexpr int kFieldY = 85;
constexpr int kFieldMarginWidth = 68;
constexpr int kFieldHeight = 80;
constexpr int kFieldGap = 8;
constexpr int kFieldFontHeight = 18;
constexpr int kFallbackFontHeight = 12;

// The field in the dialog's pixels: every edge scaled on its own, as the toolkit does.
struct FieldPlace {
    int x, y, marginWidth, height, gap, fontHeight, fallbackFontHeight;
};

FieldPlace FieldPlaceAt(int dpi) noexcept {
    const int y = ui::ScaleEdge(kFieldY, dpi);
    return FieldPlace{ui::ScaleEdge(kFieldX, dpi),
                      y,
                      ui::ScaleEdge(kFieldMarginWidth, dpi),
                      ui::ScaleEdge(kFieldY + kFieldHeight, dpi) - y,
                      ui::ScaleEdge(kFieldGap, dpi),
                      ui::ScaleEdge(kFieldFontHeight, dpi),
                      ui::ScaleEdge(kFallbackFontHeight, dpi)};
}

// Bound on first use. Only a found function is kept, so a later call looks again (for example
// once an activation context with Common Controls 6 is active).
TaskDialogIndirectFunction BindTaskDialogIndirect() noexcept {
    static TaskDialogIndirectFunction bound = nullptr;
    if (bound != nullptr) return bound;
    HMODULE comctl = GetModuleHandleA("comctl32.dll");
    if (comctl == nullptr) comctl = LoadLibraryA("comctl32.dll");
    if (comctl == nullptr) return nullptr;
    bound = reinterpret_cast<TaskDialogIndirectFunction>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "TaskDialogIndirect")));
    return bound;
}

// What one open input box holds: the result it writes, its field and the field's font. The
// font lives until the dialog has closed (and with it the field that uses it).
struct InputBoxState {
    std::string* result = nullptr;
    HWND field = nullptr;
    base::UniqueFont font;
};

base::UniqueFont CreateFieldFont(const FieldPlace& place) noexcept {
    base::UniqueFont font(CreateFontW(place.fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                      DEFAULT_CHARSET, OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS,
                                      DEFAULT_QUALITY, FF_MODERN, ui::DefaultFontFaceName().c_str()));
    if (!font)
        font.Reset(CreateFontW(place.fallbackFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY,
                               FF_MODERN, L"宋体"));
    return font;
}

// The window that holds the field: the dialog's first child, which on Windows covers the whole
// dialog. Only where that child is the small Static of the main icon (Wine builds the dialog
// from plain controls, the icon first) does the field go into the dialog itself, so it can be
// seen and typed into. A size test alone could misfire on a Windows frame a few pixels wider.
HWND FieldParent(HWND dialog, int dpi) noexcept {
    // The main icon's window: 32 by 32 at 96 DPI; twice that, at the dialog's scale, is the
    // largest it can be.
    const int iconWindowMaxSide = MulDiv(64, dpi, 96);
    HWND firstChild = GetWindow(dialog, GW_CHILD);
    if (firstChild == nullptr) return dialog;
    char className[16] = {};
    GetClassNameA(firstChild, className, sizeof(className));
    RECT client{};
    GetClientRect(firstChild, &client);
    const bool iconStatic = lstrcmpiA(className, "Static") == 0 &&
                            client.right - client.left <= iconWindowMaxSide &&
                            client.bottom - client.top <= iconWindowMaxSide;
    return iconStatic ? dialog : firstChild;
}

// With the field in the dialog itself, the dialog's own controls that reach down into the
// field's band (the buttons) would cover it: Windows leaves room for the field through the
// content's padding blanks, Wine's layout drops trailing blanks. Those controls move down
// beneath the field and the dialog grows by as much. Text (Static) reaching into the band stays
// where it is: moving it would only open a gap above the field.
bool MovesBelowField(HWND child, const RECT& rect, const FieldPlace& place) noexcept {
    if (rect.top >= place.y) return true;
    if (rect.bottom <= place.y) return false;
    char className[16] = {};
    GetClassNameA(child, className, sizeof(className));
    return lstrcmpiA(className, "Static") != 0;
}

RECT RectInDialog(HWND dialog, HWND child) noexcept {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void MakeRoomForField(HWND dialog, HWND field, const FieldPlace& place) noexcept {
    int topMoved = INT_MAX;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const RECT rect = RectInDialog(dialog, child);
        if (child != field && MovesBelowField(child, rect, place) && rect.top < topMoved) topMoved = rect.top;
    }
    const int shift = topMoved == INT_MAX ? 0 : place.y + place.height + place.gap - topMoved;
    if (shift <= 0) return;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const RECT rect = RectInDialog(dialog, child);
        if (child != field && MovesBelowField(child, rect, place))
            SetWindowPos(child, nullptr, rect.left, rect.top + shift, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT dialogRect{};
    GetWindowRect(dialog, &dialogRect);
    SetWindowPos(dialog, nullptr, 0, 0, dialogRect.right - dialogRect.left,
                 dialogRect.bottom - dialogRect.top + shift, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceField(HWND dialog, InputBoxState& state) noexcept {
    const FieldPlace place = FieldPlaceAt(ui::WindowDpi(dialog));
    RECT dialogRect{};
    GetWindowRect(dialog, &dialogRect);
    const int fieldWidth = (dialogRect.right - dialogRect.left) - place.marginWidth;
    HWND parent = FieldParent(dialog, ui::WindowDpi(dialog));
    state.field = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", kFieldStyle, 0, 0, 0, 0, parent, nullptr,
                                  nullptr, nullptr);
    if (state.field == nullptr) return;
    SetWindowPos(state.field, HWND_TOP, place.x, place.y, fieldWidth, place.height, 0);
    if (parent == dialog) MakeRoomForField(dialog, state.field, place);
    state.font = CreateFieldFont(place);
    SendMessageA(state.field, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.Get()), 0);
}

// The first button copies the field's text over the result; every button closes the dialog.
// The field is read as UTF-16 and kept as UTF-8, like every text of the program; at most 511
// bytes, cut between characters.
void TakeFieldText(const InputBoxState& state) {
    wchar_t wide[kInputBoxTextSize] = {};
    const int units =
        state.field != nullptr ? GetWindowTextW(state.field, wide, static_cast<int>(kInputBoxTextSize)) : 0;
    std::string typed =
        base::WideToUtf8(std::wstring_view(wide, units > 0 ? static_cast<std::size_t>(units) : 0));
    std::size_t kept = 0;
    while (kept < typed.size()) {
        const std::size_t next = kept + base::Utf8CharLengthAt(typed, kept);
        if (next > kInputBoxTextSize - 1) break;
        kept = next;
    }
    typed.resize(kept);
    // The text goes over the start of the 512 blanks, so the result reads as exactly the typed
    // text.
    *state.result = std::move(typed);
}

HRESULT CALLBACK InputBoxCallback(HWND dialog, UINT notification, WPARAM wParam, LPARAM, LONG_PTR data) {
    auto& state = *reinterpret_cast<InputBoxState*>(data);
    switch (notification) {
        case TDN_DIALOG_CONSTRUCTED:
            // The system draws this dialog: only its title bar follows the dark theme.
            ui::FollowThemeInFrame(dialog);
            PlaceField(dialog, state);
            return 1;
        case TDN_BUTTON_CLICKED:
            // Out of memory is reported by the new-handler, which ends the program.
            if (static_cast<int>(wParam) == kFirstButtonId) TakeFieldText(state);
            return 0;
        default:
            return 1;
    }
}

}  // namespace

bool InputBoxAvailable() noexcept { return BindTaskDialogIndirect() != nullptr; }

bool InputBox(HWND owner, const std::string& title, const std::string& prompt, std::string& result,
              bool commandLinks, const std::vector<std::string>& buttonTexts) {
    const InputBoxTexts texts = InputBoxTextsWithDefaults(title, prompt, buttonTexts);
    result = UntouchedInputBoxResult();

    const TaskDialogIndirectFunction taskDialogIndirect = BindTaskDialogIndirect();
    if (taskDialogIndirect == nullptr) return false;

    // The dialog takes UTF-16; our texts are UTF-8.
    const std::wstring wideTitle = base::Utf8ToWide(texts.title);
    const std::wstring wideContent = base::Utf8ToWide(InputBoxContent(texts.prompt));
    const std::wstring wideFirst = base::Utf8ToWide(texts.firstButton);
    const std::wstring wideSecond = base::Utf8ToWide(texts.secondButton);
    const TASKDIALOG_BUTTON buttons[] = {{kFirstButtonId, wideFirst.c_str()},
                                         {kSecondButtonId, wideSecond.c_str()}};

    InputBoxState state;
    state.result = &result;

    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.hInstance = nullptr;
    config.dwFlags = TDF_ENABLE_HYPERLINKS | (commandLinks ? TDF_USE_COMMAND_LINKS : 0);
    config.dwCommonButtons = 0;
    config.pszWindowTitle = wideTitle.c_str();
    config.pszMainIcon = MAKEINTRESOURCEW(kMainIconId);
    config.pszMainInstruction = nullptr;
    config.pszContent = wideContent.c_str();
    config.cButtons = 2;
    config.pButtons = buttons;
    config.nDefaultButton = 0;
    config.pfCallback = InputBoxCallback;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(&state);
    config.cxWidth = 0;

    int pressed = 0;
    const HRESULT hr = taskDialogIndirect(&config, &pressed, nullptr, nullptr);
    return hr == S_OK && pressed == kFirstButtonId;
}
