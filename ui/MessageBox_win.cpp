// The toolkit's message box: a small skinned page of its own with the icon, one sentence and
// the button "确认", modal over its owner, with its own message loop; and the same box asking,
// with two buttons.
#include <algorithm>
#include <cmath>

#include <vector>

#include "base/Utf8.h"
#include "base/UiText.h"
#include "ui/AccessKey.h"
#include "ui/Dpi_win.h"
#include "ui/Drawing_win.h"
#include "ui/Element_win.h"
#include "ui/Host_win.h"
#include "ui/Toolkit.h"
#include "ui/Window_win.h"

namespace ui {

namespace {

constexpr int kPadding = 20;
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;
constexpr int kMinWidth = 280;
constexpr float kMaxTextWidth = 320;
constexpr int kFooterHeight = 48;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;

void PaintIcon(Gdiplus::Graphics& g, unsigned icon, const Gdiplus::RectF& box) {
    using namespace detail;
    const float cx = box.X + box.Width / 2;
    const float cy = box.Y + box.Height / 2;
    const Gdiplus::Color sign = ThemeColor(ui::Role::kIconSign);
    switch (icon & 0xF0) {
        case MB_ICONERROR: {
            FillRoundRect(g, box, box.Width / 2, ThemeColor(ui::Role::kErrorIcon));
            Gdiplus::Pen pen(sign, 3);
            CheckStatus(g.DrawLine(&pen, cx - 7, cy - 7, cx + 7, cy + 7));
            CheckStatus(g.DrawLine(&pen, cx - 7, cy + 7, cx + 7, cy - 7));
            break;
        }
        case MB_ICONWARNING: {
            Gdiplus::GraphicsPath path;
            path.AddLine(cx, box.Y + 1, box.X + box.Width - 1, box.Y + box.Height - 2);
            path.AddLine(box.X + box.Width - 1, box.Y + box.Height - 2, box.X + 1, box.Y + box.Height - 2);
            path.CloseFigure();
            Gdiplus::SolidBrush amber(ThemeColor(ui::Role::kWarningIcon));
            CheckStatus(g.FillPath(&amber, &path));
            Gdiplus::SolidBrush mark(ThemeColor(ui::Role::kWarningIconSign));
            CheckStatus(g.FillRectangle(&mark, cx - 1.5f, cy - 6, 3.0f, 10.0f));
            CheckStatus(g.FillEllipse(&mark, cx - 2, cy + 7, 4.0f, 4.0f));
            break;
        }
        case MB_ICONINFORMATION:
        case MB_ICONQUESTION: {
            FillRoundRect(g, box, box.Width / 2, ThemeColor(ui::Role::kInfoIcon));
            Gdiplus::SolidBrush brush(sign);
            if ((icon & 0xF0) == MB_ICONQUESTION) {
                const Gdiplus::GraphicsState state = g.Save();
                g.TranslateTransform(cx, cy);
                g.ScaleTransform(1.8f, 1.8f);
                DrawLine(g, L"?", Gdiplus::RectF(-8, -8, 16, 16), sign, TextAlign::kCenter);
                g.Restore(state);
            } else {
                CheckStatus(g.FillEllipse(&brush, cx - 2.5f, cy - 10, 5.0f, 5.0f));
                FillRoundRect(g, Gdiplus::RectF(cx - 2, cy - 3, 4, 13), 1.5f, sign);
            }
            break;
        }
        default:
            break;
    }
}

// The sentence of the box: wrapped text, read by screen readers as the box's static text.
class MessageText final : public detail::Element {
public:
    std::wstring text;

    void Paint(Gdiplus::Graphics& g, detail::PaintState) override {
        detail::DrawWrapped(g, text, detail::ToRectF(PixelBounds()), detail::ThemeColor(ui::Role::kText),
                            Dpi());
    }
    [[nodiscard]] bool TakesMouse() const noexcept override { return false; }
    [[nodiscard]] long Role() const noexcept override { return ROLE_SYSTEM_STATICTEXT; }
    void Describe(detail::Description& description) const override {
        description.name = text;
        description.state = STATE_SYSTEM_READONLY;
    }
};

// A box's own state: its window, the sentence, one or two buttons (from left to right) and the
// one chosen. Every way out that is not a button's press chooses the cancelling one.
struct MessageBoxState {
    static constexpr int kMaxButtons = 2;

    detail::Host host;
    MessageText text;
    Button buttons[kMaxButtons];
    unsigned accessKeys[kMaxButtons] = {};  // the key each button's caption marks, 0: none
    int buttonCount = 1;
    int cancelling = 0;
    int chosen = -1;
    bool closedByItself = false;
    unsigned icon = 0;
    RECT iconBox{};

    [[nodiscard]] bool Done() const noexcept { return chosen >= 0 || closedByItself; }
    void Choose(int button) noexcept {
        if (chosen < 0) chosen = button;
    }

    static void Paint(void* context, Gdiplus::Graphics& g) {
        auto* self = static_cast<MessageBoxState*>(context);
        const int dpi = self->host.Dpi();
        RECT client;
        GetClientRect(self->host.Window(), &client);
        Gdiplus::SolidBrush footer(detail::ThemeColor(ui::Role::kFooter));
        PaintFooter(g, footer, client, dpi);
        const RECT iconBox = self->host.ToPixels(self->iconBox);
        if (dpi == kBaseDpi) {
            PaintIcon(g, self->icon, detail::ToRectF(iconBox));
        } else {
            // The icon is all curves: drawn at its 96-DPI size and scaled into its box.
            const Gdiplus::GraphicsState state = g.Save();
            g.TranslateTransform(static_cast<float>(iconBox.left), static_cast<float>(iconBox.top));
            g.ScaleTransform(static_cast<float>(iconBox.right - iconBox.left) / kIconSize,
                             static_cast<float>(iconBox.bottom - iconBox.top) / kIconSize);
            PaintIcon(g, self->icon, Gdiplus::RectF(0, 0, kIconSize, kIconSize));
            g.Restore(state);
        }
    }
    static void PaintFooter(Gdiplus::Graphics& g, Gdiplus::SolidBrush& brush, const RECT& client, int dpi) {
        // Inside the hairline frame, so the frame stays whole.
        const int frame = LineWidth(dpi);
        const int top = client.bottom - ScaleEdge(kFooterHeight, dpi);
        detail::CheckStatus(
            g.FillRectangle(&brush, Gdiplus::RectF(static_cast<float>(frame), static_cast<float>(top),
                                                   static_cast<float>(client.right - 2 * frame),
                                                   static_cast<float>(client.bottom - frame - top))));
    }
    // Keys no button took: the focused button takes Enter and Space itself, Tab moves the focus.
    static bool Key(void* context, WPARAM key) {
        auto* self = static_cast<MessageBoxState*>(context);
        switch (key) {
            case VK_ESCAPE:
                self->Choose(self->cancelling);
                return true;
            case VK_RETURN:
            case VK_SPACE:
                // With no button focused: the one button of a box that only tells.
                if (self->buttonCount != 1) return false;
                self->Choose(0);
                return true;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                // As between the buttons of a system dialog.
                if (self->buttonCount < 2 || GetKeyState(VK_MENU) < 0) return false;
                self->host.MoveFocus(key == VK_LEFT || key == VK_UP);
                return true;
            default:
                // A button's access key, with Alt or alone, as in a system dialog.
                for (int i = 0; i < self->buttonCount; ++i) {
                    if (self->accessKeys[i] != 0 && key == self->accessKeys[i] &&
                        GetKeyState(VK_CONTROL) >= 0) {
                        self->Choose(i);
                        return true;
                    }
                }
                return false;
        }
    }
    static bool Close(void* context) {
        auto* self = static_cast<MessageBoxState*>(context);
        self->Choose(self->cancelling);
        return true;
    }
};

POINT PlaceBox(HWND owner, SIZE pixels) {
    const int width = pixels.cx;
    const int height = pixels.cy;
    // Over the middle of the owner, also while the owner is still hidden (its place is already
    // set); a minimised or absent owner puts the box in the middle of the work area.
    const bool ownerUsable = owner != nullptr && IsWindow(owner) && !IsIconic(owner);
    const RECT area = detail::WorkAreaNear(ownerUsable ? owner : nullptr);
    RECT centre = area;
    if (ownerUsable) GetWindowRect(owner, &centre);
    int x = centre.left + (centre.right - centre.left - width) / 2;
    int y = centre.top + (centre.bottom - centre.top - height) / 2;
    x = std::clamp(x, static_cast<int>(area.left),
                   std::max(static_cast<int>(area.left), static_cast<int>(area.right) - width));
    y = std::clamp(y, static_cast<int>(area.top),
                   std::max(static_cast<int>(area.top), static_cast<int>(area.bottom) - height));
    return POINT{x, y};
}

struct BoxButtons {
    std::string_view captions[MessageBoxState::kMaxButtons];
    int count = 1;
    int focused = 0;
    int cancelling = 0;
    // What the box waits on beside the user: once all of these are signalled it closes by itself.
    const HANDLE* waited = nullptr;
    std::size_t waitedCount = 0;
};

// The index a box returns when it closed by itself.
constexpr int kClosedByItself = -2;

// Takes and dispatches what is queued until the box is done. False when a WM_QUIT came (posted
// again for the loop that owns the thread).
bool DispatchQueued(const MessageBoxState& state, HWND box) {
    MSG message{};
    while (!state.Done() && IsWindow(box) && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

// The box both kinds share: lays it out for its text and buttons at the owner's DPI, runs it
// modal over its owner and returns the index of the button chosen.
int RunBox(HWND owner, std::string_view text, std::string_view title, unsigned icon,
           const BoxButtons& buttons) {
    auto state = std::make_unique<MessageBoxState>();
    state->text.text = base::Utf8ToWide(text);
    state->icon = icon;
    state->buttonCount = buttons.count;
    state->cancelling = buttons.cancelling;

    // The layout is stated at 96 DPI; the text is measured in the font it will be drawn with, at
    // the DPI the box opens at (its owner's), and given back at 96 DPI, rounded up.
    const int dpi = owner != nullptr ? detail::MonitorDpi(owner) : detail::SystemDpi();
    const Gdiplus::SizeF measured = detail::MeasureText(
        state->text.text, static_cast<float>(ScaleEdge(static_cast<int>(kMaxTextWidth), dpi)), dpi);
    const int textWidth = UnscaleCovering(static_cast<int>(std::ceil(measured.Width)), dpi) + 2;
    const int textHeight = UnscaleCovering(static_cast<int>(std::ceil(measured.Height)), dpi);
    const bool hasIcon = (icon & 0xF0) != 0;
    const int iconSpace = hasIcon ? kIconSize + kIconGap : 0;
    // Every button as wide as the widest caption needs, and never narrower than the usual width.
    int buttonWidth = kButtonWidth;
    for (int i = 0; i < buttons.count; ++i) {
        const std::wstring caption = CaptionWithoutAccessKey(base::Utf8ToWide(buttons.captions[i]));
        const int needed =
            UnscaleCovering(static_cast<int>(std::ceil(detail::MeasureText(caption, 0, dpi).Width)), dpi);
        buttonWidth = std::max(buttonWidth, needed + 2 * kButtonGap);
    }
    const int buttonsWidth = buttons.count * buttonWidth + (buttons.count - 1) * kButtonGap;
    const int width =
        std::max({kMinWidth, 2 * kPadding + iconSpace + textWidth, 2 * kPadding + buttonsWidth});
    const int body = std::max(hasIcon ? kIconSize : 0, textHeight);
    const int height = detail::kCaptionHeight + kPadding + body + kPadding + kFooterHeight;
    const int bodyTop = detail::kCaptionHeight + kPadding;
    state->iconBox = RECT{kPadding, bodyTop + (body - kIconSize) / 2, kPadding + kIconSize,
                          bodyTop + (body - kIconSize) / 2 + kIconSize};
    const RECT textBox{kPadding + iconSpace, bodyTop + (body - textHeight) / 2, width - kPadding,
                       bodyTop + (body - textHeight) / 2 + textHeight + 2};

    // With its owner hidden (messages before the main window is shown) the box gets its own
    // taskbar button, so the user can still find it.
    const bool ownerShown = owner != nullptr && IsWindowVisible(owner);
    const DWORD exStyle = ownerShown ? 0 : WS_EX_APPWINDOW;
    HWND box = state->host.Create(base::Utf8ToWide(title), WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN, exStyle,
                                  owner, SIZE{width, height}, PlaceBox);
    if (box == nullptr) return buttons.cancelling;
    state->host.Bind(255, kCaptionTitle | kCaptionClose);
    state->host.SetAccessibleRole(ROLE_SYSTEM_DIALOG);
    state->text.Attach(box, textBox);
    detail::Host::Hooks hooks;
    hooks.paint = &MessageBoxState::Paint;
    hooks.key = &MessageBoxState::Key;
    hooks.close = &MessageBoxState::Close;
    hooks.context = state.get();
    state->host.SetHooks(hooks);
    // Right-aligned in the footer, in the order given; created in that order, which is the Tab
    // order and the order a screen reader reads them in.
    MessageBoxState* raw = state.get();
    const int buttonTop = height - kFooterHeight + (kFooterHeight - kButtonHeight) / 2;
    int x = width - kPadding - buttonsWidth;
    for (int i = 0; i < buttons.count; ++i) {
        state->buttons[i].Create(box, x, buttonTop, buttonWidth, kButtonHeight, buttons.captions[i]);
        state->buttons[i].OnClick([raw, i] { raw->Choose(i); });
        state->accessKeys[i] = AccessKeyOf(base::Utf8ToWide(buttons.captions[i]));
        x += buttonWidth + kButtonGap;
    }
    // The buttons are the box's only tab stops, the first one focused: move on to the caller's.
    for (int i = 0; i < buttons.focused; ++i) state->host.MoveFocus(false);
    state->buttons[buttons.focused].SetDefault();

    // With a choice to make, the user sees from the start which button Enter presses: the focus
    // cue is drawn without waiting for the keyboard to be used.
    if (buttons.count > 1) SendMessageW(box, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);

    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    ShowWindow(box, SW_SHOWNORMAL);
    SetForegroundWindow(box);
    SetFocus(box);
    MessageBeep(hasIcon ? (icon & 0xF0) : MB_OK);

    // The wait goes on under the box: messages and the objects in one loop. Each object that is
    // signalled leaves the list; the last one closes the box.
    std::vector<HANDLE> pending(
        buttons.waited,
        buttons.waited + std::min<std::size_t>(buttons.waitedCount, MAXIMUM_WAIT_OBJECTS - 1));
    bool waiting = buttons.waitedCount != 0;
    while (waiting && !state->Done() && IsWindow(box)) {
        if (pending.empty()) {
            state->closedByItself = true;
            break;
        }
        const auto count = static_cast<DWORD>(pending.size());
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(count, pending.data(), INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken < WAIT_OBJECT_0 + count) {
            pending.erase(pending.begin() + (woken - WAIT_OBJECT_0));
        } else if (woken >= WAIT_ABANDONED_0 && woken < WAIT_ABANDONED_0 + count) {
            pending.erase(pending.begin() + (woken - WAIT_ABANDONED_0));
        } else if (woken == WAIT_OBJECT_0 + count) {
            if (!DispatchQueued(*state, box)) break;
        } else {
            // The wait itself failed: the box goes on as one that only asks.
            waiting = false;
        }
    }
    MSG message{};
    while (!state->Done() && IsWindow(box)) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) {
            // The loop that owns the thread must still see the quit request.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (result == -1) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // The owner first: activation then returns to it, not to some other program.
    if (disableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    const int chosen = state->closedByItself ? kClosedByItself
                       : state->chosen >= 0  ? state->chosen
                                             : buttons.cancelling;
    for (Button& button : state->buttons) button.Release();
    state->text.Detach();
    state->host.Destroy();
    return chosen;
}

}  // namespace

void ShowMessageBox(HWND owner, std::string_view text, std::string_view title, unsigned icon) {
    if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
    if (!detail::GdiplusRunning()) {
        // Without GDI+ nothing of ours can be drawn; the message still has to reach the user.
        MessageBoxW(owner, base::Utf8ToWide(text).c_str(), base::Utf8ToWide(title).c_str(), icon);
        return;
    }
    BoxButtons buttons;
    buttons.captions[0] = base::Say(base::UiText::kOk);
    (void)RunBox(owner, text, title, icon, buttons);
}

namespace {

// The system's box standing in for a box that waits: a thread timer looks every 250 ms, and
// once every object has been signalled closes the box (Cancel) and says so. One such box at a
// time on the thread.
struct SystemBoxWait {
    const HANDLE* waited = nullptr;
    DWORD count = 0;
    bool closedByItself = false;
};
SystemBoxWait* systemBoxWait = nullptr;

BOOL CALLBACK CloseSystemBox(HWND window, LPARAM) {
    wchar_t className[16] = {};
    if (GetClassNameW(window, className, 16) != 0 && std::wstring_view(className) == L"#32770" &&
        IsWindowVisible(window)) {
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        return FALSE;
    }
    return TRUE;
}

void CALLBACK LookAtWaited(HWND, UINT, UINT_PTR, DWORD) {
    SystemBoxWait* wait = systemBoxWait;
    if (wait == nullptr || wait->closedByItself) return;
    if (WaitForMultipleObjects(wait->count, wait->waited, TRUE, 0) >= WAIT_OBJECT_0 + wait->count) return;
    wait->closedByItself = true;
    EnumThreadWindows(GetCurrentThreadId(), CloseSystemBox, 0);
}

BoxChoice Ask(HWND owner, std::string_view text, std::string_view title, unsigned icon,
              std::string_view acceptCaption, std::string_view cancelCaption, BoxChoice focused,
              const HANDLE* waited, std::size_t count) {
    if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
    if (!detail::GdiplusRunning()) {
        // The system's box in its place: its buttons say OK and Cancel, and they mean the same.
        const UINT defaultButton = focused == BoxChoice::kCancel ? MB_DEFBUTTON2 : MB_DEFBUTTON1;
        SystemBoxWait wait;
        wait.waited = waited;
        wait.count = static_cast<DWORD>(std::min<std::size_t>(count, MAXIMUM_WAIT_OBJECTS));
        UINT_PTR timer = 0;
        if (wait.count != 0) {
            systemBoxWait = &wait;
            timer = SetTimer(nullptr, 0, 250, LookAtWaited);
        }
        const int answer = MessageBoxW(owner, base::Utf8ToWide(text).c_str(), base::Utf8ToWide(title).c_str(),
                                       icon | MB_OKCANCEL | defaultButton);
        if (timer != 0) KillTimer(nullptr, timer);
        systemBoxWait = nullptr;
        if (wait.closedByItself) return BoxChoice::kClosedByItself;
        return answer == IDOK ? BoxChoice::kAccept : BoxChoice::kCancel;
    }
    BoxButtons buttons;
    buttons.captions[0] = acceptCaption;
    buttons.captions[1] = cancelCaption;
    buttons.count = 2;
    buttons.focused = focused == BoxChoice::kCancel ? 1 : 0;
    buttons.cancelling = 1;
    buttons.waited = waited;
    buttons.waitedCount = count;
    const int chosen = RunBox(owner, text, title, icon, buttons);
    if (chosen == kClosedByItself) return BoxChoice::kClosedByItself;
    return chosen == 0 ? BoxChoice::kAccept : BoxChoice::kCancel;
}

}  // namespace

BoxChoice AskMessageBox(HWND owner, std::string_view text, std::string_view title, unsigned icon,
                        std::string_view acceptCaption, std::string_view cancelCaption, BoxChoice focused) {
    return Ask(owner, text, title, icon, acceptCaption, cancelCaption, focused, nullptr, 0);
}

BoxChoice AskMessageBoxWhileWaiting(HWND owner, std::string_view text, std::string_view title, unsigned icon,
                                    std::string_view acceptCaption, std::string_view cancelCaption,
                                    BoxChoice focused, const HANDLE* waited, std::size_t count) {
    // Nothing left to wait for: the box has no reason to come up.
    if (count != 0 &&
        WaitForMultipleObjects(static_cast<DWORD>(std::min<std::size_t>(count, MAXIMUM_WAIT_OBJECTS)), waited,
                               TRUE, 0) < WAIT_OBJECT_0 + count)
        return BoxChoice::kClosedByItself;
    return Ask(owner, text, title, icon, acceptCaption, cancelCaption, focused, waited, count);
}

}  // namespace ui
