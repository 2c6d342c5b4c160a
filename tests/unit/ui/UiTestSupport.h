#pragma once
// Shared by the toolkit's tests: GDI+ for the whole test program, a page built like the main
// window, and mouse input synthesised the way the system delivers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "ui/Host_win.h"
#include "ui/Toolkit.h"
#include "ui/Window_win.h"

namespace uitest {

class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(ui::StartModule()); }
    void TearDown() override { ui::ShutdownModule(); }
};

inline LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

inline void MouseMove(HWND window, int x, int y) { SendMessageW(window, WM_MOUSEMOVE, 0, At(x, y)); }
inline void LeftDown(HWND window, int x, int y) {
    SendMessageW(window, WM_MOUSEMOVE, 0, At(x, y));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
}
inline void LeftUp(HWND window, int x, int y) {
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, At(x, y));
}
inline void Click(HWND window, int x, int y) {
    LeftDown(window, x, y);
    LeftUp(window, x, y);
}

// Runs what is queued (paints, posted messages) without waiting for more.
inline void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A key pressed and released on a window, as the system delivers it (WM_SYSKEYDOWN while Alt is
// held); TranslateMessage's character, where the key makes one, is sent by Type.
inline void KeyDown(HWND window, WPARAM key) {
    const bool alt = GetKeyState(VK_MENU) < 0;
    SendMessageW(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? 0x20000001 : 1);
}
inline void KeyUp(HWND window, WPARAM key) {
    const bool alt = GetKeyState(VK_MENU) < 0;
    SendMessageW(window, alt ? WM_SYSKEYUP : WM_KEYUP, key, alt ? 0xE0000001 : 0xC0000001);
}
inline void Key(HWND window, WPARAM key) {
    KeyDown(window, key);
    KeyUp(window, key);
}
inline void Type(HWND window, wchar_t character) { SendMessageW(window, WM_CHAR, character, 1); }

// Holds modifier keys down for this thread (what GetKeyState reports) while it lives.
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<int> keys) {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        for (int key : keys) state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    BYTE saved_[256] = {};
};

// A page shaped like the main window: 272x215, caption with title, close and minimise.
struct TestPage {
    ui::Page page;
    HWND window = nullptr;

    // Hidden unless asked: hiding a shown window costs Wine a two-second wait without a window
    // manager, and synthesised input needs no visible window.
    explicit TestPage(bool show = false) {
        window = page.CreateTopLevel("Sorvella V1.4", 272, 215);
        page.Bind(window, 255, ui::kCaptionTitle | ui::kCaptionClose | ui::kCaptionMinimize);
        if (show) ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    ~TestPage() { page.Release(); }
};

// The main window's controls on a test page, with handlers that record what happened: the
// field with three items (the first current), a label, Launch (the default button), New, About.
struct ControlsPage {
    TestPage host;
    ui::DropDownList field;
    ui::Label label;
    ui::Button launch;
    ui::Button create;
    ui::Button about;
    std::vector<std::string> clicks;  // the buttons' names, one per click
    std::vector<int> picks;           // the current index seen by each selection event

    explicit ControlsPage(bool show = false) : host(show) {
        HWND window = host.window;
        field.Create(window, 30, 40, 180, 20);
        field.SetAccessibleName("账户");
        for (const char* item : {"alice", "bob", "carol"}) field.AddItem(item, 0);
        field.SetCurrentIndex(1);
        field.OnSelectionChanged([this] { picks.push_back(field.CurrentIndex()); });
        label.Create(window, 30, 70, 200, 20, "用户昵称: Alice");
        launch.Create(window, 28, 130, 80, 40, "启动");
        launch.OnClick([this] { clicks.push_back("launch"); });
        launch.SetDefault();
        create.Create(window, 122, 130, 40, 40, "新建");
        create.SetTooltip("新建用于快速切换的账户");
        create.OnClick([this] { clicks.push_back("new"); });
        about.Create(window, 172, 130, 40, 40, "关于");
        about.OnClick([this] { clicks.push_back("about"); });
    }

    [[nodiscard]] ui::detail::Host& Host() const { return *ui::detail::Host::FromWindow(host.window); }
    // Which control has the focus: "field", "launch", "new", "about" or "none".
    [[nodiscard]] std::string Focused() const {
        const ui::detail::Element* focused = Host().Focused();
        const struct {
            POINT centre;
            const char* name;
        } controls[] = {
            {{100, 50}, "field"}, {{68, 150}, "launch"}, {{142, 150}, "new"}, {{192, 150}, "about"}};
        for (const auto& control : controls) {
            if (focused != nullptr && focused == Host().ElementAt(control.centre)) return control.name;
        }
        return focused == nullptr ? "none" : "other";
    }
    [[nodiscard]] HWND List() const { return FindWindowW(ui::detail::kDropListClass, nullptr); }
    void Key(WPARAM key) const { uitest::Key(host.window, key); }
};

}  // namespace uitest
