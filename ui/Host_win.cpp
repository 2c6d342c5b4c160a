// The host window behind a page: paints the skin (caption strip, caption buttons, background)
// and its windowless elements, and routes the mouse and keyboard to them.
#include <windowsx.h>

#include <algorithm>

#include "base/UiText.h"
#include "ui/Dpi_win.h"
#include "ui/Drawing_win.h"
#include "ui/Host_win.h"
#include "ui/Palette_win.h"
#include "ui/Shadow_win.h"
#include "ui/Toolkit.h"
#include "ui/Tooltip_win.h"
#include "ui/Window_win.h"

namespace ui::detail {

namespace {

constexpr wchar_t kHostProperty[] = L"SorvellaHost";

// The close and minimise buttons of the caption strip: elements like any other, so they get
// the same hover, press and click handling.
class CaptionButton final : public Element {
public:
    explicit CaptionButton(bool close) : close_(close) {}

    void Paint(Gdiplus::Graphics& g, PaintState state) override {
        const Gdiplus::RectF box = ToRectF(PixelBounds());
        const int dpi = Dpi();
        if (state.pressed || state.hot) {
            const ui::Role face = state.pressed
                                      ? (close_ ? ui::Role::kClosePressed : ui::Role::kCaptionPressed)
                                      : (close_ ? ui::Role::kCloseHover : ui::Role::kCaptionHover);
            Gdiplus::SolidBrush brush(ThemeColor(face));
            CheckStatus(g.FillRectangle(&brush, box));
        }
        const Gdiplus::Color glyph =
            ThemeColor(state.pressed || state.hot ? ui::Role::kCaptionHotText : ui::Role::kCaptionText);
        Gdiplus::Pen pen(glyph, ScaleLength(1.2f, dpi));
        const float cx = box.X + box.Width / 2;
        const float cy = box.Y + box.Height / 2;
        const float arm = static_cast<float>(ScaleEdge(5, dpi));
        if (close_) {
            CheckStatus(g.DrawLine(&pen, cx - arm, cy - arm, cx + arm, cy + arm));
            CheckStatus(g.DrawLine(&pen, cx - arm, cy + arm, cx + arm, cy - arm));
        } else {
            const Gdiplus::SmoothingMode mode = g.GetSmoothingMode();
            g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
            const int width = LineWidth(dpi);
            if (width == 1) {
                Gdiplus::Pen flat(glyph, 1);
                CheckStatus(g.DrawLine(&flat, cx - arm, cy, cx + arm, cy));
            } else {
                // Thicker strokes as whole pixel rows from the middle row down.
                Gdiplus::SolidBrush flat(glyph);
                const float row = box.Y + static_cast<float>(static_cast<int>(box.Height / 2));
                CheckStatus(g.FillRectangle(&flat, cx - arm, row, 2 * arm, static_cast<float>(width)));
            }
            g.SetSmoothingMode(mode);
        }
    }

    [[nodiscard]] long Role() const noexcept override { return ROLE_SYSTEM_PUSHBUTTON; }
    void Describe(Description& description) const override {
        description.name = base::SayWide(close_ ? base::UiText::kCloseName : base::UiText::kMinimizeName);
        description.defaultAction = base::SayWide(base::UiText::kPressAction);
    }
    bool DoDefaultAction() override {
        OnClick();
        return true;
    }

    void OnClick() override {
        Host* host = HostOf();
        if (host == nullptr) return;
        // The system commands keep the usual paths: WM_CLOSE (which the message box takes over)
        // and SC_MINIMIZE, the same the taskbar uses.
        if (close_) {
            SendMessageW(host->Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
        } else {
            SendMessageW(host->Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        }
    }

private:
    bool close_;
};

}  // namespace

// ---- Element --------------------------------------------------------------------------------

Element::~Element() { Detach(); }

void Element::Attach(HWND parent, const RECT& bounds) {
    Detach();
    bounds_ = bounds;
    if (Host* host = Host::FromWindow(parent)) host->Add(*this);
}

void Element::Detach() noexcept {
    if (host_ != nullptr) host_->Remove(*this);
    host_ = nullptr;
}

void Element::Invalidate() const noexcept {
    if (host_ != nullptr) host_->InvalidateRect(bounds_);
}

RECT Element::PixelBounds() const noexcept { return host_ != nullptr ? host_->ToPixels(bounds_) : bounds_; }

int Element::Dpi() const noexcept { return host_ != nullptr ? host_->Dpi() : kBaseDpi; }

void Element::NotifyChanged(DWORD event) const noexcept {
    if (host_ != nullptr) host_->NotifyElementEvent(event, this);
}

// ---- Host -----------------------------------------------------------------------------------

Host::Host() = default;

Host::~Host() { Destroy(); }

Host* Host::FromWindow(HWND window) noexcept {
    if (window == nullptr || !IsWindow(window)) return nullptr;
    return static_cast<Host*>(GetPropW(window, kHostProperty));
}

HWND Host::Create(std::wstring_view title, DWORD style, DWORD exStyle, HWND owner, SIZE size,
                  Placement place) {
    Destroy();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The class has no icons: each window gets the application icon's frames for its own DPI
    // (SetIcons), so the class's would never be seen, and reading them costs a start-up two
    // decodes. No CS_DBLCLKS: two quick clicks on a button are two clicks.
    RegisterWindowClass(kPageClass, WindowProc, 0, nullptr, nullptr);
    title_.assign(title);
    // The focus cue follows the Windows convention: hidden until the keyboard is used; a box
    // opened from a window that shows it shows it too. The system's "always show" setting is not
    // asked: Wine turns it on by default, and the cue would then show after a mouse start.
    uiState_ = UISF_HIDEFOCUS | UISF_HIDEACCEL;
    if (Host* ownerHost = FromWindow(owner)) uiState_ &= ownerHost->uiState_;
    size_ = size;
    // The DPI where it opens: its owner's, or the primary monitor's, where a window without an
    // owner is centred. The window itself says for sure once it exists.
    dpi_ = owner != nullptr ? MonitorDpi(owner) : SystemDpi();
    SIZE pixels{ScaleEdge(size.cx, dpi_), ScaleEdge(size.cy, dpi_)};
    POINT at = place(owner, pixels);
    window_ = CreateWindowExW(exStyle, kPageClass, title_.c_str(), style, at.x, at.y, pixels.cx, pixels.cy,
                              owner, nullptr, instance, this);
    if (window_ == nullptr) return nullptr;
    WithoutInputMethod(window_);
    const int dpi = MonitorDpi(window_);
    if (dpi != dpi_) {
        dpi_ = dpi;
        pixels = SIZE{ScaleEdge(size.cx, dpi_), ScaleEdge(size.cy, dpi_)};
        at = place(owner, pixels);
        SetWindowPos(window_, nullptr, at.x, at.y, pixels.cx, pixels.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetIcons();
    return window_;
}

void Host::SetIcons() {
    // The frames drawn for this DPI, not one frame scaled by the system.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    auto load = [&](int width, int height) {
        return base::UniqueIcon(
            static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(129), IMAGE_ICON, width, height, 0)));
    };
    base::UniqueIcon big = load(SystemMetricForDpi(SM_CXICON, dpi_), SystemMetricForDpi(SM_CYICON, dpi_));
    base::UniqueIcon small =
        load(SystemMetricForDpi(SM_CXSMICON, dpi_), SystemMetricForDpi(SM_CYSMICON, dpi_));
    // The window lets go of the old icons before they are destroyed.
    if (big) SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Get()));
    if (small) SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
    if (big) bigIcon_ = std::move(big);
    if (small) smallIcon_ = std::move(small);
}

void Host::Bind(int opacity, unsigned captionItems) {
    if (window_ == nullptr) return;
    // The theme as it is now: a window built later (the resident's, a box) may come after a
    // change that no window of ours was there to hear.
    ReadTheme();
    captionItems_ = captionItems;

    // A fixed-size skinned window: no maximise box, no sizing frame.
    LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(WS_MAXIMIZEBOX | WS_THICKFRAME);
    SetWindowLongPtrW(window_, GWL_STYLE, style);
    LONG_PTR exStyle = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    const int alpha = std::clamp(opacity, 0, 255);
    if (alpha < 255) {
        SetWindowLongPtrW(window_, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
        SetLayeredWindowAttributes(window_, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
    } else if ((exStyle & WS_EX_LAYERED) != 0) {
        SetWindowLongPtrW(window_, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    }
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

    // Flush with the top-right corner, in the same 96-DPI units as every other element.
    const int width = size_.cx;
    for (auto& button : captionButtons_) button->Detach();
    captionButtons_.clear();
    if ((captionItems & kCaptionClose) != 0) {
        auto close = std::make_unique<CaptionButton>(true);
        close->Attach(window_, RECT{width - kCloseWidth, 0, width, kCaptionButtonHeight});
        captionButtons_.push_back(std::move(close));
    }
    if ((captionItems & kCaptionMinimize) != 0) {
        const int right = (captionItems & kCaptionClose) != 0 ? width - kCloseWidth : width;
        auto minimize = std::make_unique<CaptionButton>(false);
        minimize->Attach(window_, RECT{right - kMinimizeWidth, 0, right, kCaptionButtonHeight});
        captionButtons_.push_back(std::move(minimize));
    }
    if (!shadow_) shadow_ = std::make_unique<Shadow>(window_);
    shadow_->Follow(dpi_);
    ::InvalidateRect(window_, nullptr, FALSE);
}

void Host::Destroy() noexcept {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    // WM_DESTROY already let everything go; this covers a window that was never created.
    OnDestroy();
    window_ = nullptr;
    bigIcon_.Reset();
    smallIcon_.Reset();
}

void Host::Add(Element& element) {
    elements_.push_back(&element);
    element.host_ = this;
    element.Invalidate();
    // The first tab stop holds the focus until the user moves it.
    if (focused_ == nullptr && element.IsTabStop()) focused_ = &element;
}

void Host::Remove(Element& element) noexcept {
    if (hot_ == &element) {
        hot_ = nullptr;
        HideTooltip();
    }
    if (pressed_ == &element) pressed_ = nullptr;
    if (focused_ == &element) {
        InvalidateFocusCue();
        focused_ = nullptr;
    }
    if (default_ == &element) default_ = nullptr;
    element.Invalidate();
    elements_.erase(std::remove(elements_.begin(), elements_.end(), &element), elements_.end());
    element.host_ = nullptr;
}

void Host::InvalidateRect(const RECT& rect) const noexcept {
    if (window_ == nullptr) return;
    const RECT pixels = ToPixels(rect);
    ::InvalidateRect(window_, &pixels, FALSE);
}

Element* Host::ElementAt(POINT point) const noexcept {
    // Later elements lie on top of earlier ones.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        const RECT pixels = ToPixels((*it)->Bounds());
        if ((*it)->TakesMouse() && PtInRect(&pixels, point)) return *it;
    }
    return nullptr;
}

HWND Host::TooltipWindow() const noexcept {
    return tooltip_ && tooltip_->Visible() ? tooltip_->Window() : nullptr;
}

LRESULT CALLBACK Host::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* host = static_cast<Host*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        host->window_ = window;
        SetPropW(window, kHostProperty, host);
    }
    Host* host = static_cast<Host*>(GetPropW(window, kHostProperty));
    if (host == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        RemovePropW(window, kHostProperty);
        host->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return host->Handle(message, wParam, lParam);
}

LRESULT Host::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE:
            OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_MOUSELEAVE:
            OnMouseLeave();
            return 0;
        case WM_LBUTTONDOWN:
            OnLeftDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_LBUTTONUP:
            OnLeftUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_CAPTURECHANGED:
            OnCaptureChanged();
            return 0;
        case WM_NCHITTEST:
            return OnHitTest(lParam);
        case WM_NCLBUTTONDBLCLK:
            // Double-clicking the caption would maximise a fixed-size window: nothing happens.
            if (wParam == HTCAPTION) return 0;
            break;
        case WM_SYSCOMMAND: {
            const WPARAM command = wParam & 0xFFF0;
            if (command == SC_MAXIMIZE || command == SC_SIZE) return 0;
            if (command == SC_MINIMIZE || command == SC_MOVE) CancelModes();
            break;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // The menu key asks for the context menu, like Shift+F10 (which the default handling
            // turns into WM_CONTEXTMENU). Wine does not do it for this key, so the host does.
            if (wParam == VK_APPS && KeyboardContextMenuTarget() != nullptr) {
                if ((lParam & (1 << 30)) == 0) (void)OnContextMenu(-1);  // not a repeat
                return 0;
            }
            if (OnKeyDown(wParam)) return 0;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // The menu key: handled on its way down (above); its release must not reach the
            // default handling, which may raise the context menu a second time.
            if (wParam == VK_APPS && KeyboardContextMenuTarget() != nullptr) return 0;
            if (OnKeyUp(wParam)) return 0;
            break;
        case WM_CONTEXTMENU:
            if (OnContextMenu(lParam)) return 0;
            break;
        case WM_CHAR:
            if (OnChar(wParam)) return 0;
            break;
        case WM_SETFOCUS:
            OnFocusChange(true);
            break;
        case WM_KILLFOCUS:
            OnFocusChange(false);
            break;
        // A top-level window: a request to change the cues is carried out here at once.
        case WM_CHANGEUISTATE:
        case WM_UPDATEUISTATE:
            OnUpdateUiState(wParam);
            return 0;
        case WM_QUERYUISTATE:
            return uiState_;
        case WM_GETOBJECT:
            if (const LRESULT answer =
                    AnswerGetObject(window_, wParam, lParam,
                                    [](HWND window) -> AccessibleSource* { return FromWindow(window); }))
                return answer;
            break;
        case kDefaultActionMessage:
            OnDefaultActionRequest(wParam);
            return 0;
        case WM_MOUSEWHEEL:
            for (Element* element : elements_) {
                if (element->OnWheel(GET_WHEEL_DELTA_WPARAM(wParam))) return 0;
            }
            break;
        case WM_TIMER:
            if (wParam == kTooltipTimer) {
                OnTooltipTimer();
                return 0;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) CancelModes();
            break;
        case WM_CANCELMODE:
            CancelModes();
            break;
        case WM_DPICHANGED:
            OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
            // The light or dark setting, or high contrast, changed: everything in the new colours.
            if (FollowThemeChange(message, wParam, lParam)) ::InvalidateRect(window_, nullptr, FALSE);
            break;
        case WM_WINDOWPOSCHANGED:
            if (shadow_) shadow_->Follow(dpi_);
            if ((reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOMOVE) == 0) CancelModes();
            break;
        case WM_CLOSE:
            if (hooks_.close != nullptr && hooks_.close(hooks_.context)) return 0;
            // A disabled window (a switch under way) is not closed from outside either.
            if (!IsWindowEnabled(window_)) return 0;
            break;
        case WM_DESTROY:
            OnDestroy();
            break;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Host::OnPaint() {
    PaintBuffered(window_, [this](Gdiplus::Graphics& g) {
        RECT client;
        GetClientRect(window_, &client);
        const Gdiplus::RectF all = ToRectF(client);
        Gdiplus::SolidBrush background(ThemeColor(ui::Role::kWindow));
        CheckStatus(g.FillRectangle(&background, all));
        if (captionItems_ != 0) {
            const float captionHeight = static_cast<float>(ScaleEdge(kCaptionHeight, dpi_));
            Gdiplus::SolidBrush caption(ThemeColor(ui::Role::kCaption));
            CheckStatus(g.FillRectangle(&caption, Gdiplus::RectF(0, 0, all.Width, captionHeight)));
            if ((captionItems_ & kCaptionTitle) != 0) {
                const RECT title =
                    ToPixels(RECT{12, 0, size_.cx - kCloseWidth - kMinimizeWidth, kCaptionHeight});
                DrawLine(g, title_, ToRectF(title), ThemeColor(ui::Role::kCaptionText), TextAlign::kLeft,
                         dpi_);
            }
            // A hairline frame keeps the edge of the window visible on a light desktop.
            FillFrame(g, client, LineWidth(dpi_), ThemeColor(ui::Role::kFrame));
        }
        if (hooks_.paint != nullptr) hooks_.paint(hooks_.context, g);
        for (Element* element : elements_) {
            PaintState state;
            state.hot = element == hot_ && (pressed_ == nullptr || pressed_ == element);
            state.pressed = element == pressed_ && element == hot_;
            element->Paint(g, state);
        }
        PaintFocusCue(g);
    });
}

void Host::SetHot(Element* element) {
    if (element == hot_) return;
    if (hot_ != nullptr) hot_->Invalidate();
    hot_ = element;
    if (hot_ != nullptr) hot_->Invalidate();
    HideTooltip();
    KillTimer(window_, kTooltipTimer);
    if (hot_ != nullptr && !hot_->TooltipText().empty() && pressed_ == nullptr) {
        SetTimer(window_, kTooltipTimer, kTooltipDelayMs, nullptr);
    }
}

void Host::OnMouseMove(POINT point) {
    if (!trackingLeave_) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = window_;
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
    SetHot(ElementAt(point));
}

void Host::OnMouseLeave() {
    trackingLeave_ = false;
    if (pressed_ == nullptr) SetHot(nullptr);
}

void Host::OnLeftDown(POINT point) {
    HideTooltip();
    KillTimer(window_, kTooltipTimer);
    Element* element = ElementAt(point);
    SetHot(element);
    if (element == nullptr) return;
    // A click on a control gives it the focus; the cue stays as it was.
    if (element->IsTabStop()) SetFocus(element);
    if (element->OnMouseDown(point) && window_ != nullptr) {
        pressed_ = element;
        element->Invalidate();
        SetCapture(window_);
    }
}

void Host::OnLeftUp(POINT point) {
    Element* pressed = pressed_;
    if (pressed == nullptr) return;
    pressed_ = nullptr;
    if (GetCapture() == window_) ReleaseCapture();
    pressed->Invalidate();
    Element* under = ElementAt(point);
    SetHot(under);
    // Last: the handler may open modal boxes, or end the program.
    if (under == pressed) pressed->OnClick();
}

void Host::OnCaptureChanged() {
    if (pressed_ != nullptr) {
        pressed_->Invalidate();
        pressed_ = nullptr;
    }
}

LRESULT Host::OnHitTest(LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(window_, &point);
    // The caption strip moves the window, except where a caption button sits.
    if (captionItems_ != 0 && point.y >= 0 && point.y < ScaleEdge(kCaptionHeight, dpi_) &&
        ElementAt(point) == nullptr) {
        return HTCAPTION;
    }
    return HTCLIENT;
}

// A right-click goes to the element under the pointer; Shift+F10 and the menu key (lParam -1)
// go to the element that has the keyboard. Anything else keeps the default handling, which
// opens the system menu over the caption strip.
bool Host::OnContextMenu(LPARAM lParam) {
    Element* target = nullptr;
    POINT screen{};
    if (static_cast<DWORD>(lParam) == 0xFFFFFFFF) {
        target = KeyboardContextMenuTarget();
        if (target != nullptr) {
            const RECT pixels = target->PixelBounds();
            screen = POINT{pixels.left, pixels.bottom};
            ClientToScreen(window_, &screen);
        }
    } else {
        screen = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        POINT client = screen;
        ScreenToClient(window_, &client);
        target = ElementAt(client);
    }
    if (target == nullptr || !target->HasContextMenu()) return false;
    HideTooltip();
    KillTimer(window_, kTooltipTimer);
    // Last: the menu runs its own message loop, and its command may open modal boxes.
    target->OnContextMenu(screen);
    return true;
}

// The keyboard's request goes to the focused element, when it has a context menu.
Element* Host::KeyboardContextMenuTarget() const noexcept {
    return focused_ != nullptr && focused_->HasContextMenu() ? focused_ : nullptr;
}

void Host::OnTooltipTimer() {
    KillTimer(window_, kTooltipTimer);
    if (hot_ == nullptr || pressed_ != nullptr) return;
    const std::wstring_view text = hot_->TooltipText();
    if (text.empty()) return;
    if (!tooltip_) tooltip_ = std::make_unique<Tooltip>(window_);
    POINT cursor;
    GetCursorPos(&cursor);
    // Pointer outside the element (a synthesised rest, or it left meanwhile): below the element.
    POINT clientCursor = cursor;
    ScreenToClient(window_, &clientCursor);
    const RECT bounds = ToPixels(hot_->Bounds());
    if (!PtInRect(&bounds, clientCursor)) {
        cursor = POINT{bounds.left, bounds.bottom - ScaleEdge(16, dpi_)};
        ClientToScreen(window_, &cursor);
    }
    tooltip_->Show(text, cursor, dpi_);
}

void Host::OnDpiChanged(int dpi, const RECT& suggested) {
    // Open lists and tips were placed for the old scale.
    CancelModes();
    dpi_ = dpi > 0 ? dpi : kBaseDpi;
    // The suggested place, with the size every edge of the page is scaled to, so the caption
    // buttons stay flush with the corner (the system's rounding may differ by a pixel).
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, ScaleEdge(size_.cx, dpi_),
                 ScaleEdge(size_.cy, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    SetIcons();
    if (shadow_) shadow_->Follow(dpi_);
    // Fonts and images are taken for the new DPI as everything repaints.
    ::InvalidateRect(window_, nullptr, FALSE);
}

void Host::HideTooltip() noexcept {
    if (tooltip_) tooltip_->Hide();
}

void Host::CancelModes() noexcept {
    HideTooltip();
    for (Element* element : elements_) element->OnCancelMode();
}

void Host::OnDestroy() noexcept {
    if (window_ != nullptr) KillTimer(window_, kTooltipTimer);
    for (Element* element : elements_) element->OnCancelMode();
    tooltip_.reset();
    shadow_.reset();
    // The elements outlive the window: they fall back to detached objects.
    for (Element* element : elements_) element->host_ = nullptr;
    elements_.clear();
    // The caption buttons stay alive, detached, until the next Bind or the host's end: the close
    // button's own click is what destroys the window, and its handler is still running then.
    hot_ = nullptr;
    pressed_ = nullptr;
    focused_ = nullptr;
    default_ = nullptr;
    trackingLeave_ = false;
}

}  // namespace ui::detail
