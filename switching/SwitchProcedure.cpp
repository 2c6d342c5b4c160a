#include "switching/SwitchProcedure.h"

std::wstring SteamCommandLine(std::wstring_view steamExeWide, std::wstring_view passThroughWide) {
    std::wstring commandLine;
    commandLine.reserve(steamExeWide.size() + passThroughWide.size() + 3);
    commandLine += L'"';
    commandLine.append(steamExeWide);
    commandLine += L"\" ";
    commandLine.append(passThroughWide);
    return commandLine;
}

SwitchOutcome RunSwitch(const std::wstring& accountWide, bool endWhenSteamRuns,
                        std::wstring_view passThroughWide, SwitchEnvironment& env) {
    env.KillProcessByName(kSteamProcessName);
    // Goes on as soon as the stopped client is gone; a slow one still gets its 500 ms.
    env.WaitForStoppedProcess(kStopWaitMilliseconds);
    // A lookup that fails proves nothing: starting a second client beside a running one is worse
    // than telling the user, so it counts as still running.
    if (env.FindProcessByName(kSteamProcessName) != kNoProcess) {
        env.ShowMessage("Steam仍在运行", "请先退出Steam!");
        if (endWhenSteamRuns) env.EndProgram();
        return SwitchOutcome::SteamStillRunning;
    }

    // RememberPassword only follows a written AutoLoginUser; nothing is rolled back.
    const bool written = env.RegistryWriteWideString(kSteamKey, "AutoLoginUser", accountWide) &&
                         env.RegistryWriteDword(kSteamKey, "RememberPassword", 1);
    if (!written) {
        env.ShowMessage("写入失败", "账号数据写入注册表失败,请检查安全软件是否阻止 / 重试!");
        return SwitchOutcome::RegistryWriteFailed;
    }

    const std::wstring steamExeWide = env.RegistryReadWideText(kSteamKey, "SteamExe");
    const std::wstring steamPathWide = env.RegistryReadWideText(kSteamKey, "SteamPath");
    const std::uint32_t id = env.StartProcess(steamExeWide, steamPathWide, /*hidden=*/0,
                                              SteamCommandLine(steamExeWide, passThroughWide));
    if (id == 0) {
        env.ShowMessage("运行失败", "Steam主进程运行失败,请尝试手动运行!");
        return SwitchOutcome::StartFailed;
    }
    env.EndProgram();
    return SwitchOutcome::Started;
}

SwitchOutcome RunLaunchSelected(int selectedIndex, const std::wstring& selectedTextWide,
                                std::wstring_view passThroughWide, SwitchEnvironment& env) {
    if (selectedIndex == 0) {
        env.ShowMessage("无任何账户", "无任何账户时请点击新建并正常登录一次!");
        return SwitchOutcome::NoAccountSelected;
    }
    return RunSwitch(selectedTextWide, /*endWhenSteamRuns=*/false, passThroughWide, env);
}

bool IsNoAccountEntered(std::wstring_view nameWide) noexcept {
    return nameWide.find_first_not_of(L' ') == std::wstring_view::npos;
}

std::wstring RemoveCrLfPairs(std::wstring_view textWide) {
    std::wstring result;
    result.reserve(textWide.size());
    for (std::size_t pos = 0; pos < textWide.size(); ++pos) {
        if (textWide[pos] == L'\r' && pos + 1 < textWide.size() && textWide[pos + 1] == L'\n') {
            ++pos;
            continue;
        }
        result += textWide[pos];
    }
    return result;
}

SwitchOutcome RunPrepareNewAccount(const std::wstring& inputWide, std::wstring_view passThroughWide,
                                   SwitchEnvironment& env) {
    // Decided on the name as it would be written: a field holding only line breaks or blanks
    // would otherwise stop Steam and write an empty or blank AutoLoginUser.
    const std::wstring nameWide = RemoveCrLfPairs(inputWide);
    if (IsNoAccountEntered(nameWide)) return SwitchOutcome::NothingEntered;
    return RunSwitch(nameWide, /*endWhenSteamRuns=*/false, passThroughWide, env);
}

SwitchOutcome RunNewAccountFlow(bool inputBoxAvailable, const std::function<std::wstring()>& askName,
                                std::wstring_view passThroughWide, SwitchEnvironment& env) {
    // Without the system's task dialog (Common Controls 6) there is no box to type into; say so
    // rather than letting the button do nothing.
    if (!inputBoxAvailable) {
        env.ShowMessage("无法新建", "系统缺少任务对话框组件(Common Controls 6),无法输入Steam帐号!");
        return SwitchOutcome::InputBoxMissing;
    }
    return RunPrepareNewAccount(askName(), passThroughWide, env);
}
