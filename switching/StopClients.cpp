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

// Lets go of the clients held for a stop on every way out of it.
class HeldClientsRelease {
public:
    explicit HeldClientsRelease(SwitchEnvironment& env) noexcept : env_(env) {}
    HeldClientsRelease(const HeldClientsRelease&) = delete;
    HeldClientsRelease& operator=(const HeldClientsRelease&) = delete;
    ~HeldClientsRelease() { env_.ReleaseHeld(); }

private:
    SwitchEnvironment& env_;
};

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
    result.othersRunning = clients.othersRunning;
    if (clients.own.empty()) return result;
    result.program = RequestProgram(steamExeWide, steamPathWide, clients, env);
    if (result.program.empty()) return stillRunning();
    env.ShowStopping();
    result.kept = FilesToKeep(steamPathWide, alsoKeepWide, env);
    for (KeptFile& file : result.kept) file.read = env.ReadSteamFile(file.pathWide, file.bytes);
    // What ran when the request was made, the request itself with it, is held by its handle:
    // only these are waited for and ever ended. A client listed later that is not held was
    // started since: someone's new one.
    const HeldClientsRelease release(env);
    env.HoldClients(clients.own);
    const std::uint32_t request = env.StartHeldProcess(result.program, steamPathWide, /*hidden=*/0,
                                                       SteamCommandLine(result.program, L"-shutdown"));
    if (request == 0) return stillRunning();
    env.WaitForHeld(kShutdownWaitMilliseconds);
    const auto lookAgain = [&] {
        if (!env.ListClients(clients)) return false;
        const std::vector<std::uint32_t> held = env.HeldClients();
        for (const std::uint32_t id : clients.own)
            if (!Contains(held, id)) return false;
        return true;
    };
    if (!lookAgain()) return stillRunning();
    bool endable = true;
    std::vector<std::uint32_t> running = env.HeldRunning(endable);
    if (!running.empty()) {
        // A client this user may not end (one running elevated) is not offered to be.
        if (!endable) return stillRunning();
        // The one risky moment: the client may still be saving. The user decides, and the box
        // closes by itself when the clients end meanwhile.
        const WaitingAnswer answer = env.AskWhileWaiting(
            running, base::Say(base::UiText::kNotQuitTitle), base::Say(base::UiText::kNotQuitText),
            base::Say(base::UiText::kForceQuit), base::Say(base::UiText::kCancel));
        if (answer == WaitingAnswer::Cancelled) {
            result.cancelled = true;
            return result;
        }
        if (!lookAgain()) return stillRunning();
        running = env.HeldRunning(endable);
        if (answer == WaitingAnswer::Accepted && !running.empty()) {
            env.TerminateHeld();
            result.terminated = true;
            env.WaitForHeld(kTerminateWaitMilliseconds);
            if (!lookAgain()) return stillRunning();
            // Ended once its handle is signalled, even while the system still lists it.
            running = env.HeldRunning(endable);
        }
    }
    result.othersRunning = clients.othersRunning;
    result.stopped = running.empty();
    result.stillRunning = !running.empty();
    return result;
}

// A file that cannot be judged (it does not read now, or its kept bytes did not parse and it
// holds something) is left as it is: the bytes it holds may be newer than the kept ones.
void PutBack(const std::vector<KeptFile>& kept, bool mayBeSaving, UnwrittenReport& report,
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
        const bool holdsNothing = read == SteamFileRead::Missing || SteamFileHoldsNothing(current);
        const bool parses = !holdsNothing && CountVdfRecords(current, now);
        if (!holdsNothing && !keptParses) {
            KeepCopy(file, UnwrittenReason::DoesNotRead, report, env);
            continue;
        }
        // A file that reads is the client's own save, whatever bytes its values hold; only
        // loginusers.vdf with fewer records than it had counts as damaged.
        const bool fewer = parses && file.countsRecords && now < before;
        if (parses && !fewer) continue;
        // A client that may still run (of this session or another) may be saving this file now.
        if (mayBeSaving) {
            KeepCopy(file, UnwrittenReason::NotPutBack, report, env);
            continue;
        }
        // Nothing is put back over bytes that are in no copy: what the client wrote is kept
        // first, and the user is told where. Blanks and a byte-order mark need no copy.
        std::wstring steamsCopy;
        if (!holdsNothing) {
            steamsCopy = env.SaveKeptCopy(file.pathWide, current);
            if (steamsCopy.empty()) {
                KeepCopy(file, UnwrittenReason::WriteFailed, report, env);
                continue;
            }
        }
        const SteamFileOutcome outcome =
            env.RestoreSteamFile(file.pathWide, file.bytes, holdsNothing ? std::string_view() : std::string_view(current));
        if (outcome == SteamFileOutcome::Written || outcome == SteamFileOutcome::Unchanged) {
            if (!steamsCopy.empty()) report.Add(file.pathWide, UnwrittenReason::PutBackSteamsCopyKept, steamsCopy);
            continue;
        }
        KeepCopy(file, UnwrittenReason::NotPutBackCopyKept, report, env);
    }
}

bool KeepWhatTheEndDamaged(const StopResult& stop, SwitchEnvironment& env) {
    if (!stop.terminated) return false;
    UnwrittenReport report;
    PutBack(stop.kept, /*mayBeSaving=*/true, report, env);
    const std::string lines = UnwrittenFilesLines(
        report, {}, [&env](const std::wstring& textWide) { return env.MessageTextFromWide(textWide); });
    if (lines.empty()) return false;
    env.ShowMessage(base::Say(base::UiText::kUnwrittenTitle), lines);
    return true;
}

bool TellUnwritten(const UnwrittenReport& report, const std::wstring& leaveOutWide, SwitchEnvironment& env) {
    const std::string text = UnwrittenFilesText(report, leaveOutWide, [&env](const std::wstring& textWide) {
        return env.MessageTextFromWide(textWide);
    });
    if (text.empty()) return false;
    env.ShowMessage(base::Say(base::UiText::kUnwrittenTitle), text);
    return true;
}
