#include "switching/ForgetProcedure.h"

#include <algorithm>
#include <vector>

#include "accounts/VdfPatch.h"
#include "base/UiText.h"
#include "switching/StopClients.h"
#include "switching/SwitchEnvironment.h"

namespace {

Outcome StillRunning(SwitchEnvironment& env) {
    env.ShowMessage(base::Say(base::UiText::kSteamStillRunningTitle),
                    base::Say(base::UiText::kSteamStillRunning));
    return Outcome::SteamStillRunning;
}

// Steps 4 and 5. The file as it reads now is kept in a new copy of its own first: a removal
// that is not kept does not happen. Returns false, with the reason in failure, when the file
// was not written.
bool RemoveRecords(const std::wstring& loginUsersPath, const std::string& accountUtf8, UnwrittenFile& failure,
                   SwitchEnvironment& env) {
    failure.pathWide = loginUsersPath;
    std::string original;
    const SteamFileRead read = env.ReadSteamFile(loginUsersPath, original);
    if (read != SteamFileRead::Read) {
        // A file that is not there has nothing to remove, but nothing was removed either.
        if (!ReasonOfRead(read, failure.reason)) failure.reason = UnwrittenReason::DoesNotRead;
        return false;
    }
    std::vector<VdfEdit> edits;
    std::size_t removed = 0;
    if (!PlanLoginUsersRemoval(original, accountUtf8, edits, removed)) {
        failure.reason = UnwrittenReason::DoesNotRead;
        return false;
    }
    if (removed == 0) {
        failure.reason = UnwrittenReason::AccountNotFound;
        return false;
    }
    if (env.SaveRemovedCopy(loginUsersPath, original).empty()) {
        failure.reason = UnwrittenReason::WriteFailed;
        return false;
    }
    // The removal is made on the bytes the copy holds, or not at all.
    bool changed = false;
    const SteamFileOutcome outcome =
        env.PatchSteamFile(loginUsersPath, [&](std::string_view bytes, std::vector<VdfEdit>& planned) {
            planned.clear();
            if (bytes != original) {
                changed = true;
                return false;
            }
            planned = edits;
            return true;
        });
    if (outcome == SteamFileOutcome::Written) return true;
    if (changed) {
        failure.reason = UnwrittenReason::ChangedMeanwhile;
    } else if (!ReasonOfOutcome(outcome, failure.reason)) {
        failure.reason = UnwrittenReason::DoesNotRead;
    }
    return false;
}

// Step 6. Whether AutoLoginUser is right now: it does not name the account, or was emptied.
bool ForgetAutoLoginUser(const std::string& accountUtf8, SwitchEnvironment& env) {
    const std::wstring autoLoginUser = env.RegistryReadWideText(kSteamKey, "AutoLoginUser");
    if (autoLoginUser.empty() || !VdfKeyEquals(WideToUtf8(autoLoginUser), accountUtf8)) return true;
    return env.RegistryWriteWideString(kSteamKey, "AutoLoginUser", L"");
}

std::string MessageLines(const UnwrittenReport& report, SwitchEnvironment& env) {
    return UnwrittenFilesLines(
        report, {}, [&env](const std::wstring& textWide) { return env.MessageTextFromWide(textWide); });
}

}  // namespace

Outcome RunForget(const std::wstring& accountWide, SwitchEnvironment& env) {
    // Step 1. Another Sorvella's switch (or forget) on this session is stopping or starting the
    // client.
    if (!env.AcquireSwitchLock(kSwitchLockWaitMilliseconds)) return StillRunning(env);

    const std::wstring steamExeWide = env.RegistryReadWideText(kSteamKey, "SteamExe");
    const std::wstring steamPathWide = env.RegistryReadWideText(kSteamKey, "SteamPath");
    const std::string accountUtf8 = WideToUtf8(accountWide);
    const std::wstring loginUsersPath = steamPathWide + kLoginUsersFile;
    const auto cannot = [&](const UnwrittenFile& failure) {
        env.ShowMessage(
            base::Say(base::UiText::kForgetFailedTitle),
            base::SayWith(base::UiText::kForgetFailed, env.MessageTextFromWide(ShownPath(failure.pathWide)),
                          UnwrittenReasonOf(failure, [&env](const std::wstring& textWide) {
                              return env.MessageTextFromWide(textWide);
                          })));
        return Outcome::NotRemoved;
    };
    if (steamPathWide.empty()) return cannot({loginUsersPath, UnwrittenReason::DoesNotRead, {}});

    // A client of another Windows session shares the folder and may save the file at any moment:
    // it is not stopped, and the file is left alone.
    ClientProcesses clients;
    if (!env.ListClients(clients) || clients.othersRunning) return StillRunning(env);
    // A file that will refuse the removal does not cost the user a stopped client.
    if (env.SteamFileIsReadOnly(loginUsersPath))
        return cannot({loginUsersPath, UnwrittenReason::ReadOnly, {}});

    // Step 2.
    const StopResult stop = StopClients(steamExeWide, steamPathWide, {}, env);
    if (stop.cancelled) return Outcome::Cancelled;
    if (stop.stillRunning) {
        (void)KeepWhatTheEndDamaged(stop, env);
        return StillRunning(env);
    }
    bool startFailed = false;
    const auto startAgain = [&] {
        if (!stop.stopped) return;
        if (env.StartProcess(stop.program, steamPathWide, /*hidden=*/0,
                             SteamCommandLine(stop.program, L"")) == 0) {
            env.ShowMessage(base::Say(base::UiText::kStartFailedTitle),
                            base::Say(base::UiText::kStartFailed));
            startFailed = true;
        }
    };

    // Step 3.
    UnwrittenReport report;
    if (stop.terminated) PutBack(stop.kept, stop.othersRunning, report, env);
    // One of another session started meanwhile: what the forced end damaged is kept and told.
    if (stop.othersRunning) {
        startAgain();
        const std::string lines = MessageLines(report, env);
        if (!lines.empty()) env.ShowMessage(base::Say(base::UiText::kUnwrittenTitle), lines);
        return StillRunning(env);
    }
    UnwrittenFile failure;
    bool removed = false;
    bool registryWritten = true;
    const auto listed =
        std::find_if(report.files.begin(), report.files.end(),
                     [&](const UnwrittenFile& file) { return file.pathWide == loginUsersPath; });
    if (report.LeavesUnwritten(loginUsersPath)) {
        // The file holds what the forced end left: removing from it would make that final.
        failure = *listed;
        report.files.erase(listed);
    } else {
        // Steps 4 to 6.
        removed = RemoveRecords(loginUsersPath, accountUtf8, failure, env);
        if (removed) registryWritten = ForgetAutoLoginUser(accountUtf8, env);
    }

    // Step 7, then the boxes.
    startAgain();
    if (!removed) (void)cannot(failure);
    if (!registryWritten)
        env.ShowMessage(base::Say(base::UiText::kWriteFailed), base::Say(base::UiText::kRegistryNotWritten));
    const std::string lines = MessageLines(report, env);
    if (!lines.empty()) env.ShowMessage(base::Say(base::UiText::kUnwrittenTitle), lines);
    if (!removed) return Outcome::NotRemoved;
    if (startFailed) return Outcome::StartFailed;
    if (!registryWritten || !lines.empty()) return Outcome::PartlyWritten;
    return Outcome::Done;
}
