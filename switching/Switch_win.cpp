#include "app/Globals.h"
#include "switching/InputBox.h"
#include "switching/Switch.h"
#include "switching/SystemSwitchEnvironment.h"

namespace {
// The prompt of the new-account box: what the user does after the client has started.
constexpr const char* kNewAccountPrompt =
    "1.请输入用于快速切换的Steam帐号-->新建\r\n2.正常登入Steam\r\n3.正常退出\r\n4.再次运行本程序";
}  // namespace

void SwitchToAccount(const std::string& account, bool endWhenSteamRuns) {
    SystemSwitchEnvironment env(ShowProgramMessage);
    (void)RunSwitch(account, endWhenSteamRuns, PassThroughArguments, env);
}

void LaunchSelectedAccount() {
    const int index = AccountPicker.CurrentIndex();
    const std::string text = index == 0 ? std::string() : AccountPicker.ItemText(index);
    SystemSwitchEnvironment env(ShowProgramMessage);
    (void)RunLaunchSelected(index, text, PassThroughArguments, env);
}

void PrepareNewAccount() {
    SystemSwitchEnvironment env(ShowProgramMessage);
    const auto askName = [] {
        std::string typed;
        (void)InputBox(nullptr, "输入Steam帐号", kNewAccountPrompt, typed, /*commandLinks=*/true,
                       {"新建", "取消"});
        return typed;
    };
    (void)RunNewAccountFlow(InputBoxAvailable(), askName, PassThroughArguments, env);
}
