#include "switching/StopClients.h"

#include "accounts/VdfPatch.h"

namespace {

// The files a client may save on its way out: loginusers.vdf, config.vdf, the signed-in
// account's localconfig.vdf and the other one asked for.
std::vector<KeptFile> FilesToKeep(const std::wstring& steamPathWide, const std::wstring& alsoKeepWide,
                                  SwitchEnvironment& env) {
    std::vector<KeptFile> files;
    if (steamPathWide.empty()) return files;
    const auto add = [&files](const std::wstring& pathWide, bool countsRecords) {
        for (const KeptFile& file : files)
            if (file.pathWide == pathWide) return;
        files.push_back({pathWide, countsRecords, SteamFileRead::Missing, {}});
    };
    add(steamPathWide + kLoginUsersFile, true);
    add(steamPathWide + kConfigFile, false);
    std::uint32_t activeUser = 0;
    if (env.RegistryReadDword(kActiveProcessKey, "ActiveUser", activeUser) && activeUser != 0)
        add(LocalConfigPath(steamPathWide, activeUser), false);
    if (!alsoKeepWide.empty()) add(alsoKeepWide, false);
    return files;
}

// Keeps bytes that could not be put back in a copy and lists the file; lacking a copy, the
// reason says the bytes are lost.
void KeepCopy(const KeptFile& file, UnwrittenReason reason, UnwrittenReport& report, SwitchEnvironment& env) {
    const std::wstring copy = env.SaveKeptCopy(file.pathWide, file.bytes);
    if (copy.empty())
        report.Add(file.pathWide, UnwrittenReason::NotPutBackCopyLost);
    else
        report.Add(file.pathWide, reason, copy);
}

}  // namespace

// Without a program to ask, nothing is stopped: a forced end without a request would lose what
// the client had not saved.
StopResult StopClients(const std::wstring& steamExeWide, const std::wstring& steamPathWide,
                       const std::wstring& alsoKeepWide, SwitchEnvironment& env) {
    StopResult result;
    ClientProcesses clients;
    // A lookup that fails proves nothing: starting a second client beside a running one is worse
    // than telling the user, so it counts as still running.
    if (!env.ListClients(clients)) {
        result.stillRunning = true;
        return result;
    }
    if (!clients.own.empty()) {
        result.program = RequestProgram(steamExeWide, steamPathWide, clients, env);
        if (result.program.empty()) {
            result.stillRunning = true;
            return result;
        }
        env.ShowStopping();
        result.kept = FilesToKeep(steamPathWide, alsoKeepWide, env);
        for (KeptFile& file : result.kept) file.read = env.ReadSteamFile(file.pathWide, file.bytes);
        const std::uint32_t request = env.StartProcess(result.program, steamPathWide, /*hidden=*/0,
                                                       SteamCommandLine(result.program, L"-shutdown"));
        if (request == 0) {
            result.stillRunning = true;
            return result;
        }
        std::vector<std::uint32_t> waited = clients.own;
        waited.push_back(request);
        env.WaitForProcesses(waited, kShutdownWaitMilliseconds);
        if (!env.ListClients(clients)) {
            result.stillRunning = true;
            return result;
        }
        if (!clients.own.empty()) {
            env.TerminateProcesses(clients.own);
            result.terminated = true;
            env.WaitForProcesses(clients.own, kTerminateWaitMilliseconds);
            if (!env.ListClients(clients)) {
                result.stillRunning = true;
                return result;
            }
        }
        result.stopped = clients.own.empty();
    }
    result.stillRunning = !clients.own.empty();
    result.othersRunning = clients.othersRunning;
    return result;
}

// A file that cannot be judged (it does not read now, or its kept bytes did not parse) is left as
// it is: the bytes it holds may be newer than the kept ones.
void PutBack(const std::vector<KeptFile>& kept, bool othersRunning, UnwrittenReport& report,
             SwitchEnvironment& env) {
    for (const KeptFile& file : kept) {
        if (file.read != SteamFileRead::Read) continue;  // nothing was kept
        std::size_t before = 0;
        const bool keptParses = CountVdfRecords(file.bytes, before);
        std::string current;
        const SteamFileRead read = env.ReadSteamFile(file.pathWide, current);
        if (read == SteamFileRead::Read && current == file.bytes) continue;
        UnwrittenReason reason = UnwrittenReason::DoesNotRead;
        if (ReasonOfRead(read, reason) || !keptParses) {
            KeepCopy(file, reason, report, env);
            continue;
        }
        std::size_t now = 0;
        const bool damaged = read == SteamFileRead::Missing || !CountVdfRecords(current, now) ||
                             (file.countsRecords && now < before);
        if (!damaged) continue;
        // A client of another session shares the folder and may be saving this file now.
        const SteamFileOutcome outcome =
            othersRunning ? SteamFileOutcome::WriteFailed : env.RestoreSteamFile(file.pathWide, file.bytes);
        if (outcome == SteamFileOutcome::Written || outcome == SteamFileOutcome::Unchanged) continue;
        KeepCopy(file, UnwrittenReason::NotPutBackCopyKept, report, env);
    }
}

void TellUnwritten(const UnwrittenReport& report, const std::wstring& leaveOutWide, SwitchEnvironment& env) {
    const std::string text = UnwrittenFilesText(report, leaveOutWide, [&env](const std::wstring& textWide) {
        return env.MessageTextFromWide(textWide);
    });
    if (!text.empty()) env.ShowMessage(kUnwrittenTitle, text);
}
