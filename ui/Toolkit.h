#pragma once
// Our window toolkit: one skinned top-level window (the page) painting windowless controls
// with GDI+. Every text that crosses this interface is UTF-8 text; the colours are the
// toolkit's own and follow the system's theme. Only what the program asks of it is here.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

// GDI+ start-up, once per process. ShutdownModule shuts down only what StartModule started.
[[nodiscard]] bool StartModule() noexcept;
void ShutdownModule() noexcept;

// The default font of every control. When the face is not installed, an installed face with
// CJK glyphs takes its place, so no text is lost, and without one the system's message font.
// An empty face is the system's message font at each DPI (its own size then; size is the size
// where it tells none). textRenderingHint is a GDI+ TextRenderingHint.
void SetDefaultFont(std::string_view face, float size, int textRenderingHint);
// The face the controls are drawn in, for the program's own dialog boxes to match them.
[[nodiscard]] std::wstring DefaultFontFaceName();

// The colours follow Windows: the light palette, the dark one while apps use the dark theme
// (HKCU\...\Themes\Personalize AppsUseLightTheme = 0), or the system's own colours while high
// contrast is on. Binding a window reads the setting (ReadTheme reads it at once); the toolkit's
// windows read it again and repaint when the system says it changed.
void ReadTheme() noexcept;
// A window with a system frame (a dialog of the system's) gets the dark title bar while the dark
// palette is in use; otherwise, or where the system cannot, nothing changes. Its body keeps the
// system's colours.
void FollowThemeInFrame(HWND window) noexcept;
// A dialog of the program's own in the palette: its frame as FollowThemeInFrame gives it, and
// its procedure hands WM_CTLCOLOR* messages to ColorDialogControl, which gives the brush to
// answer with (true) in the dark palette.
[[nodiscard]] bool ColorDialogControl(UINT message, WPARAM wParam, LRESULT& brush) noexcept;

// The DPI the window is drawn at (the monitor's where the system says so, the system's
// otherwise). Sizes and positions given to the toolkit are at 96 DPI; it scales them itself.
[[nodiscard]] int WindowDpi(HWND window) noexcept;

// The system's message font (lfMessageFont of its non-client metrics) at dpi: asked at that DPI
// where the system can (SystemParametersInfoForDpi, looked up at run time), else the system
// DPI's font scaled. False when the system tells nothing.
[[nodiscard]] bool SystemMessageFont(int dpi, LOGFONTW& font) noexcept;

// TrackPopupMenu(menu, flags, screen, owner) with the menu in the palette: in the dark palette
// the toolkit draws every item but the separators, submenus included (screen readers read them
// and access keys work
// as before); otherwise, and under high contrast, the system does. Its items then point at data
// that ends with the call: the menu is shown once, and destroyed afterwards.
UINT TrackMenu(HMENU menu, UINT flags, POINT screen, HWND owner);

enum CaptionItem : unsigned { kCaptionTitle = 1, kCaptionClose = 2, kCaptionMinimize = 4 };

// The top-level window and the page that covers it. The page keeps one focused control (the
// first one created that can take it); Tab and Shift+Tab move the focus through the controls in
// the order they were created, and screen readers read the controls through WM_GETOBJECT.
class Page {
public:
    Page();
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // A hidden, fixed-size popup window shown in the taskbar, centred in the work area, with the
    // application icon (resource 129). The size is at 96 DPI. Returns its handle.
    HWND CreateTopLevel(std::string_view title, int width, int height);
    // Takes over painting and input of the window: caption strip, shadow, background (the
    // theme's window colour).
    void Bind(HWND window, int opacity, unsigned captionItems);
    [[nodiscard]] HWND ParentHandle() const noexcept;
    void Show(int showCommand = SW_SHOWNORMAL);
    // Destroys the window (if any) and everything the page holds.
    void Release() noexcept;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Drop-down list that cannot be typed into. Item indexes count from 1; 0 means none.
class DropDownList {
public:
    DropDownList();
    ~DropDownList();
    DropDownList(const DropDownList&) = delete;
    DropDownList& operator=(const DropDownList&) = delete;

    void Create(HWND parent, int x, int y, int width, int height);
    // Adds an item at the end; returns its index.
    int AddItem(std::string_view text, std::intptr_t data);
    // Replaces the items by count items made on demand: text(index), index from 1, is asked for
    // each time an item is drawn, searched or read (and its view read at once), so a list of
    // many items holds none of their texts. Nothing is current afterwards; items added later
    // follow these.
    void SetItems(int count, std::function<std::string_view(int index)> text);
    [[nodiscard]] int ItemCount() const noexcept;
    [[nodiscard]] std::string ItemText(int index) const;
    [[nodiscard]] int CurrentIndex() const noexcept;
    // Shows the item's text; does not raise the selection event.
    void SetCurrentIndex(int index);
    // Raised after the user picks an item (also the current one) in the list, once it is
    // current, and after a key on the closed field makes another item current. Typed characters
    // find an item by the start of its text (ui/TypeToFind.h), on the field and in the open list.
    void OnSelectionChanged(std::function<void()> handler);
    // Raised when the user asks for the field's context menu: a right-click on it, or Shift+F10
    // or the menu key while it has the keyboard. screen is where the menu belongs, in screen
    // coordinates: the pointer, or the field's bottom-left corner for the keyboard. Without a
    // handler the field has no context menu.
    void OnContextMenu(std::function<void(POINT screen)> handler);
    // Grey texts of the item's own (empty: none): a mark ("Signed in") drawn whole at the right
    // end of its row in the open list and of the field while the item is current, and a note
    // between the item's text and the mark. The item's text keeps the room it needs up to the
    // mark (cut with "…" only when it alone does not fit there); the note takes what is left,
    // cut with "…", or is left out. Screen readers read the note and the mark as the
    // description of the list's item and of the field while the item is current; the field's
    // tooltip shows the text, the note and the mark whole. SetItems drops every note.
    void SetItemNote(int index, std::string_view note, std::string_view mark = {});
    // A second text the item is found by when typing (ui/TypeToFind.h): its start, folded as the
    // items' texts are, finds the item as the start of the item's own text does. Empty: none.
    // SetItems drops every such text.
    void SetItemFindText(int index, std::string_view text);
    // What a screen reader calls the field, which shows no caption of its own.
    void SetAccessibleName(std::string_view name);
    // Pictures before the texts of the open list: pictureFileOf(index) names the PNG file of the
    // item at index (UTF-16; empty: none), asked when the list is drawn. When the file of some
    // item reads as a PNG within the picture limits (ui/Picture.h), every row shows a picture of
    // 16 x 16 pixels at 96 DPI before its text (none where the item has none), and every text moves
    // right by the same amount; otherwise the rows stay as they are. Row heights never change.
    // Pictures are decoded when their rows are first drawn and kept only at the size drawn.
    void SetItemPictures(std::function<std::wstring(int index)> pictureFileOf);
    void Release() noexcept;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class Label {
public:
    Label();
    ~Label();
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    void Create(HWND parent, int x, int y, int width, int height, std::string_view caption);
    void SetText(std::string_view text);
    [[nodiscard]] std::string Text() const;
    void Release() noexcept;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class Button {
public:
    Button();
    ~Button();
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;

    void Create(HWND parent, int x, int y, int width, int height, std::string_view caption);
    // An .ico file's bytes; the image is drawn beside the caption.
    void SetIconImage(const void* iconFile, std::size_t size);
    void SetTooltip(std::string_view text);
    [[nodiscard]] bool HasTooltip() const noexcept;
    // Raised once per click: the left button released over the button it was pressed on, Enter
    // or Space on the focused button, Enter on the page when this is its default button (unless
    // another button has the focus), or a screen reader's default action.
    void OnClick(std::function<void()> handler);
    // Makes this the page's default button (after Create).
    void SetDefault();
    void Release() noexcept;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Modal message box owned by owner (also while it is hidden): title, one sentence, the icon
// (0x40: information, with the system's information sound) and the single button "确认".
// Returns when the box is closed, however that happened.
void ShowMessageBox(HWND owner, std::string_view text, std::string_view title, unsigned icon);

// Which button ended a box that asks; kClosedByItself: what it waited on happened first.
enum class BoxChoice { kAccept, kCancel, kClosedByItself };

// The same box asking a question, with two buttons: acceptCaption, then cancelCaption, from left
// to right. focused names the button that has the keyboard at first and is the default one; Tab,
// Shift+Tab and the arrow keys move between the two, Enter and Space press the focused one. Esc,
// the close button and Alt+F4 cancel, as does a quit request for the program's own loop. A line
// break ('\n') in the text starts a new line. A caption's "&" marks its access key, as in a
// system dialog: the next letter is underlined and pressed with Alt or alone ("&&" is one "&");
// screen readers read the caption without it. Returns the button chosen.
[[nodiscard]] BoxChoice AskMessageBox(HWND owner, std::string_view text, std::string_view title,
                                      unsigned icon, std::string_view acceptCaption,
                                      std::string_view cancelCaption, BoxChoice focused);

// The same, while waiting on kernel objects (processes; the first 63): once every one of them
// has been signalled the box closes by itself and kClosedByItself is returned. Without GDI+ the
// system's box stands in, looked at every 250 ms.
[[nodiscard]] BoxChoice AskMessageBoxWhileWaiting(HWND owner, std::string_view text, std::string_view title,
                                                  unsigned icon, std::string_view acceptCaption,
                                                  std::string_view cancelCaption, BoxChoice focused,
                                                  const HANDLE* waited, std::size_t count);

}  // namespace ui
