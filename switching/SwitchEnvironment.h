#pragma once
// What a switch and a forget need from the system (processes, registry, Steam's files, the
// boxes, the program's end) as one interface, with the names and times they share, so that
// every step can be walked with a fake. Plain C++: the system half is SystemSwitchEnvironment.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/SteamFilePolicy.h"
#include "base/Utf8.h"
#include "switching/Outcome.h"

// The key of the Steam client's values under HKEY_CURRENT_USER.
inline constexpr const char* kSteamKey = "Software\\Valve\\Steam";
// The client's own key, where it says which account is signed in (DWORD ActiveUser, 0 for none).
inline constexpr const char* kActiveProcessKey = "Software\\Valve\\Steam\\ActiveProcess";
// The only process the switch ever stops or looks for.
inline constexpr const char* kSteamProcessName = "steam.exe";
// How long the client may take to quit once asked, as it saves its files on the way out.
inline constexpr int kShutdownWaitMilliseconds = 10000;
// How long a client that had to be terminated may take to go away.
inline constexpr int kTerminateWaitMilliseconds = 500;
// How long a switch waits for another Sorvella's switch on this session to end.
inline constexpr int kSwitchLockWaitMilliseconds = 20000;
// Steam's files a switch patches, under the Steam folder.
inline constexpr const wchar_t* kLoginUsersFile = L"\\config\\loginusers.vdf";
inline constexpr const wchar_t* kConfigFile = L"\\config\\config.vdf";

// The Steam clients running: the ids of this Windows session's, and whether one of another
// session (or of a session that could not be read) runs: signed-in users share Steam's folder,
// so its files are then left alone, and the user is told.
struct ClientProcesses {
    std::vector<std::uint32_t> own;
    bool othersRunning = false;
};

// How a box asked while processes were waited on was closed.
enum class WaitingAnswer {
    Accepted,
    Cancelled,
    EndedMeanwhile,  // every process waited on ended, and the box closed by itself
};

// What the switch needs from the system. Registry values live under HKEY_CURRENT_USER. Paths,
// the account name and the client's command line are UTF-16 (named "Wide"), so they reach the
// system's W functions unchanged on every code page; messages are UTF-8 text.
class SwitchEnvironment {
public:
    virtual ~SwitchEnvironment() = default;
    // Takes the lock that lets one switch run at a time on this Windows session, waiting at most
    // the given time while dispatching messages; false when another switch still holds it. The
    // lock is held until the environment goes (or the program ends).
    [[nodiscard]] virtual bool AcquireSwitchLock(int milliseconds) = 0;
    // False when the processes could not be listed: nobody can tell whether the client runs.
    // Clients started after a stop began are found here.
    [[nodiscard]] virtual bool ListClients(ClientProcesses& clients) = 0;
    // The clients a stop waits for and may end are held by their handles from the request on
    // (while a handle is held the system gives its id to no other process): each process is
    // opened with SYNCHRONIZE | PROCESS_TERMINATE, or SYNCHRONIZE alone where that is refused (a
    // client running elevated); one that cannot be opened at all is not held.
    virtual void HoldClients(const std::vector<std::uint32_t>& ids) = 0;
    // Starts a process as StartProcess does and holds it by its own handle.
    [[nodiscard]] virtual std::uint32_t StartHeldProcess(const std::wstring& applicationPathWide,
                                                         const std::wstring& workingDirectoryWide, int hidden,
                                                         const std::wstring& commandLineWide) = 0;
    // The ids of every client held, ended or not.
    [[nodiscard]] virtual std::vector<std::uint32_t> HeldClients() = 0;
    // The held clients that have not ended (handle not signalled); endable tells whether every
    // one of them was opened with PROCESS_TERMINATE.
    [[nodiscard]] virtual std::vector<std::uint32_t> HeldRunning(bool& endable) = 0;
    // Waits until every held client has ended, at most the given time, while dispatching the
    // thread's messages.
    virtual void WaitForHeld(int milliseconds) = 0;
    // Ends every held client still running, through its handle; no process is opened anew.
    virtual void TerminateHeld() = 0;
    // Lets go of every client held.
    virtual void ReleaseHeld() = 0;
    // The switch is about to wait for the client to quit: the window says so.
    virtual void ShowStopping() = 0;
    // Whether the value was written (REG_SZ, the UTF-16 text with its terminating zero).
    [[nodiscard]] virtual bool RegistryWriteWideString(const std::string& key, const std::string& valueName,
                                                       const std::wstring& textWide) = 0;
    [[nodiscard]] virtual bool RegistryWriteDword(const std::string& key, const std::string& valueName,
                                                  std::uint32_t value) = 0;
    // A REG_SZ or REG_EXPAND_SZ value as it stands; empty when missing or of another type.
    [[nodiscard]] virtual std::wstring RegistryReadWideText(const std::string& key,
                                                            const std::string& valueName) = 0;
    // A DWORD value; false when missing or of another type.
    [[nodiscard]] virtual bool RegistryReadDword(const std::string& key, const std::string& valueName,
                                                 std::uint32_t& value) = 0;
    // Whether a file (not a folder) has this path.
    [[nodiscard]] virtual bool FileExists(const std::wstring& pathWide) = 0;
    // The full path of a running process's program; empty when it cannot be learnt.
    [[nodiscard]] virtual std::wstring ProcessImagePath(std::uint32_t processId) = 0;
    // Whether the process id names a running steam.exe of this Windows session
    // (IsClientOfSession, SignedInClient.h).
    [[nodiscard]] virtual bool IsClientOfThisSession(std::uint32_t processId) = 0;
    // Process id, or 0 when no process was created.
    [[nodiscard]] virtual std::uint32_t StartProcess(const std::wstring& applicationPathWide,
                                                     const std::wstring& workingDirectoryWide, int hidden,
                                                     const std::wstring& commandLineWide) = 0;
    // Steam's files (SteamFileIo.h): read, patched in place, put back, kept in a copy.
    [[nodiscard]] virtual SteamFileRead ReadSteamFile(const std::wstring& pathWide, std::string& bytes) = 0;
    virtual SteamFileOutcome PatchSteamFile(const std::wstring& pathWide, const SteamFilePlan& plan) = 0;
    // replacing: what the file held when the caller looked, now in a copy (RestoreSteamFileWith).
    virtual SteamFileOutcome RestoreSteamFile(const std::wstring& pathWide, const std::string& bytes,
                                              std::string_view replacing) = 0;
    [[nodiscard]] virtual std::wstring SaveKeptCopy(const std::wstring& pathWide,
                                                    const std::string& bytes) = 0;
    // A new <file>.sorvella.<time>[-N].removed beside the file holding bytes (never replacing
    // one); its path, empty when it could not be made.
    [[nodiscard]] virtual std::wstring SaveRemovedCopy(const std::wstring& pathWide,
                                                       const std::string& bytes) = 0;
    // Whether the file's read-only attribute is set (as root under Wine a write would succeed).
    [[nodiscard]] virtual bool SteamFileIsReadOnly(const std::wstring& pathWide) = 0;
    // A UTF-16 text (a path) as UTF-8 text for a message.
    [[nodiscard]] virtual std::string MessageTextFromWide(const std::wstring& textWide) = 0;
    // Seconds since 1970-01-01 UTC.
    [[nodiscard]] virtual std::uint64_t NowUnixSeconds() = 0;
    // The program's modal message box; returns when it is closed.
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    // The program's box that asks (warning icon, acceptCaption then cancelCaption, the cancelling
    // one focused and the default), while the held clients among ids are waited on: once every
    // one of them has ended the box closes by itself. Esc and the close button cancel.
    [[nodiscard]] virtual WaitingAnswer AskWhileWaiting(const std::vector<std::uint32_t>& ids,
                                                        const std::string& title, const std::string& text,
                                                        const std::string& acceptCaption,
                                                        const std::string& cancelCaption) = 0;
    // Ends the program with the outcome's exit code (ExitCodeOf). The real one does not return;
    // the procedures return at once after calling it, so a fake may.
    virtual void EndProgram(Outcome outcome) = 0;
};

// The file that keeps an account's persona state: userdata\<accountId>\config\localconfig.vdf.
[[nodiscard]] std::wstring LocalConfigPath(const std::wstring& steamPathWide, std::uint64_t accountId);

// The Steam client's command line: the quoted SteamExe path, one blank, then the pass-through
// arguments (each already preceded by its own blank).
[[nodiscard]] std::wstring SteamCommandLine(std::wstring_view steamExeWide,
                                            std::wstring_view passThroughWide);

// UTF-16 as UTF-8 (a lone surrogate becomes U+FFFD), as Steam's files hold names.
using base::WideToUtf8;
