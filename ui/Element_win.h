#pragma once
// What every control of the toolkit needs from its host: the windowless element it derives
// from. A control's own state stays in its .cpp file (its Impl); drawing is in
// ui/Drawing_win.h, the host window itself in ui/Host_win.h.
#include <string_view>

#include "ui/Accessible_win.h"
#include "ui/Module_win.h"

namespace ui::detail {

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

}  // namespace ui::detail
