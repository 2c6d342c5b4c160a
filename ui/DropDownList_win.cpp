// The drop-down list: a field showing the current item and, on a click, a popup list of the
// items. The field cannot be typed into; an item is chosen only from the list.
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "base/Utf8.h"
#include "base/UiText.h"
#include "ui/Accessible_win.h"
#include "ui/Drawing_win.h"
#include "ui/Element_win.h"
#include "ui/Host_win.h"
#include "ui/Palette_win.h"
#include "ui/Picture_win.h"
#include "ui/TextLayout.h"
#include "ui/Toolkit.h"
#include "ui/TypeToFind.h"
#include "ui/Window_win.h"

namespace ui {

namespace {
constexpr int kRowHeight = 24;
constexpr int kVisibleRows = 8;
constexpr int kTextPadding = 6;
constexpr int kArrowZone = 20;
// A row's picture, when the list shows pictures: a square after the padding, then a gap.
constexpr int kPictureSize = 16;
constexpr int kPictureGap = 4;
}  // namespace

struct DropDownList::Impl final : detail::Element, detail::AccessibleSource {
    // The UTF-16 form of an item's text is made only when the item is drawn, searched or read by
    // a screen reader: a list of many accounts shows eight of them at a time.
    struct Item {
        std::string text;
        std::intptr_t data = 0;
    };

    std::vector<Item> items;
    // Items made on demand: the first sourceCount items are sourceText's, asked for each time an
    // item is drawn, searched or read; the added ones follow them.
    int sourceCount = 0;
    std::function<std::string_view(int index)> sourceText;
    // The items' notes and marks, by index from 1.
    std::map<int, std::wstring> notes, marks;
    // Second texts the items are found by when typing, upper case, by index from 1.
    std::map<int, std::wstring> findTexts;
    TypeToFind typing;
    int current = 0;  // 1-based, 0: none
    std::function<void()> onSelectionChanged;
    std::function<void(POINT)> onContextMenu;
    detail::ItemPictures pictures;
    std::wstring accessibleName;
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
        FillRoundRect(g, box, radius, ThemeColor(ui::Role::kFieldFace));
        StrokeRoundRect(g, box, radius,
                        ThemeColor(open || state.hot ? ui::Role::kFieldHotBorder : ui::Role::kFieldBorder),
                        LineWidth(dpi));
        const float padding = static_cast<float>(ScaleEdge(kTextPadding, dpi));
        const float arrowZone = static_cast<float>(ScaleEdge(kArrowZone, dpi));
        if (current >= 1 && current <= Count()) {
            DrawItem(g, current - 1,
                     Gdiplus::RectF(box.X + padding, box.Y, box.Width - padding - arrowZone, box.Height), dpi,
                     false);
        }
        // The chevron that says "this opens".
        const float cx = box.X + box.Width - arrowZone / 2.0f;
        const float cy = box.Y + box.Height / 2.0f;
        const float w = ScaleLength(4, dpi);
        const float h = ScaleLength(2, dpi);
        Gdiplus::Pen pen(ThemeColor(ui::Role::kChevron), ScaleLength(1.3f, dpi));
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

    // Keys as a system combo box takes them. Closed: the arrows, Page Up, Page Down, Home and End
    // make another item current; Alt+Down, Alt+Up and F4 open the list. Open: the same keys move
    // the highlight, Enter (and Alt+Up, Alt+Down, F4) picks it, Escape closes without a pick.
    bool OnKeyDown(WPARAM key) override {
        const int count = Count();
        const bool alt = GetKeyState(VK_MENU) < 0;
        const bool toggles = key == VK_F4 ? !alt : alt && (key == VK_UP || key == VK_DOWN);
        if (popup == nullptr) {
            if (toggles) {
                Open();
                return true;
            }
            if (alt) return false;
            const int row = MovedRow(key, current - 1);
            if (row == kNotMoved) return false;
            typing.Reset();
            SelectByKey(row);
            return true;
        }
        if (toggles || key == VK_RETURN) {
            if (hoverRow >= 0 && hoverRow < count) {
                Pick(hoverRow);
            } else {
                Close();
            }
            return true;
        }
        if (key == VK_ESCAPE) {
            Close();
            return true;
        }
        if (key == VK_TAB) {
            // The list closes and keeps what is highlighted; the focus moves on.
            const int row = hoverRow;
            if (row >= 0 && row < count && row != current - 1) {
                Pick(row);
            } else {
                Close();
            }
            return false;
        }
        const int row = alt ? kNotMoved : MovedRow(key, hoverRow);
        if (row != kNotMoved) {
            typing.Reset();
            SetHoverRow(row, true);
        }
        return true;  // the list is open: no other key reaches the page
    }

    // Typing finds an item by the start of its text (ui/TypeToFind.h) and makes it current, or
    // highlights it in the open list. The time is the key's, as it was typed.
    bool OnChar(wchar_t character) override {
        if (character <= L' ' || (character >= 0xD800 && character <= 0xDFFF) || Count() == 0) return false;
        character = FoldFullWidth(character);
        CharUpperBuffW(&character, 1);
        const int from = popup != nullptr ? hoverRow : current - 1;
        const int row = typing.Type(character, static_cast<std::uint32_t>(GetMessageTime()), Count(), from,
                                    [this](int at, std::wstring_view text) { return RowFoundBy(at, text); });
        if (row < 0) return true;
        if (popup != nullptr) {
            SetHoverRow(row, true);
        } else {
            SelectByKey(row);
        }
        return true;
    }

    static constexpr int kNotMoved = -2;

    [[nodiscard]] int Count() const noexcept { return sourceCount + static_cast<int>(items.size()); }
    // The text of a row (0-based).
    [[nodiscard]] std::string_view TextOf(int row) const {
        return row < sourceCount ? sourceText(row + 1) : std::string_view(items[row - sourceCount].text);
    }
    [[nodiscard]] std::wstring WideText(int row) const { return base::Utf8ToWide(TextOf(row)); }

    // The row a navigation key leads to from a row (-1: none yet); kNotMoved for other keys.
    [[nodiscard]] int MovedRow(WPARAM key, int from) const noexcept {
        const int count = Count();
        if (count == 0) return kNotMoved;
        const int page = std::max(1, VisibleRows() - 1);
        int row;
        switch (key) {
            case VK_UP:
            case VK_LEFT:
                row = from - 1;
                break;
            case VK_DOWN:
            case VK_RIGHT:
                row = from + 1;
                break;
            case VK_PRIOR:
                row = from - page;
                break;
            case VK_NEXT:
                row = from + page;
                break;
            case VK_HOME:
                row = 0;
                break;
            case VK_END:
                row = count - 1;
                break;
            default:
                return kNotMoved;
        }
        // With nothing current yet, any of these keys starts at the first item.
        if (from < 0) row = key == VK_END ? count - 1 : 0;
        return std::clamp(row, 0, count - 1);
    }

    // Whether a row's text starts with text (full-width forms folded, then upper case, as
    // CharUpperBuffW makes it), character by character folded the same way. A list of many
    // accounts is searched through on one key: an ASCII character (as nearly every account name is
    // made of) is compared as it is, and only a longer UTF-8 one is converted, a whole character
    // at a time (its one or two UTF-16 units fit the string's own room: nothing is allocated).
    [[nodiscard]] bool RowStartsWith(int row, std::wstring_view text) const {
        const std::string_view item = TextOf(row);
        std::size_t at = 0;
        std::size_t wanted = 0;
        while (wanted < text.size()) {
            if (at >= item.size()) return false;
            const auto byte = static_cast<unsigned char>(item[at]);
            if (byte < 0x80) {
                wchar_t have = byte;
                if (have >= L'a' && have <= L'z') have = static_cast<wchar_t>(have - L'a' + L'A');
                if (have != text[wanted++]) return false;
                ++at;
                continue;
            }
            const std::size_t length = base::Utf8CharLengthAt(item, at);
            std::wstring have = base::Utf8ToWide(item.substr(at, length));
            if (have.size() == 1) {
                have[0] = FoldFullWidth(have[0]);
                CharUpperBuffW(have.data(), 1);
            }
            // A text that ends inside a surrogate pair (its first half typed so far) is no start.
            for (const wchar_t unit : have)
                if (wanted == text.size() || unit != text[wanted++]) return false;
            at += length;
        }
        return true;
    }

    [[nodiscard]] static std::wstring_view Find(const std::map<int, std::wstring>& texts, int row) {
        const auto found = texts.find(row + 1);
        return found != texts.end() ? std::wstring_view(found->second) : std::wstring_view();
    }
    // What a screen reader and the tooltip are told: the note, then the mark.
    [[nodiscard]] std::wstring WholeNote(int row) const {
        const std::wstring_view note = Find(notes, row);
        const std::wstring_view mark = Find(marks, row);
        std::wstring whole(note);
        if (!note.empty() && !mark.empty()) whole += L" \u00B7 ";
        return whole += mark;
    }

    // Whether a row's text, or its second text, starts with text (upper case).
    [[nodiscard]] bool RowFoundBy(int row, std::wstring_view text) const {
        if (RowStartsWith(row, text)) return true;
        if (findTexts.empty()) return false;
        const auto found = findTexts.find(row + 1);
        return found != findTexts.end() && std::wstring_view(found->second).substr(0, text.size()) == text;
    }

    // A row's name in box, its mark whole at the box's right end and its note between them, as
    // ui/TextLayout.h places them: the name is never given up for the note. A highlighted row of
    // the open list takes the selection's text colours.
    void DrawItem(Gdiplus::Graphics& g, int row, const Gdiplus::RectF& box, int dpi, bool highlighted) const {
        using namespace detail;
        const std::wstring name = WideText(row);
        const std::wstring_view note = Find(notes, row);
        const std::wstring_view mark = Find(marks, row);
        const auto width = [dpi](std::wstring_view text) {
            return text.empty() ? 0.0f : MeasureText(text, 0, dpi).Width;
        };
        const ItemLine line =
            LayOutItemLine(Span{box.X, box.X + box.Width}, width(name), width(note), width(mark), dpi);
        const auto draw = [&](std::wstring_view text, Span span, ui::Role role) {
            if (text.empty() || span.Empty()) return;
            DrawLine(g, FitWithEllipsis(text, span.Width(), dpi),
                     Gdiplus::RectF(span.left, box.Y, span.Width(), box.Height), ThemeColor(role),
                     TextAlign::kLeft, dpi);
        };
        draw(name, line.name, highlighted ? ui::Role::kSelectionText : ui::Role::kFieldText);
        const ui::Role grey = highlighted ? ui::Role::kSelectionNote : ui::Role::kNote;
        draw(note, line.note, grey);
        draw(mark, line.mark, grey);
    }

    // The field's tooltip: the current item's name, note and mark whole, made when asked for.
    mutable std::wstring tooltip;
    [[nodiscard]] std::wstring_view TooltipText() const noexcept override {
        tooltip.clear();
        if (popup != nullptr || current < 1 || current > Count()) return tooltip;
        tooltip = WideText(current - 1);
        const std::wstring whole = WholeNote(current - 1);
        if (!whole.empty()) (tooltip += L"  ") += whole;
        return tooltip;
    }

    // A key made another item current: the same event as a pick, once per change.
    void SelectByKey(int row) {
        if (row < 0 || row >= Count() || row == current - 1) return;
        current = row + 1;
        Invalidate();
        NotifyChanged(EVENT_OBJECT_VALUECHANGE);
        // Last, and through a copy: the handler may open modal boxes or end the program.
        if (std::function<void()> handler = onSelectionChanged) handler();
    }

    bool OnWheel(int delta) override {
        if (popup == nullptr) return false;
        Scroll(delta > 0 ? -3 : 3);
        return true;
    }

    void OnCancelMode() override {
        typing.Reset();
        Close();
    }

    [[nodiscard]] bool HasContextMenu() const noexcept override { return static_cast<bool>(onContextMenu); }

    void OnContextMenu(POINT screen) override {
        // An open list would sit over the menu and keep the mouse: it closes without a pick.
        Close();
        if (std::function<void(POINT)> handler = onContextMenu) handler(screen);
    }

    // ---- what a screen reader learns about the field ----

    [[nodiscard]] bool IsTabStop() const noexcept override { return true; }
    [[nodiscard]] long Role() const noexcept override { return ROLE_SYSTEM_COMBOBOX; }
    void Describe(detail::Description& description) const override {
        description.name = accessibleName;
        if (current >= 1 && current <= Count()) {
            description.value = WideText(current - 1);
            description.description = WholeNote(current - 1);
        }
        description.state = popup != nullptr ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
        description.defaultAction =
            base::SayWide(popup != nullptr ? base::UiText::kCloseAction : base::UiText::kOpenAction);
    }
    bool DoDefaultAction() override {
        if (popup != nullptr) {
            Close();
        } else {
            Open();
        }
        return true;
    }
    [[nodiscard]] HWND OwnedPopup() const noexcept override { return popup; }

    // ---- what a screen reader learns about the open list (its window's client area) ----

    static AccessibleSource* FromPopup(HWND window) noexcept {
        auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        return self != nullptr && self->popup == window ? self : nullptr;
    }
    [[nodiscard]] long AccessibleRole() const override { return ROLE_SYSTEM_LIST; }
    [[nodiscard]] std::wstring AccessibleName() const override { return accessibleName; }
    [[nodiscard]] int AccessibleChildCount() const override { return Count(); }
    bool DescribeChild(int child, detail::Description& description, RECT& screen) const override {
        const int row = child - 1;
        if (row < 0 || row >= Count() || popup == nullptr) return false;
        description.role = ROLE_SYSTEM_LISTITEM;
        description.name = WideText(row);
        description.description = WholeNote(row);
        description.defaultAction = base::SayWide(base::UiText::kClickAction);
        description.state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        if (row == hoverRow) description.state |= STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED;
        if (row < firstRow || row >= firstRow + VisibleRows()) description.state |= STATE_SYSTEM_OFFSCREEN;
        screen = RowRect(row);
        MapWindowPoints(popup, nullptr, reinterpret_cast<POINT*>(&screen), 2);
        return true;
    }
    [[nodiscard]] int ChildAt(POINT screen) const override {
        POINT point = screen;
        ScreenToClient(popup, &point);
        RECT client;
        GetClientRect(popup, &client);
        if (!PtInRect(&client, point)) return -1;
        return RowAt(point) + 1;
    }
    // The list never takes the keyboard focus from its page; the highlighted row stands for it.
    [[nodiscard]] int FocusedChild() const override { return hoverRow + 1; }
    [[nodiscard]] int SelectedChild() const override { return hoverRow + 1; }
    bool RequestDefaultAction(int child) override {
        if (child < 1 || child > Count()) return false;
        // The page's window disabled (a box open, a switch under way): no action.
        const HWND owner = popup != nullptr ? GetWindow(popup, GW_OWNER) : nullptr;
        if (owner != nullptr && !IsWindowEnabled(owner)) return false;
        return PostMessageW(popup, detail::kDefaultActionMessage, static_cast<WPARAM>(child), 0) != FALSE;
    }
    bool SelectChild(int child, long flags) override {
        if (child < 1 || child > Count()) return false;
        if ((flags & (SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS)) == 0) return false;
        SetHoverRow(child - 1, true);
        return true;
    }

    // ---- the popup list ----

    [[nodiscard]] int VisibleRows() const noexcept { return std::min(Count(), kVisibleRows); }

    void Open() {
        detail::Host* host = HostOf();
        if (host == nullptr || Count() == 0) return;
        host->SetFocus(this);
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
        firstRow = std::clamp(current - 1, 0, Count() - VisibleRows());
        popup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, detail::kDropListClass,
                                L"", WS_POPUP, topLeft.x, y, width, height, host->Window(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        if (popup == nullptr) return;
        detail::WithoutInputMethod(popup);
        SetWindowLongPtrW(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(popup, SW_SHOWNOACTIVATE);
        // The list keeps the mouse until it closes, so a click anywhere else closes it.
        SetCapture(popup);
        Invalidate();
        NotifyChanged(EVENT_OBJECT_STATECHANGE);
        NotifyHighlight();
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
        NotifyChanged(EVENT_OBJECT_STATECHANGE);
        // The focus is back on the field for a screen reader.
        detail::Host* host = HostOf();
        if (host != nullptr && host->Focused() == this && GetFocus() == host->Window()) {
            NotifyChanged(EVENT_OBJECT_FOCUS);
        }
    }

    void Pick(int row) {
        Close();
        const bool changed = current != row + 1;
        current = row + 1;
        Invalidate();
        if (changed) NotifyChanged(EVENT_OBJECT_VALUECHANGE);
        // Last, and through a copy: the handler may open modal boxes or end the program.
        if (std::function<void()> handler = onSelectionChanged) handler();
    }

    // The top edge of the i-th row shown, in the list's pixels: below the one-pixel (at 96 DPI)
    // border, each row kRowHeight high, every edge scaled on its own so rows neither overlap
    // nor leave gaps.
    [[nodiscard]] int RowTop(int i) const noexcept { return ScaleEdge(1 + i * kRowHeight, Dpi()); }

    // A row's rectangle in the popup's client area.
    [[nodiscard]] RECT RowRect(int row) const noexcept {
        RECT client{};
        GetClientRect(popup, &client);
        const int border = LineWidth(Dpi());
        return RECT{border, RowTop(row - firstRow), client.right - border, RowTop(row - firstRow + 1)};
    }

    // The highlighted row is the list's focus and selection for a screen reader.
    void NotifyHighlight() const noexcept {
        if (popup == nullptr || hoverRow < 0) return;
        detail::NotifyClientEvent(EVENT_OBJECT_FOCUS, popup, hoverRow + 1);
        detail::NotifyClientEvent(EVENT_OBJECT_SELECTION, popup, hoverRow + 1);
    }

    [[nodiscard]] int RowAt(POINT point) const noexcept {
        RECT client;
        GetClientRect(popup, &client);
        if (!PtInRect(&client, point)) return -1;
        for (int i = 0; i < VisibleRows(); ++i) {
            if (point.y >= RowTop(i) && point.y < RowTop(i + 1)) {
                const int row = firstRow + i;
                return row < Count() ? row : -1;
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
        NotifyHighlight();
    }

    void Scroll(int rows) {
        const int last = Count() - VisibleRows();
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
            Gdiplus::SolidBrush face(ThemeColor(ui::Role::kFieldFace));
            CheckStatus(g.FillRectangle(&face, box));
            const int count = Count();
            // With pictures every text starts after the picture's place, also in rows without one.
            const bool withPictures = pictures.RoomMade(count);
            const float textLeft =
                withPictures ? static_cast<float>(ScaleEdge(kTextPadding + kPictureSize + kPictureGap, dpi))
                             : padding;
            for (int i = 0; i < VisibleRows() && firstRow + i < count; ++i) {
                const int row = firstRow + i;
                const Gdiplus::RectF line(static_cast<float>(border), static_cast<float>(RowTop(i)),
                                          box.Width - 2 * border,
                                          static_cast<float>(RowTop(i + 1) - RowTop(i)));
                if (row == hoverRow) {
                    Gdiplus::SolidBrush highlight(ThemeColor(ui::Role::kSelection));
                    CheckStatus(g.FillRectangle(&highlight, line));
                }
                if (withPictures) PaintRowPicture(g, row, i);
                DrawItem(
                    g, row,
                    Gdiplus::RectF(line.X + textLeft, line.Y, line.Width - textLeft - padding, line.Height),
                    dpi, row == hoverRow);
            }
            if (withPictures) pictures.Trim(firstRow + 1, firstRow + VisibleRows());
            // A thin thumb on the right edge when not every item fits.
            if (count > VisibleRows()) {
                const float inset = static_cast<float>(ScaleEdge(2, dpi));
                const float track = box.Height - 2 * inset;
                const float thumb = track * VisibleRows() / count;
                const float top = inset + track * firstRow / count;
                FillRoundRect(g,
                              Gdiplus::RectF(box.Width - ScaleEdge(5, dpi), top,
                                             static_cast<float>(ScaleEdge(3, dpi)), thumb),
                              ScaleLength(1.5f, dpi), ThemeColor(ui::Role::kScrollThumb));
            }
            FillFrame(g, client, border, ThemeColor(ui::Role::kFieldHotBorder));
        });
    }

    // The row's picture in its square: after the padding, centred in the row's height, each edge
    // scaled on its own like the rows'.
    void PaintRowPicture(Gdiplus::Graphics& g, int row, int shown) {
        const int dpi = Dpi();
        const int border = LineWidth(dpi);
        const int middle = 1 + shown * kRowHeight + (kRowHeight - kPictureSize) / 2;
        const RECT box{border + ScaleEdge(kTextPadding, dpi), ScaleEdge(middle, dpi),
                       border + ScaleEdge(kTextPadding + kPictureSize, dpi),
                       ScaleEdge(middle + kPictureSize, dpi)};
        const int side = std::min(box.right - box.left, box.bottom - box.top);
        if (Gdiplus::Bitmap* picture = pictures.PictureOf(row + 1, side))
            detail::DrawPicture(g, *picture, box);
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
            case WM_SETTINGCHANGE:
            case WM_SYSCOLORCHANGE:
                if (detail::FollowThemeChange(message, wParam, lParam))
                    InvalidateRect(window, nullptr, FALSE);
                break;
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
            case WM_GETOBJECT:
                if (const LRESULT answer = detail::AnswerGetObject(window, wParam, lParam, &Impl::FromPopup))
                    return answer;
                break;
            case detail::kDefaultActionMessage: {
                const int row = static_cast<int>(wParam) - 1;
                if (row >= 0 && row < self->Count()) self->Pick(row);
                return 0;
            }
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
    item.data = data;
    impl_->items.push_back(std::move(item));
    if (impl_->popup != nullptr) InvalidateRect(impl_->popup, nullptr, FALSE);
    return impl_->Count();
}

void DropDownList::SetItems(int count, std::function<std::string_view(int index)> text) {
    impl_->Close();
    std::vector<Impl::Item>().swap(impl_->items);
    impl_->notes.clear();
    impl_->marks.clear();
    impl_->findTexts.clear();
    impl_->typing.Reset();
    impl_->sourceCount = text ? std::max(count, 0) : 0;
    impl_->sourceText = std::move(text);
    const bool hadCurrent = impl_->current != 0;
    impl_->current = 0;
    impl_->Invalidate();
    if (hadCurrent) impl_->NotifyChanged(EVENT_OBJECT_VALUECHANGE);
}

int DropDownList::ItemCount() const noexcept { return impl_ ? impl_->Count() : 0; }

std::string DropDownList::ItemText(int index) const {
    if (index < 1 || index > ItemCount()) return {};
    return std::string(impl_->TextOf(index - 1));
}

int DropDownList::CurrentIndex() const noexcept { return impl_ ? impl_->current : 0; }

void DropDownList::SetCurrentIndex(int index) {
    // Like a system combo box: an index outside the items leaves none current.
    const int before = impl_->current;
    impl_->current = index >= 1 && index <= ItemCount() ? index : 0;
    impl_->Invalidate();
    if (impl_->current != before) impl_->NotifyChanged(EVENT_OBJECT_VALUECHANGE);
}

void DropDownList::SetItemFindText(int index, std::string_view text) {
    if (index < 1 || index > ItemCount()) return;
    std::wstring wide = base::Utf8ToWide(text);
    if (wide.empty()) {
        impl_->findTexts.erase(index);
        return;
    }
    // Folded as item texts are: a full-width letter of a note is found by its ASCII letter.
    for (wchar_t& character : wide) character = FoldFullWidth(character);
    CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    impl_->findTexts[index] = std::move(wide);
}

void DropDownList::SetItemNote(int index, std::string_view note, std::string_view mark) {
    if (index < 1 || index > ItemCount()) return;
    // Each text kept where it is not empty; nothing told when neither changed.
    bool changed = false;
    const auto keep = [index, &changed](std::map<int, std::wstring>& texts, std::string_view text) {
        std::wstring wide = base::Utf8ToWide(text);
        const auto found = texts.find(index);
        if (found != texts.end() ? found->second == wide : wide.empty()) return;
        changed = true;
        if (wide.empty()) {
            texts.erase(found);
        } else {
            texts[index] = std::move(wide);
        }
    };
    keep(impl_->notes, note);
    keep(impl_->marks, mark);
    if (!changed) return;
    if (impl_->current == index) {
        impl_->Invalidate();
        impl_->NotifyChanged(EVENT_OBJECT_DESCRIPTIONCHANGE);
    }
    if (impl_->popup != nullptr) {
        InvalidateRect(impl_->popup, nullptr, FALSE);
        detail::NotifyClientEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, impl_->popup, index);
    }
}

void DropDownList::SetAccessibleName(std::string_view name) {
    impl_->accessibleName = base::Utf8ToWide(name);
}

void DropDownList::OnSelectionChanged(std::function<void()> handler) {
    impl_->onSelectionChanged = std::move(handler);
}

void DropDownList::OnContextMenu(std::function<void(POINT screen)> handler) {
    impl_->onContextMenu = std::move(handler);
}

void DropDownList::SetItemPictures(std::function<std::wstring(int index)> pictureFileOf) {
    impl_->pictures.SetSource(std::move(pictureFileOf));
    if (impl_->popup != nullptr) InvalidateRect(impl_->popup, nullptr, FALSE);
}

void DropDownList::Release() noexcept {
    if (!impl_) return;
    impl_->Close();
    impl_->Detach();
    impl_->pictures.Release();
    impl_->onSelectionChanged = nullptr;
    impl_->onContextMenu = nullptr;
    std::vector<Impl::Item>().swap(impl_->items);
    std::map<int, std::wstring>().swap(impl_->notes);
    std::map<int, std::wstring>().swap(impl_->marks);
    std::wstring().swap(impl_->tooltip);
    std::map<int, std::wstring>().swap(impl_->findTexts);
    impl_->typing.Reset();
    impl_->sourceCount = 0;
    impl_->sourceText = nullptr;
    impl_->current = 0;
    std::wstring().swap(impl_->accessibleName);
}

}  // namespace ui
