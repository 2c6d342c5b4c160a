#include "switching/SwitchProcedure.h"

#include "switching/InputBoxText.h"

std::string SteamCommandLine(std::string_view steamExe, std::string_view passThroughArguments) {
    std::string commandLine;
    commandLine.reserve(steamExe.size() + passThroughArguments.size() + 3);
    commandLine += '"';
    commandLine.append(steamExe);
    commandLine += "\" ";
    commandLine.append(passThroughArguments);
    return commandLine;
}

SwitchOutcome RunSwitch(const std::string& account, bool endWhenSteamRuns,
                        std::string_view passThroughArguments, SwitchEnvironment& env) {
    env.KillProcessByName(kSteamProcessName);
    env.WaitPumping(kStopWaitMilliseconds);
    if (env.FindProcessByName(kSteamProcessName) != -1) {
        env.ShowMessage("Steam仍在运行", "请先退出Steam!");
        if (endWhenSteamRuns) env.EndProgram();
        return SwitchOutcome::SteamStillRunning;
    }

    // RememberPassword only follows a written AutoLoginUser; nothing is rolled back.
    const bool written = env.RegistryWriteString(kSteamKey, "AutoLoginUser", account) &&
                         env.RegistryWriteDword(kSteamKey, "RememberPassword", 1);
    if (!written) {
        env.ShowMessage("写入失败", "账号数据写入注册表失败,请检查安全软件是否阻止 / 重试!");
        return SwitchOutcome::RegistryWriteFailed;
    }

    const std::string steamExe = env.RegistryReadText(kSteamKey, "SteamExe");
    const std::string steamPath = env.RegistryReadText(kSteamKey, "SteamPath");
    const std::uint32_t id =
        env.StartProcess(steamExe, steamPath, /*hidden=*/0, SteamCommandLine(steamExe, passThroughArguments));
    if (id == 0) {
        env.ShowMessage("运行失败", "Steam主进程运行失败,请尝试手动运行!");
        return SwitchOutcome::StartFailed;
    }
    env.EndProgram();
    return SwitchOutcome::Started;
}

SwitchOutcome RunLaunchSelected(int selectedIndex, const std::string& selectedText,
                                std::string_view passThroughArguments, SwitchEnvironment& env) {
    if (selectedIndex == 0) {
        env.ShowMessage("无任何账户", "无任何账户时请点击新建并正常登录一次!");
        return SwitchOutcome::NoAccountSelected;
    }
    return RunSwitch(selectedText, /*endWhenSteamRuns=*/false, passThroughArguments, env);
}

bool IsNoAccountEntered(std::string_view inputText) noexcept {
    return inputText.empty() || inputText == UntouchedInputBoxResult();
}

std::string RemoveCrLfPairs(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
            ++pos;
            continue;
        }
        result += text[pos];
    }
    return result;
}

SwitchOutcome RunPrepareNewAccount(const std::string& inputText, std::string_view passThroughArguments,
                                   SwitchEnvironment& env) {
    if (IsNoAccountEntered(inputText)) return SwitchOutcome::NothingEntered;
    return RunSwitch(RemoveCrLfPairs(inputText), /*endWhenSteamRuns=*/false, passThroughArguments, env);
}

SwitchOutcome RunNewAccountFlow(bool inputBoxAvailable, const std::function<std::string()>& askName,
                                std::string_view passThroughArguments, SwitchEnvironment& env) {
    // Without the system's task dialog (Common Controls 6) there is no box to type into; say so
    // rather than letting the button do nothing.
    if (!inputBoxAvailable) {
        env.ShowMessage("无法新建", "系统缺少任务对话框组件(Common Controls 6),无法输入Steam帐号!");
        return SwitchOutcome::InputBoxMissing;
    }
    return RunPrepareNewAccount(askName(), passThroughArguments, env);
}
