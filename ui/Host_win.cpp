// The host window behind a page: paints the skin (caption strip, caption buttons, background)
// and its windowless elements, and routes the mouse and keyboard to them.
#include <windowsx.h>

#include <algorithm>

#include "ui/Internal_win.h"
#include "ui/Toolkit.h"

namespace ui::detail {

namespace {

constexpr wchar_t kHostProperty[] = L"SorvellaHost";

// The close and minimise buttons of the caption strip: elements like any other, so they get
// the same hover, press and click handling.
class CaptionButton final : public Element {
public:
    explicit CaptionButton(bool close) : close_(close) {}

    void Paint(Gdiplus::Graphics& g, PaintState state) override {
        const Gdiplus::RectF box = ToRectF(Bounds());
        if (state.pressed || state.hot) {
            const COLORREF face = state.pressed ? (close_ ? theme::kClosePressed : theme::kCaptionPressed)
                                                : (close_ ? theme::kCloseHover : theme::kCaptionHover);
            Gdiplus::SolidBrush brush(ColorFromRef(face));
            CheckStatus(g.FillRectangle(&brush, box));
        }
        Gdiplus::Pen pen(Gdiplus::Color(255, 255, 255, 255), 1.2f);
        const float cx = box.X + box.Width / 2;
        const float cy = box.Y + box.Height / 2;
        if (close_) {
            CheckStatus(g.DrawLine(&pen, cx - 5, cy - 5, cx + 5, cy + 5));
            CheckStatus(g.DrawLine(&pen, cx - 5, cy + 5, cx + 5, cy - 5));
        } else {
            const Gdiplus::SmoothingMode mode = g.GetSmoothingMode();
            g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
            Gdiplus::Pen flat(Gdiplus::Color(255, 255, 255, 255), 1);
            CheckStatus(g.DrawLine(&flat, cx - 5, cy, cx + 5, cy));
            g.SetSmoothingMode(mode);
        }
    }

    [[nodiscard]] long Role() const noexcept override { return ROLE_SYSTEM_PUSHBUTTON; }
    void Describe(Description& description) const override {
        description.name = close_ ? L"关闭" : L"最小化";
        description.defaultAction = kPressAction;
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

void Element::NotifyChanged(DWORD event) const noexcept {
    if (host_ != nullptr) host_->NotifyElementEvent(event, this);
}

// ---- Helpers --------------------------------------------------------------------------------

bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure, UINT style, HICON icon,
                         HICON smallIcon) noexcept {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (GetClassInfoExW(instance, name, &existing)) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

RECT WorkAreaNear(HWND window) noexcept {
    HMONITOR monitor = window != nullptr ? MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)
                                         : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// ---- Host -----------------------------------------------------------------------------------

Host::Host() = default;

Host::~Host() { Destroy(); }

Host* Host::FromWindow(HWND window) noexcept {
    if (window == nullptr || !IsWindow(window)) return nullptr;
    return static_cast<Host*>(GetPropW(window, kHostProperty));
}

HWND Host::Create(std::wstring_view title, DWORD style, DWORD exStyle, HWND owner, const RECT& rect) {
    Destroy();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The application icon; absent in test programs, which have no resources.
    HICON icon =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(129), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
    HICON smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(129), IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXSMICON),
                                                    GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    // No CS_DBLCLKS: two quick clicks on a button are two clicks.
    RegisterWindowClass(kPageClass, WindowProc, 0, icon, smallIcon);
    title_.assign(title);
    // The focus cue follows the Windows convention: hidden until the keyboard is used; a box
    // opened from a window that shows it shows it too. The system's "always show" setting is not
    // asked: Wine turns it on by default, and the cue would then show after a mouse start.
    uiState_ = UISF_HIDEFOCUS | UISF_HIDEACCEL;
    if (Host* ownerHost = FromWindow(owner)) uiState_ &= ownerHost->uiState_;
    window_ = CreateWindowExW(exStyle, kPageClass, title_.c_str(), style, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, owner, nullptr, instance, this);
    if (window_ != nullptr) {
        if (icon != nullptr) SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        if (smallIcon != nullptr)
            SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    }
    return window_;
}

void Host::Bind(COLORREF background, int opacity, unsigned captionItems) {
    if (window_ == nullptr) return;
    background_ = background;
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

    RECT client;
    GetClientRect(window_, &client);
    for (auto& button : captionButtons_) button->Detach();
    captionButtons_.clear();
    if ((captionItems & kCaptionClose) != 0) {
        auto close = std::make_unique<CaptionButton>(true);
        close->Attach(window_, RECT{client.right - kCloseWidth, 0, client.right, kCaptionButtonHeight});
        captionButtons_.push_back(std::move(close));
    }
    if ((captionItems & kCaptionMinimize) != 0) {
        const int right = (captionItems & kCaptionClose) != 0 ? client.right - kCloseWidth : client.right;
        auto minimize = std::make_unique<CaptionButton>(false);
        minimize->Attach(window_, RECT{right - kMinimizeWidth, 0, right, kCaptionButtonHeight});
        captionButtons_.push_back(std::move(minimize));
    }
    if (!shadow_) shadow_ = std::make_unique<Shadow>(window_);
    shadow_->Follow();
    ::InvalidateRect(window_, nullptr, FALSE);
}

void Host::Destroy() noexcept {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    // WM_DESTROY already let everything go; this covers a window that was never created.
    OnDestroy();
    window_ = nullptr;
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
    if (window_ != nullptr) ::InvalidateRect(window_, &rect, FALSE);
}

Element* Host::ElementAt(POINT point) const noexcept {
    // Later elements lie on top of earlier ones.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if ((*it)->TakesMouse() && PtInRect(&(*it)->Bounds(), point)) return *it;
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
            if (OnKeyDown(wParam)) return 0;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (OnKeyUp(wParam)) return 0;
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
            OnDefaultActionRequest(static_cast<int>(wParam));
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
        case WM_WINDOWPOSCHANGED:
            if (shadow_) shadow_->Follow();
            if ((reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOMOVE) == 0) CancelModes();
            break;
        case WM_CLOSE:
            if (hooks_.close != nullptr && hooks_.close(hooks_.context)) return 0;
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
        Gdiplus::SolidBrush background(ColorFromRef(background_));
        CheckStatus(g.FillRectangle(&background, all));
        if (captionItems_ != 0) {
            Gdiplus::SolidBrush caption(ColorFromRef(theme::kCaption));
            CheckStatus(g.FillRectangle(&caption, Gdiplus::RectF(0, 0, all.Width, kCaptionHeight)));
            if ((captionItems_ & kCaptionTitle) != 0) {
                const float buttons = static_cast<float>(kCloseWidth + kMinimizeWidth);
                DrawLine(g, title_, Gdiplus::RectF(12, 0, all.Width - 12 - buttons, kCaptionHeight),
                         Gdiplus::Color(255, 255, 255, 255), TextAlign::kLeft);
            }
            // A hairline frame keeps the edge of the window visible on a light desktop.
            const Gdiplus::SmoothingMode mode = g.GetSmoothingMode();
            g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
            Gdiplus::Pen frame(ColorFromRef(theme::kFrame), 1);
            CheckStatus(g.DrawRectangle(&frame, 0.0f, 0.0f, all.Width - 1, all.Height - 1));
            g.SetSmoothingMode(mode);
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
    if (captionItems_ != 0 && point.y >= 0 && point.y < kCaptionHeight && ElementAt(point) == nullptr) {
        return HTCAPTION;
    }
    return HTCLIENT;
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
    if (!PtInRect(&hot_->Bounds(), clientCursor)) {
        cursor = POINT{hot_->Bounds().left, hot_->Bounds().bottom - 16};
        ClientToScreen(window_, &cursor);
    }
    tooltip_->Show(text, cursor);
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
    captionButtons_.clear();
    hot_ = nullptr;
    pressed_ = nullptr;
    focused_ = nullptr;
    default_ = nullptr;
    trackingLeave_ = false;
}

}  // namespace ui::detail
