#pragma once
// Forgetting an account on this PC: its records taken out of loginusers.vdf, on the switch's
// environment and with its clean stop and put-back (StopClients.h). Plain C++.
#include <string>

#include "switching/SwitchProcedure.h"

// Where the file as it was before a removal is kept, beside loginusers.vdf (only the next
// removal replaces it).
inline constexpr const wchar_t* kRemovedCopySuffix = L".sorvella.removed";
inline constexpr const char* kForgetFailedTitle = "无法移除账户";

enum class ForgetOutcome {
    SteamStillRunning,  // nothing stopped or changed: message
    NotRemoved,         // the removal could not be made: nothing changed, message
    Removed,            // the file holds no record of the account now: the list is read again
};

// Forgets the account (UTF-16, as the picker shows it), in this order:
//  1. the switch's lock; a client of another session, or one of this session that cannot be
//     stopped: "Steam仍在运行", nothing changed;
//  2. stop: this session's clients asked to quit, as for a switch;
//  3. put back: only after a forced end, as for a switch; loginusers.vdf not put back ends the
//     forget with nothing removed;
//  4. remove: every record whose AccountName equals the account (A to Z folded), the file as it
//     was saved first as loginusers.vdf.sorvella.removed (without it nothing is removed), then
//     replaced with the backup, temporary file and move of every patch;
//  5. AutoLoginUser, when it names the account (A to Z folded), becomes empty;
//  6. a client that was stopped is started again, without arguments, from the program the
//     request used.
// Then the boxes: a removal that could not be made ("无法移除账户：PATH（REASON）"), a refused
// registry write ("写入失败"), and what the put-back left unwritten in other files. The
// account's avatar and userdata folder are left alone.
ForgetOutcome RunForget(const std::wstring& accountWide, SwitchEnvironment& env);
