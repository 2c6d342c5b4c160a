// The drop-down list: a field showing the current item and, on a click, a popup list of the
// items. The field cannot be typed into; an item is chosen only from the list.
#include <windowsx.h>

#include <algorithm>

#include "base/Text.h"
#include "ui/Internal_win.h"
#include "ui/Toolkit.h"

namespace ui {

namespace {
constexpr int kRowHeight = 24;
constexpr int kVisibleRows = 8;
constexpr int kTextPadding = 6;
constexpr int kArrowZone = 20;
}  // namespace

struct DropDownList::Impl final : detail::Element {
    struct Item {
        std::string text;
        std::wstring wideText;
        std::intptr_t data = 0;
    };

    std::vector<Item> items;
    int current = 0;  // 1-based, 0: none
    std::function<void()> onSelectionChanged;
    std::function<void(POINT)> onContextMenu;
    HWND popup = nullptr;
    int hoverRow = -1;  // 0-based row under the pointer in the popup
    int firstRow = 0;   // first row shown (the list scrolls when it is long)

    // ---- the field ----

    void Paint(Gdiplus::Graphics& g, detail::PaintState state) override {
        using namespace detail;
        const Gdiplus::RectF box = ToRectF(PixelBounds());
        const int dpi = Dpi();
        const bool open = popup != nullptr;
        const float radius = ScaleLength(3, dpi);
        FillRoundRect(g, box, radius, ColorFromRef(theme::kControlFace));
        StrokeRoundRect(g, box, radius,
                        ColorFromRef(open || state.hot ? theme::kHotBorder : theme::kControlBorder),
                        LineWidth(dpi));
        const float padding = static_cast<float>(ScaleEdge(kTextPadding, dpi));
        const float arrowZone = static_cast<float>(ScaleEdge(kArrowZone, dpi));
        if (current >= 1 && current <= static_cast<int>(items.size())) {
            DrawLine(g, items[current - 1].wideText,
                     Gdiplus::RectF(box.X + padding, box.Y, box.Width - padding - arrowZone, box.Height),
                     ColorFromRef(theme::kText), TextAlign::kLeft, dpi);
        }
        // The chevron that says "this opens".
        const float cx = box.X + box.Width - arrowZone / 2.0f;
        const float cy = box.Y + box.Height / 2.0f;
        const float w = ScaleLength(4, dpi);
        const float h = ScaleLength(2, dpi);
        Gdiplus::Pen pen(Gdiplus::Color(255, 0x50, 0x5A, 0x68), ScaleLength(1.3f, dpi));
        const Gdiplus::PointF chevron[] = {{cx - w, cy - h}, {cx, cy + h}, {cx + w, cy - h}};
        CheckStatus(g.DrawLines(&pen, chevron, 3));
    }

    bool OnMouseDown(POINT) override {
        if (popup != nullptr) {
            Close();
        } else {
            Open();
        }
        // The popup takes the mouse from here; the host tracks no press.
        return false;
    }

    bool OnKeyDown(WPARAM key) override {
        if (popup == nullptr) return false;
        const int count = static_cast<int>(items.size());
        switch (key) {
            case VK_ESCAPE:
                Close();
                return true;
            case VK_UP:
                SetHoverRow(std::max(0, hoverRow - 1), true);
                return true;
            case VK_DOWN:
                SetHoverRow(std::min(count - 1, hoverRow + 1), true);
                return true;
            case VK_RETURN:
                if (hoverRow >= 0 && hoverRow < count) {
                    Pick(hoverRow);
                } else {
                    Close();
                }
                return true;
            default:
                return true;  // the list is open: no other key reaches the page
        }
    }

    bool OnWheel(int delta) override {
        if (popup == nullptr) return false;
        Scroll(delta > 0 ? -3 : 3);
        return true;
    }

    void OnCancelMode() override { Close(); }

    [[nodiscard]] bool HasContextMenu() const noexcept override { return static_cast<bool>(onContextMenu); }

    void OnContextMenu(POINT screen) override {
        // An open list would sit over the menu and keep the mouse: it closes without a pick.
        Close();
        if (std::function<void(POINT)> handler = onContextMenu) handler(screen);
    }

    // ---- the popup list ----

    [[nodiscard]] int VisibleRows() const noexcept {
        return std::min(static_cast<int>(items.size()), kVisibleRows);
    }

    void Open() {
        detail::Host* host = HostOf();
        if (host == nullptr || items.empty()) return;
        detail::RegisterWindowClass(detail::kDropListClass, PopupProc, 0, nullptr, nullptr);

        // Sizes at the window's DPI: the list lies one pixel of 96 DPI below the field.
        const int dpi = Dpi();
        const RECT field = PixelBounds();
        POINT topLeft{field.left, ScaleEdge(Bounds().bottom + 1, dpi)};
        ClientToScreen(host->Window(), &topLeft);
        const int width = field.right - field.left;
        const int height = RowTop(VisibleRows()) + LineWidth(dpi);
        const RECT area = detail::WorkAreaNear(host->Window());
        int y = topLeft.y;
        // No room below the field: the list opens upward.
        if (y + height > area.bottom) y = topLeft.y - (field.bottom - field.top) - ScaleEdge(2, dpi) - height;

        hoverRow = current - 1;
        firstRow = std::clamp(current - 1, 0, static_cast<int>(items.size()) - VisibleRows());
        popup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, detail::kDropListClass,
                                L"", WS_POPUP, topLeft.x, y, width, height, host->Window(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        if (popup == nullptr) return;
        SetWindowLongPtrW(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(popup, SW_SHOWNOACTIVATE);
        // The list keeps the mouse until it closes, so a click anywhere else closes it.
        SetCapture(popup);
        Invalidate();
    }

    void Close() noexcept {
        HWND closing = popup;
        if (closing == nullptr) return;
        popup = nullptr;
        SetWindowLongPtrW(closing, GWLP_USERDATA, 0);
        if (GetCapture() == closing) ReleaseCapture();
        DestroyWindow(closing);
        hoverRow = -1;
        Invalidate();
    }

    void Pick(int row) {
        Close();
        current = row + 1;
        Invalidate();
        // Last, and through a copy: the handler may open modal boxes or end the program.
        if (std::function<void()> handler = onSelectionChanged) handler();
    }

    // The top edge of the i-th row shown, in the list's pixels: below the one-pixel (at 96 DPI)
    // border, each row kRowHeight high, every edge scaled on its own so rows neither overlap
    // nor leave gaps.
    [[nodiscard]] int RowTop(int i) const noexcept { return ScaleEdge(1 + i * kRowHeight, Dpi()); }

    [[nodiscard]] int RowAt(POINT point) const noexcept {
        RECT client;
        GetClientRect(popup, &client);
        if (!PtInRect(&client, point)) return -1;
        for (int i = 0; i < VisibleRows(); ++i) {
            if (point.y >= RowTop(i) && point.y < RowTop(i + 1)) {
                const int row = firstRow + i;
                return row < static_cast<int>(items.size()) ? row : -1;
            }
        }
        return -1;
    }

    void SetHoverRow(int row, bool keepVisible) {
        if (row == hoverRow) return;
        hoverRow = row;
        if (keepVisible && row >= 0) {
            if (row < firstRow) firstRow = row;
            if (row >= firstRow + VisibleRows()) firstRow = row - VisibleRows() + 1;
        }
        InvalidateRect(popup, nullptr, FALSE);
    }

    void Scroll(int rows) {
        const int last = static_cast<int>(items.size()) - VisibleRows();
        firstRow = std::clamp(firstRow + rows, 0, std::max(0, last));
        InvalidateRect(popup, nullptr, FALSE);
    }

    void PaintPopup() {
        detail::PaintBuffered(popup, [this](Gdiplus::Graphics& g) {
            using namespace detail;
            RECT client;
            GetClientRect(popup, &client);
            const Gdiplus::RectF box = ToRectF(client);
            const int dpi = Dpi();
            const int border = LineWidth(dpi);
            const float padding = static_cast<float>(ScaleEdge(kTextPadding, dpi));
            Gdiplus::SolidBrush face(ColorFromRef(theme::kControlFace));
            CheckStatus(g.FillRectangle(&face, box));
            const int count = static_cast<int>(items.size());
            for (int i = 0; i < VisibleRows() && firstRow + i < count; ++i) {
                const int row = firstRow + i;
                const Gdiplus::RectF line(static_cast<float>(border), static_cast<float>(RowTop(i)),
                                          box.Width - 2 * border,
                                          static_cast<float>(RowTop(i + 1) - RowTop(i)));
                if (row == hoverRow) {
                    Gdiplus::SolidBrush highlight(ColorFromRef(theme::kSelection));
                    CheckStatus(g.FillRectangle(&highlight, line));
                }
                DrawLine(g, items[row].wideText,
                         Gdiplus::RectF(line.X + padding, line.Y, line.Width - 2 * padding, line.Height),
                         ColorFromRef(theme::kText), TextAlign::kLeft, dpi);
            }
            // A thin thumb on the right edge when not every item fits.
            if (count > VisibleRows()) {
                const float inset = static_cast<float>(ScaleEdge(2, dpi));
                const float track = box.Height - 2 * inset;
                const float thumb = track * VisibleRows() / count;
                const float top = inset + track * firstRow / count;
                FillRoundRect(g,
                              Gdiplus::RectF(box.Width - ScaleEdge(5, dpi), top,
                                             static_cast<float>(ScaleEdge(3, dpi)), thumb),
                              ScaleLength(1.5f, dpi), Gdiplus::Color(255, 0xB0, 0xB8, 0xC4));
            }
            FillFrame(g, client, border, ColorFromRef(theme::kHotBorder));
        });
    }

    static LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr || self->popup != window) return DefWindowProcW(window, message, wParam, lParam);
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        switch (message) {
            case WM_MOUSEACTIVATE:
                return MA_NOACTIVATE;
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT:
                self->PaintPopup();
                return 0;
            case WM_MOUSEMOVE: {
                const int row = self->RowAt(point);
                if (row >= 0) self->SetHoverRow(row, false);
                return 0;
            }
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
                // A press outside the list (the field included) closes it without a pick.
                if (self->RowAt(point) < 0) {
                    RECT client;
                    GetClientRect(window, &client);
                    if (!PtInRect(&client, point)) self->Close();
                }
                return 0;
            case WM_LBUTTONUP: {
                // The release of the press that opened the list lands on the field: no pick.
                const int row = self->RowAt(point);
                if (row >= 0) self->Pick(row);
                return 0;
            }
            case WM_MOUSEWHEEL:
                self->Scroll(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -3 : 3);
                return 0;
            case WM_KEYDOWN:
                self->OnKeyDown(wParam);
                return 0;
            case WM_CAPTURECHANGED:
                if (reinterpret_cast<HWND>(lParam) != window) self->Close();
                return 0;
            default:
                break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

DropDownList::DropDownList() : impl_(std::make_unique<Impl>()) {}
DropDownList::~DropDownList() {
    if (impl_) impl_->Close();
}

void DropDownList::Create(HWND parent, int x, int y, int width, int height) {
    impl_->Attach(parent, RECT{x, y, x + width, y + height});
}

int DropDownList::AddItem(std::string_view text, std::intptr_t data) {
    Impl::Item item;
    item.text.assign(text);
    item.wideText = base::Cp936ToWide(text);
    item.data = data;
    impl_->items.push_back(std::move(item));
    if (impl_->popup != nullptr) InvalidateRect(impl_->popup, nullptr, FALSE);
    return static_cast<int>(impl_->items.size());
}

int DropDownList::ItemCount() const noexcept { return impl_ ? static_cast<int>(impl_->items.size()) : 0; }

std::string DropDownList::ItemText(int index) const {
    if (index < 1 || index > ItemCount()) return {};
    return impl_->items[index - 1].text;
}

int DropDownList::CurrentIndex() const noexcept { return impl_ ? impl_->current : 0; }

void DropDownList::SetCurrentIndex(int index) {
    // Like a system combo box: an index outside the items leaves none current.
    impl_->current = index >= 1 && index <= ItemCount() ? index : 0;
    impl_->Invalidate();
}

void DropDownList::OnSelectionChanged(std::function<void()> handler) {
    impl_->onSelectionChanged = std::move(handler);
}

void DropDownList::OnContextMenu(std::function<void(POINT screen)> handler) {
    impl_->onContextMenu = std::move(handler);
}

void DropDownList::Release() noexcept {
    if (!impl_) return;
    impl_->Close();
    impl_->Detach();
    impl_->onSelectionChanged = nullptr;
    impl_->onContextMenu = nullptr;
    std::vector<Impl::Item>().swap(impl_->items);
    impl_->current = 0;
}

}  // namespace ui
