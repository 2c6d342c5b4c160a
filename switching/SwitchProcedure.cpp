#include "switching/SwitchProcedure.h"

#include "accounts/SteamId.h"
#include "accounts/VdfPatch.h"
#include "base/UiText.h"
#include "switching/StopClients.h"
#include "switching/SwitchEnvironment.h"

namespace {

bool Written(SteamFileOutcome outcome) noexcept {
    return outcome == SteamFileOutcome::Written || outcome == SteamFileOutcome::Unchanged;
}

// What a sign-in state writes, as checked before anything is stopped.
struct StatePlan {
    SignInState state = SignInState::Keep;
    std::wstring loginUsersPath;
    std::wstring localConfigPath;
    std::uint64_t accountId = 0;
    bool writesLoginUsers = false;   // WantsOfflineMode (and SkipOfflineModeWarning offline)
    bool writesLocalConfig = false;  // the persona state
};

// Checks that the state's values are there to set and their files may be written. Returns the
// message text when they cannot be, empty when they can.
std::string CheckState(const std::wstring& steamPathWide, const std::string& accountUtf8, StatePlan& plan,
                       SwitchEnvironment& env) {
    const auto cannot = [&](const std::wstring& pathWide) {
        return base::SayWith(base::UiText::kStateNotSet, env.MessageTextFromWide(ShownPath(pathWide)));
    };
    const std::string notListed = base::Say(base::UiText::kAccountNotListed);
    if (steamPathWide.empty()) return notListed;
    plan.loginUsersPath = steamPathWide + kLoginUsersFile;
    std::string bytes;
    LoginUsersAccountInfo info;
    if (env.ReadSteamFile(plan.loginUsersPath, bytes) != SteamFileRead::Read ||
        !FindLoginUsersAccount(bytes, accountUtf8, info))
        return cannot(plan.loginUsersPath);
    if (!info.found || !AccountIdOfKey(info.steamIdKey, plan.accountId)) return notListed;
    plan.localConfigPath = LocalConfigPath(steamPathWide, plan.accountId);
    if (plan.state == SignInState::Offline) {
        if (!info.hasWantsOfflineMode || !info.hasSkipOfflineModeWarning) return cannot(plan.loginUsersPath);
        plan.writesLoginUsers = true;
    } else {
        plan.writesLoginUsers = info.wantsOfflineModeIsOne;
        const bool invisible = plan.state == SignInState::Invisible;
        std::string local;
        std::vector<VdfEdit> edits;
        unsigned found = 0;
        const bool haveLocal = env.ReadSteamFile(plan.localConfigPath, local) == SteamFileRead::Read;
        if (haveLocal && !PlanLocalConfigEdits(local, plan.accountId, kPersonaOnline, edits, found))
            return cannot(plan.localConfigPath);
        if (invisible && found != (kPersonaStateDesiredFound | kFriendStorePrefsFound))
            return cannot(plan.localConfigPath);
        plan.writesLocalConfig = found != 0;
        if (!plan.writesLocalConfig && !plan.writesLoginUsers) return cannot(plan.localConfigPath);
    }
    if (plan.writesLoginUsers && env.SteamFileIsReadOnly(plan.loginUsersPath))
        return cannot(plan.loginUsersPath);
    if (plan.writesLocalConfig && env.SteamFileIsReadOnly(plan.localConfigPath))
        return cannot(plan.localConfigPath);
    return {};
}

// Step 3. RememberPassword only follows a written AutoLoginUser; nothing is rolled back.
bool WriteRegistryValues(const std::wstring& accountWide, SwitchEnvironment& env) {
    return env.RegistryWriteWideString(kSteamKey, "AutoLoginUser", accountWide) &&
           env.RegistryWriteDword(kSteamKey, "RememberPassword", 1);
}

// Lists a patch's failure.
void Note(const std::wstring& pathWide, SteamFileOutcome outcome, UnwrittenReport& report) {
    UnwrittenReason reason = UnwrittenReason::WriteFailed;
    if (ReasonOfOutcome(outcome, reason)) report.Add(pathWide, reason);
}

// Step 4. Marks the account in loginusers.vdf and turns the chooser off in config.vdf, with the
// state's values in the same patches (one replacement, one backup each). A file already listed
// (not put back) is not patched. Returns the file a state value could not be written to, if any.
std::wstring MarkAccount(const std::wstring& steamPathWide, const std::string& accountUtf8,
                         const StatePlan& plan, std::uint64_t now, UnwrittenReport& report,
                         SwitchEnvironment& env) {
    const SignInState state = plan.state;
    const std::wstring loginUsersPath = steamPathWide + kLoginUsersFile;
    const std::wstring configPath = steamPathWide + kConfigFile;
    std::wstring stateFailedPath;
    const LoginUsersRequest request{accountUtf8, now, state};
    bool stateValuesThere = true;
    SteamFileOutcome loginUsers = SteamFileOutcome::WriteFailed;
    if (!report.LeavesUnwritten(loginUsersPath)) {
        loginUsers =
            env.PatchSteamFile(loginUsersPath, [&](std::string_view bytes, std::vector<VdfEdit>& edits) {
                LoginUsersAccountInfo info;
                if (state == SignInState::Offline && FindLoginUsersAccount(bytes, accountUtf8, info))
                    stateValuesThere =
                        info.found && info.hasWantsOfflineMode && info.hasSkipOfflineModeWarning;
                return PlanLoginUsersEdits(bytes, request, edits);
            });
        Note(loginUsersPath, loginUsers, report);
    }
    if (plan.writesLoginUsers && (!Written(loginUsers) || !stateValuesThere)) {
        stateFailedPath = plan.loginUsersPath;
    } else if (plan.writesLocalConfig) {
        const int persona = state == SignInState::Invisible ? kPersonaInvisible : kPersonaOnline;
        unsigned found = 0;
        SteamFileOutcome local = SteamFileOutcome::WriteFailed;
        if (!report.LeavesUnwritten(plan.localConfigPath)) {
            local = env.PatchSteamFile(
                plan.localConfigPath, [&](std::string_view bytes, std::vector<VdfEdit>& edits) {
                    return PlanLocalConfigEdits(bytes, plan.accountId, persona, edits, found);
                });
            Note(plan.localConfigPath, local, report);
        }
        const bool complete = state == SignInState::Invisible
                                  ? found == (kPersonaStateDesiredFound | kFriendStorePrefsFound)
                                  : found != 0;
        if (!Written(local) || !complete) stateFailedPath = plan.localConfigPath;
    }
    // A file that cannot be patched does not stop the switch: it is told.
    if (!report.LeavesUnwritten(configPath))
        Note(configPath,
             env.PatchSteamFile(configPath,
                                [](std::string_view bytes, std::vector<VdfEdit>& edits) {
                                    return PlanConfigEdits(bytes, edits);
                                }),
             report);
    return stateFailedPath;
}

// Whether the running client has signed in the account now: ActiveUser (not 0) is the account
// id of a record the picker lists under that name, and pid a running client of this session,
// whose id clientId then holds.
bool IsSignedInNow(const std::wstring& steamPathWide, const std::string& accountUtf8, std::uint32_t& clientId,
                   SwitchEnvironment& env) {
    std::uint32_t activeUser = 0;
    if (steamPathWide.empty() || !env.RegistryReadDword(kActiveProcessKey, "ActiveUser", activeUser) ||
        activeUser == 0 || !env.RegistryReadDword(kActiveProcessKey, "pid", clientId) ||
        !env.IsClientOfThisSession(clientId))
        return false;
    std::string bytes;
    return env.ReadSteamFile(steamPathWide + kLoginUsersFile, bytes) == SteamFileRead::Read &&
           IsListedRecordWithId(bytes, accountUtf8, activeUser);
}

// Launch on the account signed in now: nothing to stop or mark. The registry values are written
// as a switch writes them (a sign-in by hand may have left another name there); the program is
// started as Steam is, and a running client takes its arguments over and comes to the front.
Outcome HandOff(const std::wstring& accountWide, std::wstring_view passThroughWide,
                const std::wstring& steamExeWide, const std::wstring& steamPathWide, std::uint32_t clientId,
                SwitchEnvironment& env) {
    if (!WriteRegistryValues(accountWide, env)) {
        env.ShowMessage(base::Say(base::UiText::kWriteFailed), base::Say(base::UiText::kRegistryNotWritten));
        return Outcome::RegistryWriteFailed;
    }
    ClientProcesses client;
    client.own.push_back(clientId);
    const std::wstring programWide = RequestProgram(steamExeWide, steamPathWide, client, env);
    const std::uint32_t id = programWide.empty()
                                 ? 0
                                 : env.StartProcess(programWide, steamPathWide, /*hidden=*/0,
                                                    SteamCommandLine(programWide, passThroughWide));
    if (id == 0) {
        env.ShowMessage(base::Say(base::UiText::kStartFailedTitle), base::Say(base::UiText::kStartFailed));
        return Outcome::StartFailed;
    }
    env.EndProgram(Outcome::Done);
    return Outcome::Done;
}

}  // namespace

Outcome RunSwitch(const std::wstring& accountWide, bool endWhenSteamRuns, std::wstring_view passThroughWide,
                  SwitchEnvironment& env, SignInState state, SignInState defaultState) {
    // A failure before anything was written: from the command line the program ends with it.
    const auto nothingDone = [&](Outcome outcome) {
        if (endWhenSteamRuns) env.EndProgram(outcome);
        return outcome;
    };
    const auto stillRunning = [&] {
        env.ShowMessage(base::Say(base::UiText::kSteamStillRunningTitle),
                        base::Say(base::UiText::kSteamStillRunning));
        return nothingDone(Outcome::SteamStillRunning);
    };
    // Another Sorvella's switch on this session is stopping or starting the client right now.
    if (!env.AcquireSwitchLock(kSwitchLockWaitMilliseconds)) return stillRunning();

    const std::wstring steamExeWide = env.RegistryReadWideText(kSteamKey, "SteamExe");
    const std::wstring steamPathWide = env.RegistryReadWideText(kSteamKey, "SteamPath");
    const std::string accountUtf8 = WideToUtf8(accountWide);

    // A state is set in Steam's files, which only a full switch may write.
    std::uint32_t clientId = 0;
    if (state == SignInState::Keep) {
        if (IsSignedInNow(steamPathWide, accountUtf8, clientId, env))
            return HandOff(accountWide, passThroughWide, steamExeWide, steamPathWide, clientId, env);
        state = defaultState;
    }

    // A state is never silently dropped: what it writes is checked before anything is stopped.
    StatePlan plan;
    plan.state = state;
    if (state != SignInState::Keep) {
        const std::string problem = CheckState(steamPathWide, accountUtf8, plan, env);
        if (!problem.empty()) {
            env.ShowMessage(base::Say(base::UiText::kStateTitle), problem);
            return nothingDone(Outcome::StateNotWritable);
        }
    }

    // Step 1. With a state, the target's localconfig.vdf is kept too: the state is written there.
    const StopResult stop = StopClients(
        steamExeWide, steamPathWide, state != SignInState::Keep ? plan.localConfigPath : std::wstring(), env);
    // The user kept the client: no further box, nothing written.
    if (stop.cancelled) return nothingDone(Outcome::Cancelled);
    if (stop.stillRunning) {
        // A forced end may have cut a file that cannot be put back under a running client: its
        // kept bytes are saved and listed first.
        (void)KeepWhatTheEndDamaged(stop, env);
        return stillRunning();
    }

    // Step 2. The forced end, not the user, damaged a file the client was saving: put back
    // before anything else is written.
    UnwrittenReport report;
    report.otherSession = stop.othersRunning;
    if (stop.terminated) PutBack(stop.kept, stop.othersRunning, report, env);
    // The client comes back as the program that was asked to quit; with none running, SteamExe.
    const std::wstring programWide = stop.stopped ? stop.program : steamExeWide;

    // Step 3.
    if (!WriteRegistryValues(accountWide, env)) {
        // Steam is not left stopped: the client as it was, without the pass-through arguments.
        if (stop.stopped)
            (void)env.StartProcess(programWide, steamPathWide, /*hidden=*/0,
                                   SteamCommandLine(programWide, L""));
        env.ShowMessage(base::Say(base::UiText::kWriteFailed), base::Say(base::UiText::kRegistryNotWritten));
        (void)TellUnwritten(report, {}, env);
        return Outcome::RegistryWriteFailed;
    }

    // Step 4. The file a state value could not be written to, if any: told once the client runs.
    std::wstring stateFailedPath;
    // A client of another Windows session may save these files at any moment: they are left
    // alone, and the registry values alone make the switch.
    if (stop.othersRunning) {
        if (state != SignInState::Keep)
            stateFailedPath = plan.writesLoginUsers ? plan.loginUsersPath : plan.localConfigPath;
    } else if (!steamPathWide.empty()) {
        stateFailedPath = MarkAccount(steamPathWide, accountUtf8, plan, env.NowUnixSeconds(), report, env);
    }

    // Step 5.
    const std::uint32_t id = env.StartProcess(programWide, steamPathWide, /*hidden=*/0,
                                              SteamCommandLine(programWide, passThroughWide));
    if (id == 0)
        env.ShowMessage(base::Say(base::UiText::kStartFailedTitle), base::Say(base::UiText::kStartFailed));
    if (!stateFailedPath.empty())
        env.ShowMessage(
            base::Say(base::UiText::kStateTitle),
            base::SayWith(base::UiText::kStateNotSet, env.MessageTextFromWide(ShownPath(stateFailedPath))));
    const bool told = TellUnwritten(report, stateFailedPath, env);
    if (id == 0) return Outcome::StartFailed;
    const Outcome outcome = told || !stateFailedPath.empty() ? Outcome::PartlyWritten : Outcome::Done;
    env.EndProgram(outcome);
    return outcome;
}

Outcome RunLaunchSelected(int selectedIndex, const std::wstring& selectedTextWide,
                          std::wstring_view passThroughWide, SwitchEnvironment& env, SignInState state,
                          SignInState defaultState) {
    if (selectedIndex == 0) {
        env.ShowMessage(base::Say(base::UiText::kNoAccounts), base::Say(base::UiText::kNoAccountsText));
        return Outcome::NoAccountSelected;
    }
    return RunSwitch(selectedTextWide, /*endWhenSteamRuns=*/false, passThroughWide, env, state, defaultState);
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

Outcome RunPrepareNewAccount(const std::wstring& inputWide, std::wstring_view passThroughWide,
                             SwitchEnvironment& env) {
    // Decided on the name as it would be written: a field holding only line breaks or blanks
    // would otherwise stop Steam and write an empty or blank AutoLoginUser.
    const std::wstring nameWide = RemoveCrLfPairs(inputWide);
    if (IsNoAccountEntered(nameWide)) return Outcome::NothingEntered;
    return RunSwitch(nameWide, /*endWhenSteamRuns=*/false, passThroughWide, env);
}

Outcome RunNewAccountFlow(bool inputBoxAvailable, const std::function<std::wstring()>& askName,
                          std::wstring_view passThroughWide, SwitchEnvironment& env) {
    // Without the system's task dialog (Common Controls 6) there is no box to type into; say so
    // rather than letting the button do nothing.
    if (!inputBoxAvailable) {
        env.ShowMessage(base::Say(base::UiText::kCannotAddTitle), base::Say(base::UiText::kCannotAdd));
        return Outcome::InputBoxMissing;
    }
    return RunPrepareNewAccount(askName(), passThroughWide, env);
}
