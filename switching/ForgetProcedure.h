#pragma once
// Forgetting an account on this PC: its records taken out of loginusers.vdf, above the steps a
// switch uses too (StopClients.h) on the same environment. Plain C++.
#include <string>

#include "switching/Outcome.h"

class SwitchEnvironment;

// Forgets the account (UTF-16, as the picker shows it), in this order:
//  1. the switch's lock; a client of another session, or one of this session that cannot be
//     stopped: "Steam仍在运行", nothing changed (SteamStillRunning);
//  2. stop: this session's clients asked to quit, as for a switch ("取消" in the box that asks
//     before a forced end: nothing removed, nothing started, Cancelled);
//  3. put back: only after a forced end, as for a switch; loginusers.vdf not put back ends the
//     forget with nothing removed. A client of another session that appeared meanwhile: nothing
//     put back, each damaged file's kept bytes in a copy and listed, then "Steam仍在运行";
//  4. keep: loginusers.vdf as it then reads copied to a new
//     loginusers.vdf.sorvella.<YYYYMMDD-HHMMSS>[-N].removed (never replacing one); no copy, no
//     removal;
//  5. remove: every record whose first AccountName equals the account (A to Z folded; none:
//     "未找到此账户"), replaced with the backup, temporary file and move of every patch;
//  6. AutoLoginUser, when it names the account (A to Z folded), becomes empty;
//  7. a client that was stopped is started again, without arguments, from the program the
//     request used.
// Then the boxes: a removal that could not be made ("无法移除账户：PATH（REASON）", NotRemoved), a
// refused registry write ("写入失败"), and what the put-back left unwritten in other files
// (either: PartlyWritten). The account's avatar and userdata folder are left alone.
Outcome RunForget(const std::wstring& accountWide, SwitchEnvironment& env);
