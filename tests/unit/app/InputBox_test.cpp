// The input box on the system's task dialog, driven in-process (under Wine): a thread timer
// finds the open dialog, types into its field and clicks a button, while InputBox waits in the
// dialog's own message loop.
#include "app/InputBox.h"

// <windows.h> comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/InputBoxText.h"
#include "base/Utf8.h"

namespace {

// The task dialog lives in Common Controls 6; the program's manifest asks for it, this test
// program has none, so it activates the same request from a manifest file of its own.
class CommonControls6 {
public:
    CommonControls6() {
        char folder[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, folder);
        path_ = std::string(folder) + "sorvella-switching-cc6-" + std::to_string(GetCurrentProcessId()) +
                ".manifest";
        const char manifest[] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
            "  <dependency><dependentAssembly>\n"
            "    <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" "
            "version=\"6.0.0.0\"\n"
            "        processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
            "  </dependentAssembly></dependency>\n"
            "</assembly>\n";
        HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, manifest, sizeof(manifest) - 1, &written, nullptr);
        CloseHandle(file);
        ACTCTXA request{};
        request.cbSize = sizeof(request);
        request.lpSource = path_.c_str();
        context_ = CreateActCtxA(&request);
        if (context_ != INVALID_HANDLE_VALUE) ActivateActCtx(context_, &cookie_);
    }
    ~CommonControls6() {
        if (cookie_ != 0) DeactivateActCtx(0, cookie_);
        if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
        DeleteFileA(path_.c_str());
    }

private:
    std::string path_;
    HANDLE context_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
};

// What the timer does once the dialog is open, and what it saw there.
struct Script {
    std::wstring title;  // the dialog to look for
    std::string typed;   // put into the field (UTF-8 text)
    int button = 1;      // clicked afterwards
    bool found = false;
    HWND dialog = nullptr;
    HWND field = nullptr;
    HWND fieldParent = nullptr;
    RECT dialogRect{};
    RECT fieldInParent{};
    RECT parentClient{};
    LONG_PTR style = 0;
    LONG_PTR exStyle = 0;
    HFONT font = nullptr;
    LOGFONTW fontInfo{};
    bool fieldVisible = false;
    std::vector<std::wstring> childTexts;
    std::vector<std::wstring> coveringSiblings;  // controls beside the field that overlap it
};
Script* script = nullptr;

std::wstring WindowText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM) {
    if (IsWindowVisible(window) && WindowText(window) == script->title) {
        script->dialog = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK LookAtChild(HWND child, LPARAM) {
    if (ClassOf(child) == L"Edit" && (GetWindowLongPtrA(child, GWL_STYLE) & ES_MULTILINE))
        script->field = child;
    const std::wstring text = WindowText(child);
    if (!text.empty()) script->childTexts.push_back(text);
    return TRUE;
}

void CALLBACK Drive(HWND, UINT, UINT_PTR timer, DWORD) {
    script->dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, 0);
    if (script->dialog == nullptr) return;
    KillTimer(nullptr, timer);
    script->found = true;
    EnumChildWindows(script->dialog, LookAtChild, 0);
    if (script->field != nullptr) {
        script->fieldParent = GetParent(script->field);
        GetClientRect(script->fieldParent, &script->parentClient);
        GetWindowRect(script->dialog, &script->dialogRect);
        GetWindowRect(script->field, &script->fieldInParent);
        MapWindowPoints(HWND_DESKTOP, script->fieldParent, reinterpret_cast<POINT*>(&script->fieldInParent),
                        2);
        script->style = GetWindowLongPtrA(script->field, GWL_STYLE);
        script->exStyle = GetWindowLongPtrA(script->field, GWL_EXSTYLE);
        script->font = reinterpret_cast<HFONT>(SendMessageA(script->field, WM_GETFONT, 0, 0));
        GetObjectW(script->font, sizeof(script->fontInfo), &script->fontInfo);
        script->fieldVisible = IsWindowVisible(script->field) != FALSE;
        for (HWND sibling = GetWindow(script->fieldParent, GW_CHILD); sibling != nullptr;
             sibling = GetWindow(sibling, GW_HWNDNEXT)) {
            RECT rect{};
            RECT overlap{};
            GetWindowRect(sibling, &rect);
            MapWindowPoints(HWND_DESKTOP, script->fieldParent, reinterpret_cast<POINT*>(&rect), 2);
            if (sibling != script->field && IsWindowVisible(sibling) &&
                IntersectRect(&overlap, &rect, &script->fieldInParent))
                script->coveringSiblings.push_back(ClassOf(sibling) + L" " + WindowText(sibling));
        }
        SetWindowTextW(script->field, base::Utf8ToWide(script->typed).c_str());
    }
    SendMessageW(script->dialog, TDM_CLICK_BUTTON, static_cast<WPARAM>(script->button), 0);
}

class InputBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InputBoxAvailable()) << "TaskDialogIndirect not found in comctl32.dll";
    }

    // Runs the box with the script's actions; returns InputBox's result.
    bool Run(Script& s, const std::string& title, const std::string& prompt, std::string& result,
             bool commandLinks = true, const std::vector<std::string>& buttons = {"新建", "取消"}) {
        s.title = base::Utf8ToWide(title.empty() ? "输入框" : title);
        script = &s;
        SetTimer(nullptr, 0, 50, Drive);
        const bool pressedFirst = InputBox(nullptr, title, prompt, result, commandLinks, buttons);
        script = nullptr;
        return pressedFirst;
    }

    CommonControls6 commonControls_;
};

TEST_F(InputBoxTest, FirstButtonHandsBackTheTypedText) {
    struct Case {
        std::string typed;
        std::string result;
    };
    const Case cases[] = {
        {"alice", "alice"},
        {"alice\r\nbob", "alice\r\nbob"},  // the line break is removed later, by the caller
        {" 张三 ", " 张三 "},
        {"", ""},
        {std::string(600, 'x'), std::string(511, 'x')},
        // Longer UTF-8 characters are cut between characters: 170 of three bytes fill 510 bytes,
        // and behind one byte 127 of four bytes fill 508.
        {[] {
             std::string t;
             for (int i = 0; i < 300; ++i) t += "张";
             return t;
         }(),
         [] {
             std::string t;
             for (int i = 0; i < 170; ++i) t += "张";
             return t;
         }()},
        {[] {
             std::string t = "x";
             for (int i = 0; i < 130; ++i) t += "🎮";
             return t;
         }(),
         [] {
             std::string t = "x";
             for (int i = 0; i < 127; ++i) t += "🎮";
             return t;
         }()},
    };
    for (const Case& c : cases) {
        Script s;
        s.typed = c.typed;
        std::string result = "stale";
        EXPECT_TRUE(Run(s, "输入Steam帐号", "请输入", result));
        ASSERT_TRUE(s.found);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(InputBoxTest, SecondButtonLeavesTheBlanks) {
    Script s;
    s.typed = "alice";
    s.button = 2;
    std::string result;
    EXPECT_FALSE(Run(s, "输入Steam帐号", "请输入", result));
    ASSERT_TRUE(s.found);
    EXPECT_EQ(result, std::string(512, ' '));
}

TEST_F(InputBoxTest, FieldSitsInsideTheDialogWithItsFont) {
    Script s;
    s.typed = "bob";
    std::string result;
    ASSERT_TRUE(Run(s, "输入Steam帐号", "1.请输入用于快速切换的Steam帐号-->新建\r\n2.正常登入Steam", result));
    ASSERT_NE(s.field, nullptr);
    EXPECT_TRUE(s.fieldVisible);
    EXPECT_EQ(static_cast<DWORD>(s.style) & 0xFFFFFFFFu, 0x54201044u);
    EXPECT_TRUE(s.exStyle & WS_EX_CLIENTEDGE);
    EXPECT_EQ(s.fieldInParent.left, 52);
    EXPECT_EQ(s.fieldInParent.top, 85);
    EXPECT_EQ(s.fieldInParent.right - s.fieldInParent.left, (s.dialogRect.right - s.dialogRect.left) - 68);
    EXPECT_EQ(s.fieldInParent.bottom - s.fieldInParent.top, 80);
    // The parent can hold the whole field: either the dialog's first child (Windows) or the
    // dialog itself (Wine, whose first child is the 32x32 icon).
    EXPECT_TRUE(s.fieldParent == s.dialog || s.fieldParent == GetWindow(s.dialog, GW_CHILD));
    EXPECT_GE(s.parentClient.right, s.fieldInParent.right);
    EXPECT_GE(s.parentClient.bottom, s.fieldInParent.bottom);
    // Nothing of the dialog lies over the field, so it can be seen and clicked.
    for (const std::wstring& covering : s.coveringSiblings)
        ADD_FAILURE() << "covered by " << base::WideToUtf8(covering);
    ASSERT_NE(s.font, nullptr);
    EXPECT_EQ(std::wstring(s.fontInfo.lfFaceName), L"微软雅黑");
    EXPECT_EQ(s.fontInfo.lfHeight, 18);
    EXPECT_EQ(s.fontInfo.lfWeight, FW_NORMAL);
    EXPECT_EQ(s.fontInfo.lfPitchAndFamily, FF_MODERN);
    // The font goes with the dialog.
    EXPECT_EQ(GetObjectType(s.font), 0u);
}

TEST_F(InputBoxTest, ButtonsAndTitleTakeTheirDefaults) {
    for (const std::vector<std::string>& buttons :
         {std::vector<std::string>{}, std::vector<std::string>{"新建"}}) {
        Script s;
        std::string result;
        EXPECT_TRUE(Run(s, "", "", result, /*commandLinks=*/false, buttons));
        ASSERT_TRUE(s.found) << "no dialog titled 输入框";
        const auto has = [&](const std::wstring& text) {
            for (const std::wstring& child : s.childTexts)
                if (child.find(text) != std::wstring::npos) return true;
            return false;
        };
        EXPECT_TRUE(has(L"确认"));
        EXPECT_TRUE(has(L"取消"));
        EXPECT_TRUE(has(L"请输入内容"));
        EXPECT_FALSE(has(L"新建"));
    }
}

TEST_F(InputBoxTest, GivenButtonTextsAreUsedAndOnlyTwo) {
    Script s;
    std::string result;
    EXPECT_TRUE(Run(s, "输入Steam帐号", "提示", result, true, {"新建", "取消", "第三"}));
    ASSERT_TRUE(s.found);
    bool sawNew = false;
    bool sawThird = false;
    for (const std::wstring& child : s.childTexts) {
        sawNew = sawNew || child.find(L"新建") != std::wstring::npos;
        sawThird = sawThird || child.find(L"第三") != std::wstring::npos;
    }
    EXPECT_TRUE(sawNew);
    EXPECT_FALSE(sawThird);
}

TEST(InputBoxText, ContentIsExactly512Bytes) {
    EXPECT_EQ(InputBoxContent(std::string(85, 'p')), std::string(85, 'p') + std::string(427, ' '));
    EXPECT_EQ(InputBoxContent(std::string(600, 'p')), std::string(512, 'p'));
    EXPECT_EQ(InputBoxContent(""), std::string(512, ' '));
    const std::string prompt = "1.请输入用于快速切换的Steam帐号-->新建\r\n";
    EXPECT_EQ(InputBoxContent(prompt).substr(0, prompt.size()), prompt);
    EXPECT_EQ(InputBoxContent(prompt).size(), 512u);
    // A character that would cross the 512th byte is left out whole: 170 of three bytes, 2 blanks.
    std::string chinese;
    for (int i = 0; i < 200; ++i) chinese += "张";
    EXPECT_EQ(InputBoxContent(chinese), chinese.substr(0, 510) + "  ");
}

TEST(InputBoxText, Defaults) {
    const InputBoxTexts defaults = InputBoxTextsWithDefaults("", "", {});
    EXPECT_EQ(defaults.title, "输入框");
    EXPECT_EQ(defaults.prompt, "请输入内容");
    EXPECT_EQ(defaults.firstButton, "确认");
    EXPECT_EQ(defaults.secondButton, "取消");
    const InputBoxTexts one = InputBoxTextsWithDefaults("t", "p", {"新建"});
    EXPECT_EQ(one.title, "t");
    EXPECT_EQ(one.prompt, "p");
    EXPECT_EQ(one.firstButton, "确认");
    EXPECT_EQ(one.secondButton, "取消");
    const InputBoxTexts three = InputBoxTextsWithDefaults("t", "p", {"新建", "取消", "x"});
    EXPECT_EQ(three.firstButton, "新建");
    EXPECT_EQ(three.secondButton, "取消");
}

}  // namespace
