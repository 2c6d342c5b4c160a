#pragma once
// Switching the Steam client to another account.
#include <string>

class SwitchEnvironment;

// Stops the client, writes AutoLoginUser and RememberPassword, starts the client and ends the
// program; every failure is told in a message box. With endWhenSteamRuns a client that cannot
// be stopped ends the program after the message; otherwise the call returns. The name is UTF-16
// and written as it is.
void SwitchToAccount(const std::wstring& accountWide, bool endWhenSteamRuns);
// The Launch button: switches to the account selected in the picker.
void LaunchSelectedAccount();
// The New button: asks for an account name and switches to it.
void PrepareNewAccount();
// The system the three calls above act on: null (the default) is the real one. Tests hand in a
// fake to drive the buttons of the real window in-process.
void UseSwitchEnvironment(SwitchEnvironment* environment) noexcept;
