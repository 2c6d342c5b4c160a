#pragma once
// The steps a switch and a forget share, below both procedures: this session's clients stopped
// cleanly (asking the user before any forced end), what a forced end damaged put back, and the
// one box of files left unwritten.
#include <cstdint>
#include <string>
#include <vector>

#include "switching/SwitchEnvironment.h"
#include "switching/UnwrittenFiles.h"

// The program that asks this session's clients to quit ("PROGRAM" -shutdown): SteamExe when it
// names an existing file, else the image of the first client whose image can be read, else
// SteamPath\steam.exe when it exists; empty when there is none.
[[nodiscard]] std::wstring RequestProgram(const std::wstring& steamExeWide, const std::wstring& steamPathWide,
                                          const ClientProcesses& clients, SwitchEnvironment& env);

// One of Steam's files as read before the client was asked to quit.
struct KeptFile {
    std::wstring pathWide;
    bool countsRecords = false;  // loginusers.vdf: a file with fewer records was damaged too
    SteamFileRead read = SteamFileRead::Missing;
    std::string bytes;
};

struct StopResult {
    bool stillRunning = false;   // a client of this session runs, or nobody can tell
    bool cancelled = false;      // the user chose not to end the clients that did not quit
    bool othersRunning = false;  // a client of another (or an unknown) session runs
    bool stopped = false;        // clients of this session ran and have ended
    bool terminated = false;     // ... and one had to be terminated
    std::wstring program;        // the program the request to quit used
    std::vector<KeptFile> kept;  // Steam's files as they read before the request
};

// Asks this session's clients to quit as Steam itself does ("PROGRAM" -shutdown, the program
// RequestProgram names), after Steam's files they may save were kept as they read
// (loginusers.vdf, config.vdf, the signed-in account's localconfig.vdf, and alsoKeepWide when
// not empty), and waits for them. The clients and the request are held by their handles from
// then on (SwitchEnvironment::HoldClients); a client has ended once its handle is signalled.
// What has not ended after the wait is ended only on the user's word: the box "Steam 未退出"
// asks while the wait goes on, and closes by itself when they end; it is offered only when every
// client still running may be ended (was opened with PROCESS_TERMINATE), else stillRunning. Only
// held processes are ended, through their handles; a client of this session listed that is not
// held (started since, or one that could not be opened) counts as still running (nothing is
// ended then). Without a program to ask nothing is stopped (stillRunning). stillRunning may
// come after a forced end (terminated): the kept files then still need KeepWhatTheEndDamaged.
[[nodiscard]] StopResult StopClients(const std::wstring& steamExeWide, const std::wstring& steamPathWide,
                                     const std::wstring& alsoKeepWide, SwitchEnvironment& env);

// After a forced end only: puts back each kept file the end damaged. Damaged: missing now,
// empty, blanks only, a byte-order mark only (put back with no copy and no line), no longer
// reading, or loginusers.vdf reading with fewer records (what the client wrote saved in a .kept
// copy first, and a line naming it, "已恢复，Steam 写入的内容已保存为 PATH2"). A file that reads is
// the client's save and stays, whatever bytes its values hold. A file that cannot be judged or
// put back is left as it is, its kept bytes saved in a copy beside it (SaveKeptCopy), and listed
// in report: callers leave every listed file unwritten. While a client may be saving
// (mayBeSaving: one of another session, or one still running) nothing is put back; a damaged
// file's kept bytes go to a copy and are listed.
void PutBack(const std::vector<KeptFile>& kept, bool mayBeSaving, UnwrittenReport& report,
             SwitchEnvironment& env);

// A stop that ends at "Steam仍在运行" after a forced end: nothing is put back (a client may still
// run), every damaged kept file's bytes go to a copy, and a box lists them, to be shown before
// "Steam仍在运行". Returns whether the box was shown.
bool KeepWhatTheEndDamaged(const StopResult& stop, SwitchEnvironment& env);

// The one box "部分 Steam 文件未写入" about report; leaveOutWide is a file another box named
// already. Returns whether a box was shown.
bool TellUnwritten(const UnwrittenReport& report, const std::wstring& leaveOutWide, SwitchEnvironment& env);
