#pragma once
// The games and every listed account's play times, read on a thread of their own so that no menu
// waits for the disk. One read runs at a time; it touches nothing of the window's, takes no lock
// and shows no box, and hands its result to the window's thread in a posted message, which then
// owns it. The window starts a read once it has shown itself, the resident at its first menu,
// and each menu starts another that takes over whatever has not changed on disk (see
// ReadGameShelf).
#include <cstdint>
#include <string>
#include <vector>

#include "games/InstalledGames.h"

// Starts a read of the games under the Steam folder and of these accounts' play times, unless one
// runs now. Called on the window's thread; an empty folder reads nothing.
void StartGameRead(const std::wstring& steamPathWide, std::vector<std::uint64_t> accountIds);

// The shelf the last finished read gave for this Steam folder; null while none has finished (a
// menu then shows "正在读取游戏…"). An empty folder has an empty shelf at once.
[[nodiscard]] const GameShelf* ReadGames(const std::wstring& steamPathWide);

// Whether a read runs now.
[[nodiscard]] bool GameReadUnderWay() noexcept;

// What to do when a read has finished (a submenu that showed "正在读取游戏…" fills itself): set
// while a menu is open, null otherwise.
using GamesReadFunction = void (*)();
void WhenGamesRead(GamesReadFunction handler) noexcept;

// At the program's end: asks a read under way to stop (it looks between files) and waits for it
// at most 200 ms; then lets the kept shelf go. No read starts afterwards. Returns whether no read
// was left running.
bool StopGameRead() noexcept;
// For tests: reads may start again after StopGameRead.
void AllowGameReads() noexcept;
