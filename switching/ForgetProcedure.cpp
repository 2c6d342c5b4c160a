#include "switching/ForgetProcedure.h"

#include <algorithm>
#include <vector>

#include "accounts/VdfPatch.h"
#include "switching/StopClients.h"

namespace {

ForgetOutcome StillRunning(SwitchEnvironment& env) {
    env.ShowMessage("Steam仍在运行", "请先退出Steam!");
    return ForgetOutcome::SteamStillRunning;
}

// Step 4. Returns false, with the reason in failure, when the file was not written.
bool RemoveRecords(const std::wstring& loginUsersPath, const std::string& accountUtf8, UnwrittenFile& failure,
                   SwitchEnvironment& env) {
    const SteamFileOutcome outcome = env.PatchSteamFileSavingOriginal(
        loginUsersPath,
        [&accountUtf8](std::string_view bytes, std::vector<VdfEdit>& edits) {
            std::size_t removed = 0;
            return PlanLoginUsersRemoval(bytes, accountUtf8, edits, removed);
        },
        kRemovedCopySuffix);
    // Unchanged: no record of the account is left (the client may have dropped it itself).
    if (outcome == SteamFileOutcome::Written || outcome == SteamFileOutcome::Unchanged) return true;
    failure.pathWide = loginUsersPath;
    // A file that is not there has nothing to remove, but nothing was removed either.
    if (!ReasonOfOutcome(outcome, failure.reason)) failure.reason = UnwrittenReason::DoesNotRead;
    return false;
}

// Step 5. Whether AutoLoginUser is right now: it does not name the account, or was emptied.
bool ForgetAutoLoginUser(const std::string& accountUtf8, SwitchEnvironment& env) {
    const std::wstring autoLoginUser = env.RegistryReadWideText(kSteamKey, "AutoLoginUser");
    if (autoLoginUser.empty() || !VdfKeyEquals(WideToUtf8(autoLoginUser), accountUtf8)) return true;
    return env.RegistryWriteWideString(kSteamKey, "AutoLoginUser", L"");
}

}  // namespace

ForgetOutcome RunForget(const std::wstring& accountWide, SwitchEnvironment& env) {
    // Another Sorvella's switch (or forget) on this session is stopping or starting the client.
    if (!env.AcquireSwitchLock(kSwitchLockWaitMilliseconds)) return StillRunning(env);

    const std::wstring steamExeWide = env.RegistryReadWideText(kSteamKey, "SteamExe");
    const std::wstring steamPathWide = env.RegistryReadWideText(kSteamKey, "SteamPath");
    const std::string accountUtf8 = WideToUtf8(accountWide);
    const std::wstring loginUsersPath = steamPathWide + kLoginUsersFile;
    const auto cannot = [&](const UnwrittenFile& failure) {
        env.ShowMessage(kForgetFailedTitle,
                        std::string(kForgetFailedTitle) + "：" +
                            env.MessageTextFromWide(ShownPath(failure.pathWide)) + "（" +
                            UnwrittenReasonOf(failure,
                                              [&env](const std::wstring& textWide) {
                                                  return env.MessageTextFromWide(textWide);
                                              }) +
                            "）");
        return ForgetOutcome::NotRemoved;
    };
    if (steamPathWide.empty()) return cannot({loginUsersPath, UnwrittenReason::DoesNotRead, {}});

    // A client of another Windows session shares the folder and may save the file at any moment:
    // it is not stopped, and the file is left alone.
    ClientProcesses clients;
    if (!env.ListClients(clients) || clients.othersRunning) return StillRunning(env);
    // A file that will refuse the removal does not cost the user a stopped client.
    if (env.SteamFileIsReadOnly(loginUsersPath))
        return cannot({loginUsersPath, UnwrittenReason::ReadOnly, {}});

    const StopResult stop = StopClients(steamExeWide, steamPathWide, {}, env);
    if (stop.stillRunning) return StillRunning(env);
    const auto startAgain = [&] {
        if (!stop.stopped) return;
        if (env.StartProcess(stop.program, steamPathWide, /*hidden=*/0,
                             SteamCommandLine(stop.program, L"")) == 0)
            env.ShowMessage("运行失败", "Steam主进程运行失败,请尝试手动运行!");
    };
    // One of another session started meanwhile.
    if (stop.othersRunning) {
        startAgain();
        return StillRunning(env);
    }

    UnwrittenReport report;
    if (stop.terminated) PutBack(stop.kept, /*othersRunning=*/false, report, env);
    UnwrittenFile failure;
    bool removed = false;
    bool registryWritten = true;
    const auto listed =
        std::find_if(report.files.begin(), report.files.end(),
                     [&](const UnwrittenFile& file) { return file.pathWide == loginUsersPath; });
    if (listed != report.files.end()) {
        // The file holds what the forced end left: removing from it would make that final.
        failure = *listed;
        report.files.erase(listed);
    } else {
        removed = RemoveRecords(loginUsersPath, accountUtf8, failure, env);
        if (removed) registryWritten = ForgetAutoLoginUser(accountUtf8, env);
    }

    startAgain();
    if (!removed) (void)cannot(failure);
    if (!registryWritten)
        env.ShowMessage("写入失败", "账号数据写入注册表失败,请检查安全软件是否阻止 / 重试!");
    const std::string lines = UnwrittenFilesLines(
        report, {}, [&env](const std::wstring& textWide) { return env.MessageTextFromWide(textWide); });
    if (!lines.empty()) env.ShowMessage(kUnwrittenTitle, lines);
    return removed ? ForgetOutcome::Removed : ForgetOutcome::NotRemoved;
}
