#pragma once
// Which listed account the running Steam client has signed in now. The client publishes it
// under HKCU\Software\Valve\Steam\ActiveProcess: DWORD ActiveUser, the account id (0 while
// nobody is signed in), and DWORD pid, its process id. Nothing else is guessed: a client that
// publishes no ActiveUser marks no account. Plain C++; the reader is in SignedInAccount_win.cpp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "accounts/AccountList.h"
#include "switching/SignedInClient.h"

// The values of ActiveProcess; a value that is missing or no DWORD is absent.
struct ActiveProcessValues {
    std::optional<std::uint32_t> activeUser;
    std::optional<std::uint32_t> pid;
};

// The position (from 1) of the record signed in now, 0 for none: activeUser is not 0 and is the
// account id of a record the picker lists (its key a SteamID64 of 17 digits, see
// accounts/SteamId.h), and clientRunsHere says that the published pid is a running steam.exe of
// this Windows session. Of several listed records with that id, the first.
[[nodiscard]] std::size_t SignedInPosition(const AccountRecords& records, std::uint32_t activeUser,
                                           bool clientRunsHere) noexcept;
