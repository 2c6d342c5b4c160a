/*
 * Shows a one-line text prompt without a dialog resource. DialogTemplate assembles the DLGTEMPLATE
 * words in memory: a static prompt, an edit field, and OK and Cancel buttons.
 * DialogBoxIndirectParamW runs it modally, and a BoxState on the caller's stack reaches
 * BoxProcedure through lParam and DWLP_USER. The OK handler strips line breaks and enforces the
 * code-point limit. Only a closed OK writes the working copy back to the caller's string.
 */
#include "settings/SettingInputBox.h"

#include <vector>

#include "base/UiText.h"
#include "base/Utf8.h"
#include "ui/Toolkit.h"

namespace {

constexpr WORD kFieldId = 100;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kButtonClass = 0x0080;

// A dialog template in memory: its words, each part aligned as the system reads it.
class DialogTemplate {
public:
    // Writes the fields in DLGTEMPLATE's order: style, extended style, item count, x, y, width,
    // height, menu, class, title. Because DS_SETFONT is set, the point size and face follow. items
    // must equal the number of Item calls that follow.
    void Header(DWORD style, short width, short height, const std::wstring& title, WORD pointSize,
                const wchar_t* face, WORD items) {
        Dword(style);
        Dword(0);  // extended style
        words_.push_back(items);
        Short(0);
        Short(0);
        Short(width);
        Short(height);
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the default class
        Text(title.c_str());
        words_.push_back(pointSize);
        Text(face);
    }
    void Item(DWORD style, short x, short y, short width, short height, WORD id, WORD windowClass,
              const std::wstring& text) {
        // Each item template must start on a DWORD boundary, while words_ grows a WORD at a time,
        // so an odd count gets one padding word.
        if (words_.size() % 2 != 0) words_.push_back(0);  // DWORD boundary
        Dword(style);
        Dword(0);
        Short(x);
        Short(y);
        Short(width);
        Short(height);
        words_.push_back(id);
        // 0xFFFF followed by a value names a predefined class by number rather than by a string.
        words_.push_back(0xFFFF);
        words_.push_back(windowClass);
        Text(text.c_str());
        words_.push_back(0);  // no creation data
    }
    // The pointer is valid only while this object lives and is not added to.
    [[nodiscard]] const DLGTEMPLATE* Get() const noexcept {
        return reinterpret_cast<const DLGTEMPLATE*>(words_.data());
    }

private:
    void Dword(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    void Short(short value) { words_.push_back(static_cast<WORD>(value)); }
    void Text(const wchar_t* text) {
        for (; *text != L'\0'; ++text) words_.push_back(static_cast<WORD>(*text));
        words_.push_back(0);
    }
    std::vector<WORD> words_;
};

// Lives on AskSettingText's stack for the whole modal loop; value points at its working copy, not
// at the caller's string.
struct BoxState {
    std::wstring* value = nullptr;
    std::size_t maxCodePoints = 0;
    std::string title;
    std::string tooLong;
};

// Low surrogates are not counted, so a surrogate pair counts once: "a" followed by one emoji is 3
// UTF-16 units and 2 code points.
std::size_t CodePoints(const std::wstring& text) noexcept {
    std::size_t count = 0;
    for (const wchar_t c : text)
        if (c < 0xDC00 || c > 0xDFFF) ++count;
    return count;
}

std::wstring FieldText(HWND dialog) {
    HWND field = GetDlgItem(dialog, kFieldId);
    // The +1 leaves room for the terminator GetWindowTextW writes; the string is then cut to the
    // count it returns.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    std::wstring kept;
    kept.reserve(text.size());
    // The file keeps one value per line.
    for (const wchar_t c : text)
        if (c != L'\r' && c != L'\n') kept += c;
    return kept;
}

INT_PTR CALLBACK BoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Before WM_INITDIALOG the slot still holds 0, so state is null; WM_COMMAND checks for that.
    auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            state = reinterpret_cast<BoxState*>(lParam);
            // In the palette: a dark box on a dark desktop.
            ui::FollowThemeInFrame(dialog);
            HWND field = GetDlgItem(dialog, kFieldId);
            SetWindowTextW(field, state->value->c_str());
            SendMessageW(field, EM_SETSEL, 0, -1);
            SetFocus(field);
            // Returning FALSE keeps the dialog manager from moving the focus, leaving the field
            // focused with its text selected.
            return FALSE;  // the focus is set
        }
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSCROLLBAR: {
            LRESULT brush = 0;
            // A WM_CTLCOLOR message returns its brush as the result; FALSE leaves the message to
            // the default handling.
            return ui::ColorDialogControl(message, wParam, brush) ? static_cast<INT_PTR>(brush) : FALSE;
        }
        case WM_COMMAND:
            if (state == nullptr) return FALSE;
            if (LOWORD(wParam) == IDOK) {
                std::wstring text = FieldText(dialog);
                // The box stays open, and the text is selected again so the user can shorten it.
                if (state->maxCodePoints != 0 && CodePoints(text) > state->maxCodePoints) {
                    ui::ShowMessageBox(dialog, state->tooLong, state->title, MB_ICONINFORMATION);
                    HWND field = GetDlgItem(dialog, kFieldId);
                    SetFocus(field);
                    SendMessageW(field, EM_SETSEL, 0, -1);
                    return TRUE;
                }
                *state->value = std::move(text);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

bool AskSettingText(HWND owner, const std::string& title, const std::string& prompt, std::wstring& valueWide,
                    std::size_t maxCodePoints, const std::string& tooLong) {
    DialogTemplate dialog;
    // Sizes are in dialog units, 9 is the point size DS_SETFONT needs, and 4 is the number of
    // items added below.
    dialog.Header(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 230, 70,
                  base::Utf8ToWide(title), 9, ui::DefaultFontFaceName().c_str(), 4);
    // The prompt's id is 0xFFFF because it is never looked up; SS_NOPREFIX keeps "&" in it
    // literal.
    dialog.Item(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 7, 7, 216, 10, 0xFFFF, kStaticClass,
                base::Utf8ToWide(prompt));
    dialog.Item(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 21, 216, 14, kFieldId,
                kEditClass, {});
    dialog.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 119, 47, 50, 15, IDOK, kButtonClass,
                base::SayWide(base::UiText::kSettingOk));
    dialog.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 173, 47, 50, 15, IDCANCEL, kButtonClass,
                base::SayWide(base::UiText::kCancel));
    BoxState state;
    // The dialog edits a copy, so Cancel, the close button or a failed dialog leave valueWide
    // untouched.
    std::wstring value = valueWide;
    state.value = &value;
    state.maxCodePoints = maxCodePoints;
    state.title = title;
    state.tooLong = tooLong;
    const INT_PTR pressed = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner,
                                                    BoxProcedure, reinterpret_cast<LPARAM>(&state));
    // DialogBoxIndirectParamW returns -1 when the box cannot be created, which also ends here with
    // false.
    if (pressed != IDOK) return false;
    valueWide = std::move(value);
    return true;
}
