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
// Window classes: the page, the drop-down's list, the tooltip, the shadow behind a page.
inline constexpr wchar_t kPageClass[] = L"Ex_DirectUI";
inline constexpr wchar_t kDropListClass[] = L"SorvellaDropList";
inline constexpr wchar_t kTooltipClass[] = L"SorvellaTooltip";
inline constexpr wchar_t kShadowClass[] = L"SorvellaShadow";

struct PaintState {
    bool hot = false;      // the pointer is over the element
    bool pressed = false;  // pressed on it and still over it
};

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
    // Keys and wheel of the host window; true when used.
    virtual bool OnKeyDown(WPARAM) { return false; }
    virtual bool OnWheel(int) { return false; }
    // The host moved, lost activation or is going away: close whatever is open.
    virtual void OnCancelMode() {}
    // Whether it has a context menu, and opening it at a point in screen coordinates.
    [[nodiscard]] virtual bool HasContextMenu() const noexcept { return false; }
    virtual void OnContextMenu(POINT /*screen*/) {}
    [[nodiscard]] virtual std::wstring_view TooltipText() const noexcept { return {}; }

private:
    friend class Host;
    Host* host_ = nullptr;
    RECT bounds_{};
};

class Shadow;
class Tooltip;

// One top-level window that paints its skin and its elements and routes input to them.
class Host {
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

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnMouseMove(POINT point);
    void OnMouseLeave();
    void OnLeftDown(POINT point);
    void OnLeftUp(POINT point);
    void OnCaptureChanged();
    LRESULT OnHitTest(LPARAM lParam);
    bool OnKeyDown(WPARAM key);
    bool OnContextMenu(LPARAM lParam);
    [[nodiscard]] Element* KeyboardContextMenuTarget() const noexcept;
    void OnTooltipTimer();
    void OnDpiChanged(int dpi, const RECT& suggested);
    void SetIcons();
    void OnDestroy() noexcept;
    void CancelModes() noexcept;
    void SetHot(Element* element);
    void HideTooltip() noexcept;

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
