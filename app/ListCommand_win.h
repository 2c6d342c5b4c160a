#pragma once
// -list, -list=games and what -play= shares with them: the accounts in the window's order and
// their play times, read from the disk.
#include <cstddef>
#include <string>
#include <vector>

#include "accounts/AccountList.h"
#include "games/InstalledGames.h"
#include "settings/SettingsFile.h"

// Writes the document (ListCommand.h) to the redirected standard output; a failure is one line
// on the standard error. Builds no window and shows no box. Returns the exit code: 0; 1 when the
// Steam folder or loginusers.vdf cannot be read; 2 when Sorvella.ini does not read (the accounts
// then carry the default settings).
[[nodiscard]] int RunListCommand(bool withGames);

// The records the window lists, in its order, hidden ones included; preselected the record it
// preselects (hidden ones left out), 0 for none.
[[nodiscard]] std::vector<std::size_t> WindowOrderPositions(const AccountRecords& accounts, const Settings& settings,
                                                            std::size_t& preselected);

// The play times of the records at these positions (those with a SteamID64 key and at least one
// play), in their order, read afresh; with games, the installed games too.
[[nodiscard]] std::vector<AccountPlayTimes> ReadAccountsPlayTimes(const std::wstring& steamPathWide,
                                                                  const AccountRecords& accounts,
                                                                  const std::vector<std::size_t>& positions,
                                                                  std::vector<InstalledGame>* games = nullptr);
