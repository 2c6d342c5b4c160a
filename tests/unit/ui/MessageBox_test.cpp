// The modal message box: found by its title, dismissed every way a user can, owner disabled
// meanwhile and enabled again afterwards; the box that asks, with its two buttons, chosen by
// keyboard and mouse, at 96 DPI and after a move to another scale.
#include <string>
#include <vector>

#include "ui/Dpi.h"

#include "UiTestSupport.h"

namespace {

// FindBox and both timers look the box up by this title alone, so it must stay the same text as
// the title that RunBox passes to ShowMessageBox.
constexpr wchar_t kTitle[] = L"写入失败";

// What the timer sees while the box is up. The box runs its own loop, so the test acts from a
// thread timer, which that loop dispatches.
struct Observation {
    // Called exactly once, by WatchBox, with the box it found. It posts the input a case is
    // testing, and the box's own loop handles that input after the callback returns.
    void (*dismiss)(HWND box) = nullptr;
    // Set by RunBox. When it is nullptr, WatchBox skips the enabled check, so
    // ownerEnabledWhileOpen keeps its default of true.
    HWND owner = nullptr;
    bool seen = false;
    // Starts true, so a test that expects false also fails if the box was never seen or had no
    // owner.
    bool ownerEnabledWhileOpen = true;
    bool visible = false;
    // boxOwner, rect, box, focus and active are a snapshot taken on the first tick that finds the
    // box visible, before dismiss acts.
    HWND boxOwner = nullptr;
    RECT rect{};
    HWND box = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    // Set only by Rescue. True means the dismissal under test did not close the box within ten
    // seconds.
    bool rescued = false;
};
// A global, because a thread timer callback gets no context pointer. RunBox resets it before each
// box, so one case's results never leak into the next.
Observation observed;

// By title alone, as a user or a test script finds it.
HWND FindBox() { return FindWindowW(nullptr, kTitle); }

// Polls every 20 ms and returns early until the box exists and is visible. It then kills its own
// timer, so the snapshot and dismiss happen exactly once per box.
void CALLBACK WatchBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindBox();
    if (box == nullptr || !IsWindowVisible(box)) return;
    KillTimer(nullptr, timer);
    observed.seen = true;
    observed.visible = IsWindowVisible(box) != FALSE;
    observed.boxOwner = GetWindow(box, GW_OWNER);
    GetWindowRect(box, &observed.rect);
    observed.box = box;
    // The timer is dispatched by the box's own loop on this thread, so GetFocus and
    // GetActiveWindow report this thread's focus and activation while the box is up.
    observed.focus = GetFocus();
    observed.active = GetActiveWindow();
    if (observed.owner != nullptr) observed.ownerEnabledWhileOpen = IsWindowEnabled(observed.owner) != FALSE;
    // Called last, after every reading, so that the input it posts cannot change what was
    // recorded.
    observed.dismiss(box);
}

// A way out for a box that a fault keeps open, so the test fails instead of hanging.
void CALLBACK Rescue(HWND, UINT, UINT_PTR timer, DWORD) {
    // Killed first so that the rescue runs only once. If the box is still there, Enter is tried,
    // then the window is destroyed, which ends the modal call either way.
    KillTimer(nullptr, timer);
    if (HWND box = FindBox()) {
        observed.rescued = true;
        SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
        DestroyWindow(box);
    }
}

// Arms two thread timers (no window, so the system picks the ids) before ShowMessageBox blocks;
// only the box's loop can dispatch them. Both are killed once it returns, so a late tick cannot
// act on the next test's box.
void RunBox(HWND owner, void (*dismiss)(HWND)) {
    observed = Observation{};
    observed.dismiss = dismiss;
    observed.owner = owner;
    const UINT_PTR watch = SetTimer(nullptr, 0, 20, WatchBox);
    // Ten seconds, far longer than any dismissal should take, so the rescue only fires when the
    // box fails to close.
    const UINT_PTR rescue = SetTimer(nullptr, 0, 10000, Rescue);
    // The narrow title given here is the same text as kTitle, which FindBox searches for.
    ui::ShowMessageBox(owner, "账号数据写入注册表失败,请检查安全软件是否阻止 / 重试!", "写入失败",
                       MB_ICONINFORMATION);
    KillTimer(nullptr, watch);
    KillTimer(nullptr, rescue);
}

// Posted rather than sent, so the key goes through the box's message loop the way typed input
// does.
void PostKey(HWND box, WPARAM key) { PostMessageW(box, WM_KEYDOWN, key, 0); }

// Move, press and release, all at one client point, so a control that tracks hover and press sees
// a whole click on itself.
void ClickAt(HWND box, int x, int y) {
    PostMessageW(box, WM_MOUSEMOVE, 0, uitest::At(x, y));
    PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, uitest::At(x, y));
    PostMessageW(box, WM_LBUTTONUP, 0, uitest::At(x, y));
}

// name labels failure output; dismiss becomes Observation::dismiss for that case.
struct DismissCase {
    const char* name;
    void (*dismiss)(HWND box);
};

// Each entry is one route a user can take out of the box. The test expects every one of them to
// end the modal call.
const DismissCase kDismissCases[] = {
    {"Enter", [](HWND box) { PostKey(box, VK_RETURN); }},
    {"Escape", [](HWND box) { PostKey(box, VK_ESCAPE); }},
    {"close button",
     [](HWND box) {
         RECT client;
         GetClientRect(box, &client);
         // 16 pixels in from the right edge and 13 down from the top, the spot the close button
         // occupies.
         ClickAt(box, client.right - 16, 13);
     }},
    {"confirm button",
     [](HWND box) {
         RECT client;
         GetClientRect(box, &client);
         // 60 pixels in from the right and 24 up from the bottom, the centre of the footer's
         // confirm button.
         ClickAt(box, client.right - 60, client.bottom - 24);
     }},
    {"system close (Alt+F4)", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

// Each case gets its own shown owner. The checks cover both sides of the modal call: the owner is
// disabled while the box is up and enabled again after it returns.
TEST(ShowMessageBox, EveryWayOfDismissingItReturns) {
    for (const DismissCase& c : kDismissCases) {
        uitest::TestPage owner(true);
        RunBox(owner.window, c.dismiss);
        EXPECT_TRUE(observed.seen) << c.name;
        EXPECT_FALSE(observed.rescued) << c.name;
        // FindWindowW also finds hidden windows, so nullptr here means the box was destroyed, not
        // merely hidden.
        EXPECT_EQ(FindBox(), nullptr) << c.name;
        EXPECT_EQ(observed.boxOwner, owner.window) << c.name;
        EXPECT_FALSE(observed.ownerEnabledWhileOpen) << c.name;
        EXPECT_TRUE(IsWindowEnabled(owner.window)) << c.name;
    }
}

// A user's Enter and Escape go to the focused window: that must be the box, also when its
// owner is still hidden.
TEST(ShowMessageBox, TakesTheKeyboardFocus) {
    // Run once with the owner shown and once with it hidden, because the box must take focus in
    // both cases.
    for (bool ownerShown : {true, false}) {
        uitest::TestPage owner(ownerShown);
        RunBox(owner.window, [](HWND box) { PostKey(box, VK_RETURN); });
        ASSERT_TRUE(observed.seen);
        EXPECT_EQ(observed.focus, observed.box) << "owner shown: " << ownerShown;
        EXPECT_EQ(observed.active, observed.box) << "owner shown: " << ownerShown;
    }
}

// Set by CheckStillOpenThenEscape, which runs from a timer and has nowhere else to report.
bool stillOpenAfterOtherInput = false;

// Fires once, 100 ms after the other input was posted. It records whether the box survived that
// input, then sends Escape so that RunBox can return.
void CALLBACK CheckStillOpenThenEscape(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND box = FindBox();
    stillOpenAfterOtherInput = box != nullptr && IsWindowVisible(box);
    if (box != nullptr) PostKey(box, VK_ESCAPE);
}

TEST(ShowMessageBox, OtherKeysAndClicksOnTheTextLeaveItOpen) {
    uitest::TestPage owner;
    stillOpenAfterOtherInput = false;
    RunBox(owner.window, [](HWND box) {
        // 'A', Tab, and F4 without Alt (a plain WM_KEYDOWN, not a system key), followed by a click
        // on the text area. None of these should close the box.
        PostKey(box, 'A');
        PostKey(box, VK_TAB);
        PostKey(box, VK_F4);
        ClickAt(box, 80, 60);
        // Looked at once the input above has been handled.
        SetTimer(nullptr, 0, 100, CheckStillOpenThenEscape);
    });
    EXPECT_TRUE(observed.seen);
    EXPECT_TRUE(stillOpenAfterOtherInput);
    // No rescue means the Escape from the check, and nothing earlier, is what closed the box.
    EXPECT_FALSE(observed.rescued);
}

TEST(ShowMessageBox, ShowsOnScreenWhileItsOwnerIsStillHidden) {
    uitest::TestPage owner(false);
    RunBox(owner.window, [](HWND box) { PostKey(box, VK_RETURN); });
    ASSERT_TRUE(observed.seen);
    EXPECT_TRUE(observed.visible);
    EXPECT_EQ(observed.boxOwner, owner.window);
    RECT area;
    // The box must lie inside the work area even though it is placed relative to an owner that is
    // not yet visible.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_GE(observed.rect.left, area.left);
    EXPECT_GE(observed.rect.top, area.top);
    EXPECT_LE(observed.rect.right, area.right);
    EXPECT_LE(observed.rect.bottom, area.bottom);
    // Centred over where the owner will appear.
    RECT ownerRect;
    GetWindowRect(owner.window, &ownerRect);
    // Tolerance of one pixel, because halving an odd width or height truncates.
    EXPECT_NEAR((observed.rect.left + observed.rect.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
    EXPECT_NEAR((observed.rect.top + observed.rect.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
    // Showing the box must not make the hidden owner visible.
    EXPECT_FALSE(IsWindowVisible(owner.window));
}

TEST(ShowMessageBox, WorksWithoutAnOwner) {
    // With no owner, WatchBox skips the enabled check, and the box must report no owner window.
    RunBox(nullptr, [](HWND box) { PostKey(box, VK_RETURN); });
    EXPECT_TRUE(observed.seen);
    EXPECT_EQ(observed.boxOwner, nullptr);
}

TEST(ShowMessageBox, LongSentenceFitsInsideTheBox) {
    uitest::TestPage owner;
    RunBox(owner.window, [](HWND box) { PostKey(box, VK_RETURN); });
    ASSERT_TRUE(observed.seen);
    // The text wraps instead of running off: the box stays a sensible width.
    EXPECT_LE(observed.rect.right - observed.rect.left, 480);
    EXPECT_GE(observed.rect.bottom - observed.rect.top, 140);
}

// Another flow's modal loop (the input box is a system dialog without an owner) is running
// when a handler shows the box: the box must come up and go again inside that loop.
struct Nested {
    // Set by the timer only after the inner RunBox has returned, so it proves the box ended inside
    // the outer loop.
    bool boxReturned = false;
};
Nested nested;

// Runs inside MessageBoxW's loop and opens the box there as a second, nested modal loop. Once that
// returns, it posts IDOK to the outer dialog, found by the system dialog class "#32770" and its
// title, so that MessageBoxW returns too.
void CALLBACK ShowBoxInsideSystemDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    // observed.owner is read here and passed by value before RunBox resets observed, so the test's
    // owner survives the reset.
    RunBox(observed.owner, [](HWND box) { PostKey(box, VK_ESCAPE); });
    nested.boxReturned = true;
    if (HWND dialog = FindWindowW(L"#32770", L"输入Steam帐号")) PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST(ShowMessageBox, RunsWhileAnotherDialogLoopIsOpen) {
    uitest::TestPage owner;
    nested = Nested{};
    // Set before the timer is armed, because ShowBoxInsideSystemDialog reads it to pick the box's
    // owner.
    observed.owner = owner.window;
    SetTimer(nullptr, 0, 50, ShowBoxInsideSystemDialog);
    // Has no owner and blocks until the timer posts IDOK to it.
    MessageBoxW(nullptr, L"新建", L"输入Steam帐号", MB_OK);
    EXPECT_TRUE(nested.boxReturned);
    EXPECT_TRUE(observed.seen);
    EXPECT_FALSE(observed.rescued);
}

TEST(ShowMessageBox, WithoutGdiplusTheSystemBoxStillTellsTheUser) {
    // Without the module, the box is expected to fall back to the system one, which is dismissed
    // below by its IDOK command rather than by the custom layout.
    ui::ShutdownModule();
    RunBox(nullptr, [](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); });
    EXPECT_TRUE(observed.seen);
    EXPECT_FALSE(observed.rescued);
    // Restarted so that later tests run with the module up again; an ASSERT, because they would
    // all be meaningless otherwise.
    ASSERT_TRUE(ui::StartModule());
}

// ---- the box that asks ---------------------------------------------------------------------

constexpr wchar_t kAskTitle[] = L"移除账户";
// The embedded '\n' forces a line break, which the layout test counts among the four lines it
// expects.
constexpr char kAskText[] =
    "从此电脑的 Steam 账户列表中移除“alice”？Steam 将不再列出此账户；原文件保存为 "
    "loginusers.vdf.sorvella.removed。\nSteam 将先退出，完成后重新启动。";

// The box's layout at 96 DPI, as a user finds it: the buttons right-aligned in the footer, the
// accepting one left of the cancelling one.
constexpr int kFooter = 48;
// A button's width at 96 DPI. The centre helpers and the fit test below derive their positions
// from it.
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
// From the right: a 20-pixel margin, the 80-pixel cancel button, a 10-pixel gap, then half the
// accept button. For a client 400 wide and 172 tall: x = 400-20-80-10-40 = 250, y = 172-24 = 148.
POINT AcceptCentre(const RECT& client) {
    return POINT{client.right - 20 - kButtonWidth - 10 - kButtonWidth / 2, client.bottom - kFooter / 2};
}
// Only the margin and half a button from the right, for example 400-20-40 = 340, at the same
// footer-centre height as AcceptCentre.
POINT CancelCentre(const RECT& client) {
    return POINT{client.right - 20 - kButtonWidth / 2, client.bottom - kFooter / 2};
}

// Returns the name the box's Host describes for its focused element, which is how the box is read
// aloud. It returns "(none)" when there is no host or no focus, so a comparison against a button
// name fails visibly.
std::wstring FocusedButton(HWND box) {
    const ui::detail::Host* host = ui::detail::Host::FromWindow(box);
    if (host == nullptr || host->Focused() == nullptr) return L"(none)";
    ui::detail::Description description;
    host->Focused()->Describe(description);
    return description.name;
}

struct AskObservation {
    // Run once by WatchAsk, after the readings below have been taken.
    void (*act)(HWND box) = nullptr;
    bool seen = false;
    bool rescued = false;
    bool ownerEnabledWhileOpen = true;
    HWND owner = nullptr;
    std::wstring focusedAtStart;
    // Whether the box draws the focus ring before any key has been pressed.
    bool focusCueShown = false;
    RECT client{};
};
// A global for the same reason as observed, and reset by RunAsk before each box.
AskObservation asked;

// Same 20 ms polling as WatchBox, keyed on kAskTitle. It records the initial focus, the focus cue
// and the client size before act posts anything.
void CALLBACK WatchAsk(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowW(nullptr, kAskTitle);
    if (box == nullptr || !IsWindowVisible(box)) return;
    KillTimer(nullptr, timer);
    asked.seen = true;
    asked.focusedAtStart = FocusedButton(box);
    if (const ui::detail::Host* host = ui::detail::Host::FromWindow(box))
        asked.focusCueShown = host->FocusCueShown();
    GetClientRect(box, &asked.client);
    if (asked.owner != nullptr) asked.ownerEnabledWhileOpen = IsWindowEnabled(asked.owner) != FALSE;
    asked.act(box);
}

// Destroying the box ends AskMessageBox, so a stuck case fails instead of hanging the run.
void CALLBACK RescueAsk(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (HWND box = FindWindowW(nullptr, kAskTitle)) {
        asked.rescued = true;
        DestroyWindow(box);
    }
}

// focused chooses which button starts with the focus. The return value is whatever AskMessageBox
// reports for the way the box was closed.
ui::BoxChoice RunAsk(HWND owner, ui::BoxChoice focused, void (*act)(HWND)) {
    asked = AskObservation{};
    asked.act = act;
    asked.owner = owner;
    const UINT_PTR watch = SetTimer(nullptr, 0, 20, WatchAsk);
    const UINT_PTR rescue = SetTimer(nullptr, 0, 10000, RescueAsk);
    const ui::BoxChoice choice =
        ui::AskMessageBox(owner, kAskText, "移除账户", MB_ICONWARNING, "移除", "取消", focused);
    KillTimer(nullptr, watch);
    KillTimer(nullptr, rescue);
    return choice;
}

// Each key is a press followed by a release. The release lParam 0xC0000001 sets a repeat count of
// 1 plus the previous-state and transition bits, as the system sets them when a key comes up.
void PostKeys(HWND box, std::initializer_list<WPARAM> keys) {
    for (WPARAM key : keys) {
        PostMessageW(box, WM_KEYDOWN, key, 1);
        PostMessageW(box, WM_KEYUP, key, 0xC0000001);
    }
}

TEST(AskMessageBox, EachWayOutGivesItsChoice) {
    using ui::BoxChoice;
    // focused is the starting button. expected is the choice that act must produce.
    struct Case {
        const char* name;
        BoxChoice focused;
        void (*act)(HWND box);
        BoxChoice expected;
    };
    const Case cases[] = {
        {"Enter on the default 取消", BoxChoice::kCancel, [](HWND b) { PostKeys(b, {VK_RETURN}); },
         BoxChoice::kCancel},
        {"Space on the default 取消", BoxChoice::kCancel, [](HWND b) { PostKeys(b, {VK_SPACE}); },
         BoxChoice::kCancel},
        {"Left, then Enter", BoxChoice::kCancel,
         [](HWND b) {
             // From 取消, Left moves to 移除, so Enter accepts.
             PostKeys(b, {VK_LEFT, VK_RETURN});
         },
         BoxChoice::kAccept},
        {"Up, then Space", BoxChoice::kCancel,
         [](HWND b) {
             // Up moves the focus just as Left does.
             PostKeys(b, {VK_UP, VK_SPACE});
         },
         BoxChoice::kAccept},
        // Past the last button the focus comes round to the first.
        {"Tab, then Enter", BoxChoice::kCancel,
         [](HWND b) {
             // 取消 is the last button, so Tab wraps to 移除.
             PostKeys(b, {VK_TAB, VK_RETURN});
         },
         BoxChoice::kAccept},
        {"Right, then Enter", BoxChoice::kCancel,
         [](HWND b) {
             // Right from the last button also wraps to the first.
             PostKeys(b, {VK_RIGHT, VK_RETURN});
         },
         BoxChoice::kAccept},
        {"Left, Down, then Enter", BoxChoice::kCancel,
         [](HWND b) {
             // Left reaches 移除, and Down brings the focus back to 取消.
             PostKeys(b, {VK_LEFT, VK_DOWN, VK_RETURN});
         },
         BoxChoice::kCancel},
        {"Enter on the default 移除", BoxChoice::kAccept, [](HWND b) { PostKeys(b, {VK_RETURN}); },
         BoxChoice::kAccept},
        {"Esc, 移除 focused", BoxChoice::kAccept, [](HWND b) { PostKeys(b, {VK_ESCAPE}); },
         BoxChoice::kCancel},
        {"Esc after a move to 移除", BoxChoice::kCancel,
         [](HWND b) {
             // Escape cancels whichever button has the focus.
             PostKeys(b, {VK_LEFT, VK_ESCAPE});
         },
         BoxChoice::kCancel},
        {"a click on 移除", BoxChoice::kCancel,
         [](HWND b) {
             RECT client;
             GetClientRect(b, &client);
             const POINT at = AcceptCentre(client);
             // Clicks at the 96 DPI centre of the accept button, computed from the live client
             // rectangle.
             ClickAt(b, at.x, at.y);
         },
         BoxChoice::kAccept},
        {"a click on 取消", BoxChoice::kAccept,
         [](HWND b) {
             RECT client;
             GetClientRect(b, &client);
             const POINT at = CancelCentre(client);
             ClickAt(b, at.x, at.y);
         },
         BoxChoice::kCancel},
        {"the close button", BoxChoice::kAccept,
         [](HWND b) {
             RECT client;
             GetClientRect(b, &client);
             // The same top-right point as the close button of the one-button box.
             ClickAt(b, client.right - 16, 13);
         },
         BoxChoice::kCancel},
        {"Alt+F4", BoxChoice::kAccept, [](HWND b) { PostMessageW(b, WM_SYSCOMMAND, SC_CLOSE, 0); },
         BoxChoice::kCancel},
        // Keys that choose nothing leave the box open; Esc then ends it.
        {"other keys, then Esc", BoxChoice::kAccept,
         [](HWND b) {
             // 'A' and F4 are ignored, and only the Escape closes the box.
             PostKeys(b, {'A', VK_F4, VK_ESCAPE});
         },
         BoxChoice::kCancel},
    };
    // Each case runs against a fresh shown owner, so the enabled checks apply to every route out.
    for (const Case& c : cases) {
        uitest::TestPage owner(true);
        const BoxChoice choice = RunAsk(owner.window, c.focused, c.act);
        ASSERT_TRUE(asked.seen) << c.name;
        EXPECT_FALSE(asked.rescued) << c.name;
        EXPECT_EQ(choice, c.expected) << c.name;
        // The starting focus must be exactly the button that was asked for.
        EXPECT_EQ(asked.focusedAtStart, c.focused == BoxChoice::kCancel ? L"取消" : L"移除") << c.name;
        // Before any key: the ring shows which button Enter presses.
        EXPECT_TRUE(asked.focusCueShown) << c.name;
        EXPECT_FALSE(asked.ownerEnabledWhileOpen) << c.name;
        EXPECT_TRUE(IsWindowEnabled(owner.window)) << c.name;
        // Gone after the call returns, whichever route closed it.
        EXPECT_EQ(FindWindowW(nullptr, kAskTitle), nullptr) << c.name;
    }
}

// The keys reach the buttons in the order a user sees them: the focus walks left and right.
std::vector<std::wstring> focusWalk;
// Starting on 取消, the expected walk is: Left to 移除, Left wrapping to 取消, Right to 移除, Tab wrapping
// to 取消, Up to 移除, Down to 取消.
TEST(AskMessageBox, ArrowsAndTabMoveTheFocusBetweenTheTwoButtons) {
    uitest::TestPage owner(true);
    focusWalk.clear();
    RunAsk(owner.window, ui::BoxChoice::kCancel, [](HWND box) {
        for (WPARAM key : {VK_LEFT, VK_LEFT, VK_RIGHT, VK_TAB, VK_UP, VK_DOWN}) {
            uitest::Key(box, key);
            // Read after every key, so each step of the walk is recorded, not only where it ends.
            focusWalk.push_back(FocusedButton(box));
        }
        // Closes the box once the walk is done, so RunAsk returns.
        PostKeys(box, {VK_ESCAPE});
    });
    ASSERT_TRUE(asked.seen);
    const std::vector<std::wstring> expected = {L"移除", L"取消", L"移除", L"取消", L"移除", L"取消"};
    EXPECT_EQ(focusWalk, expected);
}

TEST(AskMessageBox, TheTextWithItsLineBreakAndBothButtonsFit) {
    uitest::TestPage owner(true);
    RunAsk(owner.window, ui::BoxChoice::kCancel, [](HWND box) { PostKeys(box, {VK_ESCAPE}); });
    ASSERT_TRUE(asked.seen);
    // The wrapped question and the line after it: a box of sensible width, tall enough for four
    // lines of the 12-pixel font above the footer.
    EXPECT_LE(asked.client.right, 480);
    // Room for both buttons, the gap and two margins: 2*20 + 2*80 + 10 = 210.
    EXPECT_GE(asked.client.right, 2 * 20 + 2 * kButtonWidth + 10);
    // 36 for the caption, 20 above the text, 4*12 = 48 for the text, 20 below it, then the
    // 48-pixel footer: 172 in all.
    EXPECT_GE(asked.client.bottom, 36 + 20 + 4 * 12 + 20 + kFooter);
}

// WM_DPICHANGED as the system sends it when the box moves to a monitor of another scale.
struct ScaledBox {
    // The client rectangle before WM_DPICHANGED.
    RECT at96{};
    RECT scaled{};
    // Hit-test results just above and at the scaled bottom edge of the caption strip.
    LRESULT captionHit = 0;
    LRESULT belowCaptionHit = 0;
};
ScaledBox scaledBox;

// Two scales are tested, 144 and 120, each with a fresh box. All positions come from 96 DPI values
// passed through ui::ScaleEdge.
TEST(AskMessageBox, AtAnotherScaleTheBoxGrowsAndItsButtonsTakeTheClickWhereTheyAreDrawn) {
    for (int dpi : {144, 120}) {
        uitest::TestPage owner(true);
        scaledBox = ScaledBox{};
        // Static, because the lambda must stay captureless to convert to a function pointer, so it
        // cannot capture dpi.
        static int target;
        target = dpi;
        const ui::BoxChoice choice = RunAsk(owner.window, ui::BoxChoice::kCancel, [](HWND box) {
            GetClientRect(box, &scaledBox.at96);
            RECT suggested;
            GetWindowRect(box, &suggested);
            // Sent synchronously, passing the box's current window rectangle as the suggested
            // rectangle. The layout is therefore already rescaled when the next lines read it.
            SendMessageW(box, WM_DPICHANGED, MAKEWPARAM(target, target),
                         reinterpret_cast<LPARAM>(&suggested));
            GetClientRect(box, &scaledBox.scaled);
            const auto hit = [box](int x, int y) {
                POINT point{x, y};
                ClientToScreen(box, &point);
                return SendMessageW(box, WM_NCHITTEST, 0, uitest::At(point.x, point.y));
            };
            // 36 is the caption strip's bottom edge at 96 DPI. One pixel above its scaled value
            // must still be caption, and the scaled value itself must be client.
            scaledBox.captionHit = hit(10, ui::ScaleEdge(36, target) - 1);
            scaledBox.belowCaptionHit = hit(10, ui::ScaleEdge(36, target));
            // The accepting button's centre at 96 DPI, scaled as every edge is.
            const POINT centre = AcceptCentre(scaledBox.at96);
            // Posted, so it is handled after this callback returns, against the rescaled layout.
            ClickAt(box, ui::ScaleEdge(centre.x, target), ui::ScaleEdge(centre.y, target));
        });
        ASSERT_TRUE(asked.seen) << dpi;
        EXPECT_EQ(scaledBox.scaled.right, ui::ScaleEdge(scaledBox.at96.right, dpi)) << dpi;
        EXPECT_EQ(scaledBox.scaled.bottom, ui::ScaleEdge(scaledBox.at96.bottom, dpi)) << dpi;
        EXPECT_EQ(scaledBox.captionHit, HTCAPTION) << dpi;
        EXPECT_EQ(scaledBox.belowCaptionHit, HTCLIENT) << dpi;
        // A click at the scaled centre of the accept button must land on that button.
        EXPECT_EQ(choice, ui::BoxChoice::kAccept) << dpi;
    }
}

TEST(AskMessageBox, WithoutGdiplusTheSystemBoxAsksWithOkAndCancel) {
    // Without the module, the box falls back to the system one, with OK and Cancel commands.
    ui::ShutdownModule();
    struct Case {
        WPARAM command;
        ui::BoxChoice expected;
    };
    for (const Case c : {Case{IDOK, ui::BoxChoice::kAccept}, Case{IDCANCEL, ui::BoxChoice::kCancel}}) {
        // Static for the same reason as target above: the lambda cannot capture c.
        static WPARAM command;
        command = c.command;
        const ui::BoxChoice choice = RunAsk(nullptr, ui::BoxChoice::kCancel,
                                            [](HWND box) { PostMessageW(box, WM_COMMAND, command, 0); });
        EXPECT_TRUE(asked.seen);
        EXPECT_FALSE(asked.rescued);
        EXPECT_EQ(choice, c.expected);
    }
    // Restarted so that the tests after this one run with the module up again.
    ASSERT_TRUE(ui::StartModule());
}

}  // namespace

// The box that asks while it waits: it closes by itself once what it waits on is signalled, and
// its first button's access key presses it, with Alt or alone; the caption is read without "&".
namespace waiting {

constexpr wchar_t kTitle[] = L"Steam 未退出";
// Created fresh by Run for each case, and global so that a case's act can signal it.
HANDLE event = nullptr;
void (*act)(HWND box) = nullptr;
std::wstring focusedAtStart;
// Set only by Rescue, when a case failed to close the box within ten seconds.
bool rescued = false;

// Same first-visible polling as WatchAsk. It records the initial focus and then runs the case's
// act once.
void CALLBACK Watch(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowW(nullptr, kTitle);
    if (box == nullptr || !IsWindowVisible(box)) return;
    KillTimer(nullptr, timer);
    focusedAtStart = FocusedButton(box);
    act(box);
}

void CALLBACK Rescue(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (HWND box = FindWindowW(nullptr, kTitle)) {
        rescued = true;
        DestroyWindow(box);
    }
}

// Passes one handle to wait on, with 取消 as the starting focus. The title text must equal kTitle,
// which Watch and Rescue search for.
ui::BoxChoice Run(void (*what)(HWND)) {
    act = what;
    rescued = false;
    focusedAtStart.clear();
    // Manual reset and initially unsignalled, so the box stays open until a case calls SetEvent.
    event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const UINT_PTR watch = SetTimer(nullptr, 0, 20, Watch);
    const UINT_PTR rescue = SetTimer(nullptr, 0, 10000, Rescue);
    const ui::BoxChoice choice =
        ui::AskMessageBoxWhileWaiting(nullptr, "Steam 在 10 秒内没有退出。", "Steam 未退出", MB_ICONWARNING,
                                      "强制结束(&F)", "取消", ui::BoxChoice::kCancel, &event, 1);
    KillTimer(nullptr, watch);
    KillTimer(nullptr, rescue);
    // Closed only after the call returns, because the box waits on it until then.
    CloseHandle(event);
    return choice;
}

}  // namespace waiting

// Each case expects its own choice. Signalling the event must yield kClosedByItself rather than
// either button's choice.
TEST(AskMessageBoxWhileWaiting, ClosesByItselfOrTakesItsAccessKey) {
    const struct {
        const char* name;
        void (*act)(HWND box);
        ui::BoxChoice choice;
    } cases[] = {
        {"what it waits on ends", [](HWND) { SetEvent(waiting::event); }, ui::BoxChoice::kClosedByItself},
        {"Alt+F", [](HWND box) { PostMessageW(box, WM_SYSKEYDOWN, 'F', 0x20000001); },
         ui::BoxChoice::kAccept},
        {"F alone", [](HWND box) { PostKeys(box, {'F'}); }, ui::BoxChoice::kAccept},
        {"another letter",
         [](HWND box) {
             // 'G' is no button's access key, so it does nothing, and the Escape ends the box.
             PostKeys(box, {'G', VK_ESCAPE});
         },
         ui::BoxChoice::kCancel},
        {"Enter on the default 取消", [](HWND box) { PostKeys(box, {VK_RETURN}); }, ui::BoxChoice::kCancel},
        {"Escape", [](HWND box) { PostKeys(box, {VK_ESCAPE}); }, ui::BoxChoice::kCancel},
        {"the close button", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); },
         ui::BoxChoice::kCancel},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case's name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(waiting::Run(c.act), c.choice);
        EXPECT_FALSE(waiting::rescued);
        EXPECT_EQ(waiting::focusedAtStart, L"取消");
        EXPECT_EQ(FindWindowW(nullptr, waiting::kTitle), nullptr);
    }
}

TEST(AskMessageBoxWhileWaiting, AButtonIsReadWithoutItsAmpersand) {
    const ui::BoxChoice choice = waiting::Run([](HWND box) {
        const ui::detail::Host* host = ui::detail::Host::FromWindow(box);
        std::vector<std::wstring> names;
        // Tab moves through the two buttons; each is read as a screen reader reads it.
        for (int i = 0; i < 2 && host != nullptr; ++i) {
            names.push_back(FocusedButton(box));
            // Sent rather than posted, so the focus has moved before the next read.
            SendMessageW(box, WM_KEYDOWN, VK_TAB, 1);
        }
        // The focus starts on 取消, then Tab moves it to the first button, whose name reads "(F)"
        // where its label has "(&F)".
        EXPECT_EQ(names, (std::vector<std::wstring>{L"取消", L"强制结束(F)"}));
        PostKeys(box, {VK_ESCAPE});
    });
    EXPECT_EQ(choice, ui::BoxChoice::kCancel);
}

// Nothing left to wait for: no box at all.
TEST(AskMessageBoxWhileWaiting, AlreadySignalledAsksNothing) {
    // Created already signalled, so the call returns kClosedByItself without showing any box. No
    // timers are armed, because none is needed.
    HANDLE done = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(ui::AskMessageBoxWhileWaiting(nullptr, "x", "Steam 未退出", MB_ICONWARNING, "强制结束(&F)",
                                            "取消", ui::BoxChoice::kCancel, &done, 1),
              ui::BoxChoice::kClosedByItself);
    CloseHandle(done);
}
