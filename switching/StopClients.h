#pragma once
// The steps a switch and a forget share on the same environment: this session's clients stopped
// cleanly, what a forced end damaged put back, and the one box of files left unwritten.
#include <string>
#include <vector>

#include "accounts/SteamFile.h"
#include "switching/SwitchProcedure.h"
#include "switching/UnwrittenFiles.h"

// One of Steam's files as read before the client was asked to quit.
struct KeptFile {
    std::wstring pathWide;
    bool countsRecords = false;  // loginusers.vdf: a file with fewer records was damaged too
    SteamFileRead read = SteamFileRead::Missing;
    std::string bytes;
};

struct StopResult {
    bool stillRunning = false;   // a client of this session runs, or nobody can tell
    bool othersRunning = false;  // a client of another (or an unknown) session runs
    bool stopped = false;        // clients of this session ran and have ended
    bool terminated = false;     // ... and one had to be terminated
    std::wstring program;        // the program the request to quit used
    std::vector<KeptFile> kept;  // Steam's files as they read before the request
};

// Asks this session's clients to quit as Steam itself does ("PROGRAM" -shutdown, the program
// RequestProgram names), after Steam's files they may save were kept as they read
// (loginusers.vdf, config.vdf, the signed-in account's localconfig.vdf, and alsoKeepWide when
// not empty); waits for them and terminates what is left. Without a program to ask nothing is
// stopped (stillRunning).
[[nodiscard]] StopResult StopClients(const std::wstring& steamExeWide, const std::wstring& steamPathWide,
                                     const std::wstring& alsoKeepWide, SwitchEnvironment& env);

// After a forced end only: puts back each kept file the end is known to have damaged (missing
// now, or reading but no longer parsing, or loginusers.vdf with fewer records). A file that
// cannot be judged or put back is left as it is, its kept bytes saved in a copy beside it
// (SaveKeptCopy), and listed in report: callers leave every listed file unwritten. With a client
// of another session running nothing is put back.
void PutBack(const std::vector<KeptFile>& kept, bool othersRunning, UnwrittenReport& report,
             SwitchEnvironment& env);

// The one box "部分 Steam 文件未写入" about report; leaveOutWide is a file another box named
// already. No box when there is nothing to tell.
void TellUnwritten(const UnwrittenReport& report, const std::wstring& leaveOutWide, SwitchEnvironment& env);
