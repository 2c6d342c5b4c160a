// The field's context menu: a right-click goes to the element under the pointer, Shift+F10 and
// the menu key to the element that has the keyboard; everything else keeps the default handling.
#include <vector>

#include "UiTestSupport.h"

namespace {

// Builds a host page with one drop-down list at client (30,40)-(210,60) and one button at
// (28,130)-(108,170), and records each context-menu request the list raises.
struct Field {
    uitest::TestPage host;
    ui::DropDownList list;
    ui::Button button;
    std::vector<POINT> requests;  // the screen point of each request
    // Set inside the handler, so it shows whether a drop list window still existed at the moment
    // the request arrived, not afterwards.
    bool listOpenAtRequest = false;

    Field() {
        // The field first, as in the main window: it has the focus at start.
        list.Create(host.page.ParentHandle(), 30, 40, 180, 20);
        button.Create(host.page.ParentHandle(), 28, 130, 80, 40, "启动");
        list.AddItem("alice", 0);
        list.AddItem("bob", 0);
        // Records the screen point of the request, and whether a drop list window exists at that
        // moment.
        list.OnContextMenu([this](POINT screen) {
            requests.push_back(screen);
            listOpenAtRequest = FindWindowW(ui::detail::kDropListClass, nullptr) != nullptr;
        });
    }

    // WM_CONTEXTMENU carries screen coordinates, so client points are converted before sending and
    // before comparing.
    [[nodiscard]] POINT Screen(int x, int y) const {
        POINT point{x, y};
        ClientToScreen(host.window, &point);
        return point;
    }
    // lParam -1 is the Win32 marker for a keyboard-invoked menu; any other value packs the screen
    // point.
    LRESULT ContextMenu(LPARAM lParam) {
        return SendMessageW(host.window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(host.window), lParam);
    }
    LRESULT RightClickAt(int x, int y) {
        const POINT point = Screen(x, y);
        return ContextMenu(MAKELPARAM(point.x, point.y));
    }
};

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

TEST(ContextMenu, RightClickGoesToTheElementUnderThePointer) {
    struct Case {
        const char* name;
        int x, y;
        bool raised;
    };
    // The field spans x 30..209 and y 40..59, so y=60 is the first row outside it, because the
    // bottom edge is exclusive.
    const Case cases[] = {
        {"on the field", 100, 50, true},
        {"on its chevron", 200, 45, true},
        {"on a button without a menu", 60, 150, false},
        {"on the empty page", 240, 110, false},
        {"just below the field", 100, 60, false},
    };
    for (const Case& c : cases) {
        Field field;
        field.RightClickAt(c.x, c.y);
        // ASSERT rather than EXPECT, so requests[0] is never read when nothing was raised.
        ASSERT_EQ(field.requests.size(), c.raised ? 1u : 0u) << c.name;
        if (c.raised) {
            EXPECT_TRUE(SamePoint(field.requests[0], field.Screen(c.x, c.y))) << c.name;
        }
    }
}

TEST(ContextMenu, KeyboardRequestOpensItBelowTheField) {
    struct Case {
        const char* name;
        void (*ask)(Field&);
    };
    const Case cases[] = {
        {"WM_CONTEXTMENU from the keyboard", [](Field& f) { f.ContextMenu(-1); }},
        {"menu key, released as well",
         [](Field& f) {
             SendMessageW(f.host.window, WM_KEYDOWN, VK_APPS, 1);
             // Bits 30 and 31 mark a release: the key was down before and is now going up.
             SendMessageW(f.host.window, WM_KEYUP, VK_APPS, 1 | (1u << 30) | (1u << 31));
         }},
        {"Shift+F10",
         [](Field& f) {
             BYTE keys[256];
             GetKeyboardState(keys);
             const BYTE shift = keys[VK_SHIFT];
             // 0x80 marks Shift as held; it is restored right after the key-down so later cases
             // see the real state.
             keys[VK_SHIFT] = 0x80;
             SetKeyboardState(keys);
             SendMessageW(f.host.window, WM_SYSKEYDOWN, VK_F10, 1);
             keys[VK_SHIFT] = shift;
             SetKeyboardState(keys);
             // Ends the default handling's F10 state, so no later F10 release opens menu mode.
             SendMessageW(f.host.window, WM_KEYUP, VK_SHIFT, 1 | (1u << 30) | (1u << 31));
         }},
    };
    for (const Case& c : cases) {
        Field field;
        c.ask(field);
        ASSERT_EQ(field.requests.size(), 1u) << c.name;
        // A keyboard request anchors at the field's bottom-left: x 30, and y 40+20=60.
        EXPECT_TRUE(SamePoint(field.requests[0], field.Screen(30, 60))) << c.name;
    }
}

TEST(ContextMenu, KeyboardRequestWithTheFocusElsewhereOpensNothing) {
    Field field;
    SendMessageW(field.host.window, WM_KEYDOWN, VK_TAB, 1);  // the focus moves on to the button
    field.ContextMenu(-1);
    EXPECT_TRUE(field.requests.empty());
}

TEST(ContextMenu, OpenListClosesBeforeTheMenuWithoutAPick) {
    Field field;
    // Starting at index 1 means an accidental pick would show as a changed index as well as a
    // counted pick.
    field.list.SetCurrentIndex(1);
    int picks = 0;
    field.list.OnSelectionChanged([&picks] { ++picks; });
    // The left click opens the list; the ASSERT confirms it is open before the right-click.
    uitest::Click(field.host.window, 100, 50);
    ASSERT_NE(FindWindowW(ui::detail::kDropListClass, nullptr), nullptr);
    field.RightClickAt(100, 50);
    ASSERT_EQ(field.requests.size(), 1u);
    EXPECT_FALSE(field.listOpenAtRequest);
    EXPECT_EQ(FindWindowW(ui::detail::kDropListClass, nullptr), nullptr);
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(field.list.CurrentIndex(), 1);
}

}  // namespace
