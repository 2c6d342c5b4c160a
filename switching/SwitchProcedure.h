#pragma once
// The switch procedure and its callers' logic, above the shared steps (StopClients.h) on the
// environment in front of the system (SwitchEnvironment.h), so that every outcome can be walked
// with a fake. Plain C++.
#include <functional>
#include <string>
#include <string_view>

#include "accounts/VdfPatch.h"
#include "switching/Outcome.h"

class SwitchEnvironment;

// Switches the client to the account, in this order:
//  1. stop: this session's clients are asked to quit (RequestProgram; with none, nothing is
//     stopped) after Steam's files they may save were kept as they read; what outlives the wait
//     is ended only when the user says so in the box that asks ("取消": nothing is ended or
//     written, Cancelled);
//  2. put back: only after a forced end, each kept file the end damaged (PutBack); a file that
//     cannot be judged or put back is left as it is, its kept bytes saved in a copy beside it
//     (SaveKeptCopy) and not patched;
//  3. the registry values AutoLoginUser and RememberPassword (refused: the stopped client is
//     started again, then the box "写入失败");
//  4. mark: the account in Steam's files, patched in place (when no client of another session
//     runs);
//  5. start the client (from the program the request used, or SteamExe when none ran) and end.
// Without a sign-in state, Launch on the account the running client has signed in now (the
// client's ActiveProcess: ActiveUser, not 0, the account id of a record the picker lists under
// that name, A to Z folded; pid a running client of this session) stops nothing and changes no
// file: it writes the registry values (refused: "写入失败"), starts the program RequestProgram
// picks with the pass-through arguments, which the running client takes over (none: "运行失败"),
// and ends.
//
// A client still running after the stop, or "取消", ends the program when endWhenSteamRuns is set.
// What was not written is told in one box (UnwrittenFiles.h) after the client has started or
// after the failure's own box. The program ends with the outcome's code (ExitCodeOf): Done, or
// PartlyWritten after a box about what was not written.
//
// A sign-in state other than Keep is set in Steam's files too: before anything is stopped the
// procedure checks that its values can be written (otherwise the box "无法设置登录状态", and from
// the command line the end); a value that cannot be written once the client has ended is told
// in the same box after the client has started.
//
// defaultState is the account's own default, used when no state is given (Keep) and the account
// is not the one signed in now: a default never turns a hand-over into a full switch.
Outcome RunSwitch(const std::wstring& accountWide, bool endWhenSteamRuns, std::wstring_view passThroughWide,
                  SwitchEnvironment& env, SignInState state = SignInState::Keep,
                  SignInState defaultState = SignInState::Keep);

// The Launch button: selectedIndex counts from 1, 0 when the picker is empty.
Outcome RunLaunchSelected(int selectedIndex, const std::wstring& selectedTextWide,
                          std::wstring_view passThroughWide, SwitchEnvironment& env,
                          SignInState state = SignInState::Keep, SignInState defaultState = SignInState::Keep);

// The New button once the input box has closed: inputWide is what the box handed back.
Outcome RunPrepareNewAccount(const std::wstring& inputWide, std::wstring_view passThroughWide,
                             SwitchEnvironment& env);

// The New button: without the system's input box (TaskDialogIndirect missing) a message says so;
// otherwise askName shows the box and hands back its result text, which RunPrepareNewAccount
// takes on.
Outcome RunNewAccountFlow(bool inputBoxAvailable, const std::function<std::wstring()>& askName,
                          std::wstring_view passThroughWide, SwitchEnvironment& env);

// Whether a name, its line breaks already removed, names no account: empty, or blanks only (the
// input box hands back 512 blanks when it was closed without its first button).
[[nodiscard]] bool IsNoAccountEntered(std::wstring_view nameWide) noexcept;

// Removes every CR LF pair (a line break typed into the field); lone CR or LF characters stay.
[[nodiscard]] std::wstring RemoveCrLfPairs(std::wstring_view textWide);
