#pragma once
// Sorting the command-line arguments into the account to switch to and the arguments that are
// handed on to the Steam client. Plain C++: the arguments stay UTF-16 as CommandLineToArgvW gives
// them, so whatever the user typed reaches the client and the registry unchanged, on every code
// page.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/VdfPatch.h"
#include "base/CommandArgs.h"

// Whether the argument contains "-user=" (case-sensitive).
[[nodiscard]] bool ContainsUserSwitch(std::wstring_view argumentWide) noexcept;

// The argument with every "-user=" deleted, left to right without overlap, A to Z folded.
[[nodiscard]] std::wstring RemoveUserSwitches(std::wstring_view argumentWide);

// Sorts one argument: one that contains "-user=" replaces requestedUserWide (the last one wins),
// every other one is appended to passThroughWide.
void SortArgument(std::wstring_view argumentWide, std::wstring& requestedUserWide,
                  std::wstring& passThroughWide);

// Whether the argument begins with "-state=" (A to Z folded): Sorvella's own option, never
// handed on to the client.
[[nodiscard]] bool IsStateSwitch(std::wstring_view argumentWide) noexcept;

// Whether the argument is "-tray" (A to Z folded): Sorvella's own option, never handed on to
// the client. It starts the notification-area resident.
[[nodiscard]] bool IsTraySwitch(std::wstring_view argumentWide) noexcept;

// Whether the argument is "-list" or begins with "-list=" (A to Z folded): Sorvella's own, never
// handed on. games is set when it is "-list=games".
[[nodiscard]] bool IsListSwitch(std::wstring_view argumentWide, bool& games) noexcept;

// Whether the argument begins with "-play=" (A to Z folded): Sorvella's own, never handed on.
[[nodiscard]] bool IsPlaySwitch(std::wstring_view argumentWide) noexcept;

// The game number after "-play=": decimal digits only, 1 to 4294967295; false for anything else.
[[nodiscard]] bool ParseGameNumber(std::wstring_view valueWide, std::uint32_t& appId) noexcept;

// Sorts one argument with the sign-in state too: an argument that begins with "-state=" sets
// requestedStateWide to what follows the "=" (the last one wins) and stateGiven; the others go as
// SortArgument above sends them.
void SortArgument(std::wstring_view argumentWide, std::wstring& requestedUserWide, std::wstring& requestedStateWide,
                  bool& stateGiven, std::wstring& passThroughWide);

// The sign-in state a -state= value names: online, invisible or offline, A to Z folded; false
// for anything else.
[[nodiscard]] bool ParseSignInStateName(std::wstring_view valueWide, SignInState& state) noexcept;

// Reads the process's command line into list (program path left out); returns the count.
int ReadCommandArgs(std::vector<std::wstring>& listWide);
// SplitCommandArgs (base/CommandArgs.h) splits a given command line by the same rules.
