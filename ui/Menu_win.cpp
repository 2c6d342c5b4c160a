// Popup menus in the palette. The system draws its menus light whatever the apps' setting, so in
// the dark palette every item is drawn here (owner-drawn) for the time the menu is shown: its
// data starts with MSAAMENUINFO, so screen readers still read each item's text, and WM_MENUCHAR
// is answered from the "&" in the text, so the access keys still work.
#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/Handles.h"
#include "ui/AccessKey.h"
#include "ui/Dpi_win.h"
#include "ui/Palette_win.h"
#include "ui/Toolkit.h"

namespace ui {

namespace {

struct ItemData {
    MSAAMENUINFO msaa;  // first: what a screen reader reads an owner-drawn item by
    std::wstring text;  // as given: "&" marks the access key
    bool submenu = false;
};

// The menu being shown: its items' data, fonts and brush, and the owner's own procedure.
struct ShownMenu {
    HWND owner = nullptr;
    WNDPROC ownerProcedure = nullptr;
    int dpi = kBaseDpi;
    std::unique_ptr<ItemData[]> items;  // one per item, submenus' too: never moved while shown
    int used = 0;
    base::UniqueFont font;
    base::UniqueBrush face;
};
ShownMenu* shown = nullptr;

int CountItems(HMENU menu) {
    int count = GetMenuItemCount(menu);
    for (int i = count - 1; i >= 0; --i)
        if (HMENU submenu = GetSubMenu(menu, i)) count += CountItems(submenu);
    return count > 0 ? count : 0;
}

void MakeOwnerDrawn(HMENU menu, ShownMenu& menuShown) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[260] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = 259;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        // Separators stay the system's: a grey rule reads on either palette.
        if ((info.fType & MFT_SEPARATOR) != 0) continue;
        ItemData* data = &menuShown.items[menuShown.used++];
        data->text = text;
        data->submenu = info.hSubMenu != nullptr;
        data->msaa = MSAAMENUINFO{MSAA_MENU_SIG, static_cast<DWORD>(data->text.size()), data->text.data()};
        MENUITEMINFOW owned{};
        owned.cbSize = sizeof owned;
        owned.fMask = MIIM_FTYPE | MIIM_DATA;
        owned.fType = info.fType | MFT_OWNERDRAW;
        owned.dwItemData = reinterpret_cast<ULONG_PTR>(data);
        SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &owned);
        if (info.hSubMenu != nullptr) MakeOwnerDrawn(info.hSubMenu, menuShown);
    }
}

// Spaces of an item at 96 DPI: the check's column before the text, the arrow's after it.
constexpr int kCheckColumn = 28;
constexpr int kArrowColumn = 24;
constexpr int kItemHeight = 24;

void Measure(const ShownMenu& menuShown, MEASUREITEMSTRUCT& measure) {
    const auto* data = reinterpret_cast<const ItemData*>(measure.itemData);
    const base::WindowDc dc(menuShown.owner);
    const base::SelectedObject font(dc.Get(), menuShown.font.Get());
    RECT box{};
    DrawTextW(dc.Get(), data->text.c_str(), static_cast<int>(data->text.size()), &box,
              DT_SINGLELINE | DT_CALCRECT);
    measure.itemWidth = static_cast<UINT>(box.right + ScaleEdge(kCheckColumn + kArrowColumn, menuShown.dpi));
    measure.itemHeight =
        static_cast<UINT>(std::max<int>(box.bottom + ScaleEdge(8, menuShown.dpi), ScaleEdge(kItemHeight, menuShown.dpi)));
}

void Line(HDC dc, const POINT* points, int count, COLORREF color) {
    const base::SelectedObject pen(dc, GetStockObject(DC_PEN));
    SetDCPenColor(dc, color);
    Polyline(dc, points, count);
}

void Draw(const ShownMenu& menuShown, const DRAWITEMSTRUCT& draw) {
    const auto* data = reinterpret_cast<const ItemData*>(draw.itemData);
    const HDC dc = draw.hDC;
    const int dpi = menuShown.dpi;
    const RECT item = draw.rcItem;
    const bool greyed = (draw.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool selected = (draw.itemState & ODS_SELECTED) != 0 && !greyed;
    const COLORREF face = detail::ThemeRef(selected ? Role::kSelection : Role::kFieldFace);
    const base::UniqueBrush brush(CreateSolidBrush(face));
    FillRect(dc, &item, brush.Get());
    const COLORREF ink = greyed      ? detail::ThemeRef(Role::kScrollThumb)
                         : selected ? detail::ThemeRef(Role::kSelectionText)
                                    : detail::ThemeRef(Role::kFieldText);
    const int middle = (item.top + item.bottom) / 2;
    if ((draw.itemState & ODS_CHECKED) != 0) {
        const int x = item.left + ScaleEdge(kCheckColumn / 2, dpi);
        // A check mark for checked and radio items alike.
        const int s = ScaleEdge(4, dpi);
        const POINT check[] = {{x - s, middle}, {x - s / 3, middle + s * 2 / 3}, {x + s, middle - s * 2 / 3}};
        Line(dc, check, 3, ink);
    }
    RECT text = item;
    text.left += ScaleEdge(kCheckColumn, dpi);
    text.right -= ScaleEdge(kArrowColumn, dpi);
    const base::SelectedObject font(dc, menuShown.font.Get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    DrawTextW(dc, data->text.c_str(), static_cast<int>(data->text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | ((draw.itemState & ODS_NOACCEL) != 0 ? DT_HIDEPREFIX : 0));
    if (data->submenu) {
        const int x = item.right - ScaleEdge(kArrowColumn / 2, dpi);
        const int s = ScaleEdge(4, dpi);
        const POINT arrow[] = {{x - s / 2, middle - s}, {x + s / 2, middle}, {x - s / 2, middle + s + 1}};
        Line(dc, arrow, 3, ink);
        // The system would draw its own (black) arrow over it: the item is done.
        ExcludeClipRect(dc, item.left, item.top, item.right, item.bottom);
    }
}

// The item whose access key was typed, as the system finds it in a menu of its own drawing.
LRESULT MenuChar(wchar_t typed, HMENU menu) {
    CharUpperBuffW(&typed, 1);
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA | MIIM_STATE | MIIM_FTYPE;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        if ((info.fType & MFT_OWNERDRAW) == 0 || info.dwItemData == 0 || (info.fState & MFS_DISABLED) != 0)
            continue;
        const auto* data = reinterpret_cast<const ItemData*>(info.dwItemData);
        if (AccessKeyOf(data->text) == static_cast<unsigned>(typed))
            return MAKELRESULT(i, MNC_EXECUTE);
    }
    return MAKELRESULT(0, MNC_IGNORE);
}

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WNDPROC ownerProcedure = nullptr;  // kept past the menu: a message may arrive while it is put back

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (shown == nullptr) return CallWindowProcW(ownerProcedure, window, message, wParam, lParam);
    ShownMenu& menuShown = *shown;
    switch (message) {
        case WM_MEASUREITEM: {
            auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (measure->CtlType != ODT_MENU || measure->itemData == 0) break;
            Measure(menuShown, *measure);
            return TRUE;
        }
        case WM_DRAWITEM: {
            const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (draw->CtlType != ODT_MENU || draw->itemData == 0) break;
            Draw(menuShown, *draw);
            return TRUE;
        }
        case WM_MENUCHAR:
            return MenuChar(static_cast<wchar_t>(LOWORD(wParam)), reinterpret_cast<HMENU>(lParam));
        default:
            break;
    }
    return CallWindowProcW(ownerProcedure, window, message, wParam, lParam);
}

}  // namespace

UINT TrackMenu(HMENU menu, UINT flags, POINT screen, HWND owner) {
    if (detail::CurrentTheme() != Theme::kDark || shown != nullptr || owner == nullptr)
        return static_cast<UINT>(TrackPopupMenu(menu, flags, screen.x, screen.y, 0, owner, nullptr));
    ShownMenu menuShown;
    menuShown.owner = owner;
    menuShown.dpi = detail::MonitorDpi(owner);
    LOGFONTW font{};
    if (SystemMessageFont(menuShown.dpi, font)) menuShown.font.Reset(CreateFontIndirectW(&font));
    menuShown.face.Reset(CreateSolidBrush(detail::ThemeRef(Role::kFieldFace)));
    // The owner's messages come here first while the menu is shown.
    menuShown.ownerProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OwnerProcedure)));
    ownerProcedure = menuShown.ownerProcedure;
    if (ownerProcedure == nullptr)
        return static_cast<UINT>(TrackPopupMenu(menu, flags, screen.x, screen.y, 0, owner, nullptr));
    menuShown.items = std::make_unique<ItemData[]>(static_cast<std::size_t>(CountItems(menu)));
    MakeOwnerDrawn(menu, menuShown);
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_BACKGROUND | MIM_APPLYTOSUBMENUS;
    info.hbrBack = menuShown.face.Get();
    SetMenuInfo(menu, &info);
    shown = &menuShown;
    const UINT command = static_cast<UINT>(TrackPopupMenu(menu, flags, screen.x, screen.y, 0, owner, nullptr));
    shown = nullptr;
    SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(menuShown.ownerProcedure));
    return command;
}

}  // namespace ui
