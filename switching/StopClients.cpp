#include "switching/StopClients.h"

#include <algorithm>

#include "accounts/VdfPatch.h"
#include "base/UiText.h"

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

// Keeps bytes that could not be put back in a copy and lists the file with its reason and the
// copy; lacking a copy, the line says the bytes are lost.
void KeepCopy(const KeptFile& file, UnwrittenReason reason, UnwrittenReport& report, SwitchEnvironment& env) {
    const std::wstring copy = env.SaveKeptCopy(file.pathWide, file.bytes);
    if (!copy.empty())
        report.Add(file.pathWide, reason, copy);
    else if (reason == UnwrittenReason::NotPutBackCopyKept)
        report.Add(file.pathWide, UnwrittenReason::NotPutBackCopyLost);
    else
        report.Add(file.pathWide, reason, {}, /*copyLost=*/true);
}

// Whether a file holds nothing a client wrote on purpose: no byte, blanks only, or a byte-order
// mark with at most blanks after it (what a save cut short leaves).
bool HoldsNothing(std::string_view bytes) noexcept {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool Contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::wstring RequestProgram(const std::wstring& steamExeWide, const std::wstring& steamPathWide,
                            const ClientProcesses& clients, SwitchEnvironment& env) {
    if (!steamExeWide.empty() && env.FileExists(steamExeWide)) return steamExeWide;
    for (const std::uint32_t id : clients.own) {
        std::wstring image = env.ProcessImagePath(id);
        if (!image.empty()) return image;
    }
    if (!steamPathWide.empty()) {
        std::wstring inFolder = steamPathWide + L"\\steam.exe";
        if (env.FileExists(inFolder)) return inFolder;
    }
    return {};
}

// Without a program to ask, nothing is stopped: a forced end without a request would lose what
// the client had not saved.
StopResult StopClients(const std::wstring& steamExeWide, const std::wstring& steamPathWide,
                       const std::wstring& alsoKeepWide, SwitchEnvironment& env) {
    StopResult result;
    ClientProcesses clients;
    const auto stillRunning = [&result] {
        result.stillRunning = true;
        return result;
    };
    // A lookup that fails proves nothing: starting a second client beside a running one is worse
    // than telling the user, so it counts as still running.
    if (!env.ListClients(clients)) return stillRunning();
    if (!clients.own.empty()) {
        result.program = RequestProgram(steamExeWide, steamPathWide, clients, env);
        if (result.program.empty()) return stillRunning();
        env.ShowStopping();
        result.kept = FilesToKeep(steamPathWide, alsoKeepWide, env);
        for (KeptFile& file : result.kept) file.read = env.ReadSteamFile(file.pathWide, file.bytes);
        const std::uint32_t request = env.StartProcess(result.program, steamPathWide, /*hidden=*/0,
                                                       SteamCommandLine(result.program, L"-shutdown"));
        if (request == 0) return stillRunning();
        // What ran when the request was made, the request itself with it: only these are ever
        // ended. A client started since is someone's new one.
        std::vector<std::uint32_t> asked = clients.own;
        asked.push_back(request);
        env.WaitForProcesses(asked, kShutdownWaitMilliseconds);
        if (!env.ListClients(clients)) return stillRunning();
        const auto left = [&] {
            std::vector<std::uint32_t> ids;
            for (const std::uint32_t id : clients.own)
                if (Contains(asked, id)) ids.push_back(id);
            return ids;
        };
        const auto newcomer = [&] { return left().size() != clients.own.size(); };
        if (newcomer()) return stillRunning();
        if (!clients.own.empty()) {
            // The one risky moment: the client may still be saving. The user decides, and the
            // box closes by itself when the clients end meanwhile.
            const WaitingAnswer answer = env.AskWhileWaiting(
                clients.own, base::Say(base::UiText::kNotQuitTitle), base::Say(base::UiText::kNotQuitText),
                base::Say(base::UiText::kForceQuit), base::Say(base::UiText::kCancel));
            if (answer == WaitingAnswer::Cancelled) {
                result.cancelled = true;
                return result;
            }
            if (!env.ListClients(clients)) return stillRunning();
            if (newcomer()) return stillRunning();
            if (answer == WaitingAnswer::Accepted && !clients.own.empty()) {
                const std::vector<std::uint32_t> ended = left();
                env.TerminateProcesses(ended);
                result.terminated = true;
                env.WaitForProcesses(ended, kTerminateWaitMilliseconds);
                if (!env.ListClients(clients)) return stillRunning();
            }
        }
        result.stopped = clients.own.empty();
    }
    result.stillRunning = !clients.own.empty();
    result.othersRunning = clients.othersRunning;
    return result;
}

// A file that cannot be judged (it does not read now, or its kept bytes did not parse and it
// holds something) is left as it is: the bytes it holds may be newer than the kept ones.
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
        if (ReasonOfRead(read, reason)) {
            KeepCopy(file, reason, report, env);
            continue;
        }
        std::size_t now = 0;
        const bool cut = read == SteamFileRead::Missing || HoldsNothing(current);
        const bool parses = !cut && CountVdfRecords(current, now);
        if (!cut && !keptParses) {
            KeepCopy(file, UnwrittenReason::DoesNotRead, report, env);
            continue;
        }
        const bool fewer = parses && file.countsRecords && now < before;
        if (parses && !fewer) continue;  // whole
        // A client of another session shares the folder and may be saving this file now.
        if (othersRunning) {
            KeepCopy(file, UnwrittenReason::NotPutBack, report, env);
            continue;
        }
        // A whole file with fewer records may hold what the client meant to write: it is kept
        // before the put-back replaces it, and the user is told where.
        std::wstring steamsCopy;
        if (fewer) {
            steamsCopy = env.SaveKeptCopy(file.pathWide, current);
            if (steamsCopy.empty()) {
                KeepCopy(file, UnwrittenReason::WriteFailed, report, env);
                continue;
            }
        }
        const SteamFileOutcome outcome = env.RestoreSteamFile(file.pathWide, file.bytes);
        if (outcome == SteamFileOutcome::Written || outcome == SteamFileOutcome::Unchanged) {
            if (fewer) report.Add(file.pathWide, UnwrittenReason::PutBackSteamsCopyKept, steamsCopy);
            continue;
        }
        KeepCopy(file, UnwrittenReason::NotPutBackCopyKept, report, env);
    }
}

bool TellUnwritten(const UnwrittenReport& report, const std::wstring& leaveOutWide, SwitchEnvironment& env) {
    const std::string text = UnwrittenFilesText(report, leaveOutWide, [&env](const std::wstring& textWide) {
        return env.MessageTextFromWide(textWide);
    });
    if (text.empty()) return false;
    env.ShowMessage(base::Say(base::UiText::kUnwrittenTitle), text);
    return true;
}
