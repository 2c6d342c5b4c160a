#include "app/Globals.h"
#include "base/Text.h"
#include "switching/InputBox.h"
#include "switching/Switch.h"
#include "switching/SystemSwitchEnvironment.h"

namespace {

SwitchEnvironment* injectedEnvironment = nullptr;

// Runs an action on the environment in use: the injected one, or the real system.
template <typename Action>
void WithEnvironment(Action&& action) {
    if (injectedEnvironment != nullptr) {
        action(*injectedEnvironment);
        return;
    }
    SystemSwitchEnvironment env(ShowProgramMessage);
    action(env);
}

// The prompt of the new-account box: what the user does after the client has started.
constexpr const char* kNewAccountPrompt =
    "1.请输入用于快速切换的Steam帐号-->新建\r\n2.正常登入Steam\r\n3.正常退出\r\n4.再次运行本程序";
}  // namespace

void UseSwitchEnvironment(SwitchEnvironment* environment) noexcept { injectedEnvironment = environment; }

void SwitchToAccount(const std::wstring& accountWide, bool endWhenSteamRuns) {
    WithEnvironment([&](SwitchEnvironment& env) {
        (void)RunSwitch(accountWide, endWhenSteamRuns, PassThroughArgumentsWide, env);
    });
}

void LaunchSelectedAccount() {
    const int index = AccountPicker.CurrentIndex();
    // The item's text is code page 936, as the picker keeps it.
    const std::wstring textWide =
        index == 0 ? std::wstring() : base::Cp936ToWide(AccountPicker.ItemText(index));
    WithEnvironment([&](SwitchEnvironment& env) {
        (void)RunLaunchSelected(index, textWide, PassThroughArgumentsWide, env);
    });
}

void PrepareNewAccount() {
    const auto askName = [] {
        std::string typed;
        (void)InputBox(nullptr, "输入Steam帐号", kNewAccountPrompt, typed, /*commandLinks=*/true,
                       {"新建", "取消"});
        return base::Cp936ToWide(typed);
    };
    WithEnvironment([&](SwitchEnvironment& env) {
        (void)RunNewAccountFlow(InputBoxAvailable(), askName, PassThroughArgumentsWide, env);
    });
}
