#pragma once
// Starting a game as an account: the arguments handed to the client, and the game's desktop
// shortcut's name and arguments. Plain C++.
#include <cstdint>
#include <string>
#include <string_view>

// The pass-through text (CommandLine.h: each argument after its own blank) with every
// "-applaunch" (A to Z folded) and the argument after it left out, then " -applaunch APPID" as
// the last two arguments: the client starts one game, this one.
[[nodiscard]] std::wstring GameLaunchArguments(std::wstring_view passThroughWide, std::uint32_t appId);

// "NAME - GAME.lnk" for an account and a game (UTF-16). A character no file name can hold
// (< > : " / \ | ? * and the control characters) becomes '_'; only the file name changes.
[[nodiscard]] std::wstring GameShortcutFileName(std::wstring_view accountNameWide,
                                                std::wstring_view gameNameWide);

// The game shortcut's arguments: "-user=NAME -applaunch APPID", the name quoted as the account's
// own shortcut quotes it.
[[nodiscard]] std::wstring GameShortcutArguments(std::wstring_view accountNameWide, std::uint32_t appId);
