#pragma once
// The toolkit's inner parts, shared by its files (and by its own tests, which drive the real
// windows). Nothing outside ui/ and tests/unit/ui includes this.
// clang-format off
#include <windows.h>
// GDI+ needs IStream and PROPID, which the lean <windows.h> leaves out.
#include <objidl.h>
#include <algorithm>
// With NOMINMAX the Windows SDK's GDI+ headers look for min and max in their own namespace.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
// IAccessible and the ROLE_SYSTEM_ and STATE_SYSTEM_ values, after the OLE headers.
#include <oleacc.h>
// clang-format on

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Handles.h"
#include "ui/Dpi.h"

namespace ui::detail {

// ---- Module: GDI+ and the default font ------------------------------------------------------

[[nodiscard]] bool GdiplusRunning() noexcept;
// The default font at a display scale (created on first use, after StartModule; one per DPI,
// kept until ShutdownModule or SetDefaultFont).
[[nodiscard]] const Gdiplus::Font& DefaultFont(int dpi = kBaseDpi);
// The face actually used: the requested one, or the CJK face that stands in for it.
[[nodiscard]] std::wstring DefaultFontFace();
[[nodiscard]] Gdiplus::TextRenderingHint DefaultTextHint() noexcept;

// GDI+ reports running out of memory as a status, or as a null object from its operator new.
void CheckStatus(Gdiplus::Status status) noexcept;
template <typename T>
T* CheckCreated(T* object) noexcept {
    if (object == nullptr) CheckStatus(Gdiplus::OutOfMemory);
    CheckStatus(object->GetLastStatus());
    return object;
}

// GDI+ objects are freed only while GDI+ runs: one that outlives ShutdownModule is left to the
// end of the process rather than handed to a library that is gone.
struct GdiplusDelete {
    template <typename T>
    void operator()(T* object) const noexcept {
        if (GdiplusRunning()) delete object;
    }
};
template <typename T>
using GdiplusPtr = std::unique_ptr<T, GdiplusDelete>;

// ---- Drawing helpers ------------------------------------------------------------------------

[[nodiscard]] Gdiplus::Color ColorFromRef(COLORREF color, BYTE alpha = 255) noexcept;
[[nodiscard]] Gdiplus::RectF ToRectF(const RECT& rect) noexcept;

enum class TextAlign { kLeft, kCenter };
// Boxes, widths and dpi below are in device pixels: the default font is taken at dpi.
// One line of text in the default font, vertically centred in the box, cut with an ellipsis.
void DrawLine(Gdiplus::Graphics& g, std::wstring_view text, const Gdiplus::RectF& box, Gdiplus::Color color,
              TextAlign align, int dpi = kBaseDpi);
// Wrapped text from the top-left of the box.
void DrawWrapped(Gdiplus::Graphics& g, std::wstring_view text, const Gdiplus::RectF& box,
                 Gdiplus::Color color, int dpi = kBaseDpi);
// Size of text in the default font, wrapped at maxWidth (0: one line).
[[nodiscard]] Gdiplus::SizeF MeasureText(std::wstring_view text, float maxWidth, int dpi = kBaseDpi);

void FillRoundRect(Gdiplus::Graphics& g, const Gdiplus::RectF& box, float radius, Gdiplus::Color fill);
// The outline lies inside the box: width whole pixels wide on every side.
void StrokeRoundRect(Gdiplus::Graphics& g, const Gdiplus::RectF& box, float radius, Gdiplus::Color line,
                     int width = 1);
// A frame of whole pixels just inside the box, drawn without anti-aliasing.
void FillFrame(Gdiplus::Graphics& g, const RECT& box, int width, Gdiplus::Color color);

// Paints a window through an off-screen bitmap, so nothing flickers: paint receives a Graphics
// with the toolkit's text rendering and anti-aliasing set.
void PaintBufferedImpl(HWND window, void (*call)(void*, Gdiplus::Graphics&), void* context);
template <typename Paint>
void PaintBuffered(HWND window, Paint&& paint) {
    PaintBufferedImpl(
        window, [](void* context, Gdiplus::Graphics& g) { (*static_cast<Paint*>(context))(g); }, &paint);
}

// The image of an .ico file (the entry closest to size), with its alpha. Null when the bytes
// are no icon.
[[nodiscard]] GdiplusPtr<Gdiplus::Bitmap> DecodeIconFile(const void* bytes, std::size_t size, int wantedSize);

// Theme colours, in one place.
namespace theme {
constexpr COLORREF kCaption = RGB(0x2A, 0x62, 0xA8);
constexpr COLORREF kCaptionHover = RGB(0x3C, 0x76, 0xBC);
constexpr COLORREF kCaptionPressed = RGB(0x22, 0x52, 0x8E);
constexpr COLORREF kCloseHover = RGB(0xE8, 0x11, 0x23);
constexpr COLORREF kClosePressed = RGB(0xC5, 0x0F, 0x1F);
constexpr COLORREF kFrame = RGB(0x22, 0x52, 0x8E);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kControlFace = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kControlBorder = RGB(0xB4, 0xBE, 0xCC);
constexpr COLORREF kHotFace = RGB(0xE9, 0xF2, 0xFD);
constexpr COLORREF kHotBorder = RGB(0x5B, 0x9B, 0xE0);
constexpr COLORREF kPressedFace = RGB(0xCC, 0xE2, 0xF8);
constexpr COLORREF kPressedBorder = RGB(0x2A, 0x62, 0xA8);
constexpr COLORREF kSelection = RGB(0xD6, 0xE8, 0xFB);
// The keyboard focus cue: a dark ring just outside the focused control, visible on every face.
constexpr COLORREF kFocusRing = RGB(0x1A, 0x1A, 0x1A);
}  // namespace theme

// The frame of an .ico file to show in a box of boxSize pixels: the largest that fits, or the
// smallest there is when none fits. Drawn at its own size, it stays as sharp as it was drawn.
[[nodiscard]] int IconFrameFor(const void* bytes, std::size_t size, int boxSize) noexcept;

// ---- Display scale --------------------------------------------------------------------------

// The DPI of the system (the primary monitor's), and of the monitor a window is on where the
// system tells it (GetDpiForWindow, looked up at run time); the system's DPI otherwise.
[[nodiscard]] int SystemDpi() noexcept;
[[nodiscard]] int WindowDpi(HWND window) noexcept;
// A system metric at a DPI (GetSystemMetricsForDpi where it exists).
[[nodiscard]] int SystemMetricForDpi(int index, int dpi) noexcept;

// ---- Elements and their host window ---------------------------------------------------------

// Sizes of the skin, at 96 DPI.
constexpr int kCaptionHeight = 36;
constexpr int kCloseWidth = 33;
constexpr int kMinimizeWidth = 28;
constexpr int kCaptionButtonHeight = 26;
constexpr UINT_PTR kTooltipTimer = 1;
constexpr UINT kTooltipDelayMs = 500;
// Posted to a window of the toolkit to carry out a child's default action for an accessibility
// client once its call has returned; wParam is the child id.
constexpr UINT kDefaultActionMessage = WM_APP + 1;
// How far the focus cue lies outside the focused element: a gap of one pixel, then the ring.
constexpr int kFocusGap = 1;
constexpr int kFocusRingWidth = 2;
// Window classes: the page, the drop-down's list, the tooltip, the shadow behind a page.
inline constexpr wchar_t kPageClass[] = L"Ex_DirectUI";
inline constexpr wchar_t kDropListClass[] = L"SorvellaDropList";
inline constexpr wchar_t kTooltipClass[] = L"SorvellaTooltip";
inline constexpr wchar_t kShadowClass[] = L"SorvellaShadow";

struct PaintState {
    bool hot = false;      // the pointer is over the element
    bool pressed = false;  // pressed on it and still over it
};

// What an element tells accessibility clients about itself. A role of 0 keeps it out of the
// accessible tree. The host adds what it tracks itself: focus, hot, pressed, default.
struct Description {
    long role = 0;  // ROLE_SYSTEM_*
    std::wstring name;
    std::wstring value;
    std::wstring description;
    std::wstring defaultAction;  // empty: none
    long state = 0;              // STATE_SYSTEM_* the element knows of (expanded, collapsed, ...)
};

// The text of a push button's default action, for accessibility clients.
inline constexpr wchar_t kPressAction[] = L"按下";

class Host;

// A windowless control: a rectangle of its host window that paints itself and takes input.
class Element {
public:
    Element() = default;
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Joins the host behind parent (a page's window); elsewhere the element stays detached.
    void Attach(HWND parent, const RECT& bounds);
    void Detach() noexcept;
    void Invalidate() const noexcept;
    [[nodiscard]] Host* HostOf() const noexcept { return host_; }
    // Where the program put it, at 96 DPI.
    [[nodiscard]] const RECT& Bounds() const noexcept { return bounds_; }
    // Where it is in the host window's client area, in device pixels, and the DPI it is drawn
    // at (96 while detached). Paint draws in device pixels.
    [[nodiscard]] RECT PixelBounds() const noexcept;
    [[nodiscard]] int Dpi() const noexcept;

    virtual void Paint(Gdiplus::Graphics& g, PaintState state) = 0;
    [[nodiscard]] virtual bool TakesMouse() const noexcept { return true; }
    // The left button went down over it (point in client pixels). True: the host tracks the press and calls
    // OnClick when the button comes up over this element again.
    virtual bool OnMouseDown(POINT) { return true; }
    virtual void OnClick() {}
    // Keys of the host window while the element has the focus; true when used. Typed characters
    // arrive through OnChar.
    virtual bool OnKeyDown(WPARAM) { return false; }
    virtual bool OnKeyUp(WPARAM) { return false; }
    virtual bool OnChar(wchar_t) { return false; }
    virtual bool OnWheel(int) { return false; }
    // The host moved, lost activation or is going away, or the element lost the focus: close
    // whatever is open, forget a key held down.
    virtual void OnCancelMode() {}
    // Whether it has a context menu, and opening it at a point in screen coordinates.
    [[nodiscard]] virtual bool HasContextMenu() const noexcept { return false; }
    virtual void OnContextMenu(POINT /*screen*/) {}
    [[nodiscard]] virtual std::wstring_view TooltipText() const noexcept { return {}; }

    // Takes part in the Tab order (layout order) and can hold the focus.
    [[nodiscard]] virtual bool IsTabStop() const noexcept { return false; }
    // The rectangle the focus cue surrounds.
    [[nodiscard]] virtual RECT FocusBounds() const noexcept { return Bounds(); }
    // Who it is for a screen reader: its role (ROLE_SYSTEM_*; 0 keeps it out of the accessible
    // tree), then the rest of its description.
    [[nodiscard]] virtual long Role() const noexcept { return 0; }
    virtual void Describe(Description&) const {}
    // What a click does, for the default button and accessibility clients; false when nothing.
    virtual bool DoDefaultAction() { return false; }
    // A popup window of the element's own (the open list of a drop-down), shown in the
    // accessible tree right after it; null while none is shown.
    [[nodiscard]] virtual HWND OwnedPopup() const noexcept { return nullptr; }

    // Tells accessibility clients that something about the element changed (EVENT_OBJECT_*).
    void NotifyChanged(DWORD event) const noexcept;

private:
    friend class Host;
    Host* host_ = nullptr;
    RECT bounds_{};
};

class Shadow;
class Tooltip;

// What the accessible object of a window (ui/Accessible_win.cpp) reads from the window's owner.
// Children count from 1; 0 (CHILDID_SELF) is the window's client area itself.
class AccessibleSource {
public:
    [[nodiscard]] virtual long AccessibleRole() const = 0;
    [[nodiscard]] virtual std::wstring AccessibleName() const = 0;
    [[nodiscard]] virtual int AccessibleChildCount() const = 0;
    // False when there is no such child. screen: where it is on the screen.
    virtual bool DescribeChild(int child, Description& description, RECT& screen) const = 0;
    // A child that is a window of its own (with its own accessible object); null for the others.
    [[nodiscard]] virtual HWND ChildWindow(int) const { return nullptr; }
    // The child at a point of the screen; 0 for the window itself.
    [[nodiscard]] virtual int ChildAt(POINT screen) const = 0;
    // The child with the keyboard focus; 0: the window itself; -1: the window has no focus.
    [[nodiscard]] virtual int FocusedChild() const = 0;
    // The selected child, 0 for none.
    [[nodiscard]] virtual int SelectedChild() const { return 0; }
    // Carries out the child's default action after the client has had its answer (the action
    // may open a modal box or end the program); false when the child has none.
    virtual bool RequestDefaultAction(int child) = 0;
    // SELFLAG_* on a child; false when not supported.
    virtual bool SelectChild(int, long) { return false; }

protected:
    ~AccessibleSource() = default;
};
// Finds the source of a window again on each call, so an object that outlives its window
// answers "not connected" instead of reaching freed memory.
using AccessibleSourceLookup = AccessibleSource* (*)(HWND window);

// Answers WM_GETOBJECT: OBJID_CLIENT with our own object, everything else left to the system
// (returns 0 then, and the caller passes the message on to DefWindowProc).
[[nodiscard]] LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam,
                                      AccessibleSourceLookup lookup) noexcept;
// NotifyWinEvent for one child of a window's client area.
void NotifyClientEvent(DWORD event, HWND window, int child) noexcept;
// Ends what answering accessibility clients started (COM on this thread), at the module's end.
void StopAccessibility() noexcept;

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
    void Bind(COLORREF background, int opacity, unsigned captionItems);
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
    // Enter activates the default element unless the focused element takes the key itself.
    void SetDefault(Element* element) noexcept { default_ = element; }
    [[nodiscard]] Element* DefaultElement() const noexcept { return default_; }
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
    void OnDefaultActionRequest(int child);
    void OnTooltipTimer();
    void OnDpiChanged(int dpi, const RECT& suggested);
    void SetIcons();
    void OnDestroy() noexcept;
    void CancelModes() noexcept;
    void SetHot(Element* element);
    void HideTooltip() noexcept;
    void MoveFocus(bool backward);
    void InvalidateFocusCue() const noexcept;

    HWND window_ = nullptr;
    int dpi_ = kBaseDpi;
    SIZE size_{};  // at 96 DPI
    base::UniqueIcon bigIcon_;
    base::UniqueIcon smallIcon_;
    COLORREF background_ = RGB(0xFF, 0xFF, 0xFF);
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

// The soft shadow around a host: a layered window that follows it, shaped to a ring so it can
// never cover the host, even where the system shows layered pixels opaque.
class Shadow {
public:
    explicit Shadow(HWND target) noexcept : target_(target) {}
    ~Shadow();
    Shadow(const Shadow&) = delete;
    Shadow& operator=(const Shadow&) = delete;
    // Matches the target's position and visibility, drawn for the target's DPI.
    void Follow(int dpi = kBaseDpi) noexcept;
    [[nodiscard]] HWND Window() const noexcept { return window_; }
    // Its width around the target, at 96 DPI.
    static constexpr int kMargin = 10;

private:
    void Build(int width, int height, int margin) noexcept;
    HWND target_;
    HWND window_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int margin_ = 0;
};

// The tooltip popup: one line of text near the pointer.
class Tooltip {
public:
    explicit Tooltip(HWND owner) noexcept : owner_(owner) {}
    ~Tooltip();
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;
    // Text in the default font at dpi; the point is in screen pixels.
    void Show(std::wstring_view text, POINT screenPoint, int dpi = kBaseDpi);
    void Hide() noexcept;
    [[nodiscard]] HWND Window() const noexcept { return window_; }
    [[nodiscard]] bool Visible() const noexcept;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND owner_;
    HWND window_ = nullptr;
    std::wstring text_;
    int dpi_ = kBaseDpi;
};

// Registers a window class once per process; returns false when the system refuses.
bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure, UINT style, HICON icon,
                         HICON smallIcon) noexcept;

// The rectangle of the work area of the monitor nearest to the window (or the primary one).
[[nodiscard]] RECT WorkAreaNear(HWND window) noexcept;

}  // namespace ui::detail
