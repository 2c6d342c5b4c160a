#pragma once
// Desktop shortcuts that switch to one account: "Steam - NAME.lnk" starts Sorvella.exe
// -user=NAME. Made from the account field's context menu (app/AccountMenu.h).
#include <windows.h>

#include <cstdint>
#include <string>

// How writing a shortcut went: the file written, or a one-sentence reason (UTF-8 text).
struct ShortcutResult {
    bool written = false;
    std::wstring path;
    std::string reason;
};

// Writes folder\"Steam - NAME.lnk" for the account (UTF-8 text): it starts program with
// the arguments "-user=NAME" in the program's folder, shows the first icon of steamExe when that
// file exists (the program's own otherwise) and says in its description which account it starts.
// A shortcut of that name is replaced. The link is saved under a temporary name in the same
// folder and then moved over the final name, so a failure leaves neither a half-written
// shortcut nor the temporary file behind.
// With invisible the shortcut is the invisible sign-in's: "Steam - NAME (隐身).lnk" with the
// arguments "-user=NAME -state=invisible".
[[nodiscard]] ShortcutResult WriteAccountShortcut(const std::wstring& folder, const std::string& account,
                                                  const std::wstring& program, const std::wstring& steamExe,
                                                  bool invisible = false);

// The menu item: writes the account's shortcut to the user's desktop folder, with Sorvella's own
// path as the target and the Steam client's icon, and tells the user how it went in a box.
void CreateDesktopShortcut(const std::string& account, bool invisible = false);

// A game's shortcut: folder\"NAME - GAME.lnk" (GameShortcutFileName, games/GameLaunch.h) starts
// program with "-user=NAME -applaunch APPID", so it switches to the account and starts the game;
// its description is "切换到 Steam 账户 NAME 并启动 GAME". The game's name (Steam's UTF-8) reaches
// the link as UTF-16. Otherwise as WriteAccountShortcut.
[[nodiscard]] ShortcutResult WriteGameShortcut(const std::wstring& folder, const std::string& account,
                                               const std::string& gameNameUtf8, std::uint32_t appId,
                                               const std::wstring& program, const std::wstring& steamExe);

// The game submenu's item: the game's shortcut on the user's desktop, told as CreateDesktopShortcut
// tells it.
void CreateGameDesktopShortcut(const std::string& account, const std::string& gameNameUtf8,
                               std::uint32_t appId);
