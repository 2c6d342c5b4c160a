#pragma once
// The switch bound to the main window: the account comes from the picker or the new-account
// box, the pass-through arguments from the command line, and the window shows the switch at
// work and takes no second action meanwhile.
#include <cstdint>
#include <string>

#include "accounts/VdfPatch.h"
#include "switching/Outcome.h"

class SwitchEnvironment;
struct AccountSettings;

// Stops the client, writes AutoLoginUser and RememberPassword, marks the account in Steam's
// files, starts the client and ends the program; every failure is told in a message box. With
// endWhenSteamRuns a client that cannot be stopped ends the program after the message;
// otherwise the call returns and the window shows the details again. The name is UTF-16.
// A state other than Keep signs the account in invisible, offline or online.
// defaults (null: none) are the account's own settings: its default state, used when state is
// Keep, and its arguments, handed to the client before the command line's own.
// With a game (gameAppId not 0) the client is handed "-applaunch APPID" last, every other
// -applaunch left out (GameLaunchArguments).
void SwitchToAccount(const std::wstring& accountWide, bool endWhenSteamRuns,
                     SignInState state = SignInState::Keep, const AccountSettings* defaults = nullptr,
                     std::uint32_t gameAppId = 0);
// The client's arguments for an account: its own (split as a command line is), then the command
// line's pass-through arguments.
[[nodiscard]] std::wstring PassThroughFor(const AccountSettings* defaults);
// The Launch button: switches to the account selected in the picker, with its defaults.
void LaunchSelectedAccount();
// The account menu's sign-in items: the same, in a state. With a game (gameAppId not 0) the client
// is handed "-applaunch APPID" as its last two arguments, in place of any other -applaunch
// (GameLaunchArguments, games/GameLaunch.h), on a switch and on a hand-over alike.
void LaunchSelectedAccountAs(SignInState state, std::uint32_t gameAppId = 0);
// The New button: asks for an account name (in a box owned by the main window) and switches to it.
void PrepareNewAccount();
// The system the three calls above act on: null (the default) is the real one. Tests hand in a
// fake to drive the buttons of the real window in-process.
void UseSwitchEnvironment(SwitchEnvironment* environment) noexcept;
// Whether a switch is under way (the window then refuses every action).
[[nodiscard]] bool SwitchUnderWay() noexcept;
// The run's exit code follows the last switch or forget tried in it: each of the calls here
// keeps its outcome (a new-account box left empty tried nothing). A failure told before the
// window is kept with NoteRunOutcome until a switch follows it.
void NoteRunOutcome(Outcome outcome) noexcept;
// The -user= switch at start goes on without the account's defaults when Sorvella.ini does not
// read: a switch that is otherwise done then ends the program with DoneWithoutSettings.
void SwitchWithoutSettings(bool without) noexcept;
[[nodiscard]] Outcome LastRunOutcome() noexcept;
// The account menu's "移除" (after the box asked): forgets the account shown in the picker on
// this PC, its records taken out of Steam's account list.
void ForgetShownAccount();

// For the notification-area resident, which goes on after a switch. endProgram (null: none)
// takes the place of the program's end where a switch would end it, and returns; notice (null:
// none) is told the account (UTF-16) when a switch begins and, with underWay false, when it has
// ended.
using SwitchEndFunction = void (*)(Outcome outcome);
using SwitchNoticeFunction = void (*)(const std::wstring& accountWide, bool underWay);
void KeepProgramAfterSwitch(SwitchEndFunction endProgram, SwitchNoticeFunction notice) noexcept;
