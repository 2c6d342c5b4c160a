// The modal message box: found by its title, dismissed every way a user can, owner disabled
// meanwhile and enabled again afterwards.
#include <string>

#include "UiTestSupport.h"

namespace {

constexpr wchar_t kTitle[] = L"写入失败";

// What the timer sees while the box is up. The box runs its own loop, so the test acts from a
// thread timer, which that loop dispatches.
struct Observation {
    void (*dismiss)(HWND box) = nullptr;
    HWND owner = nullptr;
    bool seen = false;
    bool ownerEnabledWhileOpen = true;
    bool visible = false;
    HWND boxOwner = nullptr;
    RECT rect{};
    HWND box = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    bool rescued = false;
};
Observation observed;

// By title alone, as a user or a test script finds it.
HWND FindBox() { return FindWindowW(nullptr, kTitle); }

void CALLBACK WatchBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindBox();
    if (box == nullptr || !IsWindowVisible(box)) return;
    KillTimer(nullptr, timer);
    observed.seen = true;
    observed.visible = IsWindowVisible(box) != FALSE;
    observed.boxOwner = GetWindow(box, GW_OWNER);
    GetWindowRect(box, &observed.rect);
    observed.box = box;
    observed.focus = GetFocus();
    observed.active = GetActiveWindow();
    if (observed.owner != nullptr) observed.ownerEnabledWhileOpen = IsWindowEnabled(observed.owner) != FALSE;
    observed.dismiss(box);
}

// A way out for a box that a fault keeps open, so the test fails instead of hanging.
void CALLBACK Rescue(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (HWND box = FindBox()) {
        observed.rescued = true;
        SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
        DestroyWindow(box);
    }
}

void RunBox(HWND owner, void (*dismiss)(HWND)) {
    observed = Observation{};
    observed.dismiss = dismiss;
    observed.owner = owner;
    const UINT_PTR watch = SetTimer(nullptr, 0, 20, WatchBox);
    const UINT_PTR rescue = SetTimer(nullptr, 0, 10000, Rescue);
    ui::ShowMessageBox(owner, "账号数据写入注册表失败,请检查安全软件是否阻止 / 重试!", "写入失败",
                       MB_ICONINFORMATION);
    KillTimer(nullptr, watch);
    KillTimer(nullptr, rescue);
}

void PostKey(HWND box, WPARAM key) { PostMessageW(box, WM_KEYDOWN, key, 0); }

void ClickAt(HWND box, int x, int y) {
    PostMessageW(box, WM_MOUSEMOVE, 0, uitest::At(x, y));
    PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, uitest::At(x, y));
    PostMessageW(box, WM_LBUTTONUP, 0, uitest::At(x, y));
}

struct DismissCase {
    const char* name;
    void (*dismiss)(HWND box);
};

const DismissCase kDismissCases[] = {
    {"Enter", [](HWND box) { PostKey(box, VK_RETURN); }},
    {"Escape", [](HWND box) { PostKey(box, VK_ESCAPE); }},
    {"close button",
     [](HWND box) {
         RECT client;
         GetClientRect(box, &client);
         ClickAt(box, client.right - 16, 13);
     }},
    {"confirm button",
     [](HWND box) {
         RECT client;
         GetClientRect(box, &client);
         ClickAt(box, client.right - 60, client.bottom - 24);
     }},
    {"system close (Alt+F4)", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

TEST(ShowMessageBox, EveryWayOfDismissingItReturns) {
    for (const DismissCase& c : kDismissCases) {
        uitest::TestPage owner(true);
        RunBox(owner.window, c.dismiss);
        EXPECT_TRUE(observed.seen) << c.name;
        EXPECT_FALSE(observed.rescued) << c.name;
        EXPECT_EQ(FindBox(), nullptr) << c.name;
        EXPECT_EQ(observed.boxOwner, owner.window) << c.name;
        EXPECT_FALSE(observed.ownerEnabledWhileOpen) << c.name;
        EXPECT_TRUE(IsWindowEnabled(owner.window)) << c.name;
    }
}

// A user's Enter and Escape go to the focused window: that must be the box, also when its
// owner is still hidden.
TEST(ShowMessageBox, TakesTheKeyboardFocus) {
    for (bool ownerShown : {true, false}) {
        uitest::TestPage owner(ownerShown);
        RunBox(owner.window, [](HWND box) { PostKey(box, VK_RETURN); });
        ASSERT_TRUE(observed.seen);
        EXPECT_EQ(observed.focus, observed.box) << "owner shown: " << ownerShown;
        EXPECT_EQ(observed.active, observed.box) << "owner shown: " << ownerShown;
    }
}

bool stillOpenAfterOtherInput = false;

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
        PostKey(box, 'A');
        PostKey(box, VK_TAB);
        PostKey(box, VK_F4);
        ClickAt(box, 80, 60);
        // Looked at once the input above has been handled.
        SetTimer(nullptr, 0, 100, CheckStillOpenThenEscape);
    });
    EXPECT_TRUE(observed.seen);
    EXPECT_TRUE(stillOpenAfterOtherInput);
    EXPECT_FALSE(observed.rescued);
}

TEST(ShowMessageBox, ShowsOnScreenWhileItsOwnerIsStillHidden) {
    uitest::TestPage owner(false);
    RunBox(owner.window, [](HWND box) { PostKey(box, VK_RETURN); });
    ASSERT_TRUE(observed.seen);
    EXPECT_TRUE(observed.visible);
    EXPECT_EQ(observed.boxOwner, owner.window);
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_GE(observed.rect.left, area.left);
    EXPECT_GE(observed.rect.top, area.top);
    EXPECT_LE(observed.rect.right, area.right);
    EXPECT_LE(observed.rect.bottom, area.bottom);
    // Centred over where the owner will appear.
    RECT ownerRect;
    GetWindowRect(owner.window, &ownerRect);
    EXPECT_NEAR((observed.rect.left + observed.rect.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
    EXPECT_NEAR((observed.rect.top + observed.rect.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
    EXPECT_FALSE(IsWindowVisible(owner.window));
}

TEST(ShowMessageBox, WorksWithoutAnOwner) {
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
    bool boxReturned = false;
};
Nested nested;

void CALLBACK ShowBoxInsideSystemDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    RunBox(observed.owner, [](HWND box) { PostKey(box, VK_ESCAPE); });
    nested.boxReturned = true;
    if (HWND dialog = FindWindowW(L"#32770", L"输入Steam帐号")) PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST(ShowMessageBox, RunsWhileAnotherDialogLoopIsOpen) {
    uitest::TestPage owner;
    nested = Nested{};
    observed.owner = owner.window;
    SetTimer(nullptr, 0, 50, ShowBoxInsideSystemDialog);
    MessageBoxW(nullptr, L"新建", L"输入Steam帐号", MB_OK);
    EXPECT_TRUE(nested.boxReturned);
    EXPECT_TRUE(observed.seen);
    EXPECT_FALSE(observed.rescued);
}

TEST(ShowMessageBox, WithoutGdiplusTheSystemBoxStillTellsTheUser) {
    ui::ShutdownModule();
    RunBox(nullptr, [](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); });
    EXPECT_TRUE(observed.seen);
    EXPECT_FALSE(observed.rescued);
    ASSERT_TRUE(ui::StartModule());
}

}  // namespace
