// The page as a screen reader reads it through oleacc: the children in tab order with their
// roles, names, values, states and places on the screen; default actions; the open list; the
// events that tell a reader what changed; the message box.
#include <iterator>
#include <memory>
#include <ostream>
#include <vector>

#include "AccessibleReader.h"
#include "UiTestSupport.h"

namespace {

using uitest::ChildFacts;
using uitest::ControlsPage;

// Converts a rectangle from the window's client coordinates to screen coordinates, the space
// accLocation reports in. MapWindowPoints treats the RECT as two POINTs, top-left and
// bottom-right.
RECT OnScreen(HWND window, RECT bounds) {
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

// Gives the shown page the keyboard focus, as a user's click on it would.
void Focus(HWND window) {
    // The window is first made the foreground window, then given the focus. The pump delivers the
    // resulting focus messages before any state or event is read.
    SetForegroundWindow(window);
    SetFocus(window);
    uitest::Pump();
}

// Reads the page's client object as a reader would, first the object itself and then each child by
// id in tab order. It then checks that the value and a name follow later changes to the controls.
TEST(Accessible, ChildrenInTabOrderWithRoleNameValueAndPlace) {
    ControlsPage page;
    uitest::AccessibleRef client = uitest::ClientObject(page.host.window);
    ASSERT_TRUE(client);
    // CHILDID_SELF asks about the client object as a whole rather than one of its children.
    const ChildFacts self = uitest::Facts(client.get(), CHILDID_SELF);
    EXPECT_EQ(self.role, ROLE_SYSTEM_CLIENT);
    EXPECT_EQ(self.name, L"Sorvella V1.4");

    struct Expected {
        long role;
        const wchar_t* name;
        const wchar_t* value;
        const wchar_t* action;
        RECT bounds;
    };
    // Bounds are in the page's client coordinates. The last two buttons sit on the top edge, y
    // 0..26, after the three row buttons in tab order. The field's value is its shown item, and
    // its default action changes once its list is open, as the state test checks.
    const Expected expected[] = {
        {ROLE_SYSTEM_COMBOBOX, L"账户", L"alice", L"打开", {30, 40, 210, 60}},
        {ROLE_SYSTEM_STATICTEXT, L"用户昵称: Alice", L"", L"", {30, 70, 230, 90}},
        {ROLE_SYSTEM_PUSHBUTTON, L"启动", L"", L"按下", {28, 130, 108, 170}},
        {ROLE_SYSTEM_PUSHBUTTON, L"新建", L"", L"按下", {122, 130, 162, 170}},
        {ROLE_SYSTEM_PUSHBUTTON, L"关于", L"", L"按下", {172, 130, 212, 170}},
        {ROLE_SYSTEM_PUSHBUTTON, L"最小化", L"", L"按下", {211, 0, 239, 26}},
        {ROLE_SYSTEM_PUSHBUTTON, L"关闭", L"", L"按下", {239, 0, 272, 26}},
    };
    // Exactly seven children while the list is shut; the open list adds an eighth, as the state
    // test shows.
    const long count = uitest::ChildCount(client.get());
    ASSERT_EQ(count, static_cast<long>(std::size(expected)));

    // What AccessibleChildren hands a reader: the ids of simple children, in order.
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    // Simple children come back from AccessibleChildren as VT_I4 ids rather than IDispatch
    // objects, so each slot must hold its 1-based position.
    LONG obtained = 0;
    ASSERT_TRUE(SUCCEEDED(AccessibleChildren(client.get(), 0, count, children.data(), &obtained)));
    ASSERT_EQ(obtained, count);
    for (long i = 0; i < count; ++i) {
        EXPECT_EQ(children[i].vt, VT_I4) << i;
        EXPECT_EQ(children[i].lVal, i + 1) << i;
        // VariantClear does nothing harmful to a VT_I4, and it releases an IDispatch if one came
        // back, so every slot is cleared.
        VariantClear(&children[i]);
    }

    for (long i = 0; i < count; ++i) {
        const Expected& want = expected[i];
        // Child ids are 1-based: index i of the table is child i + 1.
        const ChildFacts facts = uitest::Facts(client.get(), i + 1);
        EXPECT_EQ(facts.role, want.role) << i;
        EXPECT_EQ(facts.name, want.name) << i;
        EXPECT_EQ(facts.value, want.value) << i;
        EXPECT_EQ(facts.action, want.action) << i;
        const RECT where = OnScreen(page.host.window, want.bounds);
        EXPECT_TRUE(EqualRect(&facts.where, &where))
            << i << ": " << facts.where.left << "," << facts.where.top;
    }
    // The New button's tooltip is its description.
    BSTR description = nullptr;
    // Child 4 is the second push button in the table; its description is the tooltip text set on
    // it.
    ASSERT_EQ(client->get_accDescription(uitest::ChildId(4), &description), S_OK);
    EXPECT_EQ(uitest::TakeText(description), L"新建用于快速切换的账户");
    // The value and names follow the controls.
    page.field.SetCurrentIndex(3);
    page.label.SetText("用户昵称: 卡罗尔");
    // These reads query the live controls, so the changed index and label text show up without
    // fetching a new client object.
    EXPECT_EQ(uitest::Facts(client.get(), 1).value, L"carol");
    EXPECT_EQ(uitest::Facts(client.get(), 2).name, L"用户昵称: 卡罗尔");
}

// accHitTest takes screen coordinates, so each client point is mapped with ClientToScreen first. A
// point over no child must still answer S_OK with VT_I4 child 0, not VT_EMPTY.
TEST(Accessible, HitTestFindsTheChildUnderAPoint) {
    ControlsPage page;
    uitest::AccessibleRef client = uitest::ClientObject(page.host.window);
    ASSERT_TRUE(client);
    struct Case {
        int x, y;
        long child;
    };
    // (255,13) falls in the last button's box, x 239..272 by y 0..26. (250,100) lies right of the
    // label, which ends at x 230, and above the buttons, so nothing is hit.
    const Case cases[] = {{100, 50, 1},  {40, 80, 2},  {68, 150, 3},
                          {192, 150, 5}, {255, 13, 7}, {250, 100, 0}};
    for (const Case& c : cases) {
        POINT point{c.x, c.y};
        ClientToScreen(page.host.window, &point);
        VARIANT found;
        VariantInit(&found);
        ASSERT_EQ(client->accHitTest(point.x, point.y, &found), S_OK) << c.x << "," << c.y;
        EXPECT_EQ(found.vt, VT_I4);
        EXPECT_EQ(found.lVal, c.child) << c.x << "," << c.y;
    }
}

TEST(Accessible, StatesShowFocusDefaultAndTheOpenList) {
    ControlsPage page(true);
    Focus(page.host.window);
    uitest::AccessibleRef client = uitest::ClientObject(page.host.window);
    ASSERT_TRUE(client);
    // The ids follow the tab-order table of the first test.
    constexpr long kField = 1, kLabel = 2, kLaunch = 3, kNew = 4;

    // Right after Focus the field holds the focus with its list shut, so it reports COLLAPSED;
    // get_accFocus agrees below.
    EXPECT_EQ(uitest::Facts(client.get(), kField).state,
              STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_COLLAPSED);
    // The label is read-only and not focusable. Launch is the default button, and New is only
    // focusable.
    EXPECT_EQ(uitest::Facts(client.get(), kLabel).state, STATE_SYSTEM_READONLY);
    EXPECT_EQ(uitest::Facts(client.get(), kLaunch).state, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_DEFAULT);
    EXPECT_EQ(uitest::Facts(client.get(), kNew).state, STATE_SYSTEM_FOCUSABLE);
    VARIANT focus;
    VariantInit(&focus);
    ASSERT_EQ(client->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, kField);

    // One Tab moves focus from the field to Launch; the field loses FOCUSED but stays COLLAPSED.
    page.Key(VK_TAB);
    EXPECT_EQ(uitest::Facts(client.get(), kLaunch).state,
              STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_DEFAULT);
    EXPECT_EQ(uitest::Facts(client.get(), kField).state, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_COLLAPSED);

    // The open list: the field is expanded and the list follows it, with its items.
    page.Key(VK_TAB);
    // Three more Tabs bring the focus back to the field, which the FOCUSED state below confirms.
    page.Key(VK_TAB);
    page.Key(VK_TAB);
    {
        // Alt is held only inside this block, so the single Down press is an Alt+Down that opens
        // the list.
        uitest::HeldKeys alt({VK_MENU});
        page.Key(VK_DOWN);
    }
    // List() gives the open list's window; it is null once the list has closed.
    HWND list = page.List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(uitest::Facts(client.get(), kField).state,
              STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_EXPANDED);
    EXPECT_EQ(uitest::Facts(client.get(), kField).action, L"关闭");
    // The open list becomes child 2, right after the field it belongs to, taking the count from 7
    // to 8.
    ASSERT_EQ(uitest::ChildCount(client.get()), 8);
    // Unlike the simple children, the list is an object of its own. get_accChild hands back an
    // IDispatch, which ChildObject turns into an IAccessible.
    uitest::AccessibleRef listObject = uitest::ChildObject(client.get(), 2);
    ASSERT_TRUE(listObject);
    EXPECT_EQ(uitest::Facts(listObject.get(), CHILDID_SELF).role, ROLE_SYSTEM_LIST);
    EXPECT_EQ(uitest::Facts(listObject.get(), CHILDID_SELF).name, L"账户");
    // Items are 1-based children of the list object. Only item 1 is highlighted, selected and
    // focused, when the list opens.
    ASSERT_EQ(uitest::ChildCount(listObject.get()), 3);
    const wchar_t* names[] = {L"alice", L"bob", L"carol"};
    for (long item = 1; item <= 3; ++item) {
        const ChildFacts facts = uitest::Facts(listObject.get(), item);
        EXPECT_EQ(facts.role, ROLE_SYSTEM_LISTITEM) << item;
        EXPECT_EQ(facts.name, names[item - 1]) << item;
        const long highlighted = item == 1 ? STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED : 0;
        EXPECT_EQ(facts.state, STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE | highlighted) << item;
        // Each row is 24 pixels high inside a 1-pixel inset. For example item 2 spans y 25..49 and
        // x 1..179 of the list's client area.
        RECT row{1, 1 + (item - 1) * 24, 179, 1 + item * 24};
        const RECT where = OnScreen(list, row);
        EXPECT_TRUE(EqualRect(&facts.where, &where)) << item;
    }
    // A reader's default action on an item picks it, once its call has returned.
    EXPECT_EQ(listObject->accDoDefaultAction(uitest::ChildId(2)), S_OK);
    // accDoDefaultAction returns S_OK before anything is picked. The pick lands only when the pump
    // runs; it records 2 for the second item, closes the list and brings the child count back to
    // 7.
    EXPECT_TRUE(page.picks.empty());
    uitest::Pump();
    EXPECT_EQ(page.picks, std::vector<int>{2});
    EXPECT_EQ(page.List(), nullptr);
    EXPECT_EQ(uitest::ChildCount(client.get()), 7);
}

TEST(Accessible, DefaultActionPressesAButtonOnceTheCallHasReturned) {
    ControlsPage page;
    uitest::AccessibleRef client = uitest::ClientObject(page.host.window);
    ASSERT_TRUE(client);
    // FindChild looks children up by name, so these checks do not depend on fixed ids.
    const long launch = uitest::FindChild(client.get(), L"启动");
    const long label = uitest::FindChild(client.get(), L"用户昵称: Alice");
    ASSERT_NE(launch, 0);
    ASSERT_NE(label, 0);
    EXPECT_EQ(client->accDoDefaultAction(uitest::ChildId(launch)), S_OK);
    EXPECT_TRUE(page.clicks.empty());  // the handler may open a modal box: not inside the call
    // Pumping delivers the posted press, and exactly one click is recorded.
    uitest::Pump();
    EXPECT_EQ(page.clicks, std::vector<std::string>{"launch"});
    // A label has no default action; an id past the children is refused.
    EXPECT_EQ(client->accDoDefaultAction(uitest::ChildId(label)), DISP_E_MEMBERNOTFOUND);
    // Both refusals return before anything is posted, which the later pump and the unchanged click
    // list confirm.
    EXPECT_EQ(client->accDoDefaultAction(uitest::ChildId(99)), E_INVALIDARG);
    uitest::Pump();
    EXPECT_EQ(page.clicks, std::vector<std::string>{"launch"});
}

// While the window is disabled (a box open over it, a switch under way) its children say so and
// take no action; a request posted before it was disabled, or for an element that has gone
// since, does nothing when it arrives.
TEST(Accessible, ADisabledWindowTakesNoDefaultAction) {
    ControlsPage page;
    uitest::AccessibleRef client = uitest::ClientObject(page.host.window);
    ASSERT_TRUE(client);
    const long launch = uitest::FindChild(client.get(), L"启动");
    ASSERT_NE(launch, 0);

    // Disabling the host window marks Launch UNAVAILABLE, and its action fails at once with
    // DISP_E_MEMBERNOTFOUND.
    EnableWindow(page.host.window, FALSE);
    EXPECT_NE(uitest::Facts(client.get(), launch).state & STATE_SYSTEM_UNAVAILABLE, 0);
    EXPECT_EQ(client->accDoDefaultAction(uitest::ChildId(launch)), DISP_E_MEMBERNOTFOUND);
    uitest::Pump();
    EXPECT_TRUE(page.clicks.empty());

    EnableWindow(page.host.window, TRUE);
    EXPECT_EQ(uitest::Facts(client.get(), launch).state & STATE_SYSTEM_UNAVAILABLE, 0);
    // This request is accepted while the window is enabled. It is still dropped because the window
    // is disabled by the time it is delivered, so the check is made when the request arrives, not
    // only when it is made.
    EXPECT_EQ(client->accDoDefaultAction(uitest::ChildId(launch)), S_OK);
    EnableWindow(page.host.window, FALSE);  // a box opens before the request arrives
    uitest::Pump();
    EXPECT_TRUE(page.clicks.empty());

    EnableWindow(page.host.window, TRUE);
    // Likewise, an element released between the call and the delivery makes the request click
    // nothing.
    EXPECT_EQ(client->accDoDefaultAction(uitest::ChildId(launch)), S_OK);
    page.launch.Release();  // the element goes before the request arrives
    uitest::Pump();
    EXPECT_TRUE(page.clicks.empty());
}

// The held reference keeps the object alive after the page and its window are gone. A query and an
// action on it then both answer RPC_E_DISCONNECTED.
TEST(Accessible, AnObjectThatOutlivesItsWindowSaysSo) {
    auto page = std::make_unique<ControlsPage>();
    uitest::AccessibleRef client = uitest::ClientObject(page->host.window);
    ASSERT_TRUE(client);
    page.reset();
    long count = 0;
    EXPECT_EQ(client->get_accChildCount(&count), RPC_E_DISCONNECTED);
    EXPECT_EQ(client->accDoDefaultAction(uitest::ChildId(3)), RPC_E_DISCONNECTED);
}

// ---- events ----

struct Event {
    // One WinEvent as the hook saw it. Equality and the stream operator let gtest compare the
    // recorded lists and print them on failure.
    DWORD event;
    LONG object;
    LONG child;
    bool operator==(const Event& other) const {
        return event == other.event && object == other.object && child == other.child;
    }
};
// These are globals because the hook callback takes no context pointer. events collects what the
// callback kept, and watched picks the window it keeps events for.
std::vector<Event> events;
HWND watched = nullptr;

// Keeps only client-object events of the watched window, so events for other windows or for other
// objects of it are dropped.
void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (window == watched && object == OBJID_CLIENT) events.push_back(Event{event, object, child});
}

std::ostream& operator<<(std::ostream& out, const Event& e) {
    // Prints the event id in hex, the form the EVENT_* constants are written in, then switches
    // back to decimal for the object and child.
    return out << "{0x" << std::hex << e.event << std::dec << ", " << e.object << ", " << e.child << "}";
}

// With WINEVENT_OUTOFCONTEXT, events reach RecordEvent through this thread's message queue, which
// is why each case pumps before comparing.
TEST(Accessible, EventsTellAReaderWhatChanged) {
    ControlsPage page(true);
    Focus(page.host.window);
    // The range from EVENT_OBJECT_FOCUS to EVENT_OBJECT_VALUECHANGE covers focus, selection,
    // state, name, description and value changes, which are all the kinds the cases expect. The
    // hook is limited to this process.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, RecordEvent,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    watched = page.host.window;
    struct Case {
        const char* name;
        void (*act)(ControlsPage&);
        std::vector<Event> expected;
    };
    // The cases run in order on one page, and each starts where the last left off. Tab moves focus
    // to Launch (3), and Shift+Tab brings it back to the field (1), which keeps it from then on.
    // An empty expected list means the action must raise no client event for the page.
    const Case cases[] = {
        {"Tab", [](ControlsPage& p) { p.Key(VK_TAB); }, {{EVENT_OBJECT_FOCUS, OBJID_CLIENT, 3}}},
        {"Shift+Tab",
         [](ControlsPage& p) {
             uitest::HeldKeys shift({VK_SHIFT});
             p.Key(VK_TAB);
         },
         {{EVENT_OBJECT_FOCUS, OBJID_CLIENT, 1}}},
        {"Down on the field",
         [](ControlsPage& p) { p.Key(VK_DOWN); },
         {{EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, 1}}},
        {"new label text",
         [](ControlsPage& p) { p.label.SetText("用户昵称: Bob"); },
         {{EVENT_OBJECT_NAMECHANGE, OBJID_CLIENT, 2}}},
        {"a note on the shown item",
         [](ControlsPage& p) { p.field.SetItemNote(2, "已登录"); },
         {{EVENT_OBJECT_DESCRIPTIONCHANGE, OBJID_CLIENT, 1}}},
        {"a note on another item", [](ControlsPage& p) { p.field.SetItemNote(3, "已登录"); }, {}},
        {"a name typed on the field",
         [](ControlsPage& p) {
             uitest::Type(p.host.window, L'c');
             uitest::Type(p.host.window, L'a');
         },
         {{EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, 1}}},
        {"F4 opens", [](ControlsPage& p) { p.Key(VK_F4); }, {{EVENT_OBJECT_STATECHANGE, OBJID_CLIENT, 1}}},
        {"Escape closes",
         [](ControlsPage& p) { p.Key(VK_ESCAPE); },
         {{EVENT_OBJECT_STATECHANGE, OBJID_CLIENT, 1}, {EVENT_OBJECT_FOCUS, OBJID_CLIENT, 1}}},
    };
    // The first pump and the clear drop events still queued from the previous case. The pump after
    // the action delivers this case's events before the comparison.
    for (const Case& c : cases) {
        uitest::Pump();
        events.clear();
        c.act(page);
        uitest::Pump();
        EXPECT_EQ(events, c.expected) << c.name;
    }
    // The open list speaks for its highlighted item.
    watched = nullptr;
    // F4 reopens the list while watched is null, so its state event is not recorded. The list's
    // window exists only once it is open, so watched can point at it only afterwards.
    page.Key(VK_F4);
    watched = page.List();
    uitest::Pump();
    events.clear();
    // Down inside the open list moves the highlight to item 3. It raises focus and then selection,
    // in that order, on the list's own client object.
    page.Key(VK_DOWN);
    uitest::Pump();
    const std::vector<Event> highlight = {{EVENT_OBJECT_FOCUS, OBJID_CLIENT, 3},
                                          {EVENT_OBJECT_SELECTION, OBJID_CLIENT, 3}};
    EXPECT_EQ(events, highlight);
    page.Key(VK_ESCAPE);
    // The hook is removed and watched is reset, so nothing from this page is recorded after the
    // test ends.
    UnhookWinEvent(hook);
    watched = nullptr;
}

// ---- the message box ----

struct BoxReading {
    // What ReadBox saw of the box, kept in a global because a timer callback has no context
    // argument. pressed starts as E_FAIL, so a box that was never pressed fails the check.
    bool seen = false;
    ChildFacts self;
    std::vector<ChildFacts> children;
    HRESULT pressed = E_FAIL;
};
BoxReading boxReading;

// This thread timer runs from the box's own message loop while ShowMessageBox blocks. It polls
// every 20 ms until the titled box is visible, then reads the box and presses its button.
void CALLBACK ReadBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowW(nullptr, L"运行失败");
    if (box == nullptr || !IsWindowVisible(box)) return;
    // The timer is killed before reading, so the box is read and pressed only once.
    KillTimer(nullptr, timer);
    boxReading.seen = true;
    uitest::AccessibleRef client = uitest::ClientObject(box);
    // Without an accessible object the box is destroyed, so ShowMessageBox returns and the test
    // fails on the empty reading instead of waiting.
    if (!client) {
        DestroyWindow(box);
        return;
    }
    boxReading.self = uitest::Facts(client.get(), CHILDID_SELF);
    // ChildCount is evaluated on each pass; on failure it gives -1 and nothing is read.
    for (long child = 1; child <= uitest::ChildCount(client.get()); ++child) {
        boxReading.children.push_back(uitest::Facts(client.get(), child));
    }
    // FindChild gives 0 when no child has the name, and the action then targets the box itself. In
    // that case the S_OK check and the check that the box has gone decide the outcome.
    boxReading.pressed =
        client->accDoDefaultAction(uitest::ChildId(uitest::FindChild(client.get(), L"确认")));
}

// This timer fires after 10 seconds and sends Escape to a box that is still open, so the test's
// way out does not depend on the reader pressing it.
void CALLBACK RescueBox(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (HWND box = FindWindowW(nullptr, L"运行失败")) SendMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST(Accessible, MessageBoxIsADialogWhoseTextAndButtonCanBeReadAndPressed) {
    uitest::TestPage owner;
    boxReading = BoxReading{};
    // Both are thread timers (null window), so the box's own message loop runs them while
    // ShowMessageBox blocks.
    const UINT_PTR watch = SetTimer(nullptr, 0, 20, ReadBox);
    const UINT_PTR rescue = SetTimer(nullptr, 0, 10000, RescueBox);
    // Returns once the reader's default action on the button has closed the box.
    ui::ShowMessageBox(owner.window, "Steam启动失败,请检查路径!", "运行失败", MB_ICONINFORMATION);
    // The timers are killed again in case the box closed before either one fired; killing a timer
    // that is already gone simply fails.
    KillTimer(nullptr, watch);
    KillTimer(nullptr, rescue);
    ASSERT_TRUE(boxReading.seen);
    EXPECT_EQ(boxReading.self.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(boxReading.self.name, L"运行失败");
    // Three children: the text, the one button and a close button.
    ASSERT_EQ(boxReading.children.size(), 3u);
    EXPECT_EQ(boxReading.children[0].role, ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(boxReading.children[0].name, L"Steam启动失败,请检查路径!");
    EXPECT_EQ(boxReading.children[1].role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(boxReading.children[1].name, L"确认");
    EXPECT_EQ(boxReading.children[1].action, L"按下");
    // The single button is the box's default button.
    EXPECT_NE(boxReading.children[1].state & STATE_SYSTEM_DEFAULT, 0);
    EXPECT_EQ(boxReading.children[2].name, L"关闭");
    EXPECT_EQ(boxReading.pressed, S_OK);
    // The reader's press closed the box, so no window with its title remains.
    EXPECT_EQ(FindWindowW(nullptr, L"运行失败"), nullptr);
}

// The box that asks: read as the one-button box is, both buttons in the order shown, the
// caller's default one focused; a reader's press on the other one chooses it.
struct AskReading {
    // Same shape as BoxReading, plus the child id get_accFocus reported while the box was open.
    bool seen = false;
    ChildFacts self;
    std::vector<ChildFacts> children;
    long focusedChild = 0;
    HRESULT pressed = E_FAIL;
};
AskReading askReading;

// Reads the asking box the way ReadBox does, records which child has focus, then presses the first
// button by name.
void CALLBACK ReadAskBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowW(nullptr, L"移除账户");
    if (box == nullptr || !IsWindowVisible(box)) return;
    KillTimer(nullptr, timer);
    askReading.seen = true;
    uitest::AccessibleRef client = uitest::ClientObject(box);
    if (!client) {
        DestroyWindow(box);
        return;
    }
    askReading.self = uitest::Facts(client.get(), CHILDID_SELF);
    for (long child = 1; child <= uitest::ChildCount(client.get()); ++child) {
        askReading.children.push_back(uitest::Facts(client.get(), child));
    }
    VARIANT focus;
    VariantInit(&focus);
    // Only a VT_I4 answer names a child; any other answer leaves focusedChild at 0.
    if (client->get_accFocus(&focus) == S_OK && focus.vt == VT_I4) askReading.focusedChild = focus.lVal;
    VariantClear(&focus);
    askReading.pressed =
        client->accDoDefaultAction(uitest::ChildId(uitest::FindChild(client.get(), L"移除")));
}

void CALLBACK RescueAskBox(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (HWND box = FindWindowW(nullptr, L"移除账户")) SendMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST(Accessible, AskingBoxReadsItsTextAndBothButtonsAndTakesThePressOfEither) {
    uitest::TestPage owner;
    askReading = AskReading{};
    const UINT_PTR watch = SetTimer(nullptr, 0, 20, ReadAskBox);
    const UINT_PTR rescue = SetTimer(nullptr, 0, 10000, RescueAskBox);
    // kCancel makes the second button the default and focused one. The reader presses the first
    // button, so the returned choice must be kAccept, which shows that a press overrides the
    // default.
    const ui::BoxChoice choice =
        ui::AskMessageBox(owner.window, "移除“alice”？\n此账户将退出登录。", "移除账户", MB_ICONWARNING,
                          "移除", "取消", ui::BoxChoice::kCancel);
    KillTimer(nullptr, watch);
    KillTimer(nullptr, rescue);
    ASSERT_TRUE(askReading.seen);
    EXPECT_EQ(askReading.self.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(askReading.self.name, L"移除账户");
    // Four children: the text, both buttons and a close button.
    ASSERT_EQ(askReading.children.size(), 4u);
    EXPECT_EQ(askReading.children[0].role, ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(askReading.children[0].name, L"移除“alice”？\n此账户将退出登录。");
    const struct {
        const wchar_t* name;
        bool isDefault;
    } buttons[] = {{L"移除", false}, {L"取消", true}};
    // The buttons are children 2 and 3, in the order the caller passed them. Both DEFAULT and
    // FOCUSED must match isDefault.
    for (int i = 0; i < 2; ++i) {
        const ChildFacts& button = askReading.children[static_cast<std::size_t>(i) + 1];
        EXPECT_EQ(button.role, ROLE_SYSTEM_PUSHBUTTON) << i;
        EXPECT_EQ(button.name, buttons[i].name) << i;
        EXPECT_EQ(button.action, L"按下") << i;
        EXPECT_EQ((button.state & STATE_SYSTEM_DEFAULT) != 0, buttons[i].isDefault) << i;
        EXPECT_EQ((button.state & STATE_SYSTEM_FOCUSED) != 0, buttons[i].isDefault) << i;
    }
    EXPECT_EQ(askReading.children[3].name, L"关闭");
    // Child 3 is the cancel button, the caller's default, and it holds focus while the box is
    // open.
    EXPECT_EQ(askReading.focusedChild, 3);
    EXPECT_EQ(askReading.pressed, S_OK);
    EXPECT_EQ(choice, ui::BoxChoice::kAccept);
    EXPECT_EQ(FindWindowW(nullptr, L"移除账户"), nullptr);
}

}  // namespace
