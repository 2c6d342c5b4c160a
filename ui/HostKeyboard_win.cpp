// The host's keyboard side: the focused element, Tab order, the default element and the focus
// cue. Keys go to the focused element first, then to the host (Tab, Enter), then to the page's
// own hook.
#include "ui/Drawing_win.h"
#include "ui/Host_win.h"

namespace ui::detail {

namespace {

[[nodiscard]] bool KeyHeld(int key) noexcept { return GetKeyState(key) < 0; }

// The ring of the focus cue around a rectangle: the gap, then the ring's own width. The controls'
// smoothed edges reach one pixel past their right and bottom bounds; the gap starts after it.
[[nodiscard]] RECT FocusRingBox(const RECT& bounds) noexcept {
    constexpr int kOut = kFocusGap + kFocusRingWidth;
    return RECT{bounds.left - kOut, bounds.top - kOut, bounds.right + 1 + kOut, bounds.bottom + 1 + kOut};
}

}  // namespace

bool Host::FocusCueShown() const noexcept {
    return !FocusCueHidden() && window_ != nullptr && GetFocus() == window_;
}

void Host::SetFocus(Element* element) {
    if (element != nullptr && (element->HostOf() != this || !element->IsTabStop())) return;
    if (element == focused_) return;
    Element* previous = focused_;
    InvalidateFocusCue();
    focused_ = element;
    InvalidateFocusCue();
    // Whatever the element had open or held down goes with the focus.
    if (previous != nullptr) previous->OnCancelMode();
    if (focused_ != nullptr && window_ != nullptr && GetFocus() == window_) {
        NotifyElementEvent(EVENT_OBJECT_FOCUS, focused_);
    }
}

void Host::MoveFocus(bool backward) {
    std::vector<Element*> stops;
    for (Element* element : elements_) {
        if (element->IsTabStop()) stops.push_back(element);
    }
    if (stops.empty()) return;
    const auto at = std::find(stops.begin(), stops.end(), focused_);
    const std::size_t count = stops.size();
    std::size_t next;
    if (at == stops.end()) {
        next = backward ? count - 1 : 0;
    } else {
        const std::size_t index = static_cast<std::size_t>(at - stops.begin());
        next = backward ? (index + count - 1) % count : (index + 1) % count;
    }
    SetFocus(stops[next]);
}

void Host::InvalidateFocusCue() const noexcept {
    if (focused_ == nullptr) return;
    // The cue and the element itself, which may paint its focused face.
    const RECT box = FocusRingBox(focused_->FocusBounds());
    InvalidateRect(box);
}

void Host::PaintFocusCue(Gdiplus::Graphics& g) const {
    if (focused_ == nullptr || !FocusCueShown()) return;
    // A solid ring outside the element, away from its border by a gap of the page's colour, so
    // it reads the same on a plain, hot or pressed face. Whole pixels, no smoothing: sharp.
    // Laid out at 96 DPI like everything else, each edge scaled on its own.
    const RECT outer96 = FocusRingBox(focused_->FocusBounds());
    RECT inner96 = outer96;
    InflateRect(&inner96, -kFocusRingWidth, -kFocusRingWidth);
    const RECT outer = ToPixels(outer96);
    const RECT inner = ToPixels(inner96);
    Gdiplus::SolidBrush ring(ThemeColor(ui::Role::kFocusRing));
    const auto fill = [&](LONG left, LONG top, LONG right, LONG bottom) {
        CheckStatus(g.FillRectangle(&ring, Gdiplus::Rect(left, top, right - left, bottom - top)));
    };
    const Gdiplus::SmoothingMode mode = g.GetSmoothingMode();
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    fill(outer.left, outer.top, outer.right, inner.top);
    fill(outer.left, inner.bottom, outer.right, outer.bottom);
    fill(outer.left, inner.top, inner.left, inner.bottom);
    fill(inner.right, inner.top, outer.right, inner.bottom);
    g.SetSmoothingMode(mode);
}

bool Host::OnKeyDown(WPARAM key) {
    // Tab and the arrow keys bring up the focus cue, as in any dialog of the system.
    if (key == VK_TAB || key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
        SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    }
    if (focused_ != nullptr && focused_->OnKeyDown(key)) return true;
    const bool alt = KeyHeld(VK_MENU);
    const bool ctrl = KeyHeld(VK_CONTROL);
    if (key == VK_TAB && !alt && !ctrl) {
        MoveFocus(KeyHeld(VK_SHIFT));
        return true;
    }
    // The focused element did not take Enter (a button would have): the default element's turn.
    if (key == VK_RETURN && !alt && default_ != nullptr) {
        // Last: the action may open modal boxes or end the program.
        default_->DoDefaultAction();
        return true;
    }
    return hooks_.key != nullptr && hooks_.key(hooks_.context, key);
}

bool Host::OnKeyUp(WPARAM key) { return focused_ != nullptr && focused_->OnKeyUp(key); }

bool Host::OnChar(WPARAM character) {
    return focused_ != nullptr && focused_->OnChar(static_cast<wchar_t>(character));
}

void Host::OnFocusChange(bool gained) {
    InvalidateFocusCue();
    if (gained && focused_ != nullptr) NotifyElementEvent(EVENT_OBJECT_FOCUS, focused_);
}

void Host::OnUpdateUiState(WPARAM wParam) {
    const WORD flags = HIWORD(wParam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL);
    const WORD before = uiState_;
    switch (LOWORD(wParam)) {
        case UIS_SET:
            uiState_ |= flags;
            break;
        case UIS_CLEAR:
            uiState_ &= static_cast<WORD>(~flags);
            break;
        case UIS_INITIALIZE:
            // As after a mouse start: hidden until the keyboard is used.
            uiState_ |= flags;
            break;
        default:
            return;
    }
    if (uiState_ != before) InvalidateFocusCue();
}

}  // namespace ui::detail
