#pragma once
// -list and -list=games: the accounts (and the installed games with who played them) as one JSON
// document for scripts and launchers. Plain C++; ListCommand_win.cpp reads what it needs and
// writes the document to the standard output. The document is an interface: fields may be added,
// never renamed (the README's "For scripts" section).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/AccountList.h"
#include "games/InstalledGames.h"
#include "settings/SettingsFile.h"

// The document's version: raised only when a field changes its meaning.
inline constexpr int kListVersion = 1;

// A JSON string of the text: quoted, '"', '\' and U+0000 to U+001F escaped, every other
// character raw UTF-8; bytes that are not UTF-8 as U+FFFD.
[[nodiscard]] std::string JsonText(std::string_view utf8);

// Unix seconds as "YYYY-MM-DDTHH:MM:SSZ" (UTC, proleptic Gregorian).
[[nodiscard]] std::string UtcTimeText(std::uint64_t seconds);

// A loginusers.vdf Timestamp as Unix seconds: decimal digits only (a value of 13 digits or more
// is milliseconds, as some clients wrote it); 0 when it is absent or reads as no time.
[[nodiscard]] std::uint64_t SignInSeconds(std::string_view timestamp) noexcept;

struct ListInput {
    std::string steamPathUtf8;
    const AccountRecords* accounts = nullptr;
    // The records in the window's order, hidden ones included.
    std::vector<std::size_t> positions;
    std::size_t signedIn = 0;     // the record the client has signed in now; 0 for none
    std::size_t preselected = 0;  // the record the window preselects; 0 for none
    const Settings* settings = nullptr;  // null: none (defaults)
    // "PATH: REASON" when Sorvella.ini does not read; empty otherwise.
    std::string settingsErrorUtf8;
    // -list=games: the installed games and each account's play times.
    bool withGames = false;
    const std::vector<InstalledGame>* games = nullptr;
    const std::vector<AccountPlayTimes>* played = nullptr;
};

// The document, one trailing newline.
[[nodiscard]] std::string ListJson(const ListInput& input);
