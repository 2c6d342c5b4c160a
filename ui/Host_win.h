#pragma once
// The host window behind a page or a message box (ui/Host_win.cpp, with its keyboard side in
// ui/HostKeyboard_win.cpp and its accessibility side in ui/HostAccessible_win.cpp): it paints the
// skin and its elements, routes input to them and stands for them to screen readers.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Handles.h"
#include "ui/Accessible_win.h"
#include "ui/Element_win.h"

namespace ui::detail {

// Sizes of the skin, at 96 DPI.
constexpr int kCaptionHeight = 36;
constexpr int kCloseWidth = 33;
constexpr int kMinimizeWidth = 28;
constexpr int kCaptionButtonHeight = 26;
constexpr UINT_PTR kTooltipTimer = 1;
constexpr UINT kTooltipDelayMs = 500;
// How far the focus cue lies outside the focused element: a gap of one pixel, then the ring.
constexpr int kFocusGap = 1;
constexpr int kFocusRingWidth = 2;

class Shadow;
class Tooltip;

// One top-level window that paints its skin and its elements and routes input to them. It keeps
// one focused element (the first tab stop added, until the user or the program moves it), draws
// the focus cue around it once the keyboard has been used, and stands for its elements to
// accessibility clients.
class Host final : public AccessibleSource {
public:
    struct Hooks {
        // Extra painting after the skin, before the elements.
        void (*paint)(void* context, Gdiplus::Graphics& g) = nullptr;
        // A key the host's elements did not use; true when taken.
        bool (*key)(void* context, WPARAM key) = nullptr;
        // WM_CLOSE; true when taken (otherwise the window is destroyed).
        bool (*close)(void* context) = nullptr;
        void* context = nullptr;
    };

    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // A window of size (at 96 DPI) at the DPI where it opens; place gives the top-left corner in
    // screen pixels for the window's size in pixels (called again if the DPI turns out other).
    using Placement = POINT (*)(HWND owner, SIZE pixels);
    HWND Create(std::wstring_view title, DWORD style, DWORD exStyle, HWND owner, SIZE size, Placement place);
    void Bind(int opacity, unsigned captionItems);
    void SetHooks(const Hooks& hooks) noexcept { hooks_ = hooks; }
    [[nodiscard]] HWND Window() const noexcept { return window_; }
    [[nodiscard]] static Host* FromWindow(HWND window) noexcept;
    void Destroy() noexcept;

    void Add(Element& element);
    void Remove(Element& element) noexcept;
    // rect at 96 DPI.
    void InvalidateRect(const RECT& rect) const noexcept;
    // point in client pixels.
    [[nodiscard]] Element* ElementAt(POINT point) const noexcept;
    // The window's DPI, and a rectangle given at 96 DPI in client pixels at that DPI.
    [[nodiscard]] int Dpi() const noexcept { return dpi_; }
    [[nodiscard]] RECT ToPixels(const RECT& rect) const noexcept { return ScaleRect(rect, dpi_); }
    [[nodiscard]] const std::vector<Element*>& Elements() const noexcept { return elements_; }
    // The tooltip window while it is shown (for tests and for hiding it).
    [[nodiscard]] HWND TooltipWindow() const noexcept;

    // ---- focus and keyboard ----
    [[nodiscard]] Element* Focused() const noexcept { return focused_; }
    // Moves the focus to a tab stop of this host (null: none); repaints and tells clients.
    void SetFocus(Element* element);
    // The next tab stop, or the one before it; the last one is followed by the first.
    void MoveFocus(bool backward);
    // Enter activates the default element unless the focused element takes the key itself.
    void SetDefault(Element* element) noexcept { default_ = element; }
    // Whether the focus cue is drawn now: the keyboard has been used (UISF_HIDEFOCUS clear) and
    // the window has the keyboard focus.
    [[nodiscard]] bool FocusCueShown() const noexcept;
    [[nodiscard]] bool FocusCueHidden() const noexcept { return (uiState_ & UISF_HIDEFOCUS) != 0; }

    // ---- accessibility ----
    // The role of the window's client area for screen readers (ROLE_SYSTEM_CLIENT by default).
    void SetAccessibleRole(long role) noexcept { role_ = role; }
    // The child id of an element in the accessible tree, 0 when it is not there.
    [[nodiscard]] int ChildIdOf(const Element* element) const noexcept;
    // A rectangle of the client area on the screen.
    [[nodiscard]] RECT ToScreen(const RECT& bounds) const noexcept;
    void NotifyElementEvent(DWORD event, const Element* element) const noexcept;

    [[nodiscard]] long AccessibleRole() const override { return role_; }
    [[nodiscard]] std::wstring AccessibleName() const override { return title_; }
    [[nodiscard]] int AccessibleChildCount() const override;
    bool DescribeChild(int child, Description& description, RECT& screen) const override;
    [[nodiscard]] HWND ChildWindow(int child) const override;
    [[nodiscard]] int ChildAt(POINT screen) const override;
    [[nodiscard]] int FocusedChild() const override;
    bool RequestDefaultAction(int child) override;
    bool SelectChild(int child, long flags) override;

private:
    // One entry of the accessible tree: an element, or the popup window an element owns.
    struct Child {
        Element* element = nullptr;
        HWND popup = nullptr;
    };
    // Walks the accessible tree's children in order (ids from 1): the page's elements in layout
    // order, each followed by its open popup, then the caption buttons from left to right. Stops
    // when visit returns true and gives that child's id; 0 when it went through.
    template <typename Visit>
    int VisitChildren(Visit&& visit) const noexcept;
    [[nodiscard]] Child ChildById(int child) const noexcept;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void PaintFocusCue(Gdiplus::Graphics& g) const;
    void OnMouseMove(POINT point);
    void OnMouseLeave();
    void OnLeftDown(POINT point);
    void OnLeftUp(POINT point);
    void OnCaptureChanged();
    LRESULT OnHitTest(LPARAM lParam);
    bool OnKeyDown(WPARAM key);
    bool OnContextMenu(LPARAM lParam);
    [[nodiscard]] Element* KeyboardContextMenuTarget() const noexcept;
    bool OnKeyUp(WPARAM key);
    bool OnChar(WPARAM character);
    void OnFocusChange(bool gained);
    void OnUpdateUiState(WPARAM wParam);
    void OnDefaultActionRequest(WPARAM posted);
    void OnTooltipTimer();
    void OnDpiChanged(int dpi, const RECT& suggested);
    void SetIcons();
    void OnDestroy() noexcept;
    void CancelModes() noexcept;
    void SetHot(Element* element);
    void HideTooltip() noexcept;
    void InvalidateFocusCue() const noexcept;

    HWND window_ = nullptr;
    int dpi_ = kBaseDpi;
    SIZE size_{};  // at 96 DPI
    base::UniqueIcon bigIcon_;
    base::UniqueIcon smallIcon_;
    unsigned captionItems_ = 0;
    std::wstring title_;
    std::vector<Element*> elements_;
    std::vector<std::unique_ptr<Element>> captionButtons_;
    Element* hot_ = nullptr;
    Element* pressed_ = nullptr;
    Element* focused_ = nullptr;
    Element* default_ = nullptr;
    // UISF_HIDEFOCUS and UISF_HIDEACCEL, as WM_QUERYUISTATE answers them.
    WORD uiState_ = UISF_HIDEFOCUS | UISF_HIDEACCEL;
    long role_ = ROLE_SYSTEM_CLIENT;
    bool trackingLeave_ = false;
    std::unique_ptr<Shadow> shadow_;
    std::unique_ptr<Tooltip> tooltip_;
    Hooks hooks_;
};

}  // namespace ui::detail
