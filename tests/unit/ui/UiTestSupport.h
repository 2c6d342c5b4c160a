#pragma once
// Shared by the toolkit's tests: GDI+ for the whole test program, a page built like the main
// window, and mouse input synthesised the way the system delivers it.
#include <gtest/gtest.h>

#include "ui/Internal_win.h"
#include "ui/Toolkit.h"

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

// A page shaped like the main window: 272x215, caption with title, close and minimise.
struct TestPage {
    ui::Page page;
    HWND window = nullptr;

    // Hidden unless asked: hiding a shown window costs Wine a two-second wait without a window
    // manager, and synthesised input needs no visible window.
    explicit TestPage(bool show = false) {
        window = page.CreateTopLevel("Sorvella V1.4", 272, 215);
        page.Bind(window, 0xFFFEFE, 255, ui::kCaptionTitle | ui::kCaptionClose | ui::kCaptionMinimize);
        if (show) ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    ~TestPage() { page.Release(); }
};

}  // namespace uitest
