// The main window without a mouse: keys on the real window, the real picker and handlers, and
// a fake system behind the switch; and the same window read and pressed as a screen reader does.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AccountPicker.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/Switch.h"
#include "base/Utf8.h"
#include "switching/SwitchProcedure.h"
#include "tests/support/QuietSwitchEnvironment.h"
#include "ui/Host_win.h"
#include "ui/Toolkit.h"
#include "unit/ui/AccessibleReader.h"
#include "unit/ui/UiTestSupport.h"

namespace {

// A system on which every switch succeeds; it records what the switch wrote and whether the
// program would have ended.
class RecordingSystem final : public QuietSwitchEnvironment {
public:
    std::map<std::string, std::string> written;
    std::vector<std::string> messages;
    int ends = 0;

    bool RegistryWriteWideString(const std::string&, const std::string& valueName,
                                 const std::wstring& textWide) override {
        written[valueName] = base::WideToUtf8(textWide);
        return true;
    }
    bool RegistryWriteDword(const std::string&, const std::string& valueName, std::uint32_t value) override {
        written[valueName] = std::to_string(value);
        return true;
    }
    void ShowMessage(const std::string& title, const std::string&) override { messages.push_back(title); }
    void EndProgram(Outcome) override { ++ends; }

    // A client that stays: the switch asks it to quit, waits, and gives up.
    bool clientStays = false;
    std::function<void()> duringWait;
    int switches = 0;
    bool AcquireSwitchLock(int) override {
        ++switches;
        return true;
    }
    bool ListClients(ClientProcesses& clients) override {
        clients = {};
        if (clientStays) clients.own = {7};
        return true;
    }
    void ShowStopping() override { stoppingShown = true; }
    void WaitForHeld(int) override {
        if (duringWait) duringWait();
    }
    bool stoppingShown = false;
};

class MainWindowKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui::StartModule());
        ui::SetDefaultFont("微软雅黑", 12, 5);
        BuildMainWindow();
        ASSERT_NE(MainWindow, nullptr);
        AccountList.Append(SteamAccount{"alice", "Alice", "1", "0", "1700020800"});
        AccountList.Append(SteamAccount{"bob", "鲍勃", "1", "1", "1700020800"});
        AccountList.Append(SteamAccount{"carol", "Carol", "1", "0", "1600000000"});
        FillAccountPicker();
        UseSwitchEnvironment(&system);
    }
    void TearDown() override {
        UseSwitchEnvironment(nullptr);
        ReleaseGlobalState();
    }
    void Key(WPARAM key) { uitest::Key(MainWindow, key); }

    RecordingSystem system;
};

TEST_F(MainWindowKeyboardTest, EnterSwitchesToThePreselectedAccount) {
    ASSERT_EQ(AccountPicker.CurrentIndex(), 2);
    Key(VK_RETURN);
    EXPECT_EQ(system.written["AutoLoginUser"], "bob");
    EXPECT_EQ(system.written["RememberPassword"], "1");
    EXPECT_EQ(system.ends, 1);
}

TEST_F(MainWindowKeyboardTest, KeysOnTheFieldShowTheDetailsOfTheAccountTheyReach) {
    struct Case {
        const char* name;
        WPARAM key;
        wchar_t typed;
        int current;
        const char* nickname;
    };
    const Case cases[] = {
        {"Down", VK_DOWN, 0, 3, "用户昵称: Carol"},  {"Up", VK_UP, 0, 2, "用户昵称: 鲍勃"},
        {"Home", VK_HOME, 0, 1, "用户昵称: Alice"},  {"End", VK_END, 0, 3, "用户昵称: Carol"},
        {"a letter", 0, L'a', 1, "用户昵称: Alice"},
    };
    for (const Case& c : cases) {
        if (c.key != 0) Key(c.key);
        if (c.typed != 0) uitest::Type(MainWindow, c.typed);
        EXPECT_EQ(AccountPicker.CurrentIndex(), c.current) << c.name;
        EXPECT_EQ(NicknameLabel.Text(), c.nickname) << c.name;
    }
    EXPECT_EQ(LastLoginLabel.Text(), "上次登入: 2023年11月15日");
    EXPECT_TRUE(system.written.empty());
}

// Typing the start of a name finds the account, as the arrow keys would reach it: the details
// follow and a screen reader reads the new value.
TEST_F(MainWindowKeyboardTest, TypingTheStartOfANameSelectsIt) {
    AccountList.Append(SteamAccount{"carl", "Carl", "1", "0", "1600000000"});
    FillAccountPicker();  // bob current; carol is 3, carl 4
    uitest::Type(MainWindow, L'c');
    uitest::Type(MainWindow, L'a');
    uitest::Type(MainWindow, L'R');
    uitest::Type(MainWindow, L'l');
    EXPECT_EQ(AccountPicker.CurrentIndex(), 4);
    EXPECT_EQ(NicknameLabel.Text(), "用户昵称: Carl");
    uitest::AccessibleRef client = uitest::ClientObject(MainWindow);
    ASSERT_TRUE(client);
    EXPECT_EQ(uitest::Facts(client.get(), 1).value, L"carl");
    EXPECT_TRUE(system.written.empty());
}

TEST_F(MainWindowKeyboardTest, DownThenEnterSwitchesToTheNextAccount) {
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(system.written["AutoLoginUser"], "carol");
    EXPECT_EQ(system.ends, 1);
}

TEST_F(MainWindowKeyboardTest, TabReachesLaunchNewAndAboutInThatOrder) {
    ui::detail::Host* host = ui::detail::Host::FromWindow(MainWindow);
    ASSERT_NE(host, nullptr);
    const POINT centres[] = {{68, 150}, {142, 150}, {192, 150}, {120, 50}};
    for (const POINT& centre : centres) {
        Key(VK_TAB);
        EXPECT_EQ(host->Focused(), host->ElementAt(centre)) << centre.x << "," << centre.y;
    }
    // Launch with the focus on it: the same switch.
    Key(VK_TAB);
    Key(VK_SPACE);
    EXPECT_EQ(system.written["AutoLoginUser"], "bob");
}

TEST_F(MainWindowKeyboardTest, AScreenReaderReadsTheWindowAndPressesLaunch) {
    uitest::AccessibleRef client = uitest::ClientObject(MainWindow);
    ASSERT_TRUE(client);
    EXPECT_EQ(uitest::Facts(client.get(), CHILDID_SELF).name, L"Sorvella V1.4");
    const uitest::ChildFacts field = uitest::Facts(client.get(), 1);
    EXPECT_EQ(field.role, ROLE_SYSTEM_COMBOBOX);
    EXPECT_EQ(field.name, L"账户");
    EXPECT_EQ(field.value, L"bob");
    EXPECT_EQ(uitest::Facts(client.get(), 2).name, L"用户昵称: 鲍勃");
    EXPECT_EQ(uitest::Facts(client.get(), 3).name, L"上次登入: 2023年11月15日");

    const long launch = uitest::FindChild(client.get(), L"启动");
    ASSERT_EQ(launch, 4);
    EXPECT_NE(uitest::Facts(client.get(), launch).state & STATE_SYSTEM_DEFAULT, 0);
    EXPECT_EQ(uitest::Facts(client.get(), launch).action, L"按下");
    EXPECT_EQ(uitest::FindChild(client.get(), L"新建"), 5);
    EXPECT_EQ(uitest::FindChild(client.get(), L"关于"), 6);

    ASSERT_EQ(client->accDoDefaultAction(uitest::ChildId(launch)), S_OK);
    uitest::Pump();
    EXPECT_EQ(system.written["AutoLoginUser"], "bob");
    EXPECT_EQ(system.ends, 1);
}

// While a switch waits for the client the window is disabled and takes no second action: the
// buttons' handlers, a screen reader's request and a close do nothing. A switch that fails gives the window back
// with the details shown again.
TEST_F(MainWindowKeyboardTest, NoSecondActionWhileASwitchWaits) {
    system.clientStays = true;
    bool waited = false;
    system.duringWait = [&] {
        if (waited) return;
        waited = true;
        // Disabled, the window gets no keys or clicks from the system; what could still reach it
        // is a handler run from elsewhere, a screen reader's request and a close.
        EXPECT_FALSE(IsWindowEnabled(MainWindow));
        LaunchSelectedAccount();
        PrepareNewAccount();
        uitest::AccessibleRef client = uitest::ClientObject(MainWindow);
        ASSERT_TRUE(client);
        EXPECT_NE(uitest::Facts(client.get(), 4).state & STATE_SYSTEM_UNAVAILABLE, 0);
        EXPECT_EQ(client->accDoDefaultAction(uitest::ChildId(4)), DISP_E_MEMBERNOTFOUND);
        SendMessageW(MainWindow, WM_CLOSE, 0, 0);
        uitest::Pump();
        EXPECT_TRUE(IsWindow(MainWindow));
    };
    Key(VK_RETURN);
    EXPECT_TRUE(waited);
    EXPECT_EQ(system.switches, 1);
    EXPECT_EQ(system.messages, std::vector<std::string>{"Steam仍在运行"});
    EXPECT_EQ(AccountPicker.CurrentIndex(), 2);
    EXPECT_TRUE(IsWindowEnabled(MainWindow));
    EXPECT_EQ(NicknameLabel.Text(), "用户昵称: 鲍勃");
    EXPECT_EQ(system.ends, 0);
}

}  // namespace
