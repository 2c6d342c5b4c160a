#include "app/Switch.h"

#include "app/AccountPicker.h"
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/InputBox.h"
#include "base/ProgramEnd.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "games/GameLaunch.h"
#include "settings/AccountOrder.h"
#include "settings/SettingsFileIo.h"
#include "switching/ForgetProcedure.h"
#include "switching/SwitchProcedure.h"
#include "switching/SystemSwitchEnvironment.h"
#include "ui/Toolkit.h"

namespace {

SwitchEnvironment* injectedEnvironment = nullptr;
bool switchUnderWay = false;
SwitchEndFunction residentEnd = nullptr;
SwitchNoticeFunction residentNotice = nullptr;
// Set while the start's -user= switch runs without Sorvella.ini, which did not read.
bool withoutSettings = false;
// The outcome of the last switch or forget tried in this run (or of a failure before the window).
Outcome lastOutcome = Outcome::Done;

// Keeps an action's outcome for the run's exit code; a new-account box left empty tried nothing.
void KeepOutcome(Outcome outcome) noexcept {
    if (outcome != Outcome::NothingEntered) lastOutcome = outcome;
}

// Where a switch would end the program done, one without the account's settings says so.
void EndWithoutSettings(Outcome outcome) {
    base::EndProgram(ExitCodeOf(outcome == Outcome::Done ? Outcome::DoneWithoutSettings : outcome));
}

// The nickname line while the client is asked to quit.
void ShowStoppingInLabel() { NicknameLabel.SetText(base::Say(base::UiText::kClosingSteam)); }

// While a switch runs the window is disabled, as Windows' own dialogs disable their owner: no
// click, key, screen reader's action or close reaches it, so no second switch starts inside the
// first one's waits. If the switch fails and the window stays, the details come back.
class BusyWindow {
public:
    BusyWindow() noexcept : wasEnabled_(MainWindow != nullptr && IsWindowEnabled(MainWindow)) {
        switchUnderWay = true;
        if (wasEnabled_) EnableWindow(MainWindow, FALSE);
    }
    ~BusyWindow() {
        switchUnderWay = false;
        if (wasEnabled_ && IsWindow(MainWindow)) EnableWindow(MainWindow, TRUE);
        ShowAccountDetails();
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    bool wasEnabled_;
};

// A box during a switch: the window is enabled for it, so the box disables it and, closing,
// enables it again and hands it the activation back, as it does outside a switch; then the
// window is busy again until the switch ends.
void ShowSwitchMessage(const std::string& title, const std::string& text) {
    const bool disabled = switchUnderWay && MainWindow != nullptr && !IsWindowEnabled(MainWindow);
    if (disabled) EnableWindow(MainWindow, TRUE);
    ShowProgramMessage(title, text);
    if (disabled && IsWindow(MainWindow)) EnableWindow(MainWindow, FALSE);
}

// The box that asks before a forced end, owned by the window as the other boxes are.
ui::BoxChoice AskDuringSwitch(const std::string& title, const std::string& text,
                              const std::string& acceptCaption, const std::string& cancelCaption,
                              const HANDLE* waited, std::size_t count) {
    const bool disabled = switchUnderWay && MainWindow != nullptr && !IsWindowEnabled(MainWindow);
    if (disabled) EnableWindow(MainWindow, TRUE);
    const ui::BoxChoice choice =
        ui::AskMessageBoxWhileWaiting(MainWindow, text, title, MB_ICONWARNING, acceptCaption, cancelCaption,
                                      ui::BoxChoice::kCancel, waited, count);
    if (disabled && IsWindow(MainWindow)) EnableWindow(MainWindow, FALSE);
    return choice;
}

// Tells the resident (if any) that a switch to the account begins, and that it has ended. An
// action that switches to no account (forgetting one) tells nothing.
class SwitchNotice {
public:
    explicit SwitchNotice(const std::wstring& accountWide) : accountWide_(accountWide) {
        if (residentNotice != nullptr && !accountWide_.empty()) residentNotice(accountWide_, true);
    }
    ~SwitchNotice() {
        if (residentNotice != nullptr && !accountWide_.empty()) residentNotice(accountWide_, false);
    }
    SwitchNotice(const SwitchNotice&) = delete;
    SwitchNotice& operator=(const SwitchNotice&) = delete;

private:
    const std::wstring& accountWide_;
};

// Runs an action on the environment in use: the injected one, or the real system.
template <typename Action>
void WithEnvironment(const std::wstring& accountWide, Action&& action) {
    if (switchUnderWay) return;
    const BusyWindow busy;
    const SwitchNotice notice(accountWide);
    if (injectedEnvironment != nullptr) {
        action(*injectedEnvironment);
        return;
    }
    const SwitchEndFunction end = residentEnd != nullptr ? residentEnd
                                  : withoutSettings      ? EndWithoutSettings
                                                         : nullptr;
    SystemSwitchEnvironment env(ShowSwitchMessage, ShowStoppingInLabel, end, AskDuringSwitch);
    action(env);
}

}  // namespace

void UseSwitchEnvironment(SwitchEnvironment* environment) noexcept { injectedEnvironment = environment; }

bool SwitchUnderWay() noexcept { return switchUnderWay; }

void NoteRunOutcome(Outcome outcome) noexcept { KeepOutcome(outcome); }

void SwitchWithoutSettings(bool without) noexcept { withoutSettings = without; }

Outcome LastRunOutcome() noexcept { return lastOutcome; }

void KeepProgramAfterSwitch(SwitchEndFunction endProgram, SwitchNoticeFunction notice) noexcept {
    residentEnd = endProgram;
    residentNotice = notice;
}

std::wstring PassThroughFor(const AccountSettings* defaults) {
    if (defaults == nullptr || defaults->argsUtf8.empty()) return PassThroughArgumentsWide;
    // Split by the command line's rules behind a stand-in for the program's path, which the
    // split leaves out.
    std::vector<std::wstring> words;
    (void)SplitCommandArgs((L"x " + Utf8ToWide(defaults->argsUtf8)).c_str(), words);
    std::wstring passThroughWide;
    for (const std::wstring& word : words) AppendPassThroughArgument(passThroughWide, word);
    return passThroughWide + PassThroughArgumentsWide;
}

void SwitchToAccount(const std::wstring& accountWide, bool endWhenSteamRuns, SignInState state,
                     const AccountSettings* defaults, std::uint32_t gameAppId) {
    const std::wstring passThroughWide =
        gameAppId == 0 ? PassThroughFor(defaults) : GameLaunchArguments(PassThroughFor(defaults), gameAppId);
    const SignInState defaultState = defaults != nullptr ? defaults->state : SignInState::Keep;
    WithEnvironment(accountWide, [&](SwitchEnvironment& env) {
        KeepOutcome(RunSwitch(accountWide, endWhenSteamRuns, passThroughWide, env, state, defaultState));
    });
}

void LaunchSelectedAccount() { LaunchSelectedAccountAs(SignInState::Keep); }

void LaunchSelectedAccountAs(SignInState state, std::uint32_t gameAppId) {
    const int index = AccountPicker.CurrentIndex();
    // The item's text is UTF-8, as the picker keeps it.
    const std::wstring textWide =
        index == 0 ? std::wstring() : base::Utf8ToWide(AccountPicker.ItemText(index));
    // The item's own record's settings; copied, as a box during the switch may pump messages.
    const AccountSettings* own = SettingsOfRecord(AccountList, RecordOfItem(index), ProgramSettings.settings);
    // A game's own -applaunch goes last and stands alone, whatever the defaults or the command
    // line asked for.
    const std::wstring passThroughWide =
        gameAppId == 0 ? PassThroughFor(own) : GameLaunchArguments(PassThroughFor(own), gameAppId);
    const SignInState defaultState = own != nullptr ? own->state : SignInState::Keep;
    WithEnvironment(textWide, [&](SwitchEnvironment& env) {
        KeepOutcome(RunLaunchSelected(index, textWide, passThroughWide, env, state, defaultState));
    });
}

void PrepareNewAccount() {
    if (switchUnderWay) return;
    // The box is owned by the main window, which it disables while it is open: no second box,
    // and no switch beneath it. The name is asked before the switch makes the window busy.
    const bool available = InputBoxAvailable();
    std::wstring nameWide;
    if (available) {
        std::string typed;
        // The prompt: what the user does after the client has started.
        (void)InputBox(MainWindow, base::Say(base::UiText::kNewAccountTitle),
                       base::Say(base::UiText::kNewAccountPrompt), typed, /*commandLinks=*/true,
                       {base::Say(base::UiText::kNewButton), base::Say(base::UiText::kCancel)});
        nameWide = base::Utf8ToWide(typed);
    }
    WithEnvironment(nameWide, [&](SwitchEnvironment& env) {
        KeepOutcome(RunNewAccountFlow(
            available, [&] { return nameWide; }, PassThroughArgumentsWide, env));
    });
}

void ForgetShownAccount() {
    if (switchUnderWay) return;
    const int index = AccountPicker.CurrentIndex();
    if (index == 0) return;
    const std::string name = AccountPicker.ItemText(index);
    // The item's text is UTF-8, as the picker keeps it.
    const std::wstring nameWide = base::Utf8ToWide(name);
    Outcome outcome = Outcome::NotRemoved;
    bool ran = false;
    WithEnvironment(std::wstring(), [&](SwitchEnvironment& env) {
        outcome = RunForget(nameWide, env);
        ran = true;
    });
    if (!ran) return;
    KeepOutcome(outcome);
    // The window stays: the list shows the file as it was written.
    const bool removed =
        outcome == Outcome::Done || outcome == Outcome::PartlyWritten || outcome == Outcome::StartFailed;
    if (removed) ReadAccountsAgain(index, name);
}
